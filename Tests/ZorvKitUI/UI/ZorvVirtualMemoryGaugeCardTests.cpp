#include "Support/QtTestApplication.hpp"
#include "ZorvKit/Design/ZorvButton.hpp"
#include "ZorvKit/DesignData/ZorvProductPalette.hpp"
#include "ZorvKit/Localization/ZorvLanguage.hpp"
#include "ZorvKit/UI/ZorvCapsuleLabel.hpp"
#include "ZorvKit/UI/ZorvVirtualMemoryBadgeView.hpp"
#include "ZorvPlatform/Paths.hpp"

#include <QApplication>
#include <QVBoxLayout>
#include <algorithm>
#include <filesystem>
#include <gtest/gtest.h>

using namespace zorv;

// With the RAM app installed the card's title row carries its action buttons, each with its symbol.
// Wide, the buttons follow the title's badges; narrow, they sit right under them, never pushed
// down by room the badges do not use.
TEST(ZorvVirtualMemoryGaugeCard, PutsItsButtonsWithTheirSymbolsRightAfterTheTitleBadges) {
    zorv::testing::qtTestApplication();
    const auto installed = platform::paths::home() / "Applications" / "ZorvRAM.app";
    std::filesystem::create_directories(installed);
    ZorvVirtualMemorySummary summary;
    summary.physicalTotalBytes = 16'000'000'000;
    summary.physicalUsedBytes = 11'600'000'000;
    summary.swapTotalBytes = 4'000'000'000;
    summary.swapUsedBytes = 1'200'000'000;
    summary.isZorvRAMRunning = true;
    summary.activeDiskPoolCount = 1;
    summary.diskPoolVirtualBytes = 64'000'000'000;
    summary.frozenAppCount = 3;
    for (const int width : {1100, 720, 420}) {
        SCOPED_TRACE(width);
        // As a screen holds it: in a column with room to spare below.
        QWidget host;
        auto* column = new QVBoxLayout(&host);
        column->setContentsMargins(0, 0, 0, 0);
        auto* cardWidget = new ZorvVirtualMemoryGaugeCard(
            summary, ZorvLanguage::en, ZorvProductPalette(ZorvProductPalette::deepCrimson).accentColor(),
            ZorvSuiteApp::zorvKill, nullptr);
        cardWidget->setFixedWidth(width);
        column->addWidget(cardWidget);
        column->addStretch(1);
        host.resize(width + 40, 900);
        // Laid out right at the first pass, as a screen drawn once shows it.
        host.show();
        QApplication::processEvents();
        ZorvVirtualMemoryGaugeCard& card = *cardWidget;
        const auto buttons = card.findChildren<ZorvButton*>();
        ASSERT_EQ(buttons.size(), 3);
        std::vector<std::string> symbols;
        for (const ZorvButton* button : buttons) {
            symbols.push_back(button->symbol());
        }
        EXPECT_EQ(symbols, (std::vector<std::string>{"bolt.fill", "sun.max.fill", "externaldrive.badge.timemachine"}));
        // The title's badges, wherever their flow put them.
        QWidget* badges = nullptr;
        for (ZorvCapsuleLabel* badge : card.findChildren<ZorvCapsuleLabel*>()) {
            if (badge->text() == "ACTIVE") {
                badges = badge->parentWidget();
            }
        }
        ASSERT_NE(badges, nullptr);
        const QRect drawn = badges->childrenRect();
        const int badgesTop = badges->mapTo(&card, drawn.topLeft()).y();
        const int badgesBottom = badges->mapTo(&card, drawn.bottomLeft()).y();
        const int buttonTop = buttons.front()->mapTo(&card, QPoint(0, 0)).y();
        // Beside the badges, or at most a row's spacing below them.
        EXPECT_LE(buttonTop, badgesBottom + 12);
        EXPECT_GE(buttonTop + buttons.front()->height(), badgesTop);
    }
    std::filesystem::remove_all(installed);
}
