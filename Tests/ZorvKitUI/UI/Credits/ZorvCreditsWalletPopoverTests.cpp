/*
 * Shows the wallet popover on a signed-in store and checks the texts a user could read in it. The
 * store and the current language are changed from outside, and event processing then lets the
 * popover redraw before the next check. Both the executor and the event loop have to run after a
 * sign-out.
 */
#include "Support/QtTestApplication.hpp"
#include "ZorvKit/Design/ZorvButton.hpp"
#include "ZorvKit/UI/Credits/ZorvCreditsPillPresentation.hpp"
#include "ZorvKit/UI/Credits/ZorvCreditsWalletPopover.hpp"
#include "ZorvKitUI/UI/Credits/CreditsStoreFixture.hpp"

#include <QApplication>
#include <QLabel>
#include <gtest/gtest.h>

using namespace zorv;
using zorv::testing::CreditsStoreFixture;

namespace {

// The text has to match a whole label or button, not a part of it. Visibility is asked relative to
// the widget, so a hidden child does not count even though it still exists.
bool shows(QWidget& widget, const std::string& text) {
    for (auto* label : widget.findChildren<QLabel*>()) {
        if (label->isVisibleTo(&widget) && label->text().toStdString() == text) {
            return true;
        }
    }
    for (auto* button : widget.findChildren<ZorvButton*>()) {
        if (button->isVisibleTo(&widget) && button->text().toStdString() == text) {
            return true;
        }
    }
    return false;
}

} // namespace

// The popover reads the store at every redraw: a sign-out there turns it into the invitation, and a
// language change retitles it unless it was given a language.
TEST(ZorvCreditsWalletPopover, FollowsTheStoreAndTheLanguage) {
    zorv::testing::qtTestApplication();
    ZorvLanguage::setCurrent(ZorvLanguage::en);
    QApplication::processEvents();
    CreditsStoreFixture fixture;
    fixture.signIn(CreditsStoreFixture::profile(2'500'000));
    // No language is given here, so the popover follows the current one. The balance of 2'500'000
    // units reads as 2.5 credits.
    ZorvCreditsWalletPopover wallet(fixture.store, ZorvColor::fromHex(0x38E8FF), std::nullopt);
    wallet.show();
    QApplication::processEvents();
    EXPECT_TRUE(shows(wallet, "2.5 cr"));
    EXPECT_TRUE(shows(wallet, "≈ $2.50"));
    EXPECT_TRUE(shows(wallet, "Sign Out"));
    EXPECT_EQ(wallet.width(), ZorvCreditsWalletPopover::fixedWidth);

    ZorvLanguage::setCurrent(ZorvLanguage::tr);
    QApplication::processEvents();
    EXPECT_TRUE(shows(wallet, "2,5 kr"));
    EXPECT_TRUE(shows(wallet, "Çıkış"));

    fixture.store->signOut();
    fixture.executor->runUntilIdle();
    QApplication::processEvents();
    EXPECT_FALSE(shows(wallet, "Çıkış"));
    // The expected wording comes from a model made without sign-in data, so the test holds when
    // the text changes.
    EXPECT_TRUE(shows(wallet, ZorvCreditsWalletModel::make({}, ZorvLanguage::tr).invitation));
    // The language is shared by the whole process; later tests expect English.
    ZorvLanguage::setCurrent(ZorvLanguage::en);
    QApplication::processEvents();
}
