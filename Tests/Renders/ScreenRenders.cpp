#include "Renders/AnalyticsScreenSheets.hpp"
#include "Renders/AutomationScreenSheets.hpp"
#include "Renders/ColourCheck.hpp"
#include "Renders/ComponentSheet.hpp"
#include "Renders/CreditsViewSheets.hpp"
#include "Renders/CrosshairSheets.hpp"
#include "Renders/EmblemContactSheet.hpp"
#include "Renders/LayoutCheck.hpp"
#include "Renders/PortsAndStartupSheets.hpp"
#include "Renders/ProcessScreenSheets.hpp"
#include "Renders/StudioShellSheets.hpp"
#include "Renders/SuiteViewSheets.hpp"
#include "Renders/SymbolSheet.hpp"
#include "Renders/TrayMenuSheet.hpp"
#include "Support/QtTestApplication.hpp"
#include "Support/XvfbServer.hpp"
#include "ZorvKillApp/Views/StudioWindow.hpp"
#include "ZorvKit/Design/ZorvGlassInputField.hpp"
#include "ZorvKit/Design/ZorvGroundBackground.hpp"
#include "ZorvKit/Localization/ZorvLanguage.hpp"
#include "ZorvKit/UI/ZorvAppMenuController.hpp"
#include "ZorvKit/UI/ZorvElidedLabel.hpp"
#include "ZorvKit/UI/ZorvFloatingPanel.hpp"
#include "ZorvKit/UI/ZorvSymbolTheme.hpp"

#include <QApplication>
#include <QDir>
#include <QHBoxLayout>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QWidget>
#include <QtGlobal>
#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <set>
#include <string>
#include <vector>

// Draws every screen of the app in English and Turkish into <build>/renders/<screen>.<en|tr>.png, and
// checks that each picture holds a drawing whose texts and fields can be read and whose controls are
// whole and within reach. With ZORV_RENDER_ON_X
// set the screens are drawn through the X11 platform on a virtual display of their own, as a desktop
// shows them; elsewhere, or without Xvfb, offscreen.
namespace {

// Qt picks its platform once, before the application is made.
void chooseRenderPlatform() {
    if (std::getenv("ZORV_RENDER_ON_X") == nullptr || std::getenv("QT_QPA_PLATFORM") != nullptr) {
        return;
    }
    static zorv::testing::XvfbServer server;
    if (server.running()) {
        ::setenv("QT_QPA_PLATFORM", "xcb", 1);
    }
}

struct Screen {
    std::string name;
    std::function<std::unique_ptr<QWidget>()> make;
};

// The studio window's menu bar and every one of its menus opened, side by side.
std::unique_ptr<QWidget> studioMenus() {
    zorv::app::StudioWindow studio;
    auto sheet = std::make_unique<zorv::ZorvGroundBackground>(zorv::ZorvProductPalette::deepCrimson);
    auto* layout = new QHBoxLayout(sheet.get());
    layout->setAlignment(Qt::AlignTop | Qt::AlignLeft);
    layout->setSpacing(24);
    for (QAction* top : studio.menuBar()->actions()) {
        QMenu* menu = top->menu();
        studio.menuController().menuNeedsUpdate(menu);
        menu->adjustSize();
        auto* picture = new QLabel(sheet.get());
        picture->setPixmap(menu->grab());
        layout->addWidget(picture, 0, Qt::AlignTop);
    }
    studio.menuBar()->adjustSize();
    auto* bar = new QLabel(sheet.get());
    bar->setPixmap(studio.menuBar()->grab(QRect(0, 0, 320, studio.menuBar()->sizeHint().height())));
    layout->insertWidget(0, bar, 0, Qt::AlignTop);
    sheet->resize(1100, 360);
    return sheet;
}

// A floating panel of the quick-kill panel's size with a search field that has the keyboard.
std::unique_ptr<QWidget> floatingPanel() {
    auto panel = std::make_unique<zorv::ZorvFloatingPanel>();
    auto* content = new zorv::ZorvGroundBackground(zorv::ZorvProductPalette::deepCrimson);
    auto* layout = new QHBoxLayout(content);
    layout->setAlignment(Qt::AlignTop);
    layout->setContentsMargins(24, 24, 24, 24);
    auto* field = new QLineEdit(content);
    zorv::zorvGlassInputField(*field, 9, 4, 7);
    layout->addWidget(field);
    panel->setContent(content);
    panel->setFixedSize(640, 480);
    return panel;
}

// The whole studio window on each of its tabs, named after the tab's raw value.
std::vector<Screen> studioWindowTabs() {
    std::vector<Screen> tabs;
    for (zorv::app::KillSidebarTab tab : zorv::app::allKillSidebarTabs) {
        tabs.push_back({"studio-window-" + std::string(zorv::app::rawValue(tab)),
                        [tab] { return zorv::testing::makeStudioWindowScreen(tab); }});
    }
    for (zorv::app::KillSidebarTab tab : zorv::app::allKillSidebarTabs) {
        tabs.push_back({"studio-minimum-" + std::string(zorv::app::rawValue(tab)),
                        [tab] { return zorv::testing::makeStudioMinimumScreen(tab); }});
    }
    for (bool minimum : {false, true}) {
        for (zorv::app::KillSidebarTab tab : zorv::app::allKillSidebarTabs) {
            tabs.push_back(
                {std::string(minimum ? "long-names-minimum-" : "long-names-") + std::string(zorv::app::rawValue(tab)),
                 [tab, minimum] { return zorv::testing::makeLongNamesScreen(tab, minimum); }});
        }
    }
    return tabs;
}

const std::vector<Screen>& screens() {
    static const std::vector<Screen> all = [] {
        std::vector<Screen> list = {
            {"studio", [] { return std::make_unique<zorv::app::StudioWindow>(); }},
            {"components", [] { return zorv::testing::makeComponentSheet(); }},
            {"emblems", [] { return std::make_unique<zorv::testing::EmblemContactSheet>(); }},
            // Every symbol the screens name, from the icon theme or our own drawings.
            {"symbols", [] { return std::make_unique<zorv::testing::SymbolSheet>(); }},
            {"studio-menus", studioMenus},
            {"floating-panel", floatingPanel},
            {"suite-header-views", zorv::testing::makeSuiteHeaderSheet},
            {"vm-gauge-card", zorv::testing::makeGaugeCardSheet},
            {"offload-banner", zorv::testing::makeOffloadBannerSheet},
            {"quick-actions-strip", zorv::testing::makeQuickActionsSheet},
            {"version-and-logs", zorv::testing::makeVersionAndLogsSheet},
            {"feedback-sheet", zorv::testing::makeFeedbackSheet},
            // The kit's credits and AI settings views.
            {"credits-wallet", zorv::testing::makeCreditsWalletSheet},
            {"credits-blocks", zorv::testing::makeCreditsBlocksSheet},
            {"ai-settings-card", zorv::testing::makeAISettingsCardSheet},
            {"ai-settings-card-closed", zorv::testing::makeAISettingsCardClosedSheet},
            {"ai-settings-card-narrow", zorv::testing::makeAISettingsCardNarrowSheet},
            {"ai-settings-card-keyboard", zorv::testing::makeAISettingsCardKeyboardSheet},
            {"process-troubled",
             [] { return zorv::testing::makeProcessTabsScreen(zorv::app::KillSidebarTab::frozenAndIssues, false); }},
            {"process-apps",
             [] { return zorv::testing::makeProcessTabsScreen(zorv::app::KillSidebarTab::apps, false); }},
            {"process-all",
             [] { return zorv::testing::makeProcessTabsScreen(zorv::app::KillSidebarTab::allProcesses, false); }},
            {"process-inspector",
             [] { return zorv::testing::makeProcessTabsScreen(zorv::app::KillSidebarTab::allProcesses, true); }},
            {"process-inspector-cards", zorv::testing::makeProcessInspectorSheet},
            // The list alone at its narrowest: chips scrolled, a row with every badge; an empty state a
            // search caused.
            {"process-list-narrow", [] { return zorv::testing::makeNarrowProcessListSheet(false); }},
            {"process-list-search-empty", [] { return zorv::testing::makeNarrowProcessListSheet(true); }},
            {"process-menu", zorv::testing::makeProcessActionMenuSheet},
            // The ports and locks tab, and the startup manager with and without its file inspector.
            {"ports-and-locks", [] { return zorv::testing::makePortsAndLocksScreen(false); }},
            {"ports-and-locks-narrow", [] { return zorv::testing::makePortsAndLocksScreen(true); }},
            {"ports-and-locks-closed-row", [] { return zorv::testing::makePortsAndLocksScreen(true, true); }},
            {"startup-manager", [] { return zorv::testing::makeStartupManagerScreen(false); }},
            {"startup-inspector", [] { return zorv::testing::makeStartupManagerScreen(true); }},
            // The usage analytics screen at the studio's width and a narrower one, and without history at a width
            // that needs the two-line toolbar and stacked charts.
            {"analytics-wide",
             [] { return zorv::testing::makeAnalyticsScreen(1260, zorv::UsageMetricFocus::cpu, true); }},
            {"analytics-narrow",
             [] { return zorv::testing::makeAnalyticsScreen(900, zorv::UsageMetricFocus::disk, true); }},
            // At the width the smallest studio window leaves it, the RAM column's figures foremost.
            {"analytics-minimum",
             [] { return zorv::testing::makeAnalyticsScreen(680, zorv::UsageMetricFocus::ram, true); }},
            {"analytics-empty",
             [] { return zorv::testing::makeAnalyticsScreen(680, zorv::UsageMetricFocus::energy, false); }},
            {"autopsy-automation", [] { return zorv::testing::makeAutopsyScreen(false); }},
            {"autopsy-watchdog-crashes", [] { return zorv::testing::makeAutopsyScreen(true); }},
            {"autopsy-raw-report", zorv::testing::makeAutopsyRawReportSheet},
            {"autopsy-radar-menu", zorv::testing::makeThermalRadarMenuSheet},
            {"kill-history", zorv::testing::makeKillHistoryScreen},
            {"kill-settings", [] { return zorv::testing::makeKillSettingsScreen(false); }},
            {"kill-settings-end", [] { return zorv::testing::makeKillSettingsScreen(true); }},
            // The crosshair over a desktop, with and without a compositor.
            {"crosshair", zorv::testing::makeCrosshairSheet},
            // The tray icon's menu with its running-app submenu.
            {"tray-menu", zorv::testing::makeTrayMenuSheet},
        };
        for (Screen& tab : studioWindowTabs()) {
            list.push_back(std::move(tab));
        }
        list.push_back({"quick-kill-panel", [] { return zorv::testing::makeQuickKillPanelSheet(""); }});
        list.push_back({"quick-kill-panel-search", [] { return zorv::testing::makeQuickKillPanelSheet("er"); }});
        list.push_back({"menu-bar-popover", [] { return zorv::testing::makeMenuBarPopoverSheet(false); }});
        list.push_back({"long-names-popover", [] { return zorv::testing::makeMenuBarPopoverSheet(true); }});
        list.push_back({"long-names-quick-kill-panel", zorv::testing::makeLongNamesQuickKillPanelSheet});
        // The studio at its minimum size, with every header chip, and its command menu open.
        list.push_back({"studio-minimum-width", zorv::testing::makeStudioMinimumWidthScreen});
        list.push_back({"studio-every-chip", zorv::testing::makeStudioEveryChipScreen});
        // A long toast at the minimum size, and the two alerts.
        list.push_back({"studio-minimum-toast", zorv::testing::makeStudioMinimumToastScreen});
        list.push_back({"studio-alerts", zorv::testing::makeStudioAlertsSheet});
        list.push_back({"studio-command-menu", zorv::testing::makeStudioCommandMenuSheet});
        return list;
    }();
    return all;
}

struct RenderCase {
    std::size_t screen;
    zorv::ZorvLanguage language;
};

// Test names take no dashes: the file name's dashes become underscores there.
std::string caseName(const testing::TestParamInfo<RenderCase>& info) {
    std::string name = screens()[info.param.screen].name + "_" + std::string(info.param.language.code());
    std::replace(name.begin(), name.end(), '-', '_');
    return name;
}

std::vector<RenderCase> allCases() {
    std::vector<RenderCase> cases;
    for (std::size_t i = 0; i < screens().size(); ++i) {
        cases.push_back({i, zorv::ZorvLanguage::en});
        cases.push_back({i, zorv::ZorvLanguage::tr});
    }
    return cases;
}

// A blank picture is one colour (or nearly): a drawn screen shows many.
std::size_t distinctColours(const QImage& image) {
    std::set<QRgb> colours;
    for (int y = 0; y < image.height(); y += 3) {
        for (int x = 0; x < image.width(); x += 3) {
            colours.insert(image.pixel(x, y));
        }
    }
    return colours.size();
}

// Qt's warnings about painting while a screen is made and drawn: a widget painted by two painters at
// once (nested effects, paints inside paints) draws black or not at all on a real display.
class PaintWarnings {
public:
    PaintWarnings() {
        caught().clear();
        previous_ = qInstallMessageHandler(&PaintWarnings::record);
    }
    ~PaintWarnings() { qInstallMessageHandler(previous_); }
    std::vector<std::string> messages() const { return caught(); }

private:
    static std::vector<std::string>& caught() {
        static std::vector<std::string> messages;
        return messages;
    }
    static void record(QtMsgType, const QMessageLogContext&, const QString& message) {
        if (message.contains(QLatin1String("QPainter")) || message.contains(QLatin1String("paint device"))) {
            caught().push_back(message.toStdString());
        }
    }

    QtMessageHandler previous_ = nullptr;
};

class ScreenRenders : public testing::TestWithParam<RenderCase> {};

} // namespace

TEST_P(ScreenRenders, WritesAPictureThatIsNotBlankAndCanBeRead) {
    chooseRenderPlatform();
    zorv::testing::qtTestApplication();
    zorv::zorvUseSymbolIconTheme();
    const auto& screen = screens()[GetParam().screen];
    const auto language = GetParam().language;
    zorv::ZorvLanguage::setCurrent(language);
    PaintWarnings warnings;

    auto widget = screen.make();
    widget->show();
    // Layouts filled in while hidden settle over a few turns of the loop.
    for (int turn = 0; turn < 3; ++turn) {
        QApplication::processEvents();
    }
    const QImage picture = widget->grab().toImage();

    const char* chosenFolder = std::getenv("ZORV_RENDER_FOLDER");
    const std::filesystem::path folder = chosenFolder != nullptr ? chosenFolder : ZORV_RENDER_DIR;
    std::filesystem::create_directories(folder);
    const auto file = folder / (screen.name + "." + std::string(language.code()) + ".png");
    std::filesystem::remove(file);
    ASSERT_TRUE(picture.save(QString::fromStdString(file.string()), "PNG"));

    QImage written(QString::fromStdString(file.string()));
    ASSERT_FALSE(written.isNull()) << file;
    EXPECT_EQ(written.size(), widget->size());
    EXPECT_GT(distinctColours(written), 16u) << file << " looks blank";
    EXPECT_EQ(warnings.messages(), std::vector<std::string>{}) << file;
    EXPECT_EQ(zorv::testing::colourFaultsWithSheets(*widget, picture), std::vector<std::string>{}) << file;
    EXPECT_EQ(zorv::testing::layoutFaultsWithSheets(*widget), std::vector<std::string>{}) << file;
}

INSTANTIATE_TEST_SUITE_P(AllScreens, ScreenRenders, testing::ValuesIn(allCases()), caseName);

// The preset focus profiles show every app's name whole at the studio's default and minimum sizes, in
// both languages: the chips wrap onto further lines rather than shortening the names.
TEST(StudioWindowFocusProfiles, ThePresetAppsShowWholeAtBothSizes) {
    chooseRenderPlatform();
    zorv::testing::qtTestApplication();
    zorv::zorvUseSymbolIconTheme();
    for (const zorv::ZorvLanguage language : {zorv::ZorvLanguage::en, zorv::ZorvLanguage::tr}) {
        zorv::ZorvLanguage::setCurrent(language);
        for (const bool minimum : {false, true}) {
            SCOPED_TRACE(std::string(language.code()) + (minimum ? " at the minimum size" : " at the default size"));
            const auto tab = zorv::app::KillSidebarTab::automationAndAutopsy;
            auto window =
                minimum ? zorv::testing::makeStudioMinimumScreen(tab) : zorv::testing::makeStudioWindowScreen(tab);
            window->show();
            for (int turn = 0; turn < 3; ++turn) {
                QApplication::processEvents();
            }
            const auto names = window->findChildren<zorv::ZorvElidedLabel*>("focusChipName");
            EXPECT_EQ(names.size(), 11) << "the two presets' apps";
            for (const zorv::ZorvElidedLabel* name : names) {
                EXPECT_FALSE(name->isElided()) << name->text().toStdString();
                EXPECT_EQ(name->visibleLines().join(QLatin1Char(' ')), name->text());
            }
        }
    }
}
