/*
 * Decides which actions a startup row offers and carries out the chosen one. The item is first
 * turned into plain entries, which a shared builder makes into a menu; its callback then maps the
 * command to one view model call. The conditions for offering an action are tested only while the
 * entries are built. Running a command does not test them again, and an absent path is passed on
 * as an empty one.
 */
#include "ZorvKillApp/Views/StartupManagerView/StartupContextMenu.hpp"

#include "ZorvKillApp/ViewModels/KillStudioViewModel.hpp"
#include "ZorvKillApp/Views/ScreenSupport/ScreenMenu.hpp"
#include "ZorvKillApp/Views/StartupManagerView/StartupFileTexts.hpp"
#include "ZorvKit/Localization/ZorvTextFunction.hpp"

namespace zorv::app {

std::vector<StartupMenuEntry> startupContextMenu(const StartupItem& item, ZorvLanguage language) {
    const auto tx = [language](std::string_view en, std::string_view tr) { return zorvText(en, tr, {}, language); };
    using Command = StartupMenuCommand;
    std::vector<StartupMenuEntry> menu;
    if (item.isEnabled) {
        menu.push_back({Command::toggle, tx("Disable at Login & Stop", "Oturum Açılışında Başlatmayı Kapat"),
                        "pause.circle.fill", false, false});
    } else {
        menu.push_back({Command::toggle, tx("Enable at Login", "Oturum Açılışında Başlatmayı Aç"), "play.circle.fill",
                        false, false});
    }
    // Offered only while the item carries a process number: 4312 gives "Force Kill Running
    // Instance (PID 4312)".
    if (item.runningPID) {
        const std::string pid = std::to_string(*item.runningPID);
        menu.push_back({Command::killInstance,
                        zorvText("Force Kill Running Instance (PID " + pid + ")",
                                 "Çalışan Süreci Öldür (PID " + pid + ")", {}, language),
                        "xmark.octagon.fill", true, false});
    }
    // The entries for the executable further down ask only for a path that is not empty, so they
    // stay when the missing flag drops this one.
    if (item.executablePath && !item.isExecutableMissing) {
        menu.push_back({Command::launchNow, tx("Launch Now", "Şimdi Başlat"), "arrow.up.right.circle", false, false});
    }
    bool separatorPending = true; // the separator after the first group stands even with nothing after it
    // The first entry added through here gets the separator and the later ones none. It stands
    // before the inspect entry when the item has a file, and otherwise before the first executable
    // entry.
    const auto add = [&menu, &separatorPending](StartupMenuEntry entry) {
        entry.separatorBefore = separatorPending;
        separatorPending = false;
        menu.push_back(std::move(entry));
    };
    if (item.plistPath) {
        const auto file = startupFileTexts(item, language);
        add({Command::inspect, file.inspect, "doc.text.magnifyingglass", false, false});
        add({Command::revealFile, file.reveal, "folder", false, false});
        add({Command::copyFilePath, file.copyPath, "doc.on.doc", false, false});
    }
    if (item.executablePath && !item.executablePath->empty()) {
        add({Command::revealExecutable,
             tx("Show Executable in File Manager", "Program Dosyasını Dosya Yöneticisinde Göster"), "app.badge", false,
             false});
        add({Command::copyExecutablePath, tx("Copy Executable Path", "Program Dosya Yolunu Kopyala"),
             "doc.on.clipboard", false, false});
    }
    // A user agent qualifies by its kind alone, a login app only with a file, and other kinds
    // never. Pushed directly and not through `add`, which would take its separator away once
    // another entry had used it.
    if (item.kind == StartupItemKind::userAgent || (item.kind == StartupItemKind::loginApp && item.plistPath)) {
        menu.push_back({Command::moveToTrash, tx("Move Startup Entry to Trash", "Başlangıç Kaydını Çöp Kutusuna Taşı"),
                        "trash", true, true});
    }
    return menu;
}

void runStartupMenuCommand(KillStudioViewModel& viewModel, const StartupItem& item, StartupMenuCommand command) {
    // No default branch, so a compiler that checks enum switches can point out a new command
    // without a case.
    switch (command) {
    case StartupMenuCommand::toggle:
        // The target is the opposite of the state in the item given, the same state that chose the
        // entry's wording. A menu that said "Enable at Login" therefore asks for enabled, even if
        // the list has changed since.
        viewModel.toggleStartupItem(item, !item.isEnabled);
        break;
    case StartupMenuCommand::killInstance:
        viewModel.killStartupItemInstance(item, KillAction::killTree);
        break;
    case StartupMenuCommand::launchNow:
        viewModel.launchStartupAppNow(item);
        break;
    case StartupMenuCommand::inspect:
        viewModel.inspectStartupPlist(item);
        break;
    case StartupMenuCommand::revealFile:
        viewModel.revealPathInFinder(item.plistPath.value_or(""));
        break;
    case StartupMenuCommand::copyFilePath:
        viewModel.copyPath(item.plistPath.value_or(""));
        break;
    case StartupMenuCommand::revealExecutable:
        viewModel.revealPathInFinder(item.executablePath.value_or(""));
        break;
    case StartupMenuCommand::copyExecutablePath:
        viewModel.copyPath(item.executablePath.value_or(""));
        break;
    case StartupMenuCommand::moveToTrash:
        viewModel.removeStartupItemToTrash(item);
        break;
    }
}

QMenu* makeStartupContextMenu(KillStudioViewModel& viewModel, const StartupItem& item, QWidget* parent) {
    // The callback copies the item, because the menu outlives this call and the caller's item need
    // not. The view model is held by reference and must outlive the menu.
    auto run = [&viewModel, item](StartupMenuCommand command) { runStartupMenuCommand(viewModel, item, command); };
    return makeScreenMenu<StartupMenuCommand>(startupContextMenu(item, viewModel.language()), run, parent);
}

} // namespace zorv::app
