/*
 * Computes the texts, colours and conditions that the shell's widgets draw, as plain values taken
 * from the view model or from the status it is given. Nothing is kept between calls except
 * constant tables, so a result holds for the moment of the call and must be asked for again after
 * a change. The sidebar's data takes two steps, counts first and rows from them, while the header
 * and the health card share the helpers for degrees, active disks and rounding. In those two, a
 * reading that is missing or cannot be rounded is left out or shown as a dash.
 */
#include "ZorvKillApp/Views/StudioShell/StudioShellPresenter.hpp"

#include "ZorvKillApp/ViewModels/ProcessListRules.hpp"
#include "ZorvKit/DesignData/ZorvGlassTokens.hpp"
#include "ZorvKit/DesignData/ZorvProductPalette.hpp"
#include "ZorvKit/Localization/ZorvTextFunction.hpp"
#include "ZorvKit/Utilities/ZorvByteFormatter.hpp"
#include "ZorvKit/Utilities/ZorvText.hpp"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <filesystem>
#include <limits>

namespace zorv::app::studioShell {

namespace {

// English comes first and Turkish second; both are plain string views, so swapping them would
// compile and show the wrong language.
std::string tr(std::string_view en, std::string_view trText, ZorvLanguage language) {
    return zorvText(en, trText, {}, language);
}

// Digits only, with no grouping: PID 12345 stays "12345".
std::string decimal(std::int64_t value) {
    return std::to_string(value);
}

// Fixed decimals without the process locale: the figures read the same under every interface language.
std::string fixed(double value, int decimals) {
    std::array<char, 64> buffer{};
    // to_chars would write "nan" or "inf" into the line; such a figure is shown as zero instead,
    // "0.0" with one decimal.
    if (!std::isfinite(value)) {
        value = 0;
    }
    const auto result =
        std::to_chars(buffer.data(), buffer.data() + buffer.size(), value, std::chars_format::fixed, decimals);
    return std::string(buffer.data(), result.ptr);
}

struct TabRow {
    KillSidebarTab tab;
    const char* symbol;
    const char* en;
    const char* tr;
};

// The order here is the order of the sidebar, whose buttons are matched to the items by index, so
// it must stay the same from call to call. The array's size is written out: with fewer rows than
// that, the last ones would hold null strings, which cannot be assigned to an item's texts.
constexpr std::array<TabRow, 10> tabRows{{
    {KillSidebarTab::frozenAndIssues, "exclamationmark.triangle.fill", "Frozen & Troubled", "Donmuş & Hatalılar"},
    {KillSidebarTab::apps, "macwindow", "Running Apps", "Çalışan Uygulamalar"},
    {KillSidebarTab::allProcesses, "cpu", "All Processes", "Tüm Süreçler"},
    {KillSidebarTab::analytics24h, "chart.bar.xaxis", "24h CPU / RAM", "24s CPU / RAM"},
    {KillSidebarTab::automationAndAutopsy, "stethoscope", "Autopsy & Auto", "Otopsi & Otomasyon"},
    {KillSidebarTab::startup, "power.circle.fill", "Startup & Login", "Başlangıç Öğeleri"},
    {KillSidebarTab::portsAndLocks, "network.badge.shield.half.filled", "Ports & File Locks", "Portlar & Kilitler"},
    {KillSidebarTab::history, "clock.arrow.circlepath", "History & Guard", "Geçmiş & Koruma"},
    {KillSidebarTab::settings, "gearshape.fill", "Settings & Right-Click", "Ayarlar & Sağ Tık"},
    {KillSidebarTab::versionAndLogs, "doc.text.magnifyingglass", "Version & Logs", "Sürüm & Loglar"},
}};

// One disk of one kind is enough. Swap is not part of this test, so callers that care about it
// check it beside this one.
bool anyDiskActive(const ZorvVirtualMemorySummary& summary) {
    return summary.activeDiskPoolCount > 0 || summary.mountedSparseDiskCount > 0 || summary.mountedRAMDiskCount > 0;
}

// None when the status has no headline temperature and also when the figure cannot be rounded, so
// callers have a single case to handle. 61.6 gives "62°C".
std::optional<std::string> wholeDegrees(const ZorvPulseLiveStatus& status) {
    const auto temperature = status.headlineTempCelsius();
    if (!temperature) {
        return std::nullopt;
    }
    const auto rounded = roundedFigure(*temperature);
    if (!rounded) {
        return std::nullopt;
    }
    return decimal(*rounded) + "°C";
}

} // namespace

std::optional<std::int64_t> roundedFigure(double value) {
    if (!std::isfinite(value)) {
        return std::nullopt;
    }
    const double rounded = std::round(value); // halves away from zero
    // 2^63 is exactly representable; anything at or beyond it does not fit.
    if (rounded >= 9223372036854775808.0 || rounded < -9223372036854775808.0) {
        return std::nullopt;
    }
    // Casting a double that does not fit the integer is undefined behaviour, so both checks above
    // have to come before this. The lowest value, -2^63, passes them because it does fit.
    return static_cast<std::int64_t>(rounded);
}

SidebarCounts sidebarCounts(const KillStudioViewModel& viewModel) {
    SidebarCounts counts;
    counts.problematic = viewModel.snapshot().problematicCount;
    // The Running Apps tab's list as it stands before a search or quick filter narrows it (this app's own
    // window included, as the list shows it).
    counts.runningApps = static_cast<std::int64_t>(ProcessListRules::listedCount(
        viewModel.snapshot().processes, {KillSidebarTab::apps, ProcessQuickFilter::all, {}, viewModel.sortMode()}));
    // The whole snapshot counts here, with no tab, search or quick filter applied.
    counts.processes = static_cast<std::int64_t>(viewModel.snapshot().processes.size());
    counts.trackedApps = viewModel.analyticsReport().trackedAppCount;
    counts.leakAlerts = static_cast<std::int64_t>(viewModel.memoryLeakAlerts().size());
    counts.crashReports = static_cast<std::int64_t>(viewModel.crashReports().size());
    counts.enabledStartup = viewModel.enabledStartupCount();
    counts.listeningPorts = static_cast<std::int64_t>(viewModel.listeningPorts().size());
    counts.logEntries = static_cast<std::int64_t>(viewModel.logs().size());
    return counts;
}

// Gives one item per row of the table whatever the counts are; a tab with nothing to report keeps
// its row with a badge of 0. The sidebar also calls this with empty counts to create its buttons
// before it fills in the real figures.
std::vector<SidebarTabItem> sidebarTabs(const SidebarCounts& counts, KillSidebarTab selected, ZorvLanguage language) {
    std::vector<SidebarTabItem> items;
    for (const TabRow& row : tabRows) {
        SidebarTabItem item;
        item.tab = row.tab;
        item.symbol = row.symbol;
        item.title = tr(row.en, row.tr, language);
        item.selected = row.tab == selected;
        switch (row.tab) {
        case KillSidebarTab::frozenAndIssues:
            item.badge = counts.problematic;
            // Set even when the count is 0; sidebarSymbolColour looks at the badge as well, so an
            // empty list does not turn the symbol to the danger colour.
            item.badgeDanger = true;
            break;
        case KillSidebarTab::apps:
            item.badge = counts.runningApps;
            break;
        case KillSidebarTab::allProcesses:
            item.badge = counts.processes;
            break;
        case KillSidebarTab::analytics24h:
            item.badge = counts.trackedApps;
            break;
        case KillSidebarTab::automationAndAutopsy:
            // Both kinds of report add up in one badge, but only leak alerts make it a danger: 0
            // leaks and 3 crash reports give a plain 3, while 1 leak and 3 crash reports give a
            // danger 4.
            item.badge = counts.leakAlerts + counts.crashReports;
            item.badgeDanger = counts.leakAlerts > 0;
            break;
        case KillSidebarTab::startup:
            item.badge = counts.enabledStartup;
            break;
        case KillSidebarTab::portsAndLocks:
            item.badge = counts.listeningPorts;
            break;
        case KillSidebarTab::history:
            item.badge = counts.logEntries;
            break;
        // These two have nothing to count and keep the default badge of 0, which is not drawn. The
        // switch has no default label, so a compiler that warns about unhandled enumerators points
        // here when a tab is added.
        case KillSidebarTab::settings:
        case KillSidebarTab::versionAndLogs:
            break;
        }
        items.push_back(std::move(item));
    }
    return items;
}

// Danger is tested before selection, so a selected tab with a danger badge keeps the danger colour
// and not the accent.
ZorvColor sidebarSymbolColour(const SidebarTabItem& item) {
    if (item.badgeDanger && item.badge > 0) {
        return ZorvGlassTokens::danger;
    }
    return item.selected ? ZorvProductPalette::deepCrimson.accentColor() : ZorvGlassTokens::textSecondary;
}

// There are two fixed widths and no scaling between them: a work area of 1059 gives 196, one of
// 1060 gives 236.
int sidebarWidth(int workAreaWidth) {
    return workAreaWidth >= 1060 ? 236 : 196;
}

// The temperature is required and the power is an extra: a status with only watts gives none here,
// though sensorFigures would still list them. 62.4 degrees and 17.5 watts give "62°C · 18W"; watts
// that cannot be rounded leave "62°C".
std::optional<std::string> headerTemperatureText(const ZorvPulseLiveStatus& status) {
    auto text = wholeDegrees(status);
    if (!text) {
        return std::nullopt;
    }
    if (status.systemWatts) {
        if (const auto watts = roundedFigure(*status.systemWatts)) {
            *text += " · " + decimal(*watts) + "W";
        }
    }
    return text;
}

// Chips are appended in the order they are shown, so moving a block moves its chip. The conditions
// are independent, and the result may be empty or hold all five kinds.
std::vector<HeaderChip> headerChips(const KillStudioViewModel& viewModel) {
    const ZorvLanguage language = viewModel.language();
    std::vector<HeaderChip> chips;
    const std::int64_t troubled = viewModel.snapshot().problematicCount;
    if (troubled >= 1) {
        // The last field repeats the number that opens the text; the two must agree, since the
        // value stands for the start of the text.
        chips.push_back({HeaderChipKind::troubled, "exclamationmark.octagon.fill",
                         decimal(troubled) + tr(" Frozen / Troubled", " Donmuş / Sorunlu", language), "",
                         decimal(troubled)});
    }
    const ZorvVirtualMemorySummary& summary = viewModel.virtualMemorySummary();
    if (anyDiskActive(summary) || summary.swapUsedBytes > 0) {
        // Only the kind is filled in. Swap in use is enough for this chip, even with no disk
        // active.
        chips.push_back({HeaderChipKind::virtualMemory, "", "", "", ""});
    }
    if (const auto& pulse = viewModel.suitePulseStatus()) {
        if (auto text = headerTemperatureText(*pulse)) {
            // The temperature stays whole; the power after it may give way.
            std::string value = text->substr(0, text->find(" · "));
            // For "62°C · 18W" the value is "62°C". Without a power part the search finds nothing
            // and substr keeps the whole text. The separator must stay the one
            // headerTemperatureText writes, or the value would take in the power too.
            chips.push_back(
                {HeaderChipKind::temperature, "waveform.path.ecg", *text,
                 tr("Live from ZorvPulse — click to open", "ZorvPulse canlı sensör — açmak için tıklayın", language),
                 std::move(value)});
        }
    }
    if (viewModel.activeFocusSession()) {
        chips.push_back(
            {HeaderChipKind::focus, "sparkles", tr("Focus ON • Restore", "Odak AÇIK • Geri Yükle", language), "", ""});
    }
    const ThermalLevel level = viewModel.thermalBattery().thermalLevel;
    if (level == ThermalLevel::serious || level == ThermalLevel::critical) {
        chips.push_back({HeaderChipKind::highHeat, "flame.fill", tr("High Heat", "Yüksek Isı", language), "", ""});
    }
    return chips;
}

// This app's own entry is skipped, so the action is not offered when that is the only one in
// trouble. An empty snapshot gives false.
bool showsKillFrozen(const KillStudioViewModel& viewModel) {
    // Asked at each refresh: whether there is one, without copying and sorting them all.
    const std::vector<ProcessEntry>& processes = viewModel.snapshot().processes;
    return std::any_of(processes.begin(), processes.end(), [](const ProcessEntry& process) {
        return isProblematic(process.healthState) && !process.isOwnProcess;
    });
}

// Unlike the header's text, each figure here stands on its own: a status with only a fan speed of
// 1200 gives "1200 RPM".
std::string sensorFigures(const ZorvPulseLiveStatus& status) {
    std::vector<std::string> parts;
    if (auto degrees = wholeDegrees(status)) {
        parts.push_back(*degrees);
    }
    if (status.fanMaxRPM) {
        parts.push_back(decimal(*status.fanMaxRPM) + " RPM");
    }
    if (status.systemWatts) {
        if (const auto watts = roundedFigure(*status.systemWatts)) {
            parts.push_back(decimal(*watts) + "W");
        }
    }
    std::string joined;
    for (const std::string& part : parts) {
        // The separator goes before each part but the first, so a missing figure leaves no stray
        // dot at either end.
        joined += (joined.empty() ? "" : " · ") + part;
    }
    return joined;
}

// The condition is the one that makes headerChips add its virtual-memory chip, so the standby text
// appears exactly when that chip is absent. Change both together.
std::string virtualMemoryValue(const ZorvVirtualMemorySummary& summary, ZorvLanguage language) {
    if (anyDiskActive(summary) || summary.swapUsedBytes > 0) {
        return summary.compactBadgeText();
    }
    return tr("Standby (0 B)", "Boşta (0 B)", language);
}

// Disks are tested before swap: with both in use the colour is violet, and cyan means swap alone.
ZorvColor virtualMemoryColour(const ZorvVirtualMemorySummary& summary) {
    if (anyDiskActive(summary)) {
        return ZorvGlassTokens::accentViolet;
    }
    if (summary.swapUsedBytes >= 1) {
        return ZorvGlassTokens::accentCyan;
    }
    return ZorvGlassTokens::textMuted;
}

HealthCardModel healthCard(const KillStudioViewModel& viewModel) {
    const ZorvLanguage language = viewModel.language();
    const ProcessSnapshot& snapshot = viewModel.snapshot();
    HealthCardModel model;
    const auto cpu = roundedFigure(viewModel.thermalBattery().cpuTotalPercent);
    // A CPU figure that cannot be rounded reads "CPU –%", which keeps it apart from a real 0.
    model.cpuText = "CPU " + (cpu ? decimal(*cpu) : std::string("–")) + "%";
    model.processCountText =
        decimal(static_cast<std::int64_t>(snapshot.processes.size())) + " " + tr("procs", "süreç", language);
    model.memoryText = ZorvByteFormatter::format(snapshot.usedMemoryBytes) + " / " +
                       ZorvByteFormatter::format(snapshot.totalMemoryBytes);
    model.virtualMemoryText = virtualMemoryValue(viewModel.virtualMemorySummary(), language);
    model.virtualMemoryColour = virtualMemoryColour(viewModel.virtualMemorySummary());
    if (const auto& pulse = viewModel.suitePulseStatus()) {
        // A status that reports none of the figures still sets this, to an empty string; whether
        // it is set tells only that there is a status.
        model.sensorText = sensorFigures(*pulse);
        model.pulseFresh = true;
    }
    model.ramRunning = viewModel.virtualMemorySummary().isZorvRAMRunning;
    model.pollingPaused = viewModel.isPollingPaused();
    return model;
}

// The lists are built once, on first use, and live until the program ends, so the returned
// reference stays valid. Their order is a preference, since rescueProcessName stops at the first
// candidate it finds.
const std::vector<std::string>& rescueCandidates(RescueTarget target) {
    static const std::vector<std::string> fileManagers{"nautilus", "nemo",       "caja",   "thunar",
                                                       "pcmanfm",  "pcmanfm-qt", "dolphin"};
    static const std::vector<std::string> panels{"plasmashell", "xfce4-panel",  "mate-panel", "lxqt-panel",
                                                 "lxpanel",     "budgie-panel", "tint2"};
    return target == RescueTarget::fileManager ? fileManagers : panels;
}

// Candidates form the outer loop, so their order decides and not that of the snapshot: with
// dolphin listed before nautilus in the snapshot, nautilus is still the one returned.
std::optional<std::string> rescueProcessName(RescueTarget target, const ProcessSnapshot& snapshot) {
    for (const std::string& candidate : rescueCandidates(target)) {
        for (const ProcessEntry& process : snapshot.processes) {
            // Only the last part of the path is compared, "nautilus" for "/usr/bin/nautilus". An
            // empty path gives an empty name, which matches no candidate.
            const std::string executable = std::filesystem::path(process.executablePath).filename().string();
            if (text::equalsIgnoringCase(process.name, candidate) ||
                text::equalsIgnoringCase(process.taskName, candidate) ||
                text::equalsIgnoringCase(executable, candidate)) {
                return process.name;
            }
        }
    }
    return std::nullopt;
}

// The names come from the same list the search uses, so the message cannot name a program that was
// not looked for.
std::string rescueNotRunningMessage(RescueTarget target, ZorvLanguage language) {
    std::string names;
    const auto& candidates = rescueCandidates(target);
    for (std::size_t index = 0; index < candidates.size(); ++index) {
        names += (index == 0 ? "" : ", ") + candidates[index];
    }
    return target == RescueTarget::fileManager
               ? zorvText("No file manager runs in this session to restart (looked for " + names + ").",
                          "Bu oturumda yeniden başlatılacak bir dosya yöneticisi çalışmıyor (aranan: " + names + ").",
                          {}, language)
               : zorvText("No desktop panel runs in this session to restart (looked for " + names + ").",
                          "Bu oturumda yeniden başlatılacak bir masaüstü paneli çalışmıyor (aranan: " + names + ").",
                          {}, language);
}

// The texts are filled in by position: title, message, cancel, confirm. All four are strings, so a
// changed order would compile and put a label on the wrong button.
AlertTexts confirmationAlert(const PendingProcessAction& pending, ZorvLanguage language) {
    const std::string name = pending.process.name;
    const std::string pid = decimal(pending.process.pid);
    if (pending.restartsShellProcess) {
        // A restart ends the process first: what it was doing (a file copy in a file manager) is lost.
        return {tr("Confirm Process Action", "Öldürme İşlemini Onayla", language),
                zorvText("Restart " + name + " (PID " + pid +
                             ")? It is asked to quit first; work in progress in it, such as a file copy, may be lost.",
                         name + " (PID " + pid +
                             ") yeniden başlatılsın mı? Önce kapanması istenir; içinde süren işler, örneğin bir dosya "
                             "kopyalama, kaybolabilir.",
                         {}, language),
                tr("Cancel", "İptal", language), tr("Restart Now", "Şimdi Yeniden Başlat", language)};
    }
    return {tr("Confirm Process Action", "Öldürme İşlemini Onayla", language),
            zorvText("Terminate " + name + " (PID " + pid + ")? Unsaved changes in that app may be lost.",
                     name + " (PID " + pid + ") sonlandırılsın mı? Kaydedilmemiş veriler kaybolabilir.", {}, language),
            tr("Cancel", "İptal", language), tr("Kill Now", "Şimdi Öldür", language)};
}

// The priority case is tested first because its message gives a different reason and leaves the
// owner out; every other action gets the text that names the process's user.
AlertTexts administratorAlert(const PendingProcessAction& pending, ZorvLanguage language) {
    const std::string name = pending.process.name;
    const std::string pid = decimal(pending.process.pid);
    const std::string user = pending.process.userName;
    if (pending.action == KillAction::restoreNormalPriority) {
        // Nobody's ownership is in the way: Linux lets a user lower a priority but never raise it again.
        return {tr("Administrator Privileges Required", "Yönetici Yetkisi Gerekiyor", language),
                zorvText("Raising " + name + " (PID " + pid +
                             ") back to normal CPU priority needs the administrator: Linux lets a user lower a "
                             "priority but not raise it again. Restore it with administrator authorization?",
                         name + " (PID " + pid +
                             ") önceliğini normale yükseltmek yönetici yetkisi gerektirir: Linux kullanıcının "
                             "önceliği düşürmesine izin verir, yeniden yükseltmesine izin vermez. Yönetici "
                             "doğrulamasıyla geri yüklensin mi?",
                         {}, language),
                tr("Cancel", "Vazgeç", language),
                tr("Restore as Administrator", "Yönetici Yetkisiyle Geri Yükle", language)};
    }
    return {tr("Administrator Privileges Required", "Yönetici Yetkisi Gerekiyor", language),
            zorvText(name + " (PID " + pid + ") is owned by '" + user + "'. Retry with administrator authorization?",
                     name + " (PID " + pid + ") '" + user +
                         "' kullanıcısına ait. Yönetici doğrulamasıyla zorla sonlandırılsın mı?",
                     {}, language),
            tr("Cancel", "Vazgeç", language), tr("Kill as Administrator", "Yönetici Yetkisiyle Öldür", language)};
}

// A badge of 0 counts as no badge: the label then shows the telemetry summary with the ordinary
// symbol, and no text when that summary is empty.
MenuBarLabel menuBarLabel(std::optional<std::int64_t> problemBadge, const std::string& telemetrySummary) {
    const bool badge = problemBadge.has_value() && *problemBadge > 0;
    MenuBarLabel label;
    label.symbol = badge ? "exclamationmark.octagon.fill" : "xmark.octagon.fill";
    label.isProblemCount = badge;
    label.text = badge ? decimal(*problemBadge) : telemetrySummary;
    return label;
}

// CPU and memory are the entry's tree figures. A CPU figure of 12.34 reads "12%" with no decimals
// and "12.3%" with one.
std::string processFiguresLine(const ProcessEntry& process, int cpuDecimals) {
    return "PID " + decimal(process.pid) + " • " + fixed(process.treeCPUPercent, cpuDecimals) + "% CPU • " +
           ZorvByteFormatter::format(process.treeMemoryBytes);
}

} // namespace zorv::app::studioShell
