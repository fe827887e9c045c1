#pragma once

#include <QWidget>
#include <functional>

namespace zorv {

// A padded card of the glass look: the content sits `padding` in from every edge of a rounded
// rectangle filled with `ZorvGlassTokens.surface1` and outlined inside its edge, 1 point wide, with
// `borderSubtle`. No shadow.
class ZorvGlassCard : public QWidget {
    Q_OBJECT
public:
    // `content` runs once, here; the card owns what it returns (nothing makes an empty card).
    ZorvGlassCard(qreal padding, qreal cornerRadius, const std::function<QWidget*()>& content,
                  QWidget* parent = nullptr);

    qreal padding() const { return padding_; }
    qreal cornerRadius() const { return cornerRadius_; }
    QWidget* content() const { return content_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    qreal padding_;
    qreal cornerRadius_;
    QWidget* content_ = nullptr;
};

} // namespace zorv
