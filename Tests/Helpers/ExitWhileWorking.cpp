// Ends while background work of the kit still runs, as a program quits with work in flight, for the
// tests that check that nothing then runs on into what is gone. The first argument names the work:
//   suite-command FOLDER   an awaited suite command whose tool (a stand-in) takes a moment; the
//                          application object and the bus the command started on go first
//   kit-executor FOLDER    a background job of the kit's own executor that hands back a result
//   desktop-opener FOLDER  the opener FOLDER/xdg-open handed an item; it has not ended when the program does
// Each writes "started" and, when it gets there, "finished" to FOLDER/marks; a result delivered after
// main returned would print "late". Exit status 0 unless something went wrong before main returned.
#include "ZorvKit/Support/RecordingAnnouncements.hpp"
#include "ZorvKit/Support/SuiteDoubles.hpp"
#include "ZorvKit/System/ZorvDesktopOpener.hpp"
#include "ZorvKit/System/ZorvSuiteCommandBus.hpp"
#include "ZorvKit/UI/ZorvSuiteCommandTask.hpp"
#include "ZorvKit/Utilities/ZorvExecutor.hpp"
#include "ZorvKit/Utilities/ZorvWorkPool.hpp"

#include <QCoreApplication>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <future>
#include <iostream>
#include <string>
#include <thread>

using namespace zorv;
using namespace std::chrono_literals;

namespace {

void mark(const std::filesystem::path& folder, const std::string& line) {
    std::ofstream(folder / "marks", std::ios::app) << line << "\n" << std::flush;
}

int suiteCommand(const std::filesystem::path& folder, int argc, char** argv) {
    auto started = std::make_shared<std::promise<void>>();
    auto entered = started->get_future();
    {
        QCoreApplication application(argc, argv);
        testing::RecordingAnnouncements announcements;
        ZorvSuiteCommandBus bus(
            folder / "telemetry", std::make_shared<testing::FakeSuiteAppEnvironment>(), announcements,
            [folder, started](const ZorvSuiteCommandEnvelope&, const std::vector<std::string>&, double) {
                mark(folder, "started");
                started->set_value();
                std::this_thread::sleep_for(300ms);
                mark(folder, "finished");
                ZorvSuiteCommandResult result;
                result.succeeded = true;
                return std::optional<ZorvSuiteCommandResult>(result);
            });
        ZorvSuiteCommandKind headless = allSuiteCommandKinds().front();
        for (const auto kind : allSuiteCommandKinds()) {
            if (isHeadlessFeature(kind)) {
                headless = kind;
                break;
            }
        }
        runSuiteCommandInBackground(bus, ZorvWorkPool::shared(), headless, ZorvSuiteApp::zorvKill,
                                    ZorvSuiteApp::zorvRAM, [](const ZorvSuiteCommandResult&) {
                                        std::puts("late");
                                        std::fflush(stdout);
                                    });
        if (entered.wait_for(10s) != std::future_status::ready) {
            return 3;
        }
    } // the application and the bus go while the tool still runs
    return 0;
}

int kitExecutor(const std::filesystem::path& folder) {
    std::promise<void> started;
    auto entered = started.get_future();
    ZorvExecutor::standard()->background([folder, &started] {
        mark(folder, "started");
        started.set_value();
        std::this_thread::sleep_for(300ms);
        mark(folder, "finished");
        ZorvExecutor::standard()->onMain([] {
            std::puts("late");
            std::fflush(stdout);
        });
    });
    return entered.wait_for(10s) == std::future_status::ready ? 0 : 3;
}

int desktopOpener(const std::filesystem::path& folder) {
    if (!ZorvDesktopOpener::open(folder / "xdg-open", folder.string(), ZorvWorkPool::shared())) {
        return 4;
    }
    // The stand-in xdg-open writes its mark first; then it stays.
    for (int attempt = 0; attempt < 1000; ++attempt) {
        if (std::filesystem::exists(folder / "marks")) {
            return 0;
        }
        std::this_thread::sleep_for(10ms);
    }
    return 3;
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::cerr << "usage: zorv-exit-while-working suite-command|kit-executor|desktop-opener FOLDER\n";
        return 64;
    }
    const std::string work = argv[1];
    const std::filesystem::path folder = argv[2];
    if (work == "suite-command") {
        int qtArgc = 1;
        return suiteCommand(folder, qtArgc, argv);
    }
    if (work == "kit-executor") {
        return kitExecutor(folder);
    }
    if (work == "desktop-opener") {
        return desktopOpener(folder);
    }
    return 64;
}
