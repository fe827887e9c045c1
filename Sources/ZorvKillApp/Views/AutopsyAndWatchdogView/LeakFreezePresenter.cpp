/*
 * Prepares the texts of two cards, one for processes whose memory keeps growing and one for apps
 * paused in the background. makeMemoryLeakCard sorts the alerts and turns each into a row with
 * memoryLeakRow, while makeAutoFreezeCard words the delay with the help of wholeDelaySeconds and
 * copies the rules. An unset optional in the results means that the card or button has nothing to
 * show.
 */
#include "ZorvKillApp/Views/AutopsyAndWatchdogView/LeakFreezePresenter.hpp"

#include "ZorvKit/Localization/ZorvTextFunction.hpp"
#include "ZorvKit/Utilities/ZorvByteFormatter.hpp"
#include "ZorvKit/Utilities/ZorvText.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

namespace zorv::app {

MemoryLeakRow memoryLeakRow(const MemoryLeakAlert& alert, ZorvLanguage language) {
    // printf's "%+.1f": a sign always, "-" only for a value whose sign bit is set.
    const double growth = alert.growthMBPerMinute;
    // Only the plus is added here, as a negative number brings its own minus: 12.34 reads "+12.3
    // MB/min". Testing the sign bit instead of comparing with zero keeps a plus away from negative
    // zero.
    const std::string rate =
        (std::signbit(growth) ? "" : "+") + text::fixedPoint(growth, 1) + zorvText(" MB/min", " MB/dk", {}, language);
    // The values are matched to the fields of MemoryLeakRow by position, so both must change
    // together.
    return {alert.pid,
            alert.appName,
            "PID " + std::to_string(alert.pid),
            "+" + ZorvByteFormatter::format(alert.growthBytes) + " (" + rate + ")",
            "\u2192 " + ZorvByteFormatter::format(alert.currentBytes),
            alert.startTime};
}

std::optional<MemoryLeakCardDisplay> makeMemoryLeakCard(const std::map<std::int32_t, MemoryLeakAlert>& alerts,
                                                        ZorvLanguage language) {
    if (alerts.empty()) {
        return std::nullopt;
    }
    std::vector<MemoryLeakAlert> ordered;
    for (const auto& entry : alerts) {
        ordered.push_back(entry.second);
    }
    // The list starts in the map's key order, and the stable sort keeps that order among equal
    // growths: keys 12 and 40 with the same growth stay in that order, so tied rows do not swap
    // between rebuilds.
    std::stable_sort(ordered.begin(), ordered.end(),
                     [](const MemoryLeakAlert& a, const MemoryLeakAlert& b) { return a.growthBytes > b.growthBytes; });
    MemoryLeakCardDisplay display;
    const std::string count = std::to_string(ordered.size());
    display.title = zorvText("Memory Leak Radar \u2014 " + count + " Growing Process(es)",
                             "Bellek Sızıntısı Radarı \u2014 " + count + " Sürekli Büyüyen Süreç", {}, language);
    for (const MemoryLeakAlert& alert : ordered) {
        display.rows.push_back(memoryLeakRow(alert, language));
    }
    display.restartText = zorvText("Restart", "Yeniden Başlat", {}, language);
    return display;
}

// Converting a double that is not a number or lies outside the target range is undefined in C++,
// so those cases are answered before the cast. A delay of 2.9 gives 2 and -2.9 gives -2.
std::int64_t wholeDelaySeconds(double seconds) {
    if (std::isnan(seconds)) {
        return 0;
    }
    // 2^63 is the first double past the range; anything at or beyond it is held at the top.
    constexpr double limit = 9223372036854775808.0;
    if (seconds >= limit) {
        return std::numeric_limits<std::int64_t>::max();
    }
    // Strictly less, unlike the check above: -2^63 itself fits in the type, whereas 2^63 is one
    // more than its maximum.
    if (seconds < -limit) {
        return std::numeric_limits<std::int64_t>::min();
    }
    return static_cast<std::int64_t>(std::trunc(seconds));
}

AutoFreezeCardDisplay makeAutoFreezeCard(const std::vector<AutoFreezeAppRule>& rules,
                                         const std::set<std::int32_t>& frozenPIDs, double delaySeconds,
                                         ZorvLanguage language) {
    AutoFreezeCardDisplay display;
    display.title = zorvText("Auto-Freeze Background Apps (0% CPU when unfocused)",
                             "Arka Plan Uyutucu (Auto-Freeze \u2014 Arkadayken %0 CPU)", {}, language);
    // The number counts frozen processes, not rules, so one app with three frozen processes adds
    // 3.
    if (!frozenPIDs.empty()) {
        const std::string count = std::to_string(frozenPIDs.size());
        display.wakeAllText = zorvText("Wake All (" + count + ")", "Hepsini Uyandır (" + count + ")", {}, language);
    }
    // The text shows whole seconds only: a delay of 90.7 reads "90s".
    const std::string delay = std::to_string(wholeDelaySeconds(delaySeconds));
    display.explanation = zorvText(
        "Right-click any heavy app in the process list and choose 'Auto-Freeze in Background'. It pauses "
        "automatically after " +
            delay + "s in the background and wakes up instantly when clicked.",
        "Süreç listesinde ağır bir uygulamaya sağ tıklayıp 'Arka Planda Otomatik Uyut' seçin. Arka plana geçtikten " +
            delay + " sn sonra %0 CPU'ya alınır, tekrar tıklayınca anında uyanır.",
        {}, language);
    // Rules keep the order they are given in.
    for (const AutoFreezeAppRule& rule : rules) {
        display.rules.push_back({rule.id, rule.displayName, rule.bundleIdentifier});
    }
    display.removeText = zorvText("Remove", "Kaldır", {}, language);
    return display;
}

} // namespace zorv::app
