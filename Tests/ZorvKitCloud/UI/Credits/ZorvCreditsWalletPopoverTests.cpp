/*
 * Shows a real wallet popover over a store fixture and checks what a user would see after the
 * language, the sign-in state or the account data changes. Work started by the store waits on the
 * fixture's executor, so the tests run that first and then let Qt process its events before
 * looking. The second test places the wallet in an active window, because keyboard focus is part
 * of what must survive a redraw.
 */
#include "Support/QtTestApplication.hpp"
#include "ZorvKit/Design/ZorvButton.hpp"
#include "ZorvKitCloud/UI/Credits/CreditsStoreFixture.hpp"
#include "ZorvKitCloud/UI/Credits/ZorvAppBudgetEditorBlock.hpp"
#include "ZorvKitCloud/UI/Credits/ZorvCreditsPillPresentation.hpp"
#include "ZorvKitCloud/UI/Credits/ZorvCreditsWalletPopover.hpp"

#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>
#include <gtest/gtest.h>

using namespace zorv;
using zorv::testing::CreditsStoreFixture;

namespace {

// Looks for the exact text among the labels and then the buttons below the widget. Hidden ones are
// skipped, so a leftover of an earlier redraw does not count as shown.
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
    // The language is set and its events handled before the wallet exists, so the wallet starts
    // out in English.
    ZorvLanguage::setCurrent(ZorvLanguage::en);
    QApplication::processEvents();
    CreditsStoreFixture fixture;
    fixture.signIn(CreditsStoreFixture::profile(2'500'000));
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
    // The sign-out's work has to run before Qt's events can redraw the wallet from the changed
    // store.
    fixture.executor->runUntilIdle();
    QApplication::processEvents();
    EXPECT_FALSE(shows(wallet, "Çıkış"));
    EXPECT_TRUE(shows(wallet, ZorvCreditsWalletModel::make({}, ZorvLanguage::tr).invitation));
    ZorvLanguage::setCurrent(ZorvLanguage::en);
    QApplication::processEvents();
}

// A refresh of the account while a cap is typed in the wallet's editor redraws the wallet around the
// editor: the field keeps its text, cursor and the keyboard focus.
TEST(ZorvCreditsWalletPopover, ARefreshKeepsTheCapBeingTyped) {
    zorv::testing::qtTestApplication();
    ZorvLanguage::setCurrent(ZorvLanguage::en);
    CreditsStoreFixture fixture;
    fixture.signIn(CreditsStoreFixture::profile(2'500'000));
    auto* wallet = new ZorvCreditsWalletPopover(fixture.store, ZorvColor::fromHex(0x38E8FF), std::nullopt);
    QWidget window;
    auto* layout = new QVBoxLayout(&window);
    // The layout makes the window the wallet's parent, which then deletes it.
    layout->addWidget(wallet);
    window.show();
    window.activateWindow();
    // QApplication reports a focus widget only while one of its windows is active.
    QApplication::setActiveWindow(&window);
    QApplication::processEvents();
    auto* editor = wallet->findChild<ZorvAppBudgetEditorBlock*>();
    ASSERT_NE(editor, nullptr);
    editor->toggle();
    QApplication::processEvents();
    auto* daily = editor->findChild<QLineEdit*>("dailyCap");
    ASSERT_NE(daily, nullptr);
    daily->setFocus();
    for (const QChar character : QString("125")) {
        // A line edit inserts the event's text, so the key code can stay 0.
        QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(character));
        QApplication::sendEvent(daily, &press);
    }
    // Placing the cursor after the 1 makes a rebuilt field noticeable, since setting its text
    // again would leave the cursor at the end, at 3.
    daily->setCursorPosition(1);
    ASSERT_EQ(QApplication::focusWidget(), daily);

    // The refresh's start and its end each redraw the wallet.
    fixture.store->refresh();
    QApplication::processEvents();
    fixture.executor->runUntilIdle();
    QApplication::processEvents();
    // The focused field is looked up afresh instead of using the earlier pointer, which would
    // dangle if the redraw had replaced the editor.
    auto* field = qobject_cast<QLineEdit*>(QApplication::focusWidget());
    ASSERT_NE(field, nullptr);
    EXPECT_EQ(field->objectName(), "dailyCap");
    EXPECT_EQ(field->text(), "125");
    EXPECT_EQ(field->cursorPosition(), 1);
}
