/*
 * Sends mouse and key events to a credits pill in a shown window and checks that whole clicks
 * toggle its wallet popup, then that the pill's label and tooltip follow the interface language.
 * The first test signs the store fixture in before it builds the pill, because the label comes
 * from that account. After a click it compares two things that must agree: the pill's uiState and
 * the visibility of the popup's window. The second test changes a language setting shared by the
 * whole process and sets English again at its end.
 */
#include "Support/QtTestApplication.hpp"
#include "ZorvKitCloud/UI/Credits/CreditsStoreFixture.hpp"
#include "ZorvKitCloud/UI/Credits/ZorvCreditsHeaderPill.hpp"
#include "ZorvKitCloud/UI/Credits/ZorvCreditsWalletPopover.hpp"

#include <QApplication>
#include <QMouseEvent>
#include <QWindow>
#include <gtest/gtest.h>

using namespace zorv;

namespace {

// A press and release at a point of a widget, delivered through its window as the platform would.
void click(QWidget& widget, QPoint local) {
    // The native window exists once the host has been shown, so callers show it first. A failed
    // assertion here leaves this helper, not the test that called it.
    QWindow* window = widget.window()->windowHandle();
    ASSERT_NE(window, nullptr);
    const QPointF inWindow = widget.mapTo(widget.window(), QPointF(local));
    const QPointF global = widget.mapToGlobal(QPointF(local));
    // The fourth argument is the button that changed and the fifth the buttons held afterwards:
    // left for the press, none for the release.
    QMouseEvent press(QEvent::MouseButtonPress, inWindow, global, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(window, &press);
    // Whatever the press queued is handled before the release arrives, as it would be between two
    // real events.
    QApplication::processEvents();
    // After a popup closed on the press, the release goes wherever the platform sends it: the pill's window.
    QMouseEvent release(QEvent::MouseButtonRelease, inWindow, global, Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(window, &release);
    QApplication::processEvents();
}

} // namespace

TEST(ZorvCreditsHeaderPill, AClickOpensTheWalletAndTheNextClosesItWithoutReopening) {
    zorv::testing::qtTestApplication();
    zorv::testing::CreditsStoreFixture fixture;
    fixture.signIn(fixture.profile(12'500'000));
    QWidget host;
    // The host owns the pill. As a later local it is destroyed before the fixture, so the pill is
    // gone before the store's fixture is.
    auto* pill = new ZorvCreditsHeaderPill(fixture.store, ZorvColor::fromHex(0x38E8FF), ZorvLanguage::en, &host);
    pill->move(20, 20);
    host.resize(400, 80);
    host.show();
    QApplication::processEvents();
    EXPECT_EQ(pill->model().label, "12.5 cr");

    const QPoint centre = pill->rect().center();
    click(*pill, centre);
    ASSERT_NE(pill->popover(), nullptr);
    EXPECT_TRUE(pill->uiState().isPopoverPresented());
    EXPECT_TRUE(pill->popover()->window()->isVisible());

    // The press closes the popup (it is outside it); the same click must not open it again.
    click(*pill, centre);
    EXPECT_FALSE(pill->uiState().isPopoverPresented());
    EXPECT_FALSE(pill->popover()->window()->isVisible());

    click(*pill, centre);
    EXPECT_TRUE(pill->uiState().isPopoverPresented());
    EXPECT_TRUE(pill->popover()->window()->isVisible());

    // Even where the platform hands the press that closed the popup on to the pill, the popover stays
    // closed: only a whole click opens it.
    {
        QWindow* window = pill->window()->windowHandle();
        const QPointF inWindow = pill->mapTo(pill->window(), QPointF(centre));
        const QPointF global = pill->mapToGlobal(QPointF(centre));
        QMouseEvent press(QEvent::MouseButtonPress, inWindow, global, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(window, &press);
        ASSERT_FALSE(pill->uiState().isPopoverPresented());
        // This second press goes straight to the pill, so its position is the pill's own centre
        // instead of a point in the window.
        QMouseEvent replayed(QEvent::MouseButtonPress, QPointF(centre), global, Qt::LeftButton, Qt::LeftButton,
                             Qt::NoModifier);
        QApplication::sendEvent(pill, &replayed);
        QApplication::processEvents();
        QMouseEvent release(QEvent::MouseButtonRelease, inWindow, global, Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(window, &release);
        QApplication::processEvents();
        // Both presses and the one release count as a single click, which has already been spent
        // on closing.
        EXPECT_FALSE(pill->uiState().isPopoverPresented());
        EXPECT_FALSE(pill->popover()->window()->isVisible());
    }

    // The next full click opens the popover again, so ignoring the replayed press must not outlast
    // its own click.
    click(*pill, centre);
    ASSERT_TRUE(pill->uiState().isPopoverPresented());
    // Escape closes the popup without a press, and the pill's state has to learn of that as well.
    QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QApplication::sendEvent(pill->popover()->window(), &escape);
    QApplication::processEvents();
    EXPECT_FALSE(pill->uiState().isPopoverPresented());
}

TEST(ZorvCreditsHeaderPill, FollowsTheInterfaceLanguageUnlessGivenOne) {
    zorv::testing::qtTestApplication();
    zorv::testing::CreditsStoreFixture fixture;
    ZorvLanguage::setCurrent(ZorvLanguage::en);
    // No language given means the pill follows the current one; the other pill is pinned to
    // English and must not react.
    ZorvCreditsHeaderPill following(fixture.store, ZorvColor::fromHex(0x38E8FF), std::nullopt);
    ZorvCreditsHeaderPill fixed(fixture.store, ZorvColor::fromHex(0x38E8FF), ZorvLanguage::en);
    EXPECT_EQ(following.model().label, "Credits");
    ZorvLanguage::setCurrent(ZorvLanguage::tr);
    QApplication::processEvents();
    // One language change since the pill was built gives revision 1.
    EXPECT_EQ(following.uiState().languageRevision(), 1);
    EXPECT_EQ(following.toolTip().toStdString(), ZorvCreditsPillModel::invitation(ZorvLanguage::tr));
    EXPECT_EQ(fixed.model().label, "Credits");
    ZorvLanguage::setCurrent(ZorvLanguage::en);
    QApplication::processEvents();
}
