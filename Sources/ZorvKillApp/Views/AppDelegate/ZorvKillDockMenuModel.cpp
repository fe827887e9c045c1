/*
 * Builds the tray menu as plain data from two process lists and a language, touching no widget and
 * keeping no state between calls. Two fixed actions come first, then a troubled section, then a
 * submenu of running apps, the last two only when they have entries. Input order is kept
 * throughout, so the caller's sorting decides which processes fit under the caps.
 */
#include "ZorvKillApp/Views/AppDelegate/ZorvKillDockMenuModel.hpp"

#include "ZorvKit/Localization/ZorvTextFunction.hpp"

namespace zorv::app {

namespace {

ZorvKillDockMenuItem item(ZorvKillDockMenuItem::Kind kind, std::string title = {},
                          ZorvKillDockMenuItem::Command command = ZorvKillDockMenuItem::Command::none,
                          std::int64_t tag = 0, std::uint64_t startTime = 0, std::string processName = {}) {
    ZorvKillDockMenuItem out;
    out.kind = kind;
    out.title = std::move(title);
    out.command = command;
    out.tag = tag;
    out.startTime = startTime;
    out.processName = std::move(processName);
    return out;
}

} // namespace

ZorvKillDockMenuModel makeDockMenuModel(const std::vector<ProcessEntry>& problematic,
                                        const std::vector<ProcessEntry>& runningApps, ZorvLanguage language) {
    using Item = ZorvKillDockMenuItem;
    using Kind = Item::Kind;
    using Command = Item::Command;
    // Callers pass joined strings that are temporaries; they live until the whole call expression
    // ends, so the views stay valid while the text is chosen.
    auto text = [language](std::string_view en, std::string_view tr) { return zorvText(en, tr, {}, language); };

    ZorvKillDockMenuModel model;
    model.title = "ZorvKill";
    model.items.push_back(item(Kind::action, text("Quick Kill HUD (Alt+Super+K)", "Hızlı Öldürme Paneli (Alt+Super+K)"),
                               Command::quickKillPanel));
    model.items.push_back(item(
        Kind::action, text("Target Window & Right-Click Kill (Alt+Super+X)", "Pencere Hedefle ve Öldür (Alt+Super+X)"),
        Command::crosshair));

    if (!problematic.empty()) {
        model.items.push_back(item(Kind::separator));
        model.items.push_back(item(Kind::header, text("⚠️ Frozen / Troubled — Click to Kill",
                                                      "⚠️ Donmuş / Sorunlu — Öldürmek İçin Tıkla")));
        // Entries past the cap are dropped: with 11 troubled processes, the first 8 get an item.
        for (std::size_t i = 0; i < problematic.size() && i < ZorvKillDockMenuModel::maxTroubled; ++i) {
            const ProcessEntry& process = problematic[i];
            const std::string pid = std::to_string(process.pid);
            model.items.push_back(item(
                Kind::action,
                text("Kill " + process.name + " (PID " + pid + ")", "Öldür: " + process.name + " (PID " + pid + ")"),
                Command::killProcess, process.pid, process.startTime, process.name));
        }
    }

    Item submenu = item(Kind::submenu, text("Force Kill Running App", "Çalışan Uygulamayı Öldür"));
    for (const ProcessEntry& app : runningApps) {
        // Tested before each addition, so the submenu stops at exactly the cap. Troubled apps
        // skipped below use no slot: of 14 apps with 3 troubled, the first 10 of the other 11 are
        // listed.
        if (submenu.children.size() == ZorvKillDockMenuModel::maxRunningApps) {
            break;
        }
        if (isProblematic(app.healthState)) {
            continue;
        }
        submenu.children.push_back(item(Kind::action, app.name + " (PID " + std::to_string(app.pid) + ")",
                                        Command::killProcess, app.pid, app.startTime, app.name));
    }
    // The submenu is filled before anything is appended, so no separator is left dangling when it
    // stays empty.
    if (!submenu.children.empty()) {
        model.items.push_back(item(Kind::separator));
        model.items.push_back(std::move(submenu));
    }
    return model;
}

} // namespace zorv::app
