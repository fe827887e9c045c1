#include "Support/QtTestApplication.hpp"
#include "ZorvKillApp/Views/AutopsyAndWatchdogView/LeakFreezePresenter.hpp"
#include "ZorvKillApp/Views/AutopsyAndWatchdogView/ThermalFocusPresenter.hpp"
#include "ZorvKillApp/Views/ResourceAnalyticsView/AnalyticsAppRowModel.hpp"
#include "ZorvKillApp/Views/ResourceAnalyticsView/ResourceAnalyticsFormat.hpp"
#include "ZorvKit/Utilities/ZorvByteFormatter.hpp"
#include "ZorvKit/Utilities/ZorvJSON.hpp"

#include <QLocale>
#include <clocale>
#include <gtest/gtest.h>
#include <string>

// The app runs in the user's locale (QApplication sets it from the environment, and Qt's default
// locale follows); numbers the kit formats and the JSON it writes must not change with it.
TEST(AppLocale, TheKitFormatsTheSameUnderADecimalCommaLocale) {
    zorv::testing::qtTestApplication();
    const std::string previous = std::setlocale(LC_ALL, nullptr);
    if (std::setlocale(LC_ALL, "tr_TR.UTF-8") == nullptr) {
        GTEST_SKIP() << "the tr_TR.UTF-8 locale is not installed";
    }
    const QLocale previousQt;
    QLocale::setDefault(QLocale(QLocale::Turkish, QLocale::Turkey));

    EXPECT_EQ(zorv::ZorvByteFormatter::format(1500), "1.5 KB");
    EXPECT_EQ(zorv::ZorvByteFormatter::format(2'345'000'000), "2.35 GB");
    EXPECT_EQ(zorv::json::encode(nlohmann::json{{"share", 12.5}, {"count", 1234567}}),
              std::optional<std::string>("{\"count\":1234567,\"share\":12.5}"));

    // The screens' figures too, in either interface language.
    EXPECT_EQ(zorv::app::percentText(12.5), "12.5%");
    zorv::ProcessEntry busy;
    busy.cpuPercent = 50;
    EXPECT_EQ(zorv::app::powerConsumerRow(busy).cpuText, "50.0%");
    zorv::MemoryLeakAlert shrinking;
    shrinking.growthMBPerMinute = -1.5;
    EXPECT_NE(zorv::app::memoryLeakRow(shrinking, zorv::ZorvLanguage::en).growthText.find("(-1.5 MB/min)"),
              std::string::npos);
    zorv::AppUsageSummary app;
    app.cpuSharePercent = 33.25;
    const auto row = zorv::app::makeAnalyticsAppRow(1, app, zorv::UsageMetricFocus::cpu, zorv::ZorvLanguage::tr);
    EXPECT_EQ(row.columns.at(0).shareLine, "CPU 33.2%");

    QLocale::setDefault(previousQt);
    std::setlocale(LC_ALL, previous.c_str());
}
