/*
 * Runs the credits blocks as real Qt widgets over a real store, with an in-process gateway and an
 * executor the test drives by hand. Nothing the store queues happens until runUntilIdle, and
 * nothing Qt queues happens until settle, so a test can stop between a change and its result. The
 * typing tests check that text, cursor, selection and focus survive a redraw; the others check
 * what is sent, how state closes after success, and how warning panels are laid out. The
 * application from qtTestApplication must exist before any widget is made.
 */
#include "Support/QtTestApplication.hpp"
#include "ZorvKitCloud/UI/Credits/CreditsStoreFixture.hpp"
#include "ZorvKitCloud/UI/Credits/ZorvAppBudgetEditorBlock.hpp"
#include "ZorvKitCloud/UI/Credits/ZorvAppBudgetSummaryBlock.hpp"
#include "ZorvKitCloud/UI/Credits/ZorvCreditsAuthBlock.hpp"
#include "ZorvKitCloud/UI/Credits/ZorvCreditsWidgets.hpp"

#include <QApplication>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>
#include <gtest/gtest.h>

using namespace zorv;
using zorv::testing::CreditsStoreFixture;

namespace {

// processEvents alone does not carry out deleteLater, so deferred deletions are sent explicitly.
// Handling one round can post more layout or delete events, hence the repeats. Pointers to
// replaced widgets may dangle after this.
void settle() {
    for (int round = 0; round < 3; ++round) {
        QApplication::processEvents();
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

// The gateway records a route and its body together, so the same index fits both lists. Searching
// from the end finds the latest request; an empty string means the route was never sent, or was
// sent without a body.
std::string lastBody(CreditsStoreFixture& fixture, const std::string& route) {
    const auto sent = fixture.gateway.sent();
    const auto bodies = fixture.gateway.bodies();
    // Tests before decrementing, so the unsigned index does not wrap and an empty list skips the
    // loop.
    for (std::size_t i = sent.size(); i-- > 0;) {
        if (sent[i] == route) {
            return bodies[i];
        }
    }
    return "";
}

// A window on screen with the block in it, active so its fields can hold the keyboard focus.
struct ShownBlock {
    QWidget window;
    explicit ShownBlock(QWidget* block) {
        auto* layout = new QVBoxLayout(&window);
        // Adding the block makes the window its parent, and the window deletes it. The block must
        // therefore come from new, not live on the stack.
        layout->addWidget(block);
        window.resize(520, 400);
        window.show();
        window.activateWindow();
        // Keyboard focus is only reported for a widget in the active window, so without this
        // focusedField would find nothing.
        QApplication::setActiveWindow(&window);
        settle();
    }
};

// Sends key presses, so the text goes in at the cursor and passes through the field's own editing
// path. setText would move the cursor to the end and skip the signal for user edits.
void type(QLineEdit* field, const QString& text) {
    for (const QChar character : text) {
        QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(character));
        QApplication::sendEvent(field, &press);
    }
}

// Null when nothing has the focus or when the focused widget is not a line edit.
QLineEdit* focusedField() {
    return qobject_cast<QLineEdit*>(QApplication::focusWidget());
}

} // namespace

// Store changes reach the block while a cap is typed: one that changes nothing the block shows leaves
// the very same field alone, and one that does redraw it gives the new field the text, cursor and
// focus back.
TEST(ZorvAppBudgetEditorBlock, AStoreChangeKeepsTheCapBeingTyped) {
    zorv::testing::qtTestApplication();
    CreditsStoreFixture fixture;
    auto profile = CreditsStoreFixture::profile(5'000'000);
    ZorvAppBudgetStatus budget;
    budget.app = "ZorvKill";
    budget.dailyLimitCredits = 25;
    profile.currentAppBudget = budget;
    fixture.signIn(profile);
    fixture.gateway.reply("PUT /v1/app-budgets", 200, R"({"app": "ZorvKill"})");

    auto* editor = new ZorvAppBudgetEditorBlock(fixture.store, ZorvLanguage::en);
    // Declared after the fixture, so the window and its block are destroyed while the store still
    // exists.
    ShownBlock shown(editor);
    editor->toggle();
    settle();
    auto* daily = editor->findChild<QLineEdit*>("dailyCap");
    ASSERT_NE(daily, nullptr);
    daily->setFocus();
    // Between the 2 and the 5 of "25", so the typed 0 gives "205" and leaves the cursor at 2. A
    // cursor in the middle would expose a redraw that puts it back at the end.
    daily->setCursorPosition(1);
    type(daily, "0");
    ASSERT_EQ(focusedField(), daily);
    EXPECT_EQ(daily->text(), "205");

    // Settles both before and after the store's work, so the block has reacted to the start of the
    // refresh and to its answer.
    fixture.store->refresh();
    settle();
    fixture.executor->runUntilIdle();
    settle();
    // Compares the pointer itself: the same widget must still be there, not a new one with the
    // same text.
    EXPECT_EQ(focusedField(), daily) << "a refresh that changes no cap leaves the field as it is";
    EXPECT_EQ(daily->cursorPosition(), 2);

    // Another view saves: the block shows the save running, with the field still being typed into.
    fixture.store->saveAppBudget(std::nullopt, 1, std::nullopt, std::nullopt, [](bool) {});
    settle();
    // Looked up again through the focus, because the redraw may have deleted the widget daily
    // points to.
    auto* field = focusedField();
    ASSERT_NE(field, nullptr);
    EXPECT_EQ(field->objectName(), "dailyCap");
    EXPECT_EQ(field->text(), "205");
    EXPECT_EQ(field->cursorPosition(), 2);
    type(field, "9");
    // Typed at cursor 2 of "205", which gives "2095". Reading it from the editor's state shows
    // that the new field is connected, not just filled in.
    EXPECT_EQ(editor->state().dailyLimitText, "2095");
    // Runs the save still in the queue before the block and the fixture go away.
    fixture.executor->runUntilIdle();
}

TEST(ZorvCreditsAuthBlock, AStoreChangeKeepsTheConnectionCodeBeingTyped) {
    zorv::testing::qtTestApplication();
    CreditsStoreFixture fixture;
    auto* block = new ZorvCreditsAuthBlock(fixture.store, ZorvColor::fromHex(0x38E8FF), ZorvLanguage::en, false);
    ShownBlock shown(block);
    block->toggleOtherOptions();
    block->toggleManualToken();
    settle();
    auto* code = block->findChild<QLineEdit*>("connectionCode");
    ASSERT_NE(code, nullptr);
    code->setFocus();
    type(code, "vtk_abc");
    // Selects three characters from index 4, the "abc" of "vtk_abc", so the selection can be
    // checked after the redraw as well as the text.
    code->setSelection(4, 3);

    fixture.store->refresh(); // signed out: publishes the signed-out state again
    fixture.executor->runUntilIdle();
    settle();
    EXPECT_EQ(focusedField(), code);

    // A device sign-in starting elsewhere redraws the block around the field.
    fixture.gateway.reply(
        "POST /v1/device/code", 200,
        R"({"device_code": "d", "user_code": "ABCD-EFGH", "verification_uri": "https://vantorel.com/d",
                              "verification_uri_complete": "https://vantorel.com/d?c=1", "expires_in": 600,
                              "interval": 5})");
    fixture.store->startDeviceSignIn();
    // Fetches the code and returns: the executor never lets delayed polls come due, so the sign-in
    // stays pending for the checks below.
    fixture.executor->runUntilIdle();
    settle();
    ASSERT_TRUE(fixture.store->pendingDeviceSignIn());
    auto* field = focusedField();
    ASSERT_NE(field, nullptr);
    EXPECT_EQ(field->objectName(), "connectionCode");
    EXPECT_EQ(field->text(), "vtk_abc");
    EXPECT_EQ(field->selectedText(), "abc");
    fixture.store->cancelPendingSignIn();
}

TEST(ZorvAppBudgetEditorBlock, SavesThroughTheStoreAndSaysSo) {
    zorv::testing::qtTestApplication();
    CreditsStoreFixture fixture;
    auto profile = CreditsStoreFixture::profile(5'000'000);
    ZorvAppBudgetStatus budget;
    budget.app = "ZorvKill";
    budget.dailyLimitCredits = 25;
    profile.currentAppBudget = budget;
    fixture.signIn(profile);
    fixture.gateway.reply("PUT /v1/app-budgets", 200, R"({"app": "ZorvKill"})");

    // Driven through its methods without a window, so no focus or settle is needed.
    ZorvAppBudgetEditorBlock editor(fixture.store, ZorvLanguage::en);
    editor.toggle();
    EXPECT_EQ(editor.state().dailyLimitText, "25");
    // The monthly text is valid, yet the bad daily text must hold back both.
    editor.setDailyText("-1");
    editor.setMonthlyText("300");
    editor.saveCaps();
    fixture.executor->runUntilIdle();
    EXPECT_TRUE(editor.state().validationError);
    EXPECT_EQ(lastBody(fixture, "PUT /v1/app-budgets"), "") << "nothing is sent for unreadable input";

    // Monthly still holds "300" from the rejected attempt, so this save sends both caps.
    editor.setDailyText("12,5");
    editor.saveCaps();
    fixture.executor->runUntilIdle();
    const auto body = nlohmann::json::parse(lastBody(fixture, "PUT /v1/app-budgets"));
    EXPECT_EQ(body["daily_limit_credits"], 12.5);
    EXPECT_EQ(body["monthly_limit_credits"], 300);
    EXPECT_EQ(body["app"], "ZorvKill");
    EXPECT_EQ(editor.state().savedNotice, "App limits updated.");

    // Replaces the earlier answer for the route. The notice from the first save is still standing,
    // so this also shows that a new save removes it.
    fixture.gateway.reply("PUT /v1/app-budgets", 500, "{}");
    editor.saveCaps();
    fixture.executor->runUntilIdle();
    EXPECT_FALSE(editor.state().savedNotice) << "a failed save leaves no notice";
    EXPECT_TRUE(fixture.store->lastError());
}

TEST(ZorvCreditsAuthBlock, APastedCodeThatSignsInClosesEveryRow) {
    zorv::testing::qtTestApplication();
    CreditsStoreFixture fixture;
    // Set up without signIn, so the session can only come from the pasted code. Without this reply
    // the gateway would answer 404 to the profile request.
    fixture.gateway.reply("GET /v1/me", 200, nlohmann::json(CreditsStoreFixture::profile(1'000'000)).dump());
    ZorvCreditsAuthBlock block(fixture.store, ZorvColor::fromHex(0x38E8FF), ZorvLanguage::en, false);
    block.toggleOtherOptions();
    block.toggleManualToken();
    block.setManualTokenInput("  vtk_pasted \n");
    EXPECT_TRUE(block.model().saveEnabled);
    block.saveManualToken();
    fixture.executor->runUntilIdle();
    EXPECT_TRUE(fixture.store->isSignedIn());
    // The spaces and line break around the pasted text are trimmed before the token is stored.
    EXPECT_EQ(fixture.manager->savedToken(), "vtk_pasted");
    EXPECT_EQ(block.state().manualTokenInput, "");
    EXPECT_FALSE(block.state().showOtherOptions || block.state().showManualToken);
    const auto model = block.model();
    EXPECT_TRUE(model.showsSwitchAccount);
    EXPECT_FALSE(model.showsControls);
}

// A warning's text starts on its symbol's line and takes the lines its width needs: one line for a
// short message, every line of a long one, and no room beyond them.
TEST(ZorvAppBudgetSummaryBlock, WarningsTakeTheLinesTheirTextNeeds) {
    zorv::testing::qtTestApplication();
    const std::vector<ZorvBudgetWarning> warnings = {
        {"low_balance", "warning", std::nullopt, "Balance is low."},
        {"daily_cap", "critical", "ZorvKill",
         "ZorvKill reached 85% of its daily cap; further requests may be refused later today, and the monthly "
         "cap follows at the same pace, so consider raising either before tomorrow."},
    };
    auto* block = new ZorvAppBudgetSummaryBlock(
        ZorvBudgetSummaryModel::make("ZorvKill", std::nullopt, warnings, ZorvLanguage::en));
    QWidget window;
    auto* layout = new QVBoxLayout(&window);
    // Keeps the block at its own height; stretched over the 600 high window, the panels could gain
    // room the text does not need.
    layout->setAlignment(Qt::AlignTop);
    // Fixes the width so the long message has to wrap while the short one fits on a single line.
    block->setFixedWidth(360);
    layout->addWidget(block);
    window.resize(400, 600);
    window.show();
    settle();

    // Finds the message labels by their text. The short warning is created first, so it is
    // expected at index 0 and the long one at index 1.
    std::vector<QLabel*> messages;
    for (auto* label : block->findChildren<QLabel*>()) {
        for (const auto& warning : warnings) {
            if (label->text().toStdString() == warning.message) {
                messages.push_back(label);
            }
        }
    }
    ASSERT_EQ(messages.size(), 2u);
    const int line = QFontMetrics(messages.front()->font()).lineSpacing();
    for (QLabel* message : messages) {
        SCOPED_TRACE(message->text().toStdString());
        auto* panel = message->parentWidget();
        auto* symbol = panel->findChild<ZorvSymbolView*>();
        ASSERT_NE(symbol, nullptr);
        // Equal to the height the text needs at this width: less would cut lines off, more would
        // leave a gap.
        EXPECT_EQ(message->height(), message->heightForWidth(message->width()));
        EXPECT_LE(std::abs(message->y() - symbol->y()), 2) << "the text starts on the symbol's line";
        // 6 points above and below the taller of the two.
        EXPECT_EQ(panel->height(), std::max(message->height(), symbol->height()) + 12);
    }
    // Measured in line heights of the label's own font, so the bounds hold whatever font is
    // installed. The long message must take about three lines or more, with 2 pixels of slack.
    EXPECT_LT(messages[0]->height(), 2 * line);
    EXPECT_GE(messages[1]->height(), 3 * line - 2) << "a long message wraps, never cut";
}
