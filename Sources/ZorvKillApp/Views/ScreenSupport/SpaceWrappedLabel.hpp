#pragma once

#include <QLabel>
#include <QStringList>
#include <functional>

namespace zorv::app {

// The lines of `text` in `width` points, broken only at its blanks, so a word such as "kill-tree" or
// "[--json]" is never split at its hyphens. A blank run stays with the word before it, and a lone
// bullet ("•") with the word before it, so no line starts with either. A word wider than the whole
// width is broken between its letters, the one place a line may end inside a word. Where no word is
// that wide, the lines joined with blanks give the text again.
QStringList wrapAtBlanks(const QString& text, const std::function<qreal(const QString&)>& widthOf, qreal width);

// A label of plain text wrapped with `wrapAtBlanks` at its present width: a list of command words
// that the user may select and copy as they are written.
class SpaceWrappedLabel : public QLabel {
    Q_OBJECT
public:
    explicit SpaceWrappedLabel(const QString& text, QWidget* parent = nullptr);

    QString wholeText() const { return whole_; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    bool hasHeightForWidth() const override;
    int heightForWidth(int width) const override;

protected:
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    QStringList linesAt(int width) const;
    void rewrap();

    QString whole_;
};

} // namespace zorv::app
