/*
 * Prepares the display data for a heat and power card and for a card of focus profiles.
 * makeThermalRadar assembles its result from the smaller functions above it, each of which words
 * or colours one part of the reading. makeFocusModes combines three inputs: the profiles, the
 * running session if there is one, and the app names being added per profile. Everything is
 * computed from the arguments, so new readings need a new call.
 */
#include "ZorvKillApp/Views/AutopsyAndWatchdogView/ThermalFocusPresenter.hpp"

#include "ZorvKillCore/Models/PresetNames.hpp"
#include "ZorvKit/DesignData/ZorvGlassTokens.hpp"
#include "ZorvKit/Localization/ZorvTextFunction.hpp"
#include "ZorvKit/Utilities/ZorvByteFormatter.hpp"
#include "ZorvKit/Utilities/ZorvText.hpp"

#include <cmath>

namespace zorv::app {

// Serious and critical share the danger colour and differ only in their text. Critical leaves the
// switch for the final return, so a value not listed would also be shown as the highest level.
ThermalPill thermalPill(ThermalLevel level, ZorvLanguage language) {
    switch (level) {
    case ThermalLevel::nominal:
        return {zorvText("Cool / Nominal", "Serin / Normal", {}, language), ZorvGlassTokens::success};
    case ThermalLevel::fair:
        return {zorvText("Warm", "Ilık / Yükte", {}, language), ZorvGlassTokens::warning};
    case ThermalLevel::serious:
        return {zorvText("Hot (Throttling)", "Sıcak (Kısıtlanıyor)", {}, language), ZorvGlassTokens::danger};
    case ThermalLevel::critical:
        break;
    }
    return {zorvText("CRITICAL HEAT", "KRİTİK ISI", {}, language), ZorvGlassTokens::danger};
}

// Three parts follow different flags: charging picks the symbol, the power source picks the colour
// and the word in brackets, and hasBattery decides whether a percentage appears. At 80 percent, on
// battery and not charging, the text is "80% (Battery)" in the warning colour. Without a battery
// the percentage is not read.
PowerStateDisplay powerState(const ThermalBatterySnapshot& reading, ZorvLanguage language) {
    PowerStateDisplay display;
    display.symbol = reading.isCharging ? "battery.100.bolt" : "battery.75";
    display.colour = reading.isOnBatteryPower ? ZorvGlassTokens::warning : ZorvGlassTokens::success;
    if (reading.hasBattery) {
        const std::string source = reading.isOnBatteryPower ? zorvText("Battery", "Pilde", {}, language)
                                                            : zorvText("AC Power", "Şarjda", {}, language);
        display.text = std::to_string(reading.batteryPercent) + "% (" + source + ")";
    } else {
        display.text = zorvText("Desktop / AC Power", "Masaüstü / Prizde", {}, language);
    }
    return display;
}

// Rounds before formatting so that halves go away from zero whatever the formatter does with them:
// 12.5 reads "CPU 13%".
std::string totalCPUText(double cpuTotalPercent) {
    return "CPU " + text::fixedPoint(std::round(cpuTotalPercent), 0) + "%";
}

// The colour is chosen from the unrounded value: exactly 50 is already danger, while 49.96 keeps
// the secondary colour although it rounds to 50.0.
PowerConsumerRow powerConsumerRow(const ProcessEntry& process) {
    return {process.pid, process.name, text::fixedPoint(process.cpuPercent, 1) + "%",
            process.cpuPercent >= 50 ? ZorvGlassTokens::danger : ZorvGlassTokens::textSecondary};
}

ThermalRadarDisplay makeThermalRadar(const ThermalBatterySnapshot& reading,
                                     const std::vector<ProcessEntry>& topConsumers, ZorvLanguage language) {
    ThermalRadarDisplay display;
    display.title = zorvText("Thermal & Battery Radar", "Termal & Pil Kalkanı", {}, language);
    display.pill = thermalPill(reading.thermalLevel, language);
    display.power = powerState(reading, language);
    display.cpuText = totalCPUText(reading.cpuTotalPercent);
    display.consumersCaption =
        zorvText("Top Power & Heat Consumers Right Now", "Şu An En Çok Isı / Pil Tüketenler", {}, language);
    // Neither sorts nor limits the processes, so the caller decides which appear and in what
    // order.
    for (const ProcessEntry& process : topConsumers) {
        display.consumers.push_back(powerConsumerRow(process));
    }
    // Must come after the loop, since it looks at the rows just built; the idle text is set only
    // when there are none.
    if (display.consumers.empty()) {
        display.idleText = zorvText("System is cool and idle.", "Sistem serin ve sakin çalışıyor.", {}, language);
    }
    display.brakeText = zorvText("Brake", "Frenle", {}, language);
    display.brakeHelp = zorvText("Lower CPU priority (renice +15)", "CPU önceliğini düşür (renice +15)", {}, language);
    display.freezeHelp = zorvText("Freeze process (SIGSTOP)", "Geçici duraklat (SIGSTOP)", {}, language);
    return display;
}

FocusModesDisplay makeFocusModes(const std::vector<FocusProfile>& profiles,
                                 const std::optional<ActiveFocusSession>& session,
                                 const std::map<ZorvUUID, std::string>& newAppByProfile, ZorvLanguage language) {
    FocusModesDisplay display;
    display.title = zorvText("Focus & RAM Recovery Modes", "Odak & RAM Kurtarma Profilleri", {}, language);
    display.activateText = zorvText("Activate", "Başlat", {}, language);
    display.addPlaceholder =
        zorvText("Add app name (e.g. Firefox)...", "Uygulama adı ekle (örn. Firefox)...", {}, language);
    // Without a session the restore text, session title and footprint are left as they were
    // default-built.
    if (session) {
        const std::string count = std::to_string(session->affectedAppNames.size());
        display.restoreText = zorvText("Restore Apps", "Geri Yükle", {}, language);
        // The session's name goes through the same function as the names of the boxes below, so a
        // profile reads alike in both places.
        const std::string profileName = presetDisplayName(session->profileName, language);
        display.sessionTitle = zorvText("Active: " + profileName + " (" + count + " apps)",
                                        "Aktif: " + profileName + " (" + count + " uygulama)", {}, language);
        display.sessionFootprint =
            zorvText("Footprint reclaimed/paused: ", "Kurtarılan/dondurulan bellek: ", {}, language) +
            ZorvByteFormatter::format(session->reclaimedMemoryBytes);
    }
    for (const FocusProfile& profile : profiles) {
        FocusProfileBox box;
        box.id = profile.id;
        box.name = presetDisplayName(profile.name, language);
        // Any mode other than quit gets the freeze label, so a new mode would need its own case
        // here.
        box.modeBadge = profile.mode == FocusActionMode::quit
                            ? zorvText("Quit (Free RAM)", "Kapat (RAM Boşalt)", {}, language)
                            : zorvText("Freeze (0% CPU)", "Dondur (%0 CPU)", {}, language);
        // The session is tested first because its profile ID may be read only when it exists. IDs
        // are compared, so two profiles with the same name are not confused. If the session's
        // profile is not in the list, no box is marked active though the session title still
        // appears.
        box.activateIsActive = session && session->profileID == profile.id;
        box.chips = profile.targetAppNames;
        // Uses find because the map is const and a profile may have no entry; the box then keeps
        // its default add text.
        if (const auto entry = newAppByProfile.find(profile.id); entry != newAppByProfile.end()) {
            box.addText = entry->second;
        }
        display.profiles.push_back(std::move(box));
    }
    return display;
}

} // namespace zorv::app
