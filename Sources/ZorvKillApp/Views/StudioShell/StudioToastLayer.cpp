#include "ZorvKillApp/Views/StudioShell/StudioToastLayer.hpp"

#include "ZorvKillApp/ViewModels/KillStudioViewModel.hpp"
#include "ZorvKit/Design/ZorvToastBanner.hpp"

#include <QEvent>

namespace zorv::app {

namespace {

constexpr int bottomPadding = 18;
constexpr int entranceMilliseconds = 200;

} // namespace

StudioToastLayer::StudioToastLayer(KillStudioViewModel& viewModel, QWidget* parent)
    : QWidget(parent), viewModel_(viewModel) {
    setObjectName("toastLayer");
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_NoSystemBackground);
    entrance_.setPropertyName("pos");
    entrance_.setDuration(entranceMilliseconds);
    entrance_.setEasingCurve(QEasingCurve::OutCubic);
    parent->installEventFilter(this);
    setGeometry(parent->rect());
    connect(&viewModel_, &KillStudioViewModel::propertyChanged, this, [this](KillStudioProperty property) {
        if (property == KillStudioProperty::toastMessage || property == KillStudioProperty::toastIsError) {
            sync();
        }
    });
    sync();
}

ZorvToastBanner* StudioToastLayer::banner() const {
    return banner_;
}

bool StudioToastLayer::eventFilter(QObject* watched, QEvent* event) {
    if (watched == parentWidget() && event->type() == QEvent::Resize) {
        setGeometry(parentWidget()->rect());
        place(false);
    }
    return QWidget::eventFilter(watched, event);
}

void StudioToastLayer::sync() {
    const auto& message = viewModel_.toastMessage();
    if (!message) {
        entrance_.stop();
        delete banner_;
        banner_ = nullptr;
        hide();
        return;
    }
    const bool appearing = banner_ == nullptr;
    if (appearing) {
        banner_ = new ZorvToastBanner(QString::fromStdString(*message), viewModel_.toastIsError(), this);
        entrance_.setTargetObject(banner_);
    } else {
        banner_->setMessage(QString::fromStdString(*message));
        banner_->setError(viewModel_.toastIsError());
    }
    show();
    raise();
    banner_->show();
    place(appearing);
}

void StudioToastLayer::place(bool animated) {
    if (banner_ == nullptr) {
        return;
    }
    const int available = std::max(0, width() - 48);
    const QSize hint = banner_->sizeHint();
    const int bannerWidth = std::min(hint.width(), available);
    const int bannerHeight = banner_->hasHeightForWidth() ? banner_->heightForWidth(bannerWidth) : hint.height();
    const QPoint resting((width() - bannerWidth) / 2, height() - bottomPadding - bannerHeight);
    banner_->resize(bannerWidth, bannerHeight);
    if (animated) {
        entrance_.stop();
        entrance_.setStartValue(QPoint(resting.x(), height()));
        entrance_.setEndValue(resting);
        entrance_.start();
    } else if (entrance_.state() != QAbstractAnimation::Running) {
        banner_->move(resting);
    } else {
        entrance_.setEndValue(resting);
    }
}

} // namespace zorv::app
