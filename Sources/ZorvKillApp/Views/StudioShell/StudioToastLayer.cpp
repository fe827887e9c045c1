/*
 * Lays a see-through widget over its parent and shows the view model's toast message there in a
 * sliding banner. sync makes every decision by comparing the model with holder_: it sends the
 * banner away, changes it in place or brings in a new one. holder_ and banner_ name only the
 * banner in use; a leaving one is dropped from both before its animation starts and is deleted
 * when that ends.
 */
#include "ZorvKillApp/Views/StudioShell/StudioToastLayer.hpp"

#include "ZorvKillApp/ViewModels/KillStudioViewModel.hpp"
#include "ZorvKit/Design/ZorvToastBanner.hpp"

#include <QEvent>
#include <QParallelAnimationGroup>
#include <QPropertyAnimation>

namespace zorv::app {

namespace {

constexpr int bottomPadding = 18;
constexpr int sideMargin = 24;

} // namespace

StudioToastLayer::StudioToastLayer(KillStudioViewModel& viewModel, QWidget* parent)
    : QWidget(parent), viewModel_(viewModel) {
    setObjectName("toastLayer");
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_NoSystemBackground);
    // The layer follows its parent's size through this filter, so the parent must not be null.
    parent->installEventFilter(this);
    setGeometry(parent->rect());
    // sync reads both properties afresh, so two announcements for one toast do no harm: the second
    // only updates the banner in place.
    connect(&viewModel_, &KillStudioViewModel::propertyChanged, this, [this](KillStudioProperty property) {
        if (property == KillStudioProperty::toastMessage || property == KillStudioProperty::toastIsError) {
            sync();
        }
    });
    // Shows a message that was set before the layer existed.
    sync();
}

ZorvToastBanner* StudioToastLayer::banner() const {
    return banner_;
}

bool StudioToastLayer::eventFilter(QObject* watched, QEvent* event) {
    if (watched == parentWidget() && event->type() == QEvent::Resize) {
        setGeometry(parentWidget()->rect());
        if (holder_ && banner_ != nullptr) {
            holder_->setGeometry(restingGeometry());
            banner_->resize(holder_->size());
        }
    }
    return QWidget::eventFilter(watched, event);
}

// Needs a banner. In a layer 300 wide and 600 high, a banner that asks for 400 gets 300 - 48 = 252
// and starts at 24; if it then needs a height of 60, its top is at 600 - 18 - 60 = 522.
QRect StudioToastLayer::restingGeometry() const {
    const QSize hint = banner_->sizeHint();
    const int bannerWidth = std::min(hint.width(), std::max(0, width() - 2 * sideMargin));
    const int bannerHeight = banner_->hasHeightForWidth() ? banner_->heightForWidth(bannerWidth) : hint.height();
    return {(width() - bannerWidth) / 2, height() - bottomPadding - bannerHeight, bannerWidth, bannerHeight};
}

// The banner is looked up in the holder because banner_ is already null for a leaving one. The
// group belongs to the holder, so it cannot outlive the widgets it moves.
void StudioToastLayer::animate(QWidget& holder, const QPoint& from, const QPoint& to, double fromOpacity,
                               double toOpacity, bool deleteWhenDone) {
    // The banner fades itself: an opacity effect here around the banner's own shadow effect would
    // nest two effects, and nested effects paint one widget with two painters at once.
    auto* banner = holder.findChild<ZorvToastBanner*>();
    auto* group = new QParallelAnimationGroup(&holder);
    auto* move = new QPropertyAnimation(&holder, "pos", group);
    move->setStartValue(from);
    move->setEndValue(to);
    auto* opacity = new QPropertyAnimation(banner, "fadeOpacity", group);
    opacity->setStartValue(fromOpacity);
    opacity->setEndValue(toOpacity);
    for (auto* animation : {move, opacity}) {
        animation->setDuration(transitionMilliseconds);
        animation->setEasingCurve(QEasingCurve::OutCubic);
    }
    if (deleteWhenDone) {
        connect(group, &QAbstractAnimation::finished, &holder, &QObject::deleteLater);
    }
    group->start(QAbstractAnimation::DeleteWhenStopped);
}

void StudioToastLayer::sync() {
    const auto& message = viewModel_.toastMessage();
    if (!message) {
        if (holder_) {
            // The banner leaves by the bottom edge, fading; a new one may come in meanwhile.
            QWidget* leaving = holder_;
            holder_ = nullptr;
            banner_ = nullptr;
            animate(*leaving, leaving->pos(), QPoint(leaving->x(), height()), 1, 0, true);
        }
        return;
    }
    show();
    // Widgets added to the parent after this layer would otherwise cover the toast.
    raise();
    if (holder_ && banner_ != nullptr) {
        banner_->setMessage(QString::fromStdString(*message));
        banner_->setError(viewModel_.toastIsError());
        // The new text may need another width or height, so the place is worked out again.
        holder_->setGeometry(restingGeometry());
        banner_->resize(holder_->size());
        return;
    }
    holder_ = new QWidget(this);
    banner_ = new ZorvToastBanner(QString::fromStdString(*message), viewModel_.toastIsError(), holder_);
    // Set before the holder is shown, so that the banner does not flash up fully opaque before the
    // fade begins.
    banner_->setFadeOpacity(0);
    const QRect resting = restingGeometry();
    holder_->setGeometry(resting);
    banner_->resize(resting.size());
    holder_->show();
    // Starting at the layer's own height puts the holder just below the visible area, where the
    // parent clips it.
    animate(*holder_, QPoint(resting.x(), height()), resting.topLeft(), 0, 1, false);
}

} // namespace zorv::app
