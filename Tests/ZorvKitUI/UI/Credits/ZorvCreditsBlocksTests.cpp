/*
 * Drives the app budget editor and the sign-in block against a store whose gateway gives canned
 * replies. A test sets the reply for a route, acts on the block as a user would, then runs the
 * fixture's executor until idle, because the outcome is checked only after that work is done. What
 * was sent is read back from the gateway, and what the user would see from the block's state or
 * model.
 */
#include "Support/QtTestApplication.hpp"
#include "ZorvKit/UI/Credits/ZorvAppBudgetEditorBlock.hpp"
#include "ZorvKit/UI/Credits/ZorvCreditsAuthBlock.hpp"
#include "ZorvKitUI/UI/Credits/CreditsStoreFixture.hpp"

#include <gtest/gtest.h>

using namespace zorv;
using zorv::testing::CreditsStoreFixture;

namespace {

std::string lastBody(CreditsStoreFixture& fixture, const std::string& route) {
    const auto sent = fixture.gateway.sent();
    const auto bodies = fixture.gateway.bodies();
    // Walks backwards so that the newest request on the route wins. The test runs before the
    // decrement, so an empty list ends the loop at once instead of wrapping the unsigned index;
    // with two requests, i is 1 and then 0.
    for (std::size_t i = sent.size(); i-- > 0;) {
        if (sent[i] == route) {
            return bodies[i];
        }
    }
    return "";
}

} // namespace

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

    ZorvAppBudgetEditorBlock editor(fixture.store, ZorvLanguage::en);
    editor.toggle();
    EXPECT_EQ(editor.state().dailyLimitText, "25");
    editor.setDailyText("-1");
    // This value is not typed again before the second save, so finding 300 in that request also
    // shows that a refused save keeps the other field.
    editor.setMonthlyText("300");
    editor.saveCaps();
    fixture.executor->runUntilIdle();
    EXPECT_TRUE(editor.state().validationError);
    EXPECT_EQ(lastBody(fixture, "PUT /v1/app-budgets"), "") << "nothing is sent for unreadable input";

    // The comma is read as a decimal separator even with the editor in English: "12,5" is sent as
    // the number 12.5.
    editor.setDailyText("12,5");
    editor.saveCaps();
    fixture.executor->runUntilIdle();
    const auto body = nlohmann::json::parse(lastBody(fixture, "PUT /v1/app-budgets"));
    EXPECT_EQ(body["daily_limit_credits"], 12.5);
    EXPECT_EQ(body["monthly_limit_credits"], 300);
    EXPECT_EQ(body["app"], "ZorvKill");
    EXPECT_EQ(editor.state().savedNotice, "App limits updated.");

    // The same route now fails, so the notice left by the save before has to be cleared as well.
    fixture.gateway.reply("PUT /v1/app-budgets", 500, "{}");
    editor.saveCaps();
    fixture.executor->runUntilIdle();
    EXPECT_FALSE(editor.state().savedNotice) << "a failed save leaves no notice";
    EXPECT_TRUE(fixture.store->lastError());
}

TEST(ZorvCreditsAuthBlock, APastedCodeThatSignsInClosesEveryRow) {
    zorv::testing::qtTestApplication();
    CreditsStoreFixture fixture;
    fixture.gateway.reply("GET /v1/me", 200, nlohmann::json(CreditsStoreFixture::profile(1'000'000)).dump());
    ZorvCreditsAuthBlock block(fixture.store, ZorvColor::fromHex(0x38E8FF), ZorvLanguage::en, false);
    block.toggleOtherOptions();
    block.toggleManualToken();
    // The blanks and the newline around the code are dropped before saving, so the stored token is
    // exactly "vtk_pasted".
    block.setManualTokenInput("  vtk_pasted \n");
    EXPECT_TRUE(block.model().saveEnabled);
    block.saveManualToken();
    fixture.executor->runUntilIdle();
    EXPECT_TRUE(fixture.store->isSignedIn());
    EXPECT_EQ(fixture.manager->savedToken(), "vtk_pasted");
    EXPECT_EQ(block.state().manualTokenInput, "");
    EXPECT_FALSE(block.state().showOtherOptions || block.state().showManualToken);
    const auto model = block.model();
    EXPECT_TRUE(model.showsSwitchAccount);
    EXPECT_FALSE(model.showsControls);
}
