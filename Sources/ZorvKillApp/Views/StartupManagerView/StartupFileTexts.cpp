/*
 * Picks the wording for a startup item's file by sorting the file into one of four kinds. The item
 * overload works out the kind and hands it to the other, which returns the full set of texts in
 * the language asked for. No file is opened: the path and the item's ID decide.
 */
#include "ZorvKillApp/Views/StartupManagerView/StartupFileTexts.hpp"

#include "ZorvKillCore/Services/StartupItemsService.hpp"
#include "ZorvKit/Localization/ZorvTextFunction.hpp"

#include <array>

namespace zorv::app {

// The first match wins, so the order of the tests counts: "/etc/cron.d/backup.service" is a unit
// file although its path contains "/cron". Endings are compared with their case. An empty path
// falls through to a property list, unless it comes from a reboot job.
StartupFileKind startupFileKind(std::string_view path, bool fromRebootJob) {
    if (path.ends_with(".desktop")) {
        return StartupFileKind::desktopEntry;
    }
    static constexpr std::array<std::string_view, 6> unitEndings{".service", ".timer",  ".socket",
                                                                 ".path",    ".target", ".mount"};
    for (std::string_view ending : unitEndings) {
        if (path.ends_with(ending)) {
            return StartupFileKind::unitFile;
        }
    }
    // "/etc/crontab" matches by its ending, "/var/spool/cron/root" by the folder in its path. A
    // reboot job counts as a crontab whatever its path, once the endings above are ruled out.
    if (fromRebootJob || path.ends_with("crontab") || path.find("/cron") != std::string_view::npos) {
        return StartupFileKind::crontab;
    }
    return StartupFileKind::propertyList;
}

// Each list fills the result by position, so all four must keep the same order, starting with
// inspect, reveal and copy path. Two texts swapped would still compile and show under the wrong
// action.
StartupFileTexts startupFileTexts(StartupFileKind kind, ZorvLanguage language) {
    const auto tx = [language](std::string_view en, std::string_view tr) { return zorvText(en, tr, {}, language); };
    switch (kind) {
    case StartupFileKind::desktopEntry:
        return {tx("Inspect Desktop Entry", "Masaüstü Girdisini İncele"),
                tx("Show Desktop Entry in File Manager", "Masaüstü Girdisini Dosya Yöneticisinde Göster"),
                tx("Copy Desktop Entry Path", "Masaüstü Girdisi Yolunu Kopyala"),
                tx("Desktop entry:", "Masaüstü girdisi:"),
                tx("Inspect desktop entry", "Masaüstü girdisini incele"),
                tx("Desktop Entry", "Masaüstü Girdisi"),
                tx("Copy Desktop Entry", "Masaüstü Girdisini Kopyala")};
    case StartupFileKind::unitFile:
        return {tx("Inspect Unit File", "Birim Dosyasını İncele"),
                tx("Show Unit File in File Manager", "Birim Dosyasını Dosya Yöneticisinde Göster"),
                tx("Copy Unit File Path", "Birim Dosyası Yolunu Kopyala"),
                tx("Unit file:", "Birim dosyası:"),
                tx("Inspect unit file", "Birim dosyasını incele"),
                tx("Unit File", "Birim Dosyası"),
                tx("Copy Unit File", "Birim Dosyasını Kopyala")};
    case StartupFileKind::crontab:
        return {tx("Inspect Crontab", "Crontab'ı İncele"),
                tx("Show Crontab in File Manager", "Crontab'ı Dosya Yöneticisinde Göster"),
                tx("Copy Crontab Path", "Crontab Yolunu Kopyala"),
                "Crontab:",
                tx("Inspect crontab", "Crontab'ı incele"),
                "Crontab",
                tx("Copy Crontab", "Crontab'ı Kopyala")};
    case StartupFileKind::propertyList:
        // Leaves the switch for the return below, so a value outside the listed kinds also gets a
        // full set of texts.
        break;
    }
    return {tx("Inspect Plist XML", "Plist İçeriğini İncele"),
            tx("Show Plist in File Manager", "Plist Dosyasını Dosya Yöneticisinde Göster"),
            tx("Copy Plist Path", "Plist Yolunu Kopyala"),
            "Plist:",
            tx("Inspect plist XML", "Plist içeriğini incele"),
            "Plist",
            tx("Copy XML", "XML Kopyala")};
}

// An item without a file counts as one with an empty path, and then the ID prefix alone tells a
// crontab from a property list.
StartupFileTexts startupFileTexts(const StartupItem& item, ZorvLanguage language) {
    return startupFileTexts(
        startupFileKind(item.plistPath.value_or(""), item.id.starts_with(StartupItemsService::rebootJobIDPrefix)),
        language);
}

} // namespace zorv::app
