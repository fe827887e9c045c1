#include "ZorvKillApp/Views/Instruments/KillStudioWindowInstruments.hpp"

#include "ZorvKillApp/ViewModels/KillStudioViewModel.hpp"
#include "ZorvKillApp/Views/Crosshair/WindowCrosshairOverlayController.hpp"
#include "ZorvKit/UI/ZorvFloatingPanelController.hpp"

#include <QEvent>
#include <QPointer>

namespace zorv::app {

namespace {

class WindowCrosshair final : public KillStudioCrosshair {
public:
    explicit WindowCrosshair(WindowCrosshairOverlayController* controller) : controller_(controller) {}
    // The view model drops the crosshair from inside its callbacks, so the controller may still be on
    // the stack: it goes once the loop is free again.
    ~WindowCrosshair() override {
        if (controller_) {
            controller_->deleteLater();
        }
    }

    void present() override {
        if (controller_) {
            controller_->present();
        }
    }
    void dismiss() override {
        // This object may be gone once the cancel callback has run: nothing of it is touched after.
        QPointer<WindowCrosshairOverlayController> controller = controller_;
        if (controller) {
            controller->dismiss();
        }
    }

private:
    QPointer<WindowCrosshairOverlayController> controller_;
};

// Tells the view model whenever the panel's window shows or hides, whoever hid it.
class PanelVisibilityWatch final : public QObject {
public:
    PanelVisibilityWatch(KillStudioViewModel& viewModel, QObject* parent) : QObject(parent), viewModel_(viewModel) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Show) {
            viewModel_.setQuickKillPanelVisible(true);
        } else if (event->type() == QEvent::Hide) {
            viewModel_.setQuickKillPanelVisible(false);
        }
        return QObject::eventFilter(watched, event);
    }

private:
    KillStudioViewModel& viewModel_;
};

class FloatingQuickKillPanel final : public KillStudioQuickKillPanel {
public:
    FloatingQuickKillPanel(KillStudioViewModel& viewModel, KillStudioWindowInstruments::QuickKillContent content)
        : viewModel_(viewModel), content_(std::move(content)),
          controller_(
              std::make_unique<ZorvFloatingPanelController>(KillStudioWindowInstruments::quickKillPanelSize, true)) {}
    ~FloatingQuickKillPanel() override { viewModel_.setQuickKillPanelVisible(false); }

    bool isVisible() const override { return controller_->isVisible(); }
    void show() override {
        QPointer<ZorvFloatingPanelController> controller(controller_.get());
        controller_->show(true, std::nullopt, [this, controller]() -> QWidget* {
            return content_(viewModel_, [controller] {
                if (controller) {
                    controller->hide();
                }
            });
        });
        if (auto* panel = controller_->panel(); panel != nullptr && watch_ == nullptr) {
            watch_ = new PanelVisibilityWatch(viewModel_, controller_.get());
            panel->installEventFilter(watch_);
            viewModel_.setQuickKillPanelVisible(panel->isVisible());
        }
    }
    void hide() override { controller_->hide(); }

private:
    KillStudioViewModel& viewModel_;
    KillStudioWindowInstruments::QuickKillContent content_;
    std::unique_ptr<ZorvFloatingPanelController> controller_;
    PanelVisibilityWatch* watch_ = nullptr;
};

} // namespace

KillStudioWindowInstruments::KillStudioWindowInstruments(KillStudioViewModel& viewModel,
                                                         QuickKillContent quickKillContent,
                                                         CrosshairWindowFinder finder)
    : viewModel_(viewModel), quickKillContent_(std::move(quickKillContent)), finder_(std::move(finder)) {}

std::unique_ptr<KillStudioCrosshair> KillStudioWindowInstruments::makeCrosshair(ZorvLanguage language,
                                                                                CrosshairChosen onChosen,
                                                                                CrosshairCancelled onCancel) {
    auto chosen = [onChosen = std::move(onChosen)](const CrosshairTarget& target, KillAction action) {
        onChosen(target.window, action, target.ownerStartTime);
    };
    auto* controller = new WindowCrosshairOverlayController(language, std::move(chosen), std::move(onCancel), finder_);
    // The crosshair holds the keyboard, so the X server hands the two global shortcuts to it instead of
    // to their grabs: answer them here as the grabs would (option-command is Alt with Super, Qt's Meta).
    controller->setShortcutHandler([&viewModel = viewModel_](QKeyCombination key) {
        if ((key.keyboardModifiers() & ~Qt::KeypadModifier) != (Qt::AltModifier | Qt::MetaModifier)) {
            return;
        }
        if (key.key() == Qt::Key_X) {
            viewModel.toggleCrosshairTargeting();
        } else if (key.key() == Qt::Key_K) {
            viewModel.toggleQuickKillHUD();
        }
    });
    return std::make_unique<WindowCrosshair>(controller);
}

std::unique_ptr<KillStudioQuickKillPanel> KillStudioWindowInstruments::makeQuickKillPanel() {
    if (!quickKillContent_) {
        return nullptr;
    }
    return std::make_unique<FloatingQuickKillPanel>(viewModel_, quickKillContent_);
}

} // namespace zorv::app
