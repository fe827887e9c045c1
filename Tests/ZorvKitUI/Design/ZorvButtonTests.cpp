#include "Support/QtTestApplication.hpp"
#include "ZorvKit/Design/ZorvButton.hpp"
#include "ZorvKit/Design/ZorvFont.hpp"
#include "ZorvKit/DesignData/ZorvGlassTokens.hpp"
#include "ZorvKitUI/Design/WidgetPixels.hpp"

#include <QApplication>
#include <QElapsedTimer>
#include <QFontMetricsF>
#include <QMouseEvent>
#include <gtest/gtest.h>

using zorv::ZorvButton;
using zorv::ZorvButtonAppearance;
using zorv::ZorvColor;
using zorv::ZorvGlassButtonStyle;
using zorv::ZorvGlassTokens;
using zorv::ZorvPrimaryButtonStyle;

TEST(ZorvButtonStyle, GlassLooksDifferOnlyInFillBorderAndPressedOpacity) {
    const ZorvButtonAppearance inactive = ZorvGlassButtonStyle{false}.makeBody(false);
    EXPECT_EQ(inactive.fontSize, 12.5);
    EXPECT_EQ(inactive.fontWeight, ZorvButtonAppearance::Weight::medium);
    EXPECT_EQ(inactive.textColour, ZorvGlassTokens::textPrimary);
    EXPECT_EQ(inactive.horizontalPadding, 11);
    EXPECT_EQ(inactive.verticalPadding, 6);
    EXPECT_EQ(inactive.cornerRadius, 8);
    EXPECT_EQ(inactive.fill, ZorvGlassTokens::surface2);
    EXPECT_EQ(inactive.border, ZorvGlassTokens::borderSubtle);
    EXPECT_EQ(inactive.opacity, 1);
    EXPECT_EQ(inactive.scale, 1);
    EXPECT_EQ(inactive.transitionMilliseconds, 0);

    // Each state as the inactive, released look with only the named fields changed.
    struct Case {
        bool isActive;
        bool isPressed;
        ZorvColor fill;
        ZorvColor border;
        double opacity;
    };
    const Case cases[] = {
        {false, true, ZorvGlassTokens::surface2, ZorvGlassTokens::borderSubtle, 0.78},
        {true, false, ZorvGlassTokens::surface3, ZorvGlassTokens::borderStrong, 1},
        {true, true, ZorvGlassTokens::surface3, ZorvGlassTokens::borderStrong, 0.78},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "active " << c.isActive << ", pressed " << c.isPressed);
        ZorvButtonAppearance expected = inactive;
        expected.fill = c.fill;
        expected.border = c.border;
        expected.opacity = c.opacity;
        EXPECT_EQ(ZorvGlassButtonStyle{c.isActive}.makeBody(c.isPressed), expected);
    }
}

TEST(ZorvButtonStyle, PrimaryPressedDimsTheFillAndShrinksOverAnEaseOut) {
    const ZorvButtonAppearance released = ZorvPrimaryButtonStyle{}.makeBody(false);
    EXPECT_EQ(released.fontSize, 13);
    EXPECT_EQ(released.fontWeight, ZorvButtonAppearance::Weight::semibold);
    EXPECT_EQ(released.textColour, (ZorvColor{0, 0, 0, 0.9}));
    EXPECT_EQ(released.horizontalPadding, 14);
    EXPECT_EQ(released.verticalPadding, 7);
    EXPECT_EQ(released.cornerRadius, 9);
    EXPECT_EQ(released.fill, ZorvColor::white(0.96));
    EXPECT_EQ(released.border, std::nullopt);
    EXPECT_EQ(released.transitionMilliseconds, 120);

    ZorvButtonAppearance expected = released;
    expected.fill = ZorvColor::white(0.82);
    expected.scale = 0.98;
    EXPECT_EQ(ZorvPrimaryButtonStyle{}.makeBody(true), expected);
}

namespace {

void mouse(QWidget& widget, QEvent::Type type, QPoint at) {
    QMouseEvent event(type, QPointF(at), widget.mapToGlobal(QPointF(at)), Qt::LeftButton,
                      type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&widget, &event);
}

void waitFor(int milliseconds) {
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < milliseconds) {
        QApplication::processEvents(QEventLoop::AllEvents, 5);
    }
}

} // namespace

TEST(ZorvButton, SizesToItsOneLineLabelAndTakesClicksOnlyInsideItsShape) {
    zorv::testing::qtTestApplication();
    ZorvButton button("Force Quit", ZorvGlassButtonStyle{});
    const QSize hint = button.sizeHint();
    const ZorvButtonAppearance look = ZorvGlassButtonStyle{}.makeBody(false);
    EXPECT_GT(hint.width(), 2 * look.horizontalPadding);
    EXPECT_GT(hint.height(), 2 * look.verticalPadding);
    button.setText("Force Quit\nnow");
    EXPECT_EQ(button.sizeHint().height(), hint.height()) << "a label never takes a second line";
    button.resize(button.sizeHint());

    int clicks = 0;
    QObject::connect(&button, &ZorvButton::clicked, [&] { ++clicks; });
    // The very corner lies outside the rounded shape.
    mouse(button, QEvent::MouseButtonPress, QPoint(0, 0));
    EXPECT_FALSE(button.isDown());
    mouse(button, QEvent::MouseButtonRelease, QPoint(0, 0));
    // Padding takes clicks too, not only the text.
    const QPoint padding(3, button.height() / 2);
    mouse(button, QEvent::MouseButtonPress, padding);
    EXPECT_TRUE(button.isDown());
    mouse(button, QEvent::MouseButtonRelease, padding);
    EXPECT_EQ(clicks, 1);
}

// A symbol stands before the label and widens the button; a button too narrow for both keeps the
// label and draws no symbol.
TEST(ZorvButton, ASymbolWidensTheButtonAndGivesWayToTheLabel) {
    zorv::testing::qtTestApplication();
    ZorvButton plain("Refresh", ZorvGlassButtonStyle{false});
    ZorvButton withSymbol("Refresh", ZorvGlassButtonStyle{false});
    withSymbol.setSymbol("arrow.clockwise");
    EXPECT_GT(withSymbol.sizeHint().width(), plain.sizeHint().width());
    EXPECT_EQ(withSymbol.sizeHint().height(), plain.sizeHint().height());

    withSymbol.resize(withSymbol.sizeHint());
    plain.resize(withSymbol.sizeHint());
    EXPECT_NE(zorv::testing::renderAlone(withSymbol), zorv::testing::renderAlone(plain));
    withSymbol.resize(plain.sizeHint());
    plain.resize(plain.sizeHint());
    EXPECT_EQ(zorv::testing::renderAlone(withSymbol), zorv::testing::renderAlone(plain));
}

// A button without title fitting drops its symbol first when narrow; once even its label is cut, the
// whole label leads its tooltip before the owner's, and only the owner's stays when it fits again.
TEST(ZorvButton, ALabelCutAfterItsSymbolWentShowsWholeInItsTooltip) {
    zorv::testing::qtTestApplication();
    ZorvButton button("arrow.clockwise", "Yeniden Başlat", ZorvGlassButtonStyle{false}, nullptr);
    button.setToolTip("Kill and relaunch the app");
    button.show();
    ZorvButton bare("Yeniden Başlat", ZorvGlassButtonStyle{false});
    const int labelOnly = bare.sizeHint().width();
    struct Case {
        int width;
        bool symbol;
        bool shortened;
        const char* tooltip;
    };
    for (const Case& row : {Case{button.sizeHint().width(), true, false, "Kill and relaunch the app"},
                            Case{labelOnly, false, false, "Kill and relaunch the app"},
                            Case{labelOnly - 20, false, true, "Yeniden Başlat\nKill and relaunch the app"},
                            Case{button.sizeHint().width(), true, false, "Kill and relaunch the app"}}) {
        SCOPED_TRACE(row.width);
        button.resize(row.width, button.sizeHint().height());
        EXPECT_EQ(button.showsSymbol(), row.symbol);
        EXPECT_EQ(button.isLabelShortened(), row.shortened);
        EXPECT_EQ(button.toolTip(), QString::fromUtf8(row.tooltip));
    }
    // A new label at the same width: the tooltip follows what is painted.
    button.resize(labelOnly - 20, button.height());
    button.setText("Quit");
    (void)button.grab();
    EXPECT_FALSE(button.isLabelShortened());
    EXPECT_EQ(button.toolTip(), "Kill and relaunch the app");
}

namespace {

// What the last symbol drawing was asked for.
struct DrawnSymbol {
    QRectF box;
    std::string name;
    QColor colour;
};
DrawnSymbol lastDrawn;

void recordSymbol(QPainter&, const QRectF& box, std::string_view name, const QColor& colour) {
    lastDrawn = {box, std::string(name), colour};
}

} // namespace

// A symbol can take its own colour and side and its own drawing; a smaller side narrows the button.
TEST(ZorvButton, DrawsItsSymbolInItsOwnColourSideAndDrawing) {
    zorv::testing::qtTestApplication();
    ZorvButton button("circle.fill", QStringLiteral("ZorvRAM"), ZorvGlassButtonStyle{false});
    const int natural = button.sizeHint().width();
    button.setSymbolPainter(&recordSymbol);
    button.setSymbolColour(QColor(Qt::green));
    button.setSymbolSide(5);
    EXPECT_LT(button.sizeHint().width(), natural);
    button.resize(button.sizeHint());
    EXPECT_TRUE(button.showsSymbol());
    lastDrawn = {};
    zorv::testing::renderAlone(button);
    EXPECT_EQ(lastDrawn.name, "circle.fill");
    EXPECT_EQ(lastDrawn.colour, QColor(Qt::green));
    EXPECT_DOUBLE_EQ(lastDrawn.box.width(), 5);
    EXPECT_NEAR(lastDrawn.box.center().y(), button.height() / 2.0, 0.5);

    // Too narrow for both, the label keeps the room.
    button.resize(button.sizeHint().width() - 6, button.height());
    EXPECT_FALSE(button.showsSymbol());
    lastDrawn = {};
    zorv::testing::renderAlone(button);
    EXPECT_TRUE(lastDrawn.name.empty());
}

TEST(ZorvButton, PaintsTheStyleOfItsPressedState) {
    zorv::testing::qtTestApplication();
    ZorvButton button("Pause", ZorvGlassButtonStyle{false});
    button.resize(120, 32);
    // A point of plain fill, clear of the label and the border.
    const QPoint fill(4, 16);
    const double restingAlpha = zorv::testing::alphaAt(zorv::testing::renderAlone(button), fill.x(), fill.y());
    EXPECT_NEAR(restingAlpha, 0.10, 0.01);

    button.setDown(true);
    EXPECT_NEAR(zorv::testing::alphaAt(zorv::testing::renderAlone(button), fill.x(), fill.y()), 0.10 * 0.78, 0.01);
    button.setDown(false);
    button.setButtonStyle(ZorvGlassButtonStyle{true});
    const QImage active = zorv::testing::renderAlone(button);
    EXPECT_NEAR(zorv::testing::alphaAt(active, fill.x(), fill.y()), 0.16, 0.01);
    // The border runs inside the edge, over the fill: the top edge's first row carries both.
    EXPECT_NEAR(zorv::testing::alphaAt(active, 60, 0), 0.28 + 0.16 * (1 - 0.28), 0.03);

    // A disabled button fades, fill and label alike, and looks itself again once enabled.
    button.setEnabled(false);
    const QImage disabled = zorv::testing::renderAlone(button);
    EXPECT_NEAR(zorv::testing::alphaAt(disabled, fill.x(), fill.y()), 0.16 * zorv::zorvDisabledButtonOpacity, 0.01);
    EXPECT_EQ(button.currentAppearance(), zorv::makeDisabledBody(ZorvGlassButtonStyle{true}));
    button.setEnabled(true);
    EXPECT_EQ(zorv::testing::renderAlone(button), active);

    // The keyboard reaches it by Tab only (a click leaves the focus where it was); focused, it draws the
    // focus ring along its edge, where the resting button has only its faint border.
    EXPECT_EQ(button.focusPolicy(), Qt::TabFocus);
    QWidget window;
    button.setParent(&window);
    window.resize(160, 60);
    window.show();
    window.activateWindow();
    QApplication::setActiveWindow(&window);
    button.setFocus(Qt::TabFocusReason);
    QApplication::processEvents();
    ASSERT_TRUE(button.hasFocus());
    const QColor edge = button.grab().toImage().pixelColor(60, 1);
    EXPECT_GT(edge.blue(), 180);
    EXPECT_GT(edge.alphaF(), 0.7);
    button.setParent(nullptr);
}

TEST(ZorvButton, PrimaryEasesIntoItsPressedLook) {
    zorv::testing::qtTestApplication();
    ZorvButton button("Kill", ZorvPrimaryButtonStyle{});
    button.resize(100, 30);
    zorv::testing::renderAlone(button);
    button.setDown(true);
    zorv::testing::renderAlone(button); // the repaint notices the change and starts the transition
    const ZorvButtonAppearance start = button.currentAppearance();
    EXPECT_NEAR(start.fill.opacity, 0.96, 0.02);
    waitFor(300);
    EXPECT_EQ(button.currentAppearance(), ZorvPrimaryButtonStyle{}.makeBody(true));
    // Scaled to 0.98 about the centre, the 100-pixel button leaves its outer columns clear.
    const QImage pressed = zorv::testing::renderAlone(button);
    EXPECT_NEAR(zorv::testing::alphaAt(pressed, 5, 15), 0.82, 0.02);
    EXPECT_EQ(zorv::testing::alphaAt(pressed, 0, 15), 0.0);

    button.setDown(false);
    zorv::testing::renderAlone(button);
    waitFor(300);
    EXPECT_EQ(button.currentAppearance(), ZorvPrimaryButtonStyle{}.makeBody(false));
    EXPECT_NEAR(zorv::testing::alphaAt(zorv::testing::renderAlone(button), 0, 15), 0.96, 0.02);
}

// How a title gives way as its room shrinks: whole, then its short form (together with a wider
// sibling's), then with "…" before a mark that always stays.
TEST(ZorvButton, FitsItsTitleWholeShortOrShortenedBeforeItsMark) {
    zorv::testing::qtTestApplication();
    const QFontMetricsF metrics(zorv::zorvSystemFont(12.5, QFont::Medium));
    const auto width = [&](const QString& text) { return metrics.horizontalAdvance(text); };
    const struct {
        const char* name;
        QString title, shortTitle, decidingTitle, mark;
        qreal room;
        QString expected; // empty: shortened, checked below
    } cases[] = {
        {"whole", "ZorvRAM", "RAM", "ZorvPulse", "", width("ZorvPulse"), "ZorvRAM"},
        {"short with its sibling", "ZorvRAM", "RAM", "ZorvPulse", "", width("ZorvPulse") - 1, "RAM"},
        {"short by itself", "ZorvPulse", "Pulse", "", "", width("ZorvPulse") - 1, "Pulse"},
        {"short form shortened", "ZorvPulse", "Pulse", "", "", width("Pu…"), ""},
        {"no short form", "ZorvPulse", "", "", "", width("Zorv…"), ""},
        {"mark whole", "Panel", "", "", "↻", width("Panel ↻"), "Panel ↻"},
        {"mark kept", "Panel", "", "", "↻", width("Panel ↻") - 1, ""},
        {"symbol alone", "", "", "", "", 4, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString fitted = ZorvButton::fitTitle(c.title, c.shortTitle, c.decidingTitle, c.mark, metrics, c.room);
        EXPECT_LE(width(fitted), c.room);
        if (!c.expected.isEmpty() || c.title.isEmpty()) {
            EXPECT_EQ(fitted, c.expected);
            continue;
        }
        const QString head = c.shortTitle.isEmpty() ? c.title : c.shortTitle;
        const QString tail = c.mark.isEmpty() ? QString() : " " + c.mark;
        ASSERT_TRUE(fitted.endsWith(QChar(0x2026) + tail)) << fitted.toStdString();
        EXPECT_TRUE(head.startsWith(fitted.left(fitted.size() - tail.size() - 1))) << fitted.toStdString();
        EXPECT_GE(fitted.size(), tail.size() + 2) << "at least one letter before the ellipsis";
    }
}

// A title-fitting button sized below its title shows it shortened, keeps asking for the whole of it, and names it
// whole in a tooltip of its own, which never replaces one its owner set.
TEST(ZorvButton, AShortenedTitleShowsWholeInItsTooltip) {
    zorv::testing::qtTestApplication();
    ZorvButton plain("circle.fill", "ZorvPulse", ZorvGlassButtonStyle{}, nullptr);
    plain.setTitleFitting(true);
    plain.setShortTitle("Pulse");
    ZorvButton described("", "Panel", ZorvGlassButtonStyle{}, nullptr);
    described.setTitleFitting(true);
    described.setTrailingMark("↻");
    described.setToolTip("Force restart the panel if frozen");
    for (ZorvButton* button : {&plain, &described}) {
        button->show(); // a hidden widget hears of a new size only when it is shown
        const QSize natural = button->sizeHint();
        button->resize(natural);
        EXPECT_FALSE(button->isTitleShortened());
        button->resize(button->minimumSizeHint().width(), natural.height());
        EXPECT_TRUE(button->isTitleShortened());
        EXPECT_EQ(button->sizeHint(), natural);
        button->resize(natural);
        EXPECT_FALSE(button->isTitleShortened());
    }
    plain.resize(plain.minimumSizeHint().width(), plain.height());
    EXPECT_EQ(plain.toolTip(), "ZorvPulse");
    EXPECT_EQ(plain.accessibleName(), "ZorvPulse");
    plain.resize(plain.sizeHint());
    EXPECT_TRUE(plain.toolTip().isEmpty());
    described.resize(described.minimumSizeHint().width(), described.height());
    EXPECT_TRUE(described.shownTitle().endsWith(" ↻"));
    EXPECT_EQ(described.toolTip(), "Panel ↻\nForce restart the panel if frozen");
    // The owner's tooltip given again while shortened still follows the whole title, and it alone
    // stays once the title is whole again.
    described.setToolTip("Force restart the panel if frozen");
    EXPECT_EQ(described.toolTip(), "Panel ↻\nForce restart the panel if frozen");
    described.resize(described.sizeHint());
    EXPECT_EQ(described.toolTip(), "Force restart the panel if frozen");
}
