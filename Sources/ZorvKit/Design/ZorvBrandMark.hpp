#pragma once

#include "ZorvKit/DesignData/ZorvAppIdentity.hpp"

#include <QPainterPath>
#include <QPointer>
#include <QWidget>
#include <functional>
#include <optional>

class QPainter;

namespace zorv {

// What a brand mark shows: one suite app's emblem, the running app's emblem, or the maker's suite mark.
class ZorvBrandMarkStyle {
public:
    enum class Kind { app, currentApp, quorlSuite };

    static ZorvBrandMarkStyle app(ZorvAppIdentity identity) { return {Kind::app, identity}; }
    static ZorvBrandMarkStyle currentApp() { return {Kind::currentApp, std::nullopt}; }
    static ZorvBrandMarkStyle quorlSuite() { return {Kind::quorlSuite, std::nullopt}; }

    Kind kind() const { return kind_; }
    // The app of `app`; none for the other kinds.
    std::optional<ZorvAppIdentity> identity() const { return identity_; }
    bool operator==(const ZorvBrandMarkStyle&) const = default;

private:
    ZorvBrandMarkStyle(Kind kind, std::optional<ZorvAppIdentity> identity) : kind_(kind), identity_(identity) {}
    Kind kind_;
    std::optional<ZorvAppIdentity> identity_;
};

// One suite piece of the mark as a closed polygon, scaled from the 64-unit box to `canvas`.
QPainterPath quorlMarkPiece(std::size_t piece, const QSizeF& canvas);

// Draws the maker's suite mark over a canvas of the given size: each piece filled with a light grey
// gradient running from the top-left to the bottom-right corner, then again with a white sheen band
// across the whole canvas from the bottom-left to the top-right corner. Nothing is stroked.
void quorlVectorMark(QPainter& painter, const QSizeF& canvas);

// The small square logo of headers and cards, `size` points on each side. An app's emblem is always
// shown in its own colours, never as a template. `currentApp` looks up the running app whenever the
// mark is built or restyled and shows the suite mark when the program is no suite app.
class ZorvBrandMark : public QWidget {
    Q_OBJECT
public:
    // Makes the emblem view of one suite app at a size, in its own colours, as a child of `parent`.
    using EmblemViewFactory = std::function<QWidget*(ZorvAppIdentity identity, qreal size, QWidget* parent)>;

    ZorvBrandMark(qreal size, ZorvBrandMarkStyle style, QWidget* parent = nullptr);

    qreal markSize() const { return size_; }
    void setMarkSize(qreal size);
    const ZorvBrandMarkStyle& brandStyle() const { return style_; }
    void setBrandStyle(const ZorvBrandMarkStyle& style);

    // The app whose emblem a style shows, given the running app; none means the suite mark.
    static std::optional<ZorvAppIdentity> shownEmblem(const ZorvBrandMarkStyle& style,
                                                      std::optional<ZorvAppIdentity> runningApp);
    // The app whose emblem this mark shows now; none while it shows the suite mark.
    std::optional<ZorvAppIdentity> emblem() const { return emblem_; }
    // The emblem view in use; none while the mark shows the suite mark (or no factory is installed).
    QWidget* emblemView() const { return emblemView_; }

    // Where marks get their emblem views from: a `ZorvAppEmblem` in its own colours unless another
    // factory is installed. With an empty factory an emblem mark shows nothing (the suite mark is never
    // shown in an app's place). Main thread only, like the marks themselves.
    static void setEmblemViewFactory(EmblemViewFactory factory);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void rebuild();

    qreal size_;
    ZorvBrandMarkStyle style_;
    std::optional<ZorvAppIdentity> emblem_;
    QPointer<QWidget> emblemView_;
};

} // namespace zorv
