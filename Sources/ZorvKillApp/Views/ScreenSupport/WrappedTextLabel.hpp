#pragma once

#include <QLabel>
#include <QStringList>

namespace zorv::app {

// Selectable plain text wrapped (anywhere, when a word does not fit) to the width it is given, in at
// most `maxLines` lines; its height follows its width. Text that needs more lines is shortened with
// "…" where `mode` says: at its end, or in the middle, so the end of a path (the file's own name)
// stays in sight. While shortened, the whole text is its tooltip.
class WrappedTextLabel final : public QLabel {
    Q_OBJECT
public:
    WrappedTextLabel(const QString& text, int maxLines, Qt::TextElideMode mode, QWidget* parent = nullptr);

    QString wholeText() const { return whole_; }
    // Shows another text, wrapped and shortened as the first.
    void setWholeText(const QString& text);
    // Whether the lines shown leave part of the whole text out.
    bool isShortened() const { return shortened_; }
    // The lines shown in `width` points.
    QStringList linesAt(int width) const;

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    // `text` wrapped in `width` points, paragraph by paragraph, stopping once `limit` lines are made.
    QStringList wrapped(const QString& text, qreal width, qsizetype limit) const;
    void rewrap();

    QString whole_;
    int maxLines_;
    Qt::TextElideMode mode_;
    bool shortened_ = false;
};

} // namespace zorv::app
