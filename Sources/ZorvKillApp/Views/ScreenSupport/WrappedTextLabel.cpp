#include "ZorvKillApp/Views/ScreenSupport/WrappedTextLabel.hpp"

#include "ZorvKit/UI/ZorvPlainLabel.hpp"

#include <QEvent>
#include <QFontMetricsF>
#include <QTextLayout>
#include <algorithm>
#include <cmath>

namespace zorv::app {

namespace {

const QChar ellipsis(0x2026);
// Keeps the characters on either side of it on one line; it takes no room.
const QChar wordJoiner(0x2060);

// A width too small to wrap into is taken as this much: the text then shows a few letters a line.
constexpr int leastWrapWidth = 40;

} // namespace

WrappedTextLabel::WrappedTextLabel(const QString& text, int maxLines, Qt::TextElideMode mode, QWidget* parent)
    : QLabel(parent), whole_(text), maxLines_(std::max(1, maxLines)), mode_(mode) {
    setTextFormat(Qt::PlainText);
    QSizePolicy policy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    setTextInteractionFlags(Qt::TextSelectableByMouse);
}

void WrappedTextLabel::setWholeText(const QString& text) {
    if (text == whole_) {
        return;
    }
    whole_ = text;
    updateGeometry();
    rewrap();
}

QStringList WrappedTextLabel::wrapped(const QString& text, qreal width, qsizetype limit) const {
    QStringList lines;
    for (const QString& paragraph : text.split(QLatin1Char('\n'))) {
        QTextLayout layout(paragraph, font());
        QTextOption option;
        option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
        layout.setTextOption(option);
        layout.beginLayout();
        bool any = false;
        while (lines.size() < limit) {
            QTextLine line = layout.createLine();
            if (!line.isValid()) {
                break;
            }
            any = true;
            line.setLineWidth(width);
            lines.append(paragraph.mid(line.textStart(), line.textLength()));
        }
        layout.endLayout();
        if (!any && lines.size() < limit) {
            lines.append(QString());
        }
        if (lines.size() >= limit) {
            break;
        }
    }
    return lines;
}

QStringList WrappedTextLabel::linesAt(int width) const {
    const qreal room = std::max(width, leastWrapWidth);
    // One line more than is shown tells whether the text goes on.
    QStringList lines = wrapped(whole_, room, maxLines_ + 1);
    if (lines.size() <= maxLines_) {
        return lines;
    }
    const QFontMetricsF metrics(font());
    if (mode_ != Qt::ElideMiddle || maxLines_ == 1) {
        if (maxLines_ == 1) {
            return {metrics.elidedText(QString(whole_).replace(QLatin1Char('\n'), QLatin1Char(' ')), mode_, room)};
        }
        // The last line shown ends with "…" where the rest of the text begins.
        const QStringList head = lines.mid(0, maxLines_ - 1);
        qsizetype used = 0;
        for (const QString& line : head) {
            used += line.size();
        }
        QString rest = whole_;
        rest.remove(QLatin1Char('\n'));
        rest = rest.mid(used);
        QStringList shown = head;
        shown.append(metrics.elidedText(rest, Qt::ElideRight, room));
        return shown;
    }
    // In the middle: the first lines from the start, the others the longest end of the text that fits
    // them after "…". The "…" is joined to the text after it: a line may break after it, and a file name
    // too long for the rest of that line would leave it alone on a line of its own.
    const int headLines = std::max(1, maxLines_ / 2);
    const int tailLines = maxLines_ - headLines;
    QStringList shown = lines.mid(0, headLines);
    const QString flat = QString(whole_).replace(QLatin1Char('\n'), QLatin1Char(' '));
    const QString lead = QString(ellipsis) + wordJoiner;
    qsizetype low = 0;
    qsizetype high = flat.size();
    while (low < high) {
        const qsizetype mid = (low + high + 1) / 2;
        if (wrapped(lead + flat.right(mid), room, tailLines + 1).size() <= tailLines) {
            low = mid;
        } else {
            high = mid - 1;
        }
    }
    for (QString line : wrapped(lead + flat.right(low), room, tailLines)) {
        shown.append(line.remove(wordJoiner));
    }
    return shown;
}

int WrappedTextLabel::heightForWidth(int width) const {
    const auto rows = std::max<qsizetype>(1, linesAt(width).size());
    return static_cast<int>(std::ceil(QFontMetricsF(font()).lineSpacing() * static_cast<qreal>(rows)));
}

QSize WrappedTextLabel::sizeHint() const {
    return {0, heightForWidth(width() > 0 ? width() : 240)};
}

QSize WrappedTextLabel::minimumSizeHint() const {
    return {0, QFontMetrics(font()).lineSpacing()};
}

void WrappedTextLabel::resizeEvent(QResizeEvent* event) {
    QLabel::resizeEvent(event);
    rewrap();
}

void WrappedTextLabel::changeEvent(QEvent* event) {
    QLabel::changeEvent(event);
    if (event->type() == QEvent::FontChange) {
        rewrap();
    }
}

void WrappedTextLabel::rewrap() {
    const QStringList lines = linesAt(width());
    QString joined;
    for (const QString& line : lines) {
        joined += line;
    }
    shortened_ = joined.contains(ellipsis) && joined.count(ellipsis) > whole_.count(ellipsis);
    if (const QString shown = lines.join(QLatin1Char('\n')); shown != text()) {
        setText(shown);
    }
    const QString tooltip = shortened_ ? plainToolTip(whole_) : QString();
    if (toolTip() != tooltip) {
        setToolTip(tooltip);
    }
}

} // namespace zorv::app
