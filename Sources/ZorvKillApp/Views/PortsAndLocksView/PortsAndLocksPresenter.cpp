/*
 * Turns listening ports and lock owners into display structs and context-menu lists whose texts
 * are already in the wanted language, so the widgets have nothing left to word or decide. The
 * functions keep no state: language, home folder and read error come in with each call, and a
 * changed list is shown by building a new display. Panel builders make their rows in the order of
 * the entries they get. A row can be altered after it is built by `markPortClosed`, which works on
 * it in place.
 */
#include "ZorvKillApp/Views/PortsAndLocksView/PortsAndLocksPresenter.hpp"

#include "ZorvKillApp/ViewModels/KillStudioViewModel.hpp"
#include "ZorvKillApp/Views/ScreenSupport/DisplayedPath.hpp"
#include "ZorvKillCore/Models/PresetNames.hpp"
#include "ZorvKit/DesignData/ZorvGlassTokens.hpp"
#include "ZorvKit/DesignData/ZorvProductPalette.hpp"
#include "ZorvKit/Localization/ZorvTextFunction.hpp"

#include <cerrno>
#include <cstring>

namespace zorv::app {

namespace {

// Shorthand for fixed texts. Texts with a number or an error inside call `zorvText` directly with
// both languages put together first, since the number stands at a different place in each
// sentence.
std::string tx(std::string_view en, std::string_view tr, ZorvLanguage language) {
    return zorvText(en, tr, {}, language);
}

// The file manager stands where the other desktop system had its own.
std::string revealTitle(ZorvLanguage language) {
    return tx("Show in File Manager", "Dosya Yöneticisinde Göster", language);
}

// Tables that could not be read are no machine where nothing listens.
std::string unreadPortsText(int readError, ZorvLanguage language) {
    // EMFILE is this process's own limit on open files, ENFILE the whole system's, and ENOMEM a
    // lack of memory; all three get one plain sentence. Any other error falls through to the
    // system's own wording.
    if (readError == EMFILE || readError == ENFILE || readError == ENOMEM) {
        return tx("Could not read the listening ports: the system ran short of open files or memory",
                  "Dinleyen portlar okunamadı: sistemde açık dosya ya da bellek tükendi", language);
    }
    // `strerror` may reuse its buffer on the next call, so each result is copied into a string at
    // once. Its words come from the C library and do not follow `language`.
    return zorvText("Could not read the listening ports: " + std::string(std::strerror(readError)),
                    "Dinleyen portlar okunamadı: " + std::string(std::strerror(readError)), {}, language);
}

} // namespace

// Fills the fields shared by all rows first, then splits on whether the owner is known. Port 3000
// held by process 4120 gives the badge ":3000", the id text "PID 4120" and the tooltip "Force kill
// PID 4120 to free port :3000". `freeEnabled` keeps its default of true on that path.
PortRowDisplay makePortRowDisplay(const ListeningPortEntry& entry, ZorvLanguage language, const std::string& home) {
    const std::string pid = std::to_string(entry.pid);
    const std::string port = std::to_string(entry.portNumber);
    PortRowDisplay row;
    row.id = entry.id;
    row.portBadge = ":" + port;
    row.protocolName = entry.protocolName;
    row.processName = hiddenOwnerDisplayName(entry.processName, language);
    row.pidText = "PID " + pid;
    row.endpoint = entry.endpoint;
    // Without a path, `pathLine` stays unset rather than empty, so a view can tell that there is
    // no line to draw. The tooltip keeps the full path, whatever `displayedPath` makes of it.
    if (!entry.executablePath.empty()) {
        row.pathLine = displayedPath(entry.executablePath, home);
        row.pathTooltip = entry.executablePath;
    }
    row.freeTitle = tx("Free Port", "Portu Boşalt", language);
    // The early return matters: the tooltip built after this block names a process id and would
    // replace the advice set here. Badge, protocol, endpoint and button title are already filled
    // in and stay.
    if (entry.ownerHidden) {
        // Another user's listener: its process is not known, so no id is shown and nothing offered to kill.
        row.processName = tx("another user", "başka bir kullanıcı", language);
        row.pidText.clear();
        row.freeEnabled = false;
        row.freeTooltip = KillStudioViewModel::hiddenPortOwnerAdvice(entry.portNumber, language);
        return row;
    }
    row.freeTooltip = zorvText("Force kill PID " + pid + " to free port :" + port,
                               ":" + port + " portunu boşaltmak için PID " + pid + " sürecini öldür", {}, language);
    return row;
}

// Changes only the state and the button's texts, so id, badge, process and endpoint still identify
// the row. `makePortRowDisplay` leaves `closed` at false, so a row built anew has to be marked
// again.
void markPortClosed(PortRowDisplay& row, ZorvLanguage language) {
    row.closed = true;
    row.closedText = "• " + tx("Closed", "Kapandı", language);
    row.freeEnabled = false;
    row.freeTooltip.clear();
}

PortsPanelDisplay makePortsPanelDisplay(const std::vector<ListeningPortEntry>& filtered, bool isLoading,
                                        ZorvLanguage language, const std::string& home, int readError) {
    // Counts the entries left by the filter, not all ports that listen: with 3 matches out of 40
    // the title says "Listening Ports (3)".
    const std::string count = std::to_string(filtered.size());
    PortsPanelDisplay display;
    display.title = zorvText("Listening Ports (" + count + ")", "Dinleyen Portlar (" + count + ")", {}, language);
    display.filterPlaceholder =
        tx("Filter port (3000, 8080) or app...", "Port (3000, 8080) veya program ara...", language);
    // Chosen even when there are rows; `showsEmptyState` decides whether it is seen. A read error
    // therefore stays out of sight here as long as some entries are listed.
    display.emptyText = readError != 0 ? unreadPortsText(readError, language)
                                       : tx("No listening ports found", "Dinleyen port bulunamadı", language);
    // Follows the filtered list, so a filter without a match brings up the empty state too. It
    // does not look at `isLoading`, so the spinner and the empty state can both be on.
    display.showsEmptyState = filtered.empty();
    display.showsSpinner = isLoading;
    display.refreshText = tx("Refresh", "Yenile", language);
    for (const auto& entry : filtered) {
        display.rows.push_back(makePortRowDisplay(entry, language, home));
    }
    return display;
}

// A known owner gives four entries, or six when its executable path is known. A hidden owner gives
// a single one, since the kill commands need a process to act on.
std::vector<PortMenuEntry> portRowMenu(const ListeningPortEntry& entry, ZorvLanguage language) {
    const std::string port = std::to_string(entry.portNumber);
    if (entry.ownerHidden) {
        // Nothing of another user's listener is known but where it listens.
        return {{PortMenuCommand::copyEndpoint, tx("Copy Endpoint", "Port Adresini Kopyala", language), "doc.on.doc",
                 false, false}};
    }
    // The fourth value is true for the three kills and false for the harmless commands. The last
    // is true just for Copy Endpoint, the first entry after the kills; the one-entry menu above
    // passes false for the same command.
    std::vector<PortMenuEntry> menu = {
        {PortMenuCommand::killAndFree,
         zorvText("Kill Process & Free Port :" + port, "Süreci Öldür ve :" + port + " Portunu Boşalt", {}, language),
         "xmark.octagon.fill", true, false},
        {PortMenuCommand::killTree, tx("Kill Full Process Tree", "Tüm Alt Süreçlerle Öldür", language), "flame.fill",
         true, false},
        {PortMenuCommand::adminKill, tx("Kill with Admin Privileges", "Yönetici Yetkisiyle Öldür", language),
         "lock.shield.fill", true, false},
        {PortMenuCommand::copyEndpoint, tx("Copy Endpoint", "Port Adresini Kopyala", language), "doc.on.doc", false,
         true},
    };
    // Both entries work on the path, so they are left out together when there is none.
    if (!entry.executablePath.empty()) {
        menu.push_back({PortMenuCommand::copyExecutablePath,
                        tx("Copy Executable Path", "Dosya Yolunu Kopyala", language), "doc.on.clipboard", false,
                        false});
        menu.push_back({PortMenuCommand::reveal, revealTitle(language), "folder", false, false});
    }
    return menu;
}

UnlockerDisplay makeUnlockerDisplay(const UnlockerInputs& inputs) {
    const ZorvLanguage language = inputs.language;
    UnlockerDisplay display;
    display.title = tx("File / Folder Lock Unlocker", "Dosya / Klasör Kilidi Çözücü", language);
    display.description =
        tx("Drop a file or folder that cannot be deleted/ejected, or pick one below to see and kill every process "
           "holding it open.",
           "Silinemeyen veya 'başka program tarafından kullanılıyor' hatası veren dosya/klasörü buraya sürükleyip "
           "bırakın ya da seçin.",
           language);
    // Set before `dropText`, which reads it: an inspected path shows itself in the drop zone and
    // brings the rescan symbol, and an empty one shows the invitation.
    display.showsRescan = !inputs.inspectedLockPath.empty();
    display.rescanText = tx("Scan Again", "Yeniden Tara", language);
    display.dropText = display.showsRescan
                           ? displayedPath(inputs.inspectedLockPath, inputs.home)
                           : tx("Drop File or Folder Here", "Dosya veya Klasörü Buraya Sürükleyin", language);
    display.chooseTitle = tx("Choose File...", "Dosya Seç...", language);
    display.scanningText = tx("Scanning open file handles...", "Açık dosya kilitleri taranıyor...", language);
    const std::string count = std::to_string(inputs.owners.size());
    display.heading = zorvText("Processes Locking This Path (" + count + ")",
                               "Bu Dosyayı Kilitleyen Süreçler (" + count + ")", {}, language);
    // A running scan wins over owners already in the inputs, so results of an earlier scan are not
    // presented as current. With no scan and no owners the section keeps its default, `none`, also
    // for a path that was inspected.
    if (inputs.isScanning) {
        display.section = UnlockerSection::scanning;
    } else if (!inputs.owners.empty()) {
        display.section = UnlockerSection::owners;
    }
    // Rows and heading are filled whatever the section is, so a view has to go by `section` and
    // not by whether `rows` is empty.
    for (const auto& owner : inputs.owners) {
        LockRowDisplay row;
        row.id = owner.id;
        row.processName = owner.processName;
        row.pidText = "PID " + std::to_string(owner.pid);
        row.fdText = "FD " + owner.fileDescriptor;
        if (!owner.executablePath.empty()) {
            row.pathLine = displayedPath(owner.executablePath, inputs.home);
            row.pathTooltip = owner.executablePath;
        }
        row.unlockTitle = tx("Unlock (Kill)", "Kilidi Aç", language);
        display.rows.push_back(std::move(row));
    }
    // Icon, fill and stroke switch together on `isTargeted`. The fill takes the success colour at
    // 16% opacity, so the icon and stroke in the full colour still stand out against it.
    const ZorvColor accent = ZorvProductPalette::deepCrimson.accentColor();
    display.dropIcon = inputs.isTargeted ? ZorvGlassTokens::success : accent;
    display.dropFill = inputs.isTargeted ? ZorvGlassTokens::success.withOpacity(0.16) : ZorvGlassTokens::surface1;
    display.dropStroke = inputs.isTargeted ? ZorvGlassTokens::success : ZorvGlassTokens::borderStrong;
    return display;
}

// Gives two entries, or three when the owner's executable path is known, as there is nothing to
// reveal without one.
std::vector<LockMenuEntry> lockRowMenu(const FileLockOwnerEntry& owner, ZorvLanguage language) {
    std::vector<LockMenuEntry> menu = {
        {LockMenuCommand::forceKill, tx("Force Kill & Unlock", "Zorla Öldür ve Kilidi Aç", language),
         "xmark.octagon.fill", true, false},
        {LockMenuCommand::adminKill, tx("Kill as Admin", "Yönetici Yetkisiyle Öldür", language), "lock.shield.fill",
         true, false},
    };
    if (!owner.executablePath.empty()) {
        menu.push_back({LockMenuCommand::reveal, revealTitle(language), "folder", false, false});
    }
    return menu;
}

} // namespace zorv::app
