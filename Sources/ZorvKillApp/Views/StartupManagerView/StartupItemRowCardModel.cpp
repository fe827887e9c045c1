#include "ZorvKillApp/Views/StartupManagerView/StartupItemRowCardModel.hpp"

#include "ZorvKillApp/Views/ScreenSupport/DisplayedPath.hpp"
#include "ZorvKillApp/Views/StartupManagerView/StartupFileTexts.hpp"
#include "ZorvKit/DesignData/ZorvGlassTokens.hpp"
#include "ZorvKit/DesignData/ZorvProductPalette.hpp"
#include "ZorvKit/Localization/ZorvTextFunction.hpp"

namespace zorv::app {

namespace {

std::optional<StartupPathLine> pathLine(const std::optional<std::string>& path, std::string symbol, std::string label,
                                        const std::string& home) {
    if (!path || path->empty()) {
        return std::nullopt;
    }
    return StartupPathLine{std::move(symbol), std::move(label), displayedPath(*path, home), *path};
}

std::optional<std::string> iconPath(const StartupItem& item, const std::function<bool(const std::string&)>& exists) {
    if (item.executablePath && !item.executablePath->empty() && exists(*item.executablePath)) {
        return item.executablePath;
    }
    if (item.plistPath && !item.plistPath->empty() && exists(*item.plistPath)) {
        return item.plistPath;
    }
    return std::nullopt;
}

} // namespace

StartupBadge startupKindBadge(StartupItemKind kind, ZorvLanguage language) {
    const auto tx = [language](std::string_view en, std::string_view tr) { return zorvText(en, tr, {}, language); };
    StartupBadge badge;
    badge.kind = StartupBadge::Kind::kind;
    badge.fillOpacity = 0.18;
    switch (kind) {
    case StartupItemKind::loginApp:
        badge.text = tx("Login App", "Oturum Uygulaması");
        badge.colour = ZorvProductPalette::deepCrimson.accentColor();
        break;
    case StartupItemKind::smLoginHelper:
        badge.text = tx("Login Helper", "Oturum Yardımcı");
        badge.colour = ZorvColor::rgb(124, 164, 255);
        break;
    case StartupItemKind::userAgent:
        badge.text = tx("User Agent", "Kullanıcı Servisi");
        badge.colour = ZorvColor::rgb(71, 230, 193);
        break;
    case StartupItemKind::globalAgent:
        badge.text = tx("Global Agent", "Genel Ajan");
        badge.colour = ZorvGlassTokens::warning;
        break;
    case StartupItemKind::systemDaemon:
        badge.text = tx("System Daemon", "Sistem Daemon");
        badge.colour = ZorvGlassTokens::warning;
        break;
    }
    return badge;
}

StartupItemRowCardModel makeStartupItemRowCard(const StartupItem& item, bool isInFlight, ZorvLanguage language,
                                               const std::string& home,
                                               const std::function<bool(const std::string&)>& fileExists) {
    const auto tx = [language](std::string_view en, std::string_view tr) { return zorvText(en, tr, {}, language); };
    StartupItemRowCardModel card;
    card.id = item.id;
    card.iconPath = iconPath(item, fileExists);
    card.title = item.displayName;
    card.badges.push_back(startupKindBadge(item.kind, language));
    if (item.runningPID) {
        const std::string pid = std::to_string(*item.runningPID);
        card.badges.push_back({StartupBadge::Kind::running,
                               zorvText("Running (PID " + pid + ")", "Çalışıyor (PID " + pid + ")", {}, language),
                               ZorvGlassTokens::success, 0.2});
        card.showsKill = true;
        card.killTooltip = zorvText("Force kill running instance (PID " + pid + ")",
                                    "Çalışan süreci öldür (PID " + pid + ")", {}, language);
    }
    if (item.isExecutableMissing) {
        card.badges.push_back({StartupBadge::Kind::missingExecutable, tx("Missing Binary", "Eksik Dosya"),
                               ZorvGlassTokens::danger, 0.24});
    }
    if (item.keepAlive) {
        card.badges.push_back({StartupBadge::Kind::keepAlive, "KeepAlive", ZorvGlassTokens::warning, 0.2});
    }
    card.label = item.label;
    if (item.developerName && !item.developerName->empty()) {
        card.developerText = "• " + *item.developerName;
    }
    card.appLine = pathLine(item.executablePath, "app.dashed", tx("App:", "Program:"), home);
    const auto file = startupFileTexts(item, language);
    card.plistLine = pathLine(item.plistPath, "doc.plaintext", file.lineLabel, home);
    card.copyTooltip = tx("Copy full path", "Tam dosya yolunu kopyala");
    card.revealTooltip = tx("Show in File Manager", "Dosya Yöneticisinde Göster");
    card.showsInspect = item.plistPath.has_value();
    card.inspectTooltip = file.inspectTooltip;
    if (isInFlight) {
        card.stateSlot = StartupStateSlot::progress;
    } else if (item.managedInSystemSettingsOnly) {
        card.stateSlot = StartupStateSlot::manage;
    } else {
        card.stateSlot = StartupStateSlot::toggle;
    }
    card.manageTitle = tx("Manage", "Yönet");
    card.manageTooltip =
        tx("Controlled by the desktop's startup settings", "Masaüstünün başlangıç ayarlarından yönetilir");
    card.switchIsOn = item.isEnabled;
    card.switchTooltip = item.requiresAdminToToggle
                             ? tx("Toggle startup item (may ask administrator password)",
                                  "Açılışta başlatmayı aç/kapat (sistem servisi için yönetici şifresi isteyebilir)")
                             : tx("Enable or disable launching at login", "Oturum açılışında başlatmayı aç veya kapat");
    card.fill = item.isExecutableMissing ? ZorvGlassTokens::danger.withOpacity(0.11) : ZorvGlassTokens::surface1;
    card.border = item.isEnabled
                      ? ZorvGlassTokens::borderSubtle
                      : ZorvGlassTokens::borderSubtle.withOpacity(ZorvGlassTokens::borderSubtle.opacity * 0.55);
    card.opacity = item.isEnabled ? 1.0 : 0.78;
    return card;
}

} // namespace zorv::app
