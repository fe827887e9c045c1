#include "ZorvKillApp/Support/StudioViewModelFixture.hpp"

#include <gtest/gtest.h>

using namespace std::chrono_literals;
using zorv::app::KillStudioCrosshair;
using zorv::app::KillStudioInstruments;
using zorv::app::KillStudioQuickKillPanel;

namespace zorv::testing {
namespace {

// Instruments that record what the view model does with them; the test plays the user's part by
// calling the callbacks of the crosshair it was given.
struct FakeInstruments final : KillStudioInstruments {
    struct Crosshair final : KillStudioCrosshair {
        FakeInstruments& owner;
        explicit Crosshair(FakeInstruments& o) : owner(o) {}
        // Counts through the reference, so the FakeInstruments must outlive each crosshair it
        // made.
        ~Crosshair() override { ++owner.crosshairsDropped; }
        void present() override { ++owner.presents; }
        void dismiss() override {
            // Counted before the callback runs: once cancel() has returned, this crosshair may be
            // destroyed, so nothing after it may touch a member.
            ++owner.dismissals;
            auto cancel = owner.onCancel; // the view model drops this crosshair from inside the callback
            cancel();
        }
    };
    // The panel keeps no state of its own. Visibility lives in the owner, which lets a test close
    // the panel behind the view model's back by clearing panelVisible.
    struct Panel final : KillStudioQuickKillPanel {
        FakeInstruments& owner;
        explicit Panel(FakeInstruments& o) : owner(o) {}
        bool isVisible() const override { return owner.panelVisible; }
        void show() override { owner.panelVisible = true; }
        void hide() override { owner.panelVisible = false; }
    };

    std::unique_ptr<KillStudioCrosshair> makeCrosshair(ZorvLanguage language, CrosshairChosen chosen,
                                                       CrosshairCancelled cancelled) override {
        languages.push_back(language);
        // Each new crosshair overwrites both callbacks, so a test that toggles a second time has
        // to read onChosen again.
        onChosen = std::move(chosen);
        onCancel = std::move(cancelled);
        return std::make_unique<Crosshair>(*this);
    }
    std::unique_ptr<KillStudioQuickKillPanel> makeQuickKillPanel() override {
        ++panelsMade;
        return std::make_unique<Panel>(*this);
    }

    std::vector<ZorvLanguage> languages;
    CrosshairChosen onChosen;
    CrosshairCancelled onCancel;
    int presents = 0;
    int dismissals = 0;
    int crosshairsDropped = 0;
    int panelsMade = 0;
    bool panelVisible = false;
};

class KillStudioInstrumentsTest : public StudioViewModelFixture {
protected:
    // Instruments are attached right after the model is made, before any toggle; a model without
    // them shows neither crosshair nor panel, as the last test checks.
    app::KillStudioViewModel& makeWithInstruments() {
        auto& model = make();
        model.setInstruments(instruments);
        return model;
    }
    std::shared_ptr<FakeInstruments> instruments = std::make_shared<FakeInstruments>();
};

} // namespace

TEST_F(KillStudioInstrumentsTest, TheCrosshairToggleTakesOneCallPerQuarterSecond) {
    auto& model = makeWithInstruments();
    model.toggleCrosshairTargeting();
    EXPECT_TRUE(model.isCrosshairActive());
    EXPECT_EQ(instruments->presents, 1);

    executor.advance(200ms); // too soon: dropped, the crosshair stays
    model.toggleCrosshairTargeting();
    EXPECT_TRUE(model.isCrosshairActive());
    EXPECT_EQ(instruments->dismissals, 0);

    executor.advance(50ms); // exactly a quarter second after the last accepted call: still dropped
    model.toggleCrosshairTargeting();
    EXPECT_TRUE(model.isCrosshairActive());

    // This call comes 501 ms after the accepted one and 251 ms after the last dropped one, so it
    // is past the limit whichever of the two the limit is counted from.
    executor.advance(251ms);
    model.toggleCrosshairTargeting();
    EXPECT_FALSE(model.isCrosshairActive());
    // Toggling off goes through dismiss(), whose cancel callback makes the view model let go of
    // the crosshair; hence one dismissal and one drop, and no kill.
    EXPECT_EQ(instruments->dismissals, 1);
    EXPECT_EQ(instruments->crosshairsDropped, 1);
    EXPECT_TRUE(fake->actions.empty());
}

TEST_F(KillStudioInstrumentsTest, AChoiceEndsTheCrosshairThenKillsTheOwnerAsItWasWhenFound) {
    fake->nextSnapshot.processes = {process(4120, "Editor")};
    // The snapshot's start time differs from the 7777 passed with the choice, so the recorded
    // start time tells which of the two the kill used.
    fake->nextSnapshot.processes[0].startTime = 5000;
    auto& model = makeWithInstruments();
    setConfirmBeforeKill(true);
    model.setLanguage(ZorvLanguage::tr);
    model.toggleCrosshairTargeting();
    EXPECT_EQ(instruments->languages, std::vector<ZorvLanguage>{ZorvLanguage::tr});

    // Starts true so that the test fails if the change to inactive is never announced. The handler
    // then stores whether a kill had already been recorded at that moment.
    bool activeWhenKilled = true;
    QObject::connect(&model, &app::KillStudioViewModel::propertyChanged, [&](app::KillStudioProperty property) {
        if (property == app::KillStudioProperty::isCrosshairActive && !model.isCrosshairActive()) {
            activeWhenKilled = !fake->actions.empty();
        }
    });
    ScreenWindowTarget window{9, 4120, "Editor", "Report", {}, {}};
    // The window's owner took the id after the last refresh.
    ProcessEntry owner = fake->nextSnapshot.processes[0];
    owner.startTime = 7777;
    fake->liveProcesses[4120] = owner;
    // Copied before the call for the same reason as in dismiss(): the choice destroys the
    // crosshair while the callback is still running.
    auto chosen = instruments->onChosen;
    chosen(window, KillAction::killTree, 7777);
    EXPECT_FALSE(model.isCrosshairActive());
    EXPECT_EQ(instruments->crosshairsDropped, 1);
    executor.runUntilIdle();
    ASSERT_EQ(fake->actions.size(), 1u);
    EXPECT_EQ(fake->actions[0], std::make_pair(KillAction::killTree, 4120));
    EXPECT_FALSE(activeWhenKilled);
    // The process as it was when the window was found, not the snapshot's.
    EXPECT_EQ(fake->actionStartTimes[0], 7777u);
    // No confirmation, whatever the setting.
    EXPECT_FALSE(model.pendingConfirmation().has_value());

    // Not known when found (the owner had gone by then): nothing is done.
    executor.advance(300ms);
    // The 300 ms advance matters: within a quarter second of the first toggle this one would be
    // dropped, and onChosen would still be the old crosshair's callback.
    model.toggleCrosshairTargeting();
    chosen = instruments->onChosen;
    // A start time of 0 means the owner could not be identified. The process is still listed as
    // live, yet no second kill may be recorded.
    chosen(window, KillAction::forceKill, 0);
    executor.runUntilIdle();
    EXPECT_EQ(fake->actionStartTimes.size(), 1u);
    EXPECT_EQ(model.toastMessage(), "Editor artık çalışmıyor.");
}

TEST_F(KillStudioInstrumentsTest, ACancelledCrosshairLeavesNothingBehind) {
    auto& model = makeWithInstruments();
    model.toggleCrosshairTargeting();
    // Calling the callback directly skips the fake's dismiss(), so dismissals stays 0 unless the
    // view model itself calls it.
    auto cancel = instruments->onCancel;
    cancel();
    EXPECT_FALSE(model.isCrosshairActive());
    EXPECT_EQ(instruments->crosshairsDropped, 1);
    // Stopping when nothing is up changes nothing.
    model.stopCrosshairTargeting();
    EXPECT_EQ(instruments->dismissals, 0);
    EXPECT_FALSE(model.isCrosshairActive());
    EXPECT_TRUE(fake->actions.empty());
}

TEST_F(KillStudioInstrumentsTest, ThePanelToggleClearsTheSearchAndRefreshesWhicheverWayItGoes) {
    auto& model = makeWithInstruments();
    // A baseline, so that refreshes submitted while the model was being set up do not count.
    const std::size_t refreshesBefore = executor.submitted(app::WorkPool::refresh);
    model.hudSearchQuery.set("chrome");
    model.toggleQuickKillHUD();
    EXPECT_TRUE(model.isQuickKillHUDVisible());
    EXPECT_EQ(model.hudSearchQuery(), "");
    executor.runUntilIdle();
    EXPECT_EQ(executor.submitted(app::WorkPool::refresh), refreshesBefore + 1);

    model.hudSearchQuery.set("chrome");
    model.toggleQuickKillHUD(); // too soon
    // A dropped toggle skips the clearing too, not just the change of visibility.
    EXPECT_EQ(model.hudSearchQuery(), "chrome");

    executor.advance(260ms);
    model.toggleQuickKillHUD();
    EXPECT_FALSE(model.isQuickKillHUDVisible());
    EXPECT_EQ(model.hudSearchQuery(), "");
    executor.runUntilIdle();
    // A lower bound, unlike the exact check above: it leaves room for refreshes other than the
    // toggle's own.
    EXPECT_GE(executor.submitted(app::WorkPool::refresh), refreshesBefore + 2);

    executor.advance(260ms);
    model.toggleQuickKillHUD();
    EXPECT_TRUE(model.isQuickKillHUDVisible());
    // The panel closed by itself (it lost the keyboard); the next toggle shows the same panel again
    // instead of hiding it.
    instruments->panelVisible = false;
    executor.advance(260ms);
    // The model's last known state is visible, so flipping that flag would hide the panel. Showing
    // it again requires asking the panel itself whether it is up.
    model.toggleQuickKillHUD();
    EXPECT_TRUE(model.isQuickKillHUDVisible());
    // Four accepted toggles, one panel: it is made once and reused.
    EXPECT_EQ(instruments->panelsMade, 1);
}

TEST_F(KillStudioInstrumentsTest, TheMenuBarSummaries) {
    auto& model = make();
    struct Case {
        bool badge;
        bool telemetry;
        std::int64_t problems;
        double cpu;
        std::int64_t used;
        std::int64_t total;
        // Empty means the badge is switched off; zero problems with the badge on still gives 0.
        std::optional<std::int64_t> expectedBadge;
        std::string expectedSummary;
    };
    const std::int64_t gib = 1LL << 30;
    // The summary is CPU then memory, each rounded to a whole percent: 12.5 gives 13 and 12.49
    // gives 12, while 1 of 3 bytes gives 33. A total of 0 gives 0% instead of a division by zero,
    // and 20 of 16 GiB gives 125%.
    const std::vector<Case> cases = {
        {true, true, 0, 12.5, 8 * gib, 16 * gib, 0, "13%·50%"},
        {true, true, 3, 37.0, 12 * gib, 16 * gib, 3, "37%·75%"},
        {true, true, 1, 12.5, 8 * gib, 0, 1, "13%·0%"},
        {true, true, 1, 12.49, 1, 3, 1, "12%·33%"},
        {false, false, 5, 50.0, 8 * gib, 16 * gib, std::nullopt, ""},
        // Neither value is clamped.
        {true, true, 0, 100.0, 20 * gib, 16 * gib, 0, "100%·125%"},
    };
    // One model serves all cases, so each pass sets every input the two summaries are tested on
    // and inherits nothing from the case before.
    for (const auto& c : cases) {
        ZorvKillSettings settings = model.settings();
        settings.showMenuBarBadge = c.badge;
        settings.showMenuBarTelemetry = c.telemetry;
        model.settings.set(settings);
        ProcessSnapshot snapshot = model.snapshot();
        snapshot.problematicCount = c.problems;
        snapshot.usedMemoryBytes = c.used;
        snapshot.totalMemoryBytes = c.total;
        model.snapshot.set(snapshot);
        ThermalBatterySnapshot thermal = model.thermalBattery();
        thermal.cpuTotalPercent = c.cpu;
        model.thermalBattery.set(thermal);
        EXPECT_EQ(model.menuBarProblemBadge(), c.expectedBadge) << c.expectedSummary;
        EXPECT_EQ(model.menuBarTelemetrySummary(), c.expectedSummary);
    }
}

TEST_F(KillStudioInstrumentsTest, WithoutInstrumentsTheTogglesChangeNothingOnScreen) {
    auto& model = make();
    model.toggleCrosshairTargeting();
    EXPECT_FALSE(model.isCrosshairActive());
    model.hudSearchQuery.set("x");
    model.toggleQuickKillHUD();
    // The search is cleared even though there is no panel to show.
    EXPECT_EQ(model.hudSearchQuery(), "");
    EXPECT_FALSE(model.isQuickKillHUDVisible());
}

} // namespace zorv::testing
