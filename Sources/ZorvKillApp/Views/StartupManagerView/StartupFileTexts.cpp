#include "ZorvKillApp/Views/StartupManagerView/StartupFileTexts.hpp"

#include "ZorvKillCore/Services/StartupItemsService.hpp"
#include "ZorvKit/Localization/ZorvTextFunction.hpp"

namespace zorv::app {

StartupFileTexts startupFileTexts(const StartupItem& item, ZorvLanguage language) {
    const auto tx = [language](std::string_view en, std::string_view tr) { return zorvText(en, tr, {}, language); };
    const std::string path = item.plistPath.value_or("");
    if (path.ends_with(".desktop")) {
        return {tx("Inspect Desktop Entry", "Masaüstü Girdisini İncele"),
                tx("Show Desktop Entry in File Manager", "Masaüstü Girdisini Dosya Yöneticisinde Göster"),
                tx("Copy Desktop Entry Path", "Masaüstü Girdisi Yolunu Kopyala"),
                tx("Desktop entry:", "Masaüstü girdisi:"), tx("Inspect desktop entry", "Masaüstü girdisini incele")};
    }
    if (path.ends_with(".service")) {
        return {tx("Inspect Unit File", "Birim Dosyasını İncele"),
                tx("Show Unit File in File Manager", "Birim Dosyasını Dosya Yöneticisinde Göster"),
                tx("Copy Unit File Path", "Birim Dosyası Yolunu Kopyala"), tx("Unit file:", "Birim dosyası:"),
                tx("Inspect unit file", "Birim dosyasını incele")};
    }
    if (item.id.starts_with(StartupItemsService::rebootJobIDPrefix)) {
        return {tx("Inspect Crontab", "Crontab'ı İncele"),
                tx("Show Crontab in File Manager", "Crontab'ı Dosya Yöneticisinde Göster"),
                tx("Copy Crontab Path", "Crontab Yolunu Kopyala"),
                "Crontab:", tx("Inspect crontab", "Crontab'ı incele")};
    }
    return {tx("Inspect Plist XML", "Plist İçeriğini İncele"),
            tx("Show Plist in File Manager", "Plist Dosyasını Dosya Yöneticisinde Göster"),
            tx("Copy Plist Path", "Plist Yolunu Kopyala"), "Plist:", tx("Inspect plist XML", "Plist içeriğini incele")};
}

} // namespace zorv::app
