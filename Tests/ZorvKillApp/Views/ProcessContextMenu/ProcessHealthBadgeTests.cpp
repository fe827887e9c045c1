/*
 * Checks the health badge in two ways: the title and colour it picks for a state and language, and
 * the pixels and size it produces. The style is read straight from badgeStyle(), while painting
 * goes into an off-screen image as large as the badge's size hint, so no window is needed.
 */
#include "Support/QtTestApplication.hpp"
#include "ZorvKillApp/Views/ProcessContextMenu/ProcessHealthBadge.hpp"
#include "ZorvKit/DesignData/ZorvGlassTokens.hpp"

#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

using zorv::ProcessHealthState;
using zorv::ZorvColor;
using zorv::ZorvGlassTokens;
using zorv::ZorvLanguage;
using zorv::app::ProcessHealthBadge;

TEST(ProcessHealthBadge, TitlesAndColoursByState) {
    struct Case {
        ProcessHealthState state;
        const char* en;
        const char* tr;
        ZorvColor colour;
    };
    const Case cases[] = {
        {ProcessHealthState::notResponding, "Not Responding", "Yanıt Vermiyor", ZorvGlassTokens::danger},
        {ProcessHealthState::zombie, "Zombie", "Zombi / Hatalı", ZorvGlassTokens::danger},
        {ProcessHealthState::uninterruptible, "I/O Stuck", "I/O Kilitli", ZorvGlassTokens::warning},
        {ProcessHealthState::recentCrashOrHang, "Crash / Hang", "Hata / Çökme", ZorvGlassTokens::warning},
        {ProcessHealthState::highLoad, "High CPU", "Aşırı Yük", ZorvGlassTokens::warning},
        {ProcessHealthState::stopped, "Paused", "Duraklatıldı", ZorvColor::rgb(124, 164, 255)},
        {ProcessHealthState::healthy, "Running", "Çalışıyor", ZorvGlassTokens::success},
    };
    for (const Case& test : cases) {
        // Both languages are built for the same state, so a colour that depended on the language
        // would fail.
        const auto english = ProcessHealthBadge(test.state, ZorvLanguage::en).badgeStyle();
        const auto turkish = ProcessHealthBadge(test.state, ZorvLanguage::tr).badgeStyle();
        EXPECT_EQ(english.title, test.en);
        EXPECT_EQ(turkish.title, test.tr);
        EXPECT_EQ(english.colour, test.colour) << test.en;
        EXPECT_EQ(turkish.colour, test.colour) << test.en;
    }
}

TEST(ProcessHealthBadge, PaintsTheDotInItsColourAndGrowsWithTheTitle) {
    zorv::testing::qtTestApplication();
    const ProcessHealthBadge shortBadge(ProcessHealthState::zombie, ZorvLanguage::en);
    const ProcessHealthBadge longBadge(ProcessHealthState::notResponding, ZorvLanguage::en);
    EXPECT_GT(longBadge.sizeHint().width(), shortBadge.sizeHint().width());

    QImage image(shortBadge.sizeHint(), QImage::Format_ARGB32);
    // A new QImage has undefined pixels. Starting from transparent means that a dot that was not
    // painted reads as zero, not as a leftover value.
    image.fill(Qt::transparent);
    {
        // The inner scope destroys the painter, which ends painting before the pixels are read.
        QPainter painter(&image);
        shortBadge.paint(painter, {0, 0});
    }
    // The dot's centre: 7 of padding plus half of the 6-point dot.
    const QColor dot = image.pixelColor(10, image.height() / 2);
    // A zombie takes the danger colour, so these three channels must change together with that
    // token.
    EXPECT_EQ(dot.red(), 0xFF);
    EXPECT_EQ(dot.green(), 0x64);
    EXPECT_EQ(dot.blue(), 0x7C);
}
