#include "Support/QtTestApplication.hpp"
#include "ZorvKillApp/Views/StudioShell/StudioSymbolButton.hpp"
#include "ZorvKit/Design/ZorvFont.hpp"

#include <QFontMetricsF>
#include <gtest/gtest.h>
#include <string>

namespace zorv {
namespace {

using app::StudioSymbolButton;

// How a title gives way as its room shrinks: whole, then its short form (together with a wider
// sibling's), then with "…" before a mark that always stays.
TEST(StudioSymbolButton, FitsItsTitleWholeShortOrShortenedBeforeItsMark) {
    zorv::testing::qtTestApplication();
    const QFontMetricsF metrics(zorvSystemFont(12.5, QFont::Medium));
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
        const QString fitted =
            StudioSymbolButton::fitTitle(c.title, c.shortTitle, c.decidingTitle, c.mark, metrics, c.room);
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

// A button sized below its title shows it shortened, keeps asking for the whole of it, and names it
// whole in a tooltip of its own, which never replaces one its owner set.
TEST(StudioSymbolButton, AShortenedTitleShowsWholeInItsTooltip) {
    zorv::testing::qtTestApplication();
    StudioSymbolButton plain("circle.fill", "ZorvPulse", ZorvGlassButtonStyle{}, nullptr);
    plain.setShortTitle("Pulse");
    StudioSymbolButton described("", "Panel", ZorvGlassButtonStyle{}, nullptr);
    described.setTrailingMark("↻");
    described.setToolTip("Force restart the panel if frozen");
    for (StudioSymbolButton* button : {&plain, &described}) {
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
    EXPECT_EQ(described.toolTip(), "Force restart the panel if frozen");
}

} // namespace
} // namespace zorv
