/*
 * Builds the row of quick action chips for the other apps of the suite and words the feedback
 * after a chip was used. `make` decides which apps get a group and passes each group the status it
 * needs; the group functions append their chips in display order through `chip`. Texts are
 * resolved to one language while building, so a language change needs a new model. The feedback
 * functions later read the success text and the target back from the chip.
 */
#include "ZorvKit/UI/ZorvSuiteQuickActionsPresentation.hpp"

#include "ZorvKit/DesignData/ZorvGlassTokens.hpp"
#include "ZorvKit/Localization/ZorvTextFunction.hpp"
#include "ZorvKit/UI/ZorvVirtualMemoryPresentation.hpp"

namespace zorv {

namespace {

using Delivery = ZorvQuickActionChip::Delivery;
using Kind = ZorvSuiteCommandKind;

// Holds views only, so it must not outlive the text behind it; the chips below fill it from string
// literals and get their own strings through `in`.
struct Texts {
    std::string_view en;
    std::string_view tr;
};

std::string in(const Texts& texts, ZorvLanguage language) {
    return zorvText(texts.en, texts.tr, {}, language);
}

// The result is filled by position, so the order here must follow the member order of
// `ZorvQuickActionChip`. Emphasis is no parameter: the one chip that needs it has it set
// afterwards in `addKillGroup`.
ZorvQuickActionChip chip(Kind kind, ZorvSuiteApp target, std::string title, std::string symbol, ZorvColor tint,
                         Texts help, Delivery delivery, Texts success, ZorvLanguage language) {
    return {kind,
            target,
            std::move(title),
            std::move(symbol),
            tint,
            false,
            in(help, language),
            delivery,
            in(success, language)};
}

// The one figure of a summary the chips show: the apps the RAM app keeps frozen (0 shows no chip).
std::int64_t frozenAppsShown(const std::optional<ZorvVirtualMemorySummary>& vm) {
    // A missing summary and a count of zero or below all become 0, so they compare as equal in
    // `sameChipsFor`. A chip that shows another figure of the summary must have that figure
    // brought into this comparison too, or its changes go unnoticed.
    return vm && vm->frozenAppCount >= 1 ? vm->frozenAppCount : 0;
}

// The offload chip is unconditional, the thaw chip depends on the frozen count and the disk lab
// chip on the full layout, so the group has one to three chips.
void addRAMGroup(std::vector<ZorvQuickActionChip>& chips, const std::optional<ZorvVirtualMemorySummary>& vm,
                 ZorvLanguage language, bool compact) {
    const auto ram = ZorvSuiteApp::zorvRAM;
    chips.push_back(chip(Kind::ramSmartOffload, ram, in({"Smart RAM Offload", "Akıllı RAM Aç"}, language), "bolt.fill",
                         ZorvSuiteTint::violet,
                         {"Trigger ZorvRAM smart memory offload in the background",
                          "Arka planda ZorvRAM akıllı bellek rahatlatmayı çalıştır"},
                         Delivery::awaited, {"Sent Smart RAM Offload to ZorvRAM", "ZorvRAM Akıllı RAM Açma tetiklendi"},
                         language));
    // With three frozen apps the title reads "Thaw Apps (3)"; with none the chip is left out,
    // since there would be nothing to thaw.
    if (const std::int64_t frozen = frozenAppsShown(vm); frozen >= 1) {
        const std::string count = std::to_string(frozen);
        chips.push_back(
            chip(Kind::ramThawAll, ram,
                 zorvText("Thaw Apps (" + count + ")", "Donukları Uyandır (" + count + ")", {}, language),
                 "sun.max.fill", ZorvGlassTokens::warning,
                 {"Resume all apps frozen by ZorvRAM", "ZorvRAM tarafından dondurulan tüm uygulamaları uyandır"},
                 Delivery::awaited,
                 {"Sent Thaw All command to ZorvRAM", "ZorvRAM tüm donukları uyandırma komutu gönderildi"}, language));
    }
    // The compact layout drops the chip that merely opens a view and keeps the ones that act on
    // memory.
    if (!compact) {
        chips.push_back(
            chip(Kind::ramOpenDiskLab, ram, in({"Virtual Disk Lab", "Sanal Disk Lab"}, language),
                 "externaldrive.badge.timemachine", ZorvSuiteTint::violet,
                 {"Open ZorvRAM Virtual Disk & mmap Pool Lab", "ZorvRAM Sanal Disk ve Bellek Havuzu Laboratuvarını aç"},
                 Delivery::immediate, {"Opening ZorvRAM Virtual Disk Lab", "ZorvRAM Sanal Disk Laboratuvarı açılıyor"},
                 language));
    }
}

void addKillGroup(std::vector<ZorvQuickActionChip>& chips, const std::optional<ZorvKillLiveStatus>& status,
                  ZorvLanguage language, bool compact) {
    const auto kill = ZorvSuiteApp::zorvKill;
    // A missing status is treated like a count of zero: no suffix and no emphasis. The test of
    // `status` must come first, because the count is read through it.
    const bool troubled = status && status->problematicCount >= 1;
    // A count of 2 gives "Kill Frozen (2)". Unlike the thaw chip, this one stays without a count,
    // just with the bare title.
    const std::string suffix = troubled ? " (" + std::to_string(status->problematicCount) + ")" : "";
    ZorvQuickActionChip frozen =
        chip(Kind::killAllFrozen, kill, zorvText("Kill Frozen" + suffix, "Donmuşları Öldür" + suffix, {}, language),
             "xmark.octagon.fill", ZorvGlassTokens::danger,
             {"Terminate unresponsive or frozen apps via ZorvKill",
              "Yanıt vermeyen/donmuş uygulamaları ZorvKill ile sonlandır"},
             Delivery::awaited,
             {"Sent Kill All Frozen command to ZorvKill", "ZorvKill'e donmuş uygulamaları öldürme komutu gönderildi"},
             language);
    // This has to happen before the `push_back` below, which stores a copy; a later change to
    // `frozen` would not reach the list.
    frozen.emphasized = troubled;
    chips.push_back(frozen);
    chips.push_back(chip(Kind::killOpenCrosshair, kill, in({"Target Window", "Pencere Hedefle"}, language), "scope",
                         ZorvSuiteTint::coral,
                         {"Activate ZorvKill crosshair to click-kill any frozen window",
                          "Herhangi bir donmuş pencereyi tıklayıp öldürmek için ZorvKill nişangahını aç"},
                         Delivery::immediate,
                         {"ZorvKill window targeter activated", "ZorvKill pencere hedefleme nişangahı açıldı"},
                         language));
    chips.push_back(chip(Kind::killToggleQuickHUD, kill, in({"Quick Kill HUD", "Hızlı Öldür HUD"}, language),
                         "bolt.circle.fill", ZorvSuiteTint::coral,
                         {"Toggle ZorvKill floating Quick Kill HUD", "ZorvKill yüzen Hızlı Öldürme panelini aç/kapat"},
                         Delivery::immediate,
                         {"Toggled ZorvKill Quick HUD", "ZorvKill Hızlı Öldür HUD açıldı/kapatıldı"}, language));
    // Only the analytics chip depends on the layout, so this group has three chips when compact
    // and four otherwise.
    if (!compact) {
        chips.push_back(chip(
            Kind::killOpenAnalytics24h, kill, in({"24h Usage", "24s Analiz"}, language), "chart.bar.xaxis",
            ZorvSuiteTint::coral,
            {"Open ZorvKill 24h CPU / RAM / Disk analytics", "ZorvKill 24 saatlik CPU / RAM / Disk analizini aç"},
            Delivery::immediate, {"Opening ZorvKill 24h Analytics", "ZorvKill 24 Saatlik Analiz açılıyor"}, language));
    }
}

// This group takes no live status, so its chips change only with the language and the layout.
void addPulseGroup(std::vector<ZorvQuickActionChip>& chips, ZorvLanguage language, bool compact) {
    const auto pulse = ZorvSuiteApp::zorvPulse;
    // The title is the same in both languages and therefore goes in directly, without `in`.
    chips.push_back(chip(
        Kind::pulseToggleHUD, pulse, "Devoz HUD", "rectangle.inset.topright.filled", ZorvSuiteTint::cyan,
        {"Show or hide the ZorvPulse floating desktop telemetry HUD",
         "ZorvPulse masaüstü yüzen sensör HUD'unu aç/kapat"},
        Delivery::immediate, {"Toggled ZorvPulse Floating HUD", "ZorvPulse Masaüstü HUD açıldı/kapatıldı"}, language));
    if (!compact) {
        chips.push_back(chip(Kind::pulseOpenThermalsPower, pulse, in({"Thermals & Fan", "Sıcaklık & Fan"}, language),
                             "thermometer.medium", ZorvSuiteTint::cyan,
                             {"Open ZorvPulse live thermal sensors, fan RPM & power view",
                              "ZorvPulse canlı sıcaklık sensörleri, fan RPM ve güç ekranını aç"},
                             Delivery::immediate,
                             {"Opening ZorvPulse Thermals & Power", "ZorvPulse Sıcaklık ve Fan ekranı açılıyor"},
                             language));
    }
}

} // namespace

// Compares what the chips would show, not the whole summaries: no summary and a count of 0 are the
// same, 2 and 3 differ. The kill status, the language and the layout also shape the chips but are
// not covered here, so a caller deciding whether to rebuild must check them separately.
bool ZorvSuiteQuickActionsModel::sameChipsFor(const std::optional<ZorvVirtualMemorySummary>& a,
                                              const std::optional<ZorvVirtualMemorySummary>& b) {
    return frozenAppsShown(a) == frozenAppsShown(b);
}

ZorvSuiteQuickActionsModel ZorvSuiteQuickActionsModel::make(ZorvSuiteApp currentApp,
                                                            const std::optional<ZorvVirtualMemorySummary>& vmSummary,
                                                            const std::optional<ZorvKillLiveStatus>& killStatus,
                                                            ZorvLanguage language, bool compact,
                                                            const Presence& present) {
    ZorvSuiteQuickActionsModel model;
    model.title = zorvText("Suite Actions", "Suite Hızlı İşlemler", {}, language);
    // An app gets no chips for itself. `present` is tested before it is called, so without a
    // presence check every group is left out and the model has just its title.
    auto shown = [&](ZorvSuiteApp app) { return app != currentApp && present && present(app); };
    // The order of these three blocks is the order of the groups in the row.
    if (shown(ZorvSuiteApp::zorvRAM)) {
        addRAMGroup(model.chips, vmSummary, language, compact);
    }
    if (shown(ZorvSuiteApp::zorvKill)) {
        addKillGroup(model.chips, killStatus, language, compact);
    }
    if (shown(ZorvSuiteApp::zorvPulse)) {
        addPulseGroup(model.chips, language, compact);
    }
    return model;
}

std::string ZorvSuiteQuickActionsModel::awaitedFeedback(const ZorvQuickActionChip& chip,
                                                        const ZorvSuiteCommandResult& result, ZorvLanguage language) {
    // The command's own summary wins on success and on failure alike, as it says more than a fixed
    // text.
    if (!result.summary.empty()) {
        return result.summary;
    }
    if (result.succeeded) {
        return chip.successText;
    }
    // Reached only for a failure that came without a summary. The name is copied into a string so
    // that it can be joined with the rest of the sentence in both languages.
    const std::string app(rawValue(chip.target));
    return zorvText(app + " CLI is unavailable", app + " CLI bulunamadı", {}, language);
}

std::string ZorvSuiteQuickActionsModel::immediateFeedback(const ZorvQuickActionChip& chip, bool delivered,
                                                          ZorvLanguage language) {
    // An immediate command brings back no result object, only whether it was delivered, so there
    // is no summary to prefer here and each undelivered command gets the same wording for its
    // target.
    if (delivered) {
        return chip.successText;
    }
    const std::string app(rawValue(chip.target));
    return zorvText(app + " is not installed", app + " kurulu değil", {}, language);
}

} // namespace zorv
