/*
 * Holds the rules of the settings screen that need no widgets: which control edits which field,
 * how stored numbers become positions and texts, and how the command-line tool is named. Switches
 * and pickers are described by static tables that point at members of the settings, so one piece
 * of view code serves each kind. Changes are made in a copy that the caller then saves. Stored
 * values may lie outside what a control offers, and the functions here decide what is shown then.
 */
#include "ZorvKillApp/Views/KillSettingsView/KillSettingsPresenter.hpp"

#include "ZorvKit/DesignData/ZorvGlassTokens.hpp"
#include "ZorvKit/Localization/ZorvTextFunction.hpp"

#include <algorithm>
#include <cmath>

namespace zorv::app {

// The table is built on the first call and lives until the program ends, so callers may keep
// references to its entries, as the switches' click handlers do. The order of the entries is the
// order on screen, and the view pairs switch and entry by index. A new switch needs only a new
// entry here.
const std::vector<SettingsToggleBinding>& settingsToggleBindings() {
    static const std::vector<SettingsToggleBinding> all = {
        {"protectCriticalToggle", "Protect critical kernel & login processes",
         "Kritik çekirdek ve oturum süreçlerini koru", &ZorvKillSettings::protectCriticalSystemProcesses},
        {"confirmBeforeKillToggle", "Ask confirmation before killing an app", "Uygulamayı öldürmeden önce onay sor",
         &ZorvKillSettings::confirmBeforeKill},
        {"menuBarBadgeToggle", "Show frozen app count badge on the tray icon",
         "Sistem tepsisi simgesinde donmuş uygulama sayısı rozeti göster", &ZorvKillSettings::showMenuBarBadge},
        {"menuBarTelemetryToggle", "Show live CPU% \u00b7 RAM% mini telemetry on the tray icon",
         "Sistem tepsisi simgesinde canlı CPU% \u00b7 RAM% mini göstergesi", &ZorvKillSettings::showMenuBarTelemetry},
        {"desktopNotificationsToggle", "Enable actionable desktop notifications (Kill / Pause buttons)",
         "Aksiyonlu masaüstü bildirimlerini aç (Öldür / Duraklat butonlu)",
         &ZorvKillSettings::enableDesktopNotifications},
    };
    return all;
}

// The settings come in by value, so the caller's own stay untouched and the other fields pass
// through as they were.
ZorvKillSettings withToggle(ZorvKillSettings settings, const SettingsToggleBinding& binding, bool on) {
    settings.*binding.field = on;
    return settings;
}

// Text and value of an option are separate, so they have to be kept in step by hand: "3s" stands
// for 3 seconds only because the entry says so. The static object lets the view keep its address.
const SettingsPickerBinding& refreshIntervalPicker() {
    static const SettingsPickerBinding picker{"refreshIntervalPicker",
                                              "Refresh interval:",
                                              "Yenileme sıklığı:",
                                              {{"1s", 1}, {"2s", 2}, {"3s", 3}, {"5s", 5}},
                                              &ZorvKillSettings::refreshIntervalSeconds};
    return picker;
}

const SettingsPickerBinding& autoFreezeDelayPicker() {
    static const SettingsPickerBinding picker{"autoFreezeDelayPicker",
                                              "Auto-Freeze background delay:",
                                              "Arka plan uyutma (Auto-Freeze) gecikmesi:",
                                              {{"5s", 5}, {"8s", 8}, {"15s", 15}, {"30s", 30}},
                                              &ZorvKillSettings::autoFreezeDelaySeconds};
    return picker;
}

// The comparison is exact, without rounding to a neighbour. For the refresh picker a stored 3
// gives index 2, while a stored 4 gives no index, so the picker does not claim a value that is not
// in force.
std::optional<std::size_t> selectedOption(const SettingsPickerBinding& picker, const ZorvKillSettings& settings) {
    for (std::size_t i = 0; i < picker.options.size(); ++i) {
        if (picker.options[i].value == settings.*picker.field) {
            return i;
        }
    }
    return std::nullopt;
}

// An index outside the options throws std::out_of_range instead of writing a stray value. Index 2
// of the auto-freeze picker stores 15.
ZorvKillSettings withPickerOption(ZorvKillSettings settings, const SettingsPickerBinding& picker, std::size_t option) {
    settings.*picker.field = picker.options.at(option).value;
    return settings;
}

std::string runawayThresholdText(double threshold) {
    // Converting a double that does not fit into a long long is undefined, so the limits are
    // tested before the cast. The upper test includes the limit because 2^63 itself no longer
    // fits, while the lower one leaves it out because -2^63 does. Infinities are caught by the
    // same two tests.
    constexpr double limit = 9223372036854775808.0; // 2^63
    if (std::isnan(threshold) || threshold < -limit) {
        return std::to_string(runawaySliderMinimum) + "%";
    }
    if (threshold >= limit) {
        return std::to_string(runawaySliderMaximum) + "%";
    }
    // Cuts the fraction and does not hold the number within the slider: 92.7 shows "92%", and 250
    // shows "250%" although the slider stands at 180.
    return std::to_string(static_cast<long long>(std::trunc(threshold))) + "%";
}

int runawaySliderPosition(double threshold) {
    // NaN has to be caught first: it passes through the clamp unchanged, and its cast to int below
    // would be undefined.
    if (std::isnan(threshold)) {
        return runawaySliderMinimum;
    }
    const double clamped = std::clamp(threshold, double(runawaySliderMinimum), double(runawaySliderMaximum));
    // Steps are counted from the minimum. A stored 92 gives 32 / 5 = 6.4, rounds to 6 and stands
    // at 90; 93 gives 6.6, rounds to 7 and stands at 95. A value halfway between goes up, so 62.5
    // stands at 65.
    const double steps = std::round((clamped - runawaySliderMinimum) / runawaySliderStep);
    return runawaySliderMinimum + static_cast<int>(steps) * runawaySliderStep;
}

std::string toolProgramText(bool foundOnPath, const std::optional<std::string>& besideApp) {
    // The bare name also serves when no program lies beside the app; the command then works once
    // the tool is on the path.
    if (foundOnPath || !besideApp || besideApp->empty()) {
        return "zorvkill";
    }
    // A short list of characters that a shell takes literally; anything else, a space or a
    // non-ASCII letter included, leads to quoting. The ranges are spelled out so that the answer
    // does not depend on the C locale.
    const bool plain = std::all_of(besideApp->begin(), besideApp->end(), [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '/' || c == '.' ||
               c == '_' || c == '-' || c == '+';
    });
    if (plain) {
        return *besideApp;
    }
    std::string quoted = "'";
    // Nothing can be escaped inside single quotes, so a quote in the path closes the string, adds
    // an escaped quote and opens it again: it's becomes 'it'\''s'. Other bytes are copied as they
    // are.
    for (char c : *besideApp) {
        quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    }
    return quoted + "'";
}

// The program is expected as toolProgramText returns it, already quoted where needed; a raw path
// with a space would split into two words.
std::string commandLineCopyText(std::string_view program) {
    return std::string(program) + " status --json";
}

std::string commandLineList(std::string_view program) {
    return std::string(program) +
           "  (status \u2022 frozen \u2022 kill-frozen \u2022 kill \u2022 kill-tree \u2022 pause \u2022 resume \u2022 "
           "throttle \u2022 top \u2022 ports \u2022 free-port \u2022 locks \u2022 unlock \u2022 crashes \u2022 startup "
           "[--json])";
}

// The one flag selects text and colour together, so the card cannot show a warning text in the
// success colour.
AccessibilityStatus accessibilityStatus(bool granted, ZorvLanguage language) {
    if (granted) {
        return {zorvText("Granted \u2014 Real-time UI freeze detection is active.",
                         "Verildi \u2014 Gerçek zamanlı arayüz donma tespiti aktif.", {}, language),
                ZorvGlassTokens::success, false};
    }
    // Nothing can be granted on Linux: hung windows are found with the X display's ping, and without a
    // display there is nothing to ping.
    return {zorvText("No X display reachable \u2014 apps cannot be checked for 'Not Responding' (that needs X11 or "
                     "XWayland); zombie, I/O, CPU and crash detection still work.",
                     "X ekranına ulaşılamıyor \u2014 uygulamalar 'Yanıt Vermiyor' için denetlenemiyor (X11 veya "
                     "XWayland gerekir); zombi, G/Ç, CPU ve çökme tespiti çalışmaya devam ediyor.",
                     {}, language),
            ZorvGlassTokens::warning, true};
}

// The list is made anew on each call because its texts depend on the language. The view shows the
// tips in this order.
std::vector<RightClickTip> rightClickTips(ZorvLanguage language) {
    return {
        {"list.bullet.rectangle",
         zorvText("ZorvKill List & Tray Popover", "ZorvKill Listesi ve Sistem Tepsisi Menüsü", {}, language),
         zorvText("Right-click any app, child process, or daemon to Force Kill (SIGKILL), Kill Process Tree, "
                  "Restart, Pause, or Kill as Admin.",
                  "Herhangi bir uygulama, alt süreç veya servise sağ tıklayarak Zorla Öldür (SIGKILL), Alt Süreçlerle "
                  "Öldür, Yeniden Başlat veya Yönetici Yetkisiyle Öldür seçeneklerine ulaşın.",
                  {}, language)},
        {"scope",
         zorvText("Direct Frozen Window Right-Click (Alt+Super+X)", "Donmuş Pencereye Doğrudan Sağ Tık (Alt+Super+X)",
                  {}, language),
         zorvText("Press Alt+Super+X (or click Target Window), point at any frozen window on screen, and right-click "
                  "directly on it to open the Kill menu.",
                  "Alt+Super+X tuşlarına basın (veya Pencere Hedefle'ye tıklayın), ekrandaki donmuş pencerenin "
                  "üzerine gelip doğrudan sağ tıklayarak Öldür menüsünü açın.",
                  {}, language)},
        {"folder.badge.minus", zorvText("File Manager → Open With", "Dosya Yöneticisi → Birlikte Aç", {}, language),
         zorvText("Open any app's desktop entry or a locked file with ZorvKill from your file manager's 'Open With' "
                  "menu to force kill the app or the processes locking the file.",
                  "Dosya yöneticinizin 'Birlikte Aç' menüsünden bir uygulamanın masaüstü girdisini veya silinemeyen "
                  "bir dosyayı ZorvKill ile açarak uygulamayı ya da dosyayı kilitleyen süreçleri öldürebilirsiniz.",
                  {}, language)},
        {"dock.rectangle",
         zorvText("ZorvKill Tray Icon Right-Click", "ZorvKill Sistem Tepsisi Simgesi Sağ Tık", {}, language),
         zorvText("Right-click the ZorvKill tray icon to instantly kill frozen or running apps without opening the "
                  "window.",
                  "Pencereyi açmadan bile ZorvKill sistem tepsisi simgesine sağ tıklayarak donmuş veya çalışan "
                  "uygulamaları anında öldürebilirsiniz.",
                  {}, language)},
    };
}

} // namespace zorv::app
