/*
 * Pins the state behind the budget cap editor: how typed text becomes the caps to send, and which
 * texts and messages survive opening, closing, saving and clearing. beginSave reads both fields
 * and yields either caps or a validation error; the caller reports the outcome through
 * saveSucceeded or clearSucceeded, which set the notice. No store or widget is involved, so the
 * tests play the caller's part themselves.
 */
#include "ZorvKitCloud/UI/Credits/ZorvBudgetEditorUIState.hpp"

#include <gtest/gtest.h>

using namespace zorv;
using Caps = ZorvBudgetEditorUIState::Caps;

namespace {

// Sets just the two limits the editor reads; an empty optional means no cap is stored.
ZorvAppBudgetStatus caps(std::optional<double> daily, std::optional<double> monthly) {
    ZorvAppBudgetStatus status;
    status.dailyLimitCredits = daily;
    status.monthlyLimitCredits = monthly;
    return status;
}

} // namespace

TEST(ZorvBudgetEditorUIState, SaveReadsBothFieldsOrExplainsWhyNot) {
    struct Case {
        std::string daily;
        std::string monthly;
        // Two levels of absence: an empty optional means nothing may be sent, while Caps{} is a
        // valid save that sets no limit on either period.
        std::optional<Caps> sent;
    };
    // Blank and 0 both read as no limit, a comma works as the decimal mark, and a space inside a
    // number is dropped, so "1 000" gives 1000. One unreadable or negative field blocks the whole
    // save, even when the other is fine.
    const std::vector<Case> cases = {
        {"", "", Caps{}},
        {"0", "0", Caps{}},
        {"12,5", "300", Caps{12.5, 300}},
        {"1 000", " ", Caps{1000, std::nullopt}},
        {"-1", "300", std::nullopt},
        {"25", "abc", std::nullopt},
    };
    for (const auto& c : cases) {
        ZorvBudgetEditorUIState state;
        // Seeds an old notice to show that beginSave drops it whether or not the input is valid.
        state.savedNotice = "earlier";
        state.dailyLimitText = c.daily;
        state.monthlyLimitText = c.monthly;
        EXPECT_EQ(state.beginSave(ZorvLanguage::en), c.sent) << c.daily << " / " << c.monthly;
        EXPECT_FALSE(state.savedNotice);
        EXPECT_EQ(state.validationError.has_value(), !c.sent.has_value());
        // The typed texts stay as typed.
        EXPECT_EQ(state.dailyLimitText, c.daily);
    }
    ZorvBudgetEditorUIState state;
    state.dailyLimitText = "-1";
    state.beginSave(ZorvLanguage::tr);
    EXPECT_EQ(state.validationError, "Geçerli, negatif olmayan sayılar girin (limitsiz için boş bırakın).");
    state.dailyLimitText = "5";
    // The same state recovers once the text is corrected; the monthly field is still blank, which
    // is valid.
    ASSERT_TRUE(state.beginSave(ZorvLanguage::en));
    state.saveSucceeded(ZorvLanguage::en);
    EXPECT_EQ(state.savedNotice, "App limits updated.");
}

TEST(ZorvBudgetEditorUIState, OpeningRestoresTheStoredCapsAndDropsMessages) {
    ZorvBudgetEditorUIState state;
    // Opening copies the stored caps into the fields, with an absent cap shown as empty text.
    state.toggle(caps(25, std::nullopt));
    EXPECT_TRUE(state.isExpanded);
    EXPECT_EQ(state.dailyLimitText, "25");
    EXPECT_EQ(state.monthlyLimitText, "");

    state.dailyLimitText = "-1";
    state.beginSave(ZorvLanguage::en);
    ASSERT_TRUE(state.validationError);
    state.toggle(caps(25, std::nullopt)); // closing keeps everything
    EXPECT_FALSE(state.isExpanded);
    EXPECT_EQ(state.dailyLimitText, "-1");
    EXPECT_TRUE(state.validationError);
    state.savedNotice = "old";
    // Opening again overwrites the unsaved "-1" with the caps passed now. Whole numbers show no
    // decimals and others show two, so 12.5 becomes "12.50" and 0.004 rounds to "0".
    state.toggle(caps(12.5, 0.004));
    EXPECT_EQ(state.dailyLimitText, "12.50");
    EXPECT_EQ(state.monthlyLimitText, "0");
    EXPECT_FALSE(state.validationError);
    EXPECT_FALSE(state.savedNotice);
    // A stored cap of 0.004 opens as 0, which a save sends as no limit.
    EXPECT_EQ(state.beginSave(ZorvLanguage::en), (Caps{12.5, std::nullopt}));

    // Clearing removes both caps, so the fields are emptied to match rather than keeping the last
    // typed values.
    state.clearSucceeded(ZorvLanguage::tr);
    EXPECT_EQ(state.dailyLimitText, "");
    EXPECT_EQ(state.monthlyLimitText, "");
    EXPECT_EQ(state.savedNotice, "Limitler kaldırıldı.");
}

TEST(ZorvBudgetEditorUIState, ClearShowsOnlyForAPositiveCap) {
    EXPECT_FALSE(ZorvBudgetEditorUIState::showsClear(std::nullopt));
    EXPECT_FALSE(ZorvBudgetEditorUIState::showsClear(caps(std::nullopt, std::nullopt)));
    // Zero and negative limits count as no cap, so there would be nothing to clear.
    EXPECT_FALSE(ZorvBudgetEditorUIState::showsClear(caps(0, -3)));
    EXPECT_TRUE(ZorvBudgetEditorUIState::showsClear(caps(0, 10)));
    EXPECT_TRUE(ZorvBudgetEditorUIState::showsClear(caps(2, std::nullopt)));
}
