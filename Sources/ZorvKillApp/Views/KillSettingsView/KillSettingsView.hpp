#pragma once

#include "ZorvKillApp/ViewModels/KillStudioProperty.hpp"

#include <QWidget>
#include <vector>

class QSlider;
class QLabel;

namespace zorv::app {

class KillStudioViewModel;

namespace screen {
class GlassSwitch;
class RebuildingSection;
class SegmentedPicker;
} // namespace screen

// The settings tab: the right-click tips, the safety and monitoring controls, the accessibility card
// and the command-line card. Every control writes through the view model at once; there is no Save.
// The controls are built once per language and then follow the settings, so a drag of the slider is
// never cut short by the save it makes.
class KillSettingsView final : public QWidget {
public:
    KillSettingsView(KillStudioViewModel& viewModel, QWidget* parent = nullptr);

private:
    void propertyChanged(KillStudioProperty property);
    QWidget* buildColumn();
    QWidget* buildTipsCard();
    QWidget* buildSafetyCard();
    QWidget* buildAccessibilityCard();
    QWidget* buildCommandLineCard();
    // Sets every control of the safety card from the published settings, announcing nothing.
    void showSettings();

    KillStudioViewModel& viewModel_;
    screen::RebuildingSection* body_ = nullptr;
    screen::RebuildingSection* accessibility_ = nullptr;
    std::vector<screen::GlassSwitch*> toggles_; // in the order of the settings' toggle bindings
    screen::GlassSwitch* launchAtLogin_ = nullptr;
    screen::SegmentedPicker* refreshPicker_ = nullptr;
    screen::SegmentedPicker* freezePicker_ = nullptr;
    QSlider* slider_ = nullptr;
    QLabel* sliderValue_ = nullptr;
    bool shownAccessibility_ = false;
};

} // namespace zorv::app
