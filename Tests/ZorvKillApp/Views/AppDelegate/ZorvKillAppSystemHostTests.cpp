/*
 * Checks that the host and the activation delegate's lookup agree on the studio window through a
 * run of shows, hides and flag changes. The steps run in order on the same three widgets, so each
 * one starts from the windows as the last one left them. After each step the lookup is asked first
 * and its answer is the yardstick for the host.
 */
#include "Support/QtTestApplication.hpp"
#include "ZorvKillApp/Views/AppDelegate/ZorvKillAppSystemHost.hpp"
#include "ZorvKit/UI/ZorvAppActivationDelegate.hpp"

#include <QApplication>
#include <QWidget>
#include <gtest/gtest.h>
#include <memory>

namespace zorv {
namespace {

// The host keeps the studio window it found; whatever the windows do, it answers as the lookup does.
TEST(ZorvKillAppSystemHost, TheStudioWindowKeptIsTheOneTheLookupFinds) {
    zorv::testing::qtTestApplication();
    app::ZorvKillAppSystemHost host(nullptr);
    QWidget neverShown;
    auto studio = std::make_unique<QWidget>();
    QWidget later;
    struct Step {
        const char* what;
        std::function<void()> act;
        QWidget* expected; // none: whichever of the windows never shown the lookup takes
    };
    // studio.get() is read while this list is built, before a step runs. The steps that compare
    // with it must therefore stay ahead of the one that resets studio.
    const std::vector<Step> steps{
        {"no window shown yet", [] {}, nullptr},
        {"the studio window shown", [&] { studio->show(); }, studio.get()},
        {"another window shown after it", [&] { later.show(); }, studio.get()},
        {"the studio window hidden", [&] { studio->hide(); }, studio.get()},
        {"the studio window turned into a panel",
         [&] {
             studio->setWindowFlags(Qt::Window | Qt::BypassWindowManagerHint);
             studio->show();
         },
         &later},
        {"the studio window gone", [&] { studio.reset(); }, &later},
        {"the first window shown at last", [&] { neverShown.show(); }, &later},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        step.act();
        QApplication::processEvents();
        QWidget* const found = ZorvAppActivationDelegate::studioWindow();
        if (step.expected != nullptr) {
            EXPECT_EQ(found, step.expected);
        }
        EXPECT_EQ(host.studioWindow(), found);
        // The second call catches an answer that is right once but changes when the host reuses
        // what it kept.
        EXPECT_EQ(host.studioWindow(), found) << "asked again";
    }
}

} // namespace
} // namespace zorv
