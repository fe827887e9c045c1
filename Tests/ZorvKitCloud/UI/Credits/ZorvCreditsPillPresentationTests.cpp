/*
 * Checks the values that the pill and wallet models derive from account inputs and a language,
 * without building widgets or a store. The helpers make a small profile and wrap it in signed-in
 * inputs; a test then adjusts a field or two and compares the texts and colours that make()
 * returns. Health arrives as an input of its own, so the colours are tested apart from the
 * balance.
 */
#include "ZorvKit/DesignData/ZorvGlassTokens.hpp"
#include "ZorvKitCloud/UI/Credits/ZorvCreditsPillPresentation.hpp"

#include <gtest/gtest.h>

using namespace zorv;
using Health = ZorvCreditsHealthStatus;

namespace {

// Starting from the empty profile leaves the remaining fields at its defaults, so a result depends
// on these three values.
ZorvCreditAccountProfile profile(std::int64_t available, std::int64_t unit, std::optional<std::string> email) {
    ZorvCreditAccountProfile p = ZorvCreditAccountProfile::empty();
    p.availableMicros = available;
    p.creditUnitMicros = unit;
    p.email = std::move(email);
    return p;
}

// The account layout needs both the flag and the profile; the flag alone stands for an account
// that is still loading.
ZorvCreditsAccountInputs signedIn(ZorvCreditAccountProfile p, Health health = Health::healthy) {
    ZorvCreditsAccountInputs inputs;
    inputs.isSignedIn = true;
    inputs.profile = std::move(p);
    inputs.health = health;
    return inputs;
}

} // namespace

TEST(ZorvCreditsPillModel, LabelTooltipAndColours) {
    // Signed in before the profile loads, and signed out: the same label, dot and invitation.
    ZorvCreditsAccountInputs loading;
    loading.isSignedIn = true;
    for (const auto& inputs : {loading, ZorvCreditsAccountInputs{}}) {
        const auto model = ZorvCreditsPillModel::make(inputs, ZorvLanguage::en);
        EXPECT_EQ(model.label, "Credits");
        EXPECT_EQ(model.dotColour, ZorvGlassTokens::textMuted);
        EXPECT_FALSE(model.triangleColour);
        EXPECT_EQ(model.tooltip, ZorvCreditsPillModel::invitation(ZorvLanguage::en));
        EXPECT_NE(model.tooltip.find("vantorel.com"), std::string::npos);
    }
    EXPECT_EQ(ZorvCreditsPillModel::make({}, ZorvLanguage::tr).label, "Kredi");

    // The balance is micros divided by the unit: 2,500,000 / 1,000,000 = 2.5.
    auto model = ZorvCreditsPillModel::make(signedIn(profile(2'500'000, 1'000'000, "a@b.c")), ZorvLanguage::en);
    EXPECT_EQ(model.label, "2.5 cr");
    EXPECT_EQ(model.tooltip, "2.5 cr · a@b.c");
    EXPECT_EQ(model.borderColour, ZorvGlassTokens::borderSubtle);
    EXPECT_FALSE(model.triangleColour);
    // A unit of 0 divides by 1; no e-mail names the account site; only the first warning is told.
    auto inputs = signedIn(profile(42, 0, std::nullopt), Health::warning);
    inputs.budgetWarnings = {{"a", "warning", {}, "First"}, {"b", "warning", {}, "Second"}, {"c", "info", {}, "Third"}};
    model = ZorvCreditsPillModel::make(inputs, ZorvLanguage::tr);
    EXPECT_EQ(model.label, "42 kr");
    EXPECT_EQ(model.tooltip, "42 kr · vantorel.com — First");
    EXPECT_EQ(model.dotColour, ZorvGlassTokens::warning);
    EXPECT_EQ(model.borderColour, ZorvGlassTokens::warning.withOpacity(0.55));
    // An unset optional does not equal a colour, so this also proves that the triangle is shown.
    EXPECT_EQ(model.triangleColour, ZorvGlassTokens::warning);

    // Critical health turns the dot, border and triangle to the danger colour, with a denser
    // border than a warning has: 0.65 against 0.55.
    model = ZorvCreditsPillModel::make(signedIn(profile(0, 1000, "a@b.c"), Health::critical), ZorvLanguage::en);
    EXPECT_EQ(model.dotColour, ZorvGlassTokens::danger);
    EXPECT_EQ(model.borderColour, ZorvGlassTokens::danger.withOpacity(0.65));
    EXPECT_EQ(model.triangleColour, ZorvGlassTokens::danger);

    // With warning health the triangle keeps the warning colour although the low-balance flag is
    // set, here at 9,000,000 / 1,000,000 = 9 credits.
    auto low = profile(9'000'000, 1'000'000, "a@b.c");
    low.lowBalance = true;
    EXPECT_EQ(ZorvCreditsPillModel::make(signedIn(low, Health::warning), ZorvLanguage::en).triangleColour,
              ZorvGlassTokens::warning);
}

TEST(ZorvCreditsWalletModel, BalanceHeldAndBanner) {
    auto p = profile(2'500'000, 1'000'000, "a@b.c");
    auto model = ZorvCreditsWalletModel::make(signedIn(p), ZorvLanguage::en);
    EXPECT_TRUE(model.showsAccount);
    EXPECT_EQ(model.balanceText, "2.5 cr");
    EXPECT_EQ(model.dollarText, "≈ $2.50");
    EXPECT_FALSE(model.heldText);
    // Turkish changes the decimal mark and unit of the credits, while the dollar text keeps its
    // point.
    model = ZorvCreditsWalletModel::make(signedIn(p), ZorvLanguage::tr);
    EXPECT_EQ(model.balanceText, "2,5 kr");
    EXPECT_EQ(model.dollarText, "≈ $2.50");
    EXPECT_EQ(model.title, "Vantorel Kredisi");

    // A balance below zero is shown as zero in both texts, so -5 micros gives 0 credits and $0.00.
    auto negative = profile(-5, 0, "");
    // With a unit of 0 the held amount is divided by 1, so 1500 micros read as 1,500, grouped in
    // the English way.
    negative.heldMicros = 1500;
    auto inputs = signedIn(negative);
    inputs.lastError = "";
    model = ZorvCreditsWalletModel::make(inputs, ZorvLanguage::en);
    EXPECT_EQ(model.balanceText, "0 cr");
    EXPECT_EQ(model.dollarText, "≈ $0.00");
    EXPECT_FALSE(model.email);
    EXPECT_EQ(model.heldText, "· Held: 1,500");
    EXPECT_FALSE(model.banner);
    inputs.lastError = "The gateway said no.";
    EXPECT_EQ(ZorvCreditsWalletModel::make(inputs, ZorvLanguage::en).banner, "The gateway said no.");

    // Signed in without a profile yet: the signed-out layout.
    ZorvCreditsAccountInputs loading;
    loading.isSignedIn = true;
    model = ZorvCreditsWalletModel::make(loading, ZorvLanguage::en);
    EXPECT_FALSE(model.showsAccount);
    EXPECT_NE(model.invitation.find("vantorel.com"), std::string::npos);
    EXPECT_EQ(model.dotColour, ZorvGlassTokens::textMuted);
}
