/*
 * Drives the real widgets of the strip, the memory pill and the language button, and checks the
 * layout direction and locale that a language gives a widget. Each test first makes sure of the
 * shared Qt application, which widgets cannot do without. Mouse events are sent straight to a chip
 * and signals are emitted by hand, so no real pointer is involved. The presence predicate is
 * passed in, which keeps the strip's content independent of the machine.
 */
#include "Support/QtTestApplication.hpp"
#include "ZorvKit/UI/ZorvCapsuleLabel.hpp"
#include "ZorvKit/UI/ZorvLanguagePicker.hpp"
#include "ZorvKit/UI/ZorvSuiteQuickActionsStrip.hpp"
#include "ZorvKit/UI/ZorvVirtualMemoryBadgeView.hpp"

#include <QApplication>
#include <QEventLoop>
#include <QMenu>
#include <QMouseEvent>
#include <chrono>
#include <gtest/gtest.h>
#include <string>
#include <thread>
#include <vector>

using namespace zorv;

TEST(ZorvSuiteQuickActionsStripView, TakesNoRoomWithoutSiblings) {
    zorv::testing::qtTestApplication();
    ZorvSuiteQuickActionsStrip empty(ZorvSuiteApp::zorvKill, std::nullopt, std::nullopt, ZorvLanguage::en, false,
                                     nullptr, [](ZorvSuiteApp app) { return app == ZorvSuiteApp::zorvKill; });
    EXPECT_TRUE(empty.isEmpty());
    EXPECT_EQ(empty.sizeHint().height(), 0);
    // A size hint of 0 is only a wish to a layout; the maximum of 0 is what keeps the empty strip
    // from being stretched.
    EXPECT_EQ(empty.maximumHeight(), 0);

    ZorvSuiteQuickActionsStrip shown(ZorvSuiteApp::zorvKill, std::nullopt, std::nullopt, ZorvLanguage::en, true,
                                     nullptr, [](ZorvSuiteApp) { return true; });
    EXPECT_GT(shown.height(), 0);
    EXPECT_EQ(shown.findChildren<ZorvCapsuleLabel*>().size(), shown.model().chips.size()); // no title when compact
}

// New figures change a chip's title in place: a press held on a chip while the frozen apps' count
// changes is released on the same chip, and acts.
TEST(ZorvSuiteQuickActionsStripView, APressHeldAcrossAChipChangeStillActs) {
    zorv::testing::qtTestApplication();
    const auto frozen = [](std::int64_t count) {
        ZorvVirtualMemorySummary summary;
        summary.frozenAppCount = count;
        return summary;
    };
    std::vector<std::string> feedback;
    ZorvSuiteQuickActionsStrip strip(
        ZorvSuiteApp::zorvKill, frozen(2), std::nullopt, ZorvLanguage::en, false,
        [&feedback](const std::string& text) { feedback.push_back(text); }, [](ZorvSuiteApp) { return true; });
    strip.show();
    const auto thawChip = [&strip]() -> ZorvCapsuleLabel* {
        for (ZorvCapsuleLabel* chip : strip.findChildren<ZorvCapsuleLabel*>()) {
            // Matched by the start of the title, because the number behind it changes during the
            // test.
            if (chip->text().startsWith("Thaw Apps")) {
                return chip;
            }
        }
        return nullptr;
    };
    ZorvCapsuleLabel* chip = thawChip();
    ASSERT_NE(chip, nullptr);
    EXPECT_EQ(chip->text(), "Thaw Apps (2)");
    const QPointF middle = QRectF(chip->rect()).center();
    QMouseEvent press(QEvent::MouseButtonPress, middle, chip->mapToGlobal(middle), Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    // Delivered before the call returns, so the chip already holds the press when the figures
    // change below.
    QApplication::sendEvent(chip, &press);

    strip.follow(frozen(3), std::nullopt, ZorvLanguage::en);
    // Gives work queued by the update a chance to run, so a chip replaced a little later would be
    // noticed by the next check.
    QApplication::processEvents();
    // The pointers are compared, not the titles: a new chip with the right text would not know of
    // the press.
    ASSERT_EQ(thawChip(), chip); // the same chip, with its new title
    EXPECT_EQ(chip->text(), "Thaw Apps (3)");
    QMouseEvent release(QEvent::MouseButtonRelease, middle, chip->mapToGlobal(middle), Qt::LeftButton, Qt::NoButton,
                        Qt::NoModifier);
    QApplication::sendEvent(chip, &release);
    // An awaited chip answers once its command has run.
    for (int turn = 0; turn < 200 && feedback.empty(); ++turn) {
        QApplication::processEvents(QEventLoop::AllEvents, 25);
        std::this_thread::sleep_for(std::chrono::milliseconds(25));
    }
    EXPECT_EQ(feedback.size(), 1U);
}

TEST(ZorvVirtualMemoryHeaderPillView, AClickRunsTheHostsAction) {
    zorv::testing::qtTestApplication();
    int taps = 0;
    ZorvVirtualMemoryHeaderPill pill({}, ZorvLanguage::en, [&] { ++taps; });
    // Emitting the signal tests the link from capsule to action, leaving the mouse handling out.
    emit pill.capsule()->clicked();
    EXPECT_EQ(taps, 1);
    EXPECT_EQ(pill.capsule()->text(), "VM ON");
}

TEST(ZorvLanguageMenuButtonView, ShowsTheShortCodeAndOneEntryPerLanguage) {
    zorv::testing::qtTestApplication();
    ZorvLanguageMenuButton button(ZorvLanguage::ptPT, nullptr);
    EXPECT_EQ(button.label()->text(), "PT-PT");
    int entries = 0;
    int marked = 0;
    for (QAction* action : button.menu()->actions()) {
        // Separators are actions of the menu as well and would spoil the count of languages.
        if (!action->isSeparator()) {
            ++entries;
            // An entry counts as marked when it has an icon, and only one may have it.
            marked += action->icon().isNull() ? 0 : 1;
        }
    }
    EXPECT_EQ(entries, 38);
    EXPECT_EQ(marked, 1);
}

TEST(ZorvLanguageEnvironment, DirectionAndLocaleFollowTheLanguage) {
    zorv::testing::qtTestApplication();
    for (const ZorvLanguage& language : ZorvLanguage::allCases()) {
        const bool rightToLeft =
            language == ZorvLanguage::ar || language == ZorvLanguage::fa || language == ZorvLanguage::he;
        EXPECT_EQ(zorvLayoutDirection(language), rightToLeft ? Qt::RightToLeft : Qt::LeftToRight) << language.code();
    }
    QWidget widget;
    zorvLocaleEnvironment(widget, ZorvLanguage::ptBR);
    // QLocale joins language and territory with an underscore.
    EXPECT_EQ(widget.locale().name(), "pt_BR");
    zorvContentLayoutDirection(widget, ZorvLanguage::he);
    EXPECT_EQ(widget.layoutDirection(), Qt::RightToLeft);
}
