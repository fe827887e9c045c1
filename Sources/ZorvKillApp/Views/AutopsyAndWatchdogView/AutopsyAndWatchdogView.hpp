#pragma once

#include "ZorvKillApp/ViewModels/KillStudioProperty.hpp"
#include "ZorvKillApp/Views/AutopsyAndWatchdogView/WatchdogComposerState.hpp"

#include "ZorvKillCore/Models/ThermalBatterySnapshot.hpp"

#include <QWidget>
#include <optional>
#include <string>
#include <tuple>
#include <vector>

namespace zorv::app {

class CrashRawReportSheet;
class ThermalRadarCard;
class KillStudioViewModel;

namespace screen {
class RebuildingSection;
}

// The automation and autopsy tab: one scrolling column of the thermal radar beside the focus modes,
// the memory-leak radar (only while there are alerts), the auto-freeze card, the watchdog rules with
// their composer and the crash and hang autopsy card; over it, the raw report sheet while a report
// is inspected. Each card is rebuilt only when what it shows changes, so a refresh never takes the
// keyboard from a field being typed in. The composer's inputs live here and go with the screen.
class AutopsyAndWatchdogView final : public QWidget {
public:
    AutopsyAndWatchdogView(KillStudioViewModel& viewModel, QWidget* parent = nullptr);
    ~AutopsyAndWatchdogView() override;

    const WatchdogComposerState& composer() const { return composer_; }
    CrashRawReportSheet* rawReportSheet() const { return sheet_; }

protected:
    // Each time the screen comes into view it scans for reports when it holds none.
    void showEvent(QShowEvent* event) override;

private:
    void propertyChanged(KillStudioProperty property);
    QWidget* buildColumn();
    QWidget* buildFocusModes();
    QWidget* buildLeakCard();
    QWidget* buildAutoFreezeCard();
    QWidget* buildWatchdogCard();
    QWidget* buildComposerRow();
    QWidget* buildCrashCard();
    QWidget* buildCrashRow(const struct CrashReportRow& row, const struct CrashAutopsyCardDisplay& display);
    void followInspectedReport();
    void closeInspectedReport();
    void addComposedRule();
    void addFocusApp(const ZorvUUID& profileID);

    KillStudioViewModel& viewModel_;
    WatchdogComposerState composer_;
    ThermalRadarCard* thermal_ = nullptr;
    screen::RebuildingSection* focus_ = nullptr;
    screen::RebuildingSection* leak_ = nullptr;
    screen::RebuildingSection* autoFreeze_ = nullptr;
    screen::RebuildingSection* watchdog_ = nullptr;
    screen::RebuildingSection* crash_ = nullptr;
    CrashRawReportSheet* sheet_ = nullptr;
    bool closingSheet_ = false;
};

} // namespace zorv::app
