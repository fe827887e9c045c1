/*
 * Builds the action menu of one process as a vector of entries; nothing is drawn or run here.
 * buildProcessMenu hands one MenuBuilder to three helpers in turn, and the order of their calls is
 * the order of the lines in the menu. The helpers read the process and the context to decide which
 * items appear, which wording they take and whether they are enabled. The builder holds the
 * language and the growing vector, and gives the vector away at the end.
 */
#include "ZorvKillApp/Views/ProcessContextMenu/ProcessMenuModel.hpp"

#include "ZorvKit/Localization/ZorvTextFunction.hpp"

namespace zorv::app {

namespace {

using Command = ProcessMenuCommand;

// Collects the menu's lines; every title goes through the language of the menu.
class MenuBuilder {
public:
    explicit MenuBuilder(ZorvLanguage language) : language_(language) {}

    std::string text(std::string_view en, std::string_view tr) const { return zorvText(en, tr, {}, language_); }

    // The returned reference points into the vector, so it holds only until the next add or
    // divider, which may move the entries to new storage. Callers set flags or the path at once;
    // what they leave alone keeps its default: enabled, not destructive, no completion, no path.
    ProcessMenuEntry& add(Command command, std::string title, std::string icon) {
        ProcessMenuEntry entry;
        entry.command = command;
        entry.title = std::move(title);
        entry.icon = std::move(icon);
        entries_.push_back(std::move(entry));
        return entries_.back();
    }

    void divider() {
        ProcessMenuEntry entry;
        // The command stays at its default, forceKill, so a reader of the entries must test
        // isDivider before it looks at the command.
        entry.isDivider = true;
        entries_.push_back(std::move(entry));
    }

    ProcessMenuEntry& lastAdded() { return entries_.back(); }
    // Moves the entries out, so this has to be the last call on the builder.
    std::vector<ProcessMenuEntry> take() { return std::move(entries_); }

private:
    ZorvLanguage language_;
    std::vector<ProcessMenuEntry> entries_;
};

std::string killTreeTitle(const MenuBuilder& menu, std::int64_t childCount) {
    // Zero and negative counts both give the title without a number; a count of 3 gives "Kill
    // Process Tree (+3 children)".
    if (childCount <= 0) {
        return menu.text("Kill Process Tree", "Tüm Alt Süreçlerle Öldür");
    }
    const std::string count = std::to_string(childCount);
    return menu.text("Kill Process Tree (+" + count + " children)",
                     "Tüm Alt Süreçlerle Öldür (+" + count + " alt süreç)");
}

// Items 1 to 5: the kills, disabled for the app's own process.
void addKills(MenuBuilder& menu, const ProcessEntry& process) {
    const bool enabled = !process.isOwnProcess;
    auto kill = [&menu, enabled](Command command, std::string title, std::string icon, bool destructive) {
        ProcessMenuEntry& entry = menu.add(command, std::move(title), std::move(icon));
        entry.enabled = enabled;
        entry.destructive = destructive;
        entry.callsCompletion = true;
    };
    kill(Command::forceKill, menu.text("Kill (Force Quit - SIGKILL)", "Öldür (Zorla Kapat - SIGKILL)"),
         "xmark.octagon.fill", true);
    kill(Command::killTree, killTreeTitle(menu, process.childCount), "flame.fill", true);
    // The relaunch items are left out, not disabled, when the process can't be relaunched, so this
    // group has either five entries or three.
    if (process.canRelaunch()) {
        kill(Command::killAndRelaunch, menu.text("Kill & Relaunch", "Öldür ve Yeniden Başlat"),
             "arrow.clockwise.circle.fill", false);
        kill(
            Command::repairAndRelaunch,
            menu.text("Repair: Kill + Reset Corrupted State & Open", "Onar: Öldür + Pencere Önbelleğini Sıfırla ve Aç"),
            "wrench.and.screwdriver.fill", false);
    }
    kill(Command::gracefulQuit, menu.text("Quit Gracefully (SIGTERM)", "Nazikçe Kapat (SIGTERM)"), "power", false);
}

// Items 6 to 12: pause or resume, priority, auto-freeze, the sibling hand-offs and the administrator kill.
void addControls(MenuBuilder& menu, const ProcessEntry& process, const ProcessMenuContext& context) {
    const bool own = process.isOwnProcess;
    auto control = [&menu](Command command, std::string title, std::string icon, bool enabled) {
        ProcessMenuEntry& entry = menu.add(command, std::move(title), std::move(icon));
        entry.enabled = enabled;
        entry.callsCompletion = true;
    };
    if (process.isStopped()) {
        control(Command::resume, menu.text("Resume Process (SIGCONT)", "Devam Ettir (SIGCONT)"), "play.circle.fill",
                true);
    } else {
        control(Command::suspend, menu.text("Freeze / Pause Process (SIGSTOP)", "Geçici Duraklat (SIGSTOP)"),
                "pause.circle.fill", !own);
    }
    control(Command::throttleLowPriority,
            menu.text("Throttle CPU Priority (renice +15)", "CPU Freni: Düşük Önceliğe Al (renice +15)"),
            "tortoise.fill", !own);
    control(Command::restoreNormalPriority,
            menu.text("Restore Normal Priority (renice 0)", "Normal CPU Önceliğine Al (renice 0)"), "hare.fill", !own);
    // This item goes through add and not through the lambda, so callsCompletion stays false and
    // the embedder's completion is not due after it. The command is the same both ways; only the
    // title tells whether it turns the setting on or off.
    if (!own && process.kind == ProcessKind::regularApp) {
        menu.add(Command::toggleAutoFreeze,
                 context.isAutoFreezeEnabled
                     ? menu.text("Disable Auto-Freeze in Background", "Arka Plan Uyutmayı (Auto-Freeze) Kapat")
                     : menu.text("Auto-Freeze in Background (0% CPU)", "Arka Planda Otomatik Uyut (Auto-Freeze)"),
                 "snowflake");
    }
    // The sibling items are left out when their app is unavailable. For a process that ZorvRAM has
    // frozen, the freeze item gives way to the thaw command, which is worded for all frozen apps
    // and not for this one alone.
    if (!own && context.isZorvRAMAvailable) {
        if (context.isFrozenByZorvRAM) {
            control(Command::thawAllInZorvRAM,
                    menu.text("ZorvRAM: Resume Frozen Apps", "ZorvRAM: Donuk Uygulamaları Uyandır"), "sun.max.fill",
                    true);
        } else {
            control(Command::freezeInZorvRAM,
                    menu.text("ZorvRAM: Freeze & Offload to Swap", "ZorvRAM ile Dondur (Swap'a Aktar)"),
                    "memorychip.fill", true);
        }
    }
    if (!own && context.isZorvWallAvailable) {
        control(Command::blockInZorvWall, menu.text("ZorvWall: Block Network Access", "ZorvWall: Ağ Erişimini Engelle"),
                "flame.circle.fill", true);
    }
    control(Command::adminForceKill,
            menu.text("Kill with Administrator Privileges", "Yönetici Yetkisiyle Öldür (Admin)"), "lock.shield.fill",
            !own);
    // The lambda returns nothing, so the entry is reached through lastAdded. This line must
    // directly follow the administrator kill, or another item would get the flag.
    menu.lastAdded().destructive = true;
}

// Items 13 to 20: reveal, copy and navigation, the same for every process.
void addReveals(MenuBuilder& menu, const ProcessEntry& process, const ProcessMenuContext& context) {
    const std::string itemPath = process.displayPath();
    menu.add(Command::revealInFinder, menu.text("Show in File Manager", "Dosya Yöneticisinde Göster"), "folder");
    // Without a path the ZorvFinder, copy path and terminal items drop out. The file manager item
    // above stays, and its entry carries no path.
    if (!itemPath.empty()) {
        if (context.isZorvFinderInstalled) {
            menu.add(Command::revealInZorvFinder, menu.text("Reveal in ZorvFinder", "ZorvFinder'da Göster"),
                     "folder.badge.gearshape")
                .path = itemPath;
        }
        menu.add(Command::copyPath, menu.text("Copy File Path", "Dosya Yolunu Kopyala"), "doc.on.clipboard").path =
            itemPath;
        menu.add(Command::openFolderInTerminal, menu.text("Open Folder in Terminal", "Klasörünü Terminal'de Aç"),
                 "terminal")
            .path = itemPath;
    }
    menu.add(Command::copyCommandLine, menu.text("Copy Command Line", "Komut Satırını Kopyala"), "text.alignleft");
    const std::string pid = std::to_string(process.pid);
    menu.add(Command::copyPID, menu.text("Copy PID (" + pid + ")", "PID Kopyala (" + pid + ")"), "doc.on.doc");
    // Parent ids 0 and 1 give no jump item, 1 being the init process that adopts orphans; from 2
    // upwards the item appears.
    if (process.ppid >= 2) {
        const std::string ppid = std::to_string(process.ppid);
        menu.add(Command::jumpToParent,
                 menu.text("Jump to Parent Process (PID " + ppid + ")", "Üst Sürece Git (PID " + ppid + ")"),
                 "arrow.turn.left.up");
    }
    // Both forms send toggleGuard, so the title is right only while the context matches the guard
    // list.
    if (context.isGuarded) {
        menu.add(Command::toggleGuard, menu.text("Remove from Guard List", "Koruma Listesinden Çıkar"), "shield.slash");
    } else {
        menu.add(Command::toggleGuard, menu.text("Protect in Guard List", "Koruma Listesine Ekle"),
                 "shield.lefthalf.filled");
    }
}

} // namespace

// The dividers are added without a test because no group can be empty: the first always has force
// kill, kill tree and graceful quit, and the other two have at least four entries each. A divider
// therefore never stands at an end or beside another.
std::vector<ProcessMenuEntry> buildProcessMenu(const ProcessEntry& process, const ProcessMenuContext& context) {
    MenuBuilder menu(context.language);
    addKills(menu, process);
    menu.divider();
    addControls(menu, process, context);
    menu.divider();
    addReveals(menu, process, context);
    return menu.take();
}

} // namespace zorv::app
