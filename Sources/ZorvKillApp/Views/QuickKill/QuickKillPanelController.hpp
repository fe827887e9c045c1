#pragma once

#include <QObject>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>

namespace zorv {
class ZorvFloatingPanelController;
class ZorvFloatingPanel;
} // namespace zorv

namespace zorv::app {

class KillStudioViewModel;
class FloatingQuickKillHUDView;

// Puts the quick-kill panel up and takes it down on the view model's toggle request (the global hot
// key, the header, the tray and the command menu all ask through it). A toggle within 0.25 s of the
// one before is ignored; each toggle clears the search and starts a refresh; the panel is 640 × 480,
// centred on the screen under the pointer, and closes on Escape and when it loses the keyboard. The
// view model hears when the panel shows and hides, so polling keeps its pace while it is up.
class QuickKillPanelController final : public QObject {
    Q_OBJECT
public:
    using Clock = std::function<std::chrono::steady_clock::time_point()>;
    static constexpr std::chrono::milliseconds toggleDebounce{250};

    explicit QuickKillPanelController(KillStudioViewModel& viewModel, Clock clock = nullptr, QObject* parent = nullptr);
    ~QuickKillPanelController() override;

    void toggle();
    bool isVisible() const;
    ZorvFloatingPanel* panel() const;
    FloatingQuickKillHUDView* content() const;

private:
    KillStudioViewModel& viewModel_;
    Clock clock_;
    std::optional<std::chrono::steady_clock::time_point> lastToggle_;
    std::unique_ptr<ZorvFloatingPanelController> controller_;
};

} // namespace zorv::app
