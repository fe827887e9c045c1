#pragma once

#include <QString>
#include <QWidget>

namespace zorv {

// The pill that confirms an action or reports a failure: a green check (amber triangle for an error)
// and the message in white, on a near-black capsule with a hairline border and a soft drop shadow. It
// only draws its message; its owner places it, shows and hides it and decides how long it stays. It
// sets no line limit: given less than its one-line width the message wraps.
class ZorvToastBanner : public QWidget {
    Q_OBJECT
    // How much of the banner shows, 0 to 1, shadow included: its owner fades it in and out with this
    // rather than with an effect of its own around the banner, which would nest two effects.
    Q_PROPERTY(qreal fadeOpacity READ fadeOpacity WRITE setFadeOpacity)
public:
    static constexpr qreal horizontalPadding = 16;
    static constexpr qreal verticalPadding = 10;
    static constexpr qreal iconSpacing = 8;

    ZorvToastBanner(const QString& message, bool isError, QWidget* parent = nullptr);

    const QString& message() const { return message_; }
    void setMessage(const QString& message);
    bool isError() const { return isError_; }
    void setError(bool isError);
    qreal fadeOpacity() const { return fadeOpacity_; }
    void setFadeOpacity(qreal opacity);

    // The symbol square and the text area inside a banner of the given width (left to right; mirrored
    // for right-to-left layouts when painted).
    QRectF iconRect(int width, int height) const;
    QRectF textRect(int width, int height) const;
    // The size the message covers set in lines of `availableWidth` points: never wider than that,
    // a word too long for one line broken inside it.
    QSizeF messageSize(qreal availableWidth) const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    bool hasHeightForWidth() const override;
    int heightForWidth(int width) const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    qreal iconSide() const;

    QString message_;
    bool isError_;
    qreal fadeOpacity_ = 1;
};

} // namespace zorv
