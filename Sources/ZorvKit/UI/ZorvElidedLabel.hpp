#pragma once

#include "ZorvKit/DesignData/ZorvColor.hpp"

#include <QFont>
#include <QLabel>
#include <string>

namespace zorv {

// A label of plain text that, given less room than its text needs, ends it with "…" where its mode
// says (at the end, or in the middle for paths and names lists) instead of cutting it off. It can
// hold several lines: words wrap, and the last line that fits ends with "…", whether the line limit
// or a layout that gives it less height than its lines need stops it. Its natural size is its whole
// text on one line; it gives way down to a few letters and one line, and a one-line label keeps its
// height. The whole text is its tooltip, shown as written, while it is shortened.
class ZorvElidedLabel : public QLabel {
    Q_OBJECT
public:
    ZorvElidedLabel(const QString& text, Qt::TextElideMode mode, int maxLines = 1, QWidget* parent = nullptr);

    // The label's text; the tooltip follows whether the new text fits.
    void setText(const QString& text);

    Qt::TextElideMode elideMode() const { return mode_; }
    int maxLines() const { return maxLines_; }

    // The lines shown in `width` points: the text wrapped at words into at most `maxLines` lines (or
    // `lineLimit` when that is lower and positive), the last of them shortened with "…" when the text
    // goes on.
    QStringList shownLines(qreal width, int lineLimit = 0) const;
    // The lines the label shows at its present size: as many as its height holds, at least one.
    QStringList visibleLines() const;
    bool isElided() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    bool hasHeightForWidth() const override;
    int heightForWidth(int width) const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void updateTooltip();

    Qt::TextElideMode mode_;
    int maxLines_;
    bool ownTooltip_ = false;
};

// The same as `makePlainLabel`, shortened with "…" in `mode` when it has less room than its text.
ZorvElidedLabel* makeElidedLabel(const std::string& text, const QFont& font, const ZorvColor& colour,
                                 Qt::TextElideMode mode = Qt::ElideRight, int maxLines = 1, QWidget* parent = nullptr);

} // namespace zorv
