#include "ZorvKillApp/Views/StartupManagerView/StartupManagerPresenter.hpp"

#include "ZorvKillApp/Views/StartupManagerView/StartupFileTexts.hpp"
#include "ZorvKit/Localization/ZorvTextFunction.hpp"

#include <algorithm>

namespace zorv::app {

namespace {

std::string chipTitle(StartupCategoryFilter filter, const StartupManagerInputs& inputs, std::size_t enabled,
                      std::size_t missing) {
    const ZorvLanguage language = inputs.language;
    const auto withCount = [language](std::string_view en, std::string_view tr, std::size_t n) {
        const std::string count = " (" + std::to_string(n) + ")";
        return zorvText(std::string(en) + count, std::string(tr) + count, {}, language);
    };
    switch (filter) {
    case StartupCategoryFilter::all:
        return withCount("All", "Tümü", inputs.items.size());
    case StartupCategoryFilter::loginApps:
        return zorvText("Login Apps", "Oturum Uygulamaları", {}, language);
    case StartupCategoryFilter::userAgents:
        return zorvText("User Agents (~)", "Kullanıcı Servisleri (~)", {}, language);
    case StartupCategoryFilter::systemServices:
        return zorvText("System Daemons", "Sistem Servisleri", {}, language);
    case StartupCategoryFilter::enabledOnly:
        return withCount("Enabled", "Etkin", enabled);
    case StartupCategoryFilter::disabledOnly:
        return zorvText("Disabled", "Devre Dışı", {}, language);
    case StartupCategoryFilter::brokenOnly:
        return withCount("Missing File", "Eksik Dosya", missing);
    }
    return {};
}

} // namespace

StartupManagerDisplay makeStartupManagerDisplay(const StartupManagerInputs& inputs) {
    const ZorvLanguage language = inputs.language;
    const auto tx = [language](std::string_view en, std::string_view tr) { return zorvText(en, tr, {}, language); };
    StartupManagerDisplay display;
    display.searchPlaceholder =
        tx("Search startup apps, labels, paths...", "Başlangıç uygulaması, etiket veya dosya yolu ara...");
    display.showsClearButton = !inputs.searchQuery.empty();
    display.addTitle = tx("Add Login App", "Uygulama Ekle");
    display.deepScanTitle = tx("Deep Scan (Admin)", "Derin Tarama (Yönetici)");
    display.deepScanTooltip =
        tx("Optional deep scan: units the system starts at boot, everyone's autostart folder and the @reboot lines of "
           "crontabs. Reading root's crontab asks for your administrator password.",
           "İsteğe bağlı derin tarama: sistemin açılışta başlattığı birimler, herkesin otomatik başlatma klasörü ve "
           "crontab'ların @reboot satırları. Root'un crontab'ını okumak için yönetici şifresi sorulur; normal "
           "yenilemede asla şifre sorulmaz.");
    display.deepScanIsActive = inputs.didIncludeDeepScan;
    display.settingsTitle = tx("Startup Settings", "Başlangıç Ayarları");
    display.rescanTooltip =
        tx("Rescan startup items (no password required)", "Başlangıç öğelerini şifresiz yeniden tara");
    display.rescanShowsSpinner = inputs.isLoading;

    const auto enabled = static_cast<std::size_t>(std::count_if(
        inputs.items.begin(), inputs.items.end(), [](const StartupItem& item) { return item.isEnabled; }));
    const auto missing = static_cast<std::size_t>(std::count_if(
        inputs.items.begin(), inputs.items.end(), [](const StartupItem& item) { return item.isExecutableMissing; }));
    for (const StartupCategoryFilter filter : allStartupCategoryFilters) {
        if (filter == StartupCategoryFilter::brokenOnly && missing == 0) {
            continue;
        }
        display.chips.push_back({filter, chipTitle(filter, inputs, enabled, missing), inputs.category == filter});
    }

    if (inputs.isLoading && inputs.items.empty()) {
        display.content = StartupContent::loading;
    } else if (inputs.filteredCount == 0) {
        display.content = StartupContent::empty;
    } else {
        display.content = StartupContent::list;
    }
    display.loadingText = tx("Scanning autostart entries & systemd units...",
                             "Otomatik başlatma girdileri ve systemd birimleri taranıyor...");
    display.emptyTitle = tx("No startup items match this filter", "Bu filtreye uyan başlangıç öğesi yok");
    display.emptyDetail =
        tx("Use '+ Add Login App' to register any application to launch automatically when you log in.",
           "Oturum açılışında otomatik başlamasını istediğiniz uygulamayı '+ Uygulama Ekle' ile ekleyebilirsiniz.");
    return display;
}

PlistInspectorDisplay makePlistInspectorDisplay(const std::optional<std::string>& title,
                                                const std::optional<std::string>& content, ZorvLanguage language) {
    PlistInspectorDisplay display;
    // The title ends with the file's name, which tells its kind; without a title the file is one the
    // system itself reads at startup on this machine, which on Linux is never a property list.
    const std::string fileName = title
                                     ? title->substr(title->rfind(' ') == std::string::npos ? 0 : title->rfind(' ') + 1)
                                     : std::string(".desktop");
    const StartupFileTexts file = startupFileTexts(startupFileKind(fileName), language);
    display.isShown = content.has_value();
    display.title = title.value_or(file.viewerTitle);
    display.content = content.value_or("");
    display.showsCopy = content.has_value();
    display.copyTitle = file.copyContent;
    display.closeTitle = zorvText("Close", "Kapat", {}, language);
    return display;
}

} // namespace zorv::app
