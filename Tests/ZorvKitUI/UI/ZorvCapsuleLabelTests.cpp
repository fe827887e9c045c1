#include "Support/QtTestApplication.hpp"
#include "ZorvKit/UI/ZorvCapsuleLabel.hpp"
#include "ZorvKit/UI/ZorvSuiteViewFonts.hpp"

#include <QApplication>
#include <QHelpEvent>
#include <QToolTip>
#include <gtest/gtest.h>

using namespace zorv;

namespace {

ZorvCapsuleLook chipLook() {
    ZorvCapsuleLook look;
    look.symbol = "waveform.path.ecg";
    look.font = zorvMonospacedFont(11, QFont::DemiBold);
    look.horizontalPadding = 8;
    return look;
}

QString hoverText(ZorvCapsuleLabel& label) {
    QToolTip::hideText();
    const QPoint at = label.rect().center();
    QHelpEvent hover(QEvent::ToolTip, at, label.mapToGlobal(at));
    QApplication::sendEvent(&label, &hover);
    return QToolTip::isVisible() ? QToolTip::text() : QString();
}

} // namespace

// An elidable chip squeezed to its narrowest still shows its value whole ("62°C…", never "6…"), and a
// shortened chip names its whole text on hover before its help; whole, it shows its help alone.
TEST(ZorvCapsuleLabel, AShortenedChipKeepsItsValueAndShowsItsTextOnHover) {
    zorv::testing::qtTestApplication();
    struct Case {
        QString text;
        QString kept;
        QString narrowest;
    };
    const Case cases[] = {
        {QString::fromUtf8("62°C · 18W"), QString::fromUtf8("62°C"), QString::fromUtf8("62°C…")},
        {"12 Frozen / Troubled", "12", QString::fromUtf8("12…")},
        {"Focus ON • Restore", "Focus ON", QString::fromUtf8("Focus ON…")},
        {"High Heat", "Other", QString::fromUtf8("H…")}, // a kept part the text does not start with: its first letter
        {"High Heat", "", QString::fromUtf8("H…")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        ZorvCapsuleLabel label(c.text, chipLook());
        label.setElidable(true);
        label.setKeptText(c.kept);
        label.setToolTip("Live from ZorvPulse — click to open");
        label.resize(label.minimumSizeHint());
        label.show();
        EXPECT_TRUE(label.isShortened());
        EXPECT_EQ(label.shownText(), c.narrowest);
        EXPECT_EQ(hoverText(label), c.text + "\nLive from ZorvPulse — click to open");

        label.resize(label.sizeHint());
        EXPECT_FALSE(label.isShortened());
        EXPECT_EQ(label.shownText(), c.text);
        EXPECT_EQ(hoverText(label), "Live from ZorvPulse — click to open");
    }
    QToolTip::hideText();
}
