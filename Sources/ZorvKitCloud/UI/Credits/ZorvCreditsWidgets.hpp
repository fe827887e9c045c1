#pragma once

#include "ZorvKit/DesignData/ZorvColor.hpp"

#include <QAbstractButton>
#include <QFont>
#include <QPointer>
#include <QWidget>
#include <functional>
#include <optional>
#include <string>

class QLayout;
class QLabel;
class QLineEdit;
class QBoxLayout;
class QPainter;

namespace zorv {

// Small painted pieces the credits and AI settings views are built from.

// A symbol image at a size and colour; chevrons and the warning shapes are drawn here, anything else
// by the kit's symbol drawing.
class ZorvSymbolView : public QWidget {
    Q_OBJECT
public:
    ZorvSymbolView(std::string symbol, qreal size, ZorvColor colour, QWidget* parent = nullptr);
    QSize sizeHint() const override;
    const std::string& symbol() const { return symbol_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    std::string symbol_;
    qreal size_;
    ZorvColor colour_;
};

// A filled circle.
class ZorvDotView : public QWidget {
    Q_OBJECT
public:
    ZorvDotView(qreal diameter, ZorvColor colour, QWidget* parent = nullptr);
    QSize sizeHint() const override;
    ZorvColor colour() const { return colour_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    qreal diameter_;
    ZorvColor colour_;
};

// A container painted as a rounded rectangle (or a capsule when the radius is none) with an optional
// border inside its edge; its content goes into `layout()`.
class ZorvRoundedPanel : public QWidget {
    Q_OBJECT
public:
    ZorvRoundedPanel(std::optional<qreal> cornerRadius, ZorvColor fill, std::optional<ZorvColor> border,
                     QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    std::optional<qreal> cornerRadius_;
    ZorvColor fill_;
    std::optional<ZorvColor> border_;
};

// A plain button (no chrome) whose whole rectangle is its hit area and whose look is its child layout.
// Tab reaches it, with the focus ring, and Space, Return or Enter press it.
class ZorvPlainRowButton : public QAbstractButton {
    Q_OBJECT
public:
    explicit ZorvPlainRowButton(QWidget* parent = nullptr);
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    // The focus ring inside the button's rectangle, while it has the keyboard focus.
    void paintFocusRing(QPainter& painter, qreal cornerRadius) const;
};

// A plain button drawn as a rounded rectangle with a fill and an inside border; its content is its
// child layout and the whole shape is its hit area.
class ZorvTileButton : public ZorvPlainRowButton {
    Q_OBJECT
public:
    ZorvTileButton(qreal cornerRadius, ZorvColor fill, ZorvColor border, QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    qreal cornerRadius_;
    ZorvColor fill_;
    ZorvColor border_;
};

// A one-pixel line in `borderSubtle`.
QWidget* makeDivider(QWidget* parent = nullptr);
// A label of plain text that wraps onto as many lines as it needs.
QLabel* makeWrappingLabel(const std::string& text, const QFont& font, const ZorvColor& colour,
                          QWidget* parent = nullptr);
// Shows at once the children a redraw added to a widget already on screen (a layout would only show
// them on a later turn of the event loop), leaving the ones hidden on purpose.
void showAddedChildren(QWidget* parent);
// Removes and deletes every item of a layout, nested layouts and widgets included.
void clearLayout(QLayout* layout);
// A disclosure header row: chevron (down while expanded), title and a flexible space, as a plain
// button.
ZorvPlainRowButton* makeDisclosureRow(bool expanded, const std::string& title, qreal chevronSize,
                                      ZorvColor chevronColour, const QFont& titleFont, ZorvColor titleColour,
                                      int spacing, QWidget* parent = nullptr);
// Keeps the keyboard on the control it was on through a redraw of the block that holds it. Made
// before the redraw, it notes which control inside `container` has the keyboard focus (controls are
// told apart by their object names: a stable key such as a model's or a provider's id), and for a text
// field its cursor and selection; when it goes, the control of that name that the redraw made gets
// them back. A field's text is the block's own state, so the redraw keeps it.
class ZorvFieldFocusKeeper {
public:
    explicit ZorvFieldFocusKeeper(QWidget* container);
    ~ZorvFieldFocusKeeper();
    ZorvFieldFocusKeeper(const ZorvFieldFocusKeeper&) = delete;
    ZorvFieldFocusKeeper& operator=(const ZorvFieldFocusKeeper&) = delete;

private:
    QWidget* container_;
    QPointer<QWidget> focused_;
    QString name_;
    int cursor_ = 0;
    int selectionStart_ = -1;
    int selectionLength_ = 0;
};

// The error banner of the credits views: warning triangle and the text on a danger-tinted panel.
QWidget* makeErrorBanner(const std::string& text, qreal fontSize, qreal padding, QWidget* parent = nullptr);

} // namespace zorv
