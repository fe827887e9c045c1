#include "ZorvKillApp/Views/ScreenSupport/SpaceWrappedLabel.hpp"

#include <QEvent>
#include <QFontMetricsF>
#include <QResizeEvent>
#include <algorithm>
#include <cmath>

namespace zorv::app {

namespace {

const QChar bullet(0x2022);

// The words of the text with what must not start a line held to the word before: the blanks of a
// run beyond the first, and a lone bullet.
QStringList unbreakableWords(const QString& text) {
    QStringList words;
    for (const QString& part : text.split(QLatin1Char(' '))) {
        const bool holdsToPrevious = part.isEmpty() || part == QString(bullet);
        if (holdsToPrevious && !words.isEmpty()) {
            words.back() += QLatin1Char(' ') + part;
        } else {
            words.push_back(part);
        }
    }
    return words;
}

} // namespace

QStringList wrapAtBlanks(const QString& text, const std::function<qreal(const QString&)>& widthOf, qreal width) {
    QStringList lines;
    QString line;
    auto place = [&](const QString& word) {
        const QString joined = line.isEmpty() ? word : line + QLatin1Char(' ') + word;
        if (line.isEmpty() || widthOf(joined) <= width) {
            line = joined;
            return;
        }
        lines.push_back(line);
        line = word;
    };
    for (const QString& word : unbreakableWords(text)) {
        if (widthOf(word) <= width || word.size() < 2) {
            place(word);
            continue;
        }
        // Too wide for any line: it starts a line of its own and breaks between letters.
        if (!line.isEmpty()) {
            lines.push_back(line);
            line.clear();
        }
        QString piece;
        for (const QChar letter : word) {
            if (!piece.isEmpty() && widthOf(piece + letter) > width) {
                lines.push_back(piece);
                piece.clear();
            }
            piece += letter;
        }
        line = piece;
    }
    lines.push_back(line);
    return lines;
}

SpaceWrappedLabel::SpaceWrappedLabel(const QString& text, QWidget* parent) : QLabel(parent), whole_(text) {
    setTextFormat(Qt::PlainText);
    // The lines are broken here; the label's own wrapping only stands by for a width it was not told of.
    setWordWrap(true);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    QLabel::setText(whole_);
}

QStringList SpaceWrappedLabel::linesAt(int width) const {
    const QFontMetricsF metrics(font());
    const QMargins margins = contentsMargins();
    const qreal room = std::max(1, width - margins.left() - margins.right() - 2 * margin());
    return wrapAtBlanks(
        whole_, [&metrics](const QString& piece) { return metrics.horizontalAdvance(piece); }, room);
}

void SpaceWrappedLabel::rewrap() {
    const QString shown = linesAt(width()).join(QLatin1Char('\n'));
    if (shown != text()) {
        QLabel::setText(shown);
    }
}

// On one line it would be as wide as its whole text; it gives way down to its widest word.
QSize SpaceWrappedLabel::sizeHint() const {
    const QFontMetricsF metrics(font());
    const QMargins margins = contentsMargins();
    const int extra = margins.left() + margins.right() + 2 * margin();
    return {static_cast<int>(std::ceil(metrics.horizontalAdvance(whole_))) + extra, heightForWidth(width())};
}

QSize SpaceWrappedLabel::minimumSizeHint() const {
    return {QFontMetricsF(font()).averageCharWidth() > 0
                ? static_cast<int>(QFontMetricsF(font()).averageCharWidth() * 8)
                : 40,
            QFontMetrics(font()).height()};
}

bool SpaceWrappedLabel::hasHeightForWidth() const {
    return true;
}

int SpaceWrappedLabel::heightForWidth(int width) const {
    const QFontMetrics metrics(font());
    const QMargins margins = contentsMargins();
    const auto lines = static_cast<int>(linesAt(width).size());
    return lines * metrics.lineSpacing() - metrics.leading() + margins.top() + margins.bottom() + 2 * margin();
}

void SpaceWrappedLabel::resizeEvent(QResizeEvent* event) {
    QLabel::resizeEvent(event);
    rewrap();
}

void SpaceWrappedLabel::changeEvent(QEvent* event) {
    QLabel::changeEvent(event);
    if (event->type() == QEvent::FontChange) {
        rewrap();
        updateGeometry();
    }
}

} // namespace zorv::app
