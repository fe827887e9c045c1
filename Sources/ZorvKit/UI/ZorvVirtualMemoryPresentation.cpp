/*
 * Turns a virtual memory summary into plain display data: texts, colours, fractions and the list
 * of offered actions, with no widget involved. The helpers at the top add up sizes, derive
 * percentages and pick colours; the two `make` functions combine their results into the model for
 * the header pill and the one for the card. No state is kept between calls, so equal input gives
 * equal models, and callers can compare models to skip needless redrawing. Out-of-range figures
 * are bounded on the way, so the gauge fractions stay between 0 and 1.
 */
#include "ZorvKit/UI/ZorvVirtualMemoryPresentation.hpp"

#include "ZorvKit/DesignData/ZorvGlassTokens.hpp"
#include "ZorvKit/Localization/ZorvTextFunction.hpp"
#include "ZorvKit/Utilities/ZorvByteFormatter.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

namespace zorv {

namespace {

std::string text(std::string_view en, std::string_view tr, ZorvLanguage language) {
    return zorvText(en, tr, {}, language);
}

std::string fmt(std::int64_t bytes) {
    return ZorvByteFormatter::format(bytes);
}

// Gives "a, b" for two names and an empty string for none, which the pill view takes as no detail
// line.
std::string joined(const std::vector<std::string>& names) {
    std::string out;
    for (const auto& name : names) {
        out += (out.empty() ? "" : ", ") + name;
    }
    return out;
}

// Byte sums saturate at the 64-bit limits rather than wrapping into nonsense.
std::int64_t add(std::int64_t a, std::int64_t b) {
    std::int64_t out = 0;
    if (__builtin_add_overflow(a, b, &out)) {
        // A sum can overflow only when both operands have the same sign, so the sign of `b` alone
        // tells which limit was passed.
        return b > 0 ? std::numeric_limits<std::int64_t>::max() : std::numeric_limits<std::int64_t>::min();
    }
    return out;
}

// Swap counts with the larger of its total and used bytes, so a total reported below the use can't
// make the capacity smaller than what is in use. With a total of 0 and 2 GB used, swap adds 2 GB.
std::int64_t virtualCapacity(const ZorvVirtualMemorySummary& s) {
    return add(add(add(std::max(s.swapTotalBytes, s.swapUsedBytes), s.diskPoolVirtualBytes), s.sparseDiskVirtualBytes),
               s.ramDiskTotalBytes);
}

// Pools and sparse disks count with the bytes they really take on disk, while RAM disks count in
// full both here and in the capacity. Swap 1 of 4 GB, a pool 2 of 8 GB and a 2 GB RAM disk give 5
// of 14 GB, shown as 36%.
std::int64_t virtualUse(const ZorvVirtualMemorySummary& s) {
    return add(add(add(s.swapUsedBytes, s.diskPoolActualDiskBytes), s.sparseDiskActualBytes), s.ramDiskTotalBytes);
}

double physicalPercent(const ZorvVirtualMemorySummary& s) {
    if (s.physicalTotalBytes <= 0) {
        return 0;
    }
    // Both operands are converted before dividing, as integer division would drop the fraction.
    // Negative use gives 0 and use above the total gives 100.
    const double quotient = static_cast<double>(s.physicalUsedBytes) / static_cast<double>(s.physicalTotalBytes);
    return quotient < 0 ? 0 : std::min(100.0, quotient * 100);
}

double virtualPercent(const ZorvVirtualMemorySummary& s) {
    const std::int64_t capacity = virtualCapacity(s);
    if (capacity <= 0) {
        return 0;
    }
    // The clamp matters because the bytes on disk are reported apart from the virtual sizes and
    // could exceed them.
    return std::clamp(static_cast<double>(virtualUse(s)) / static_cast<double>(capacity) * 100, 0.0, 100.0);
}

// The first match wins: critical pressure hides an active pool, and a pool hides swap use. The
// header pill has its own order, with a case for "warning" pressure, so the two can differ in
// colour for the same summary.
ZorvColor cardStatusColour(const ZorvVirtualMemorySummary& s) {
    if (s.pressureLevel == "critical") {
        return ZorvGlassTokens::danger;
    }
    if (s.activeDiskPoolCount >= 1 || s.mountedSparseDiskCount >= 1 || s.mountedRAMDiskCount >= 1) {
        return ZorvSuiteTint::violet;
    }
    if (s.swapUsedBytes >= 1) {
        return ZorvSuiteTint::cyan;
    }
    return ZorvGlassTokens::success;
}

std::vector<ZorvStatPillModel> statPills(const ZorvVirtualMemorySummary& s, ZorvLanguage language) {
    std::vector<ZorvStatPillModel> pills;
    ZorvStatPillModel swap;
    swap.label = s.swapFileCount < 1 ? "Swap" : "Swap (" + std::to_string(s.swapFileCount) + ")";
    swap.value = fmt(s.swapUsedBytes) + " / " + fmt(s.swapTotalBytes);
    // Without a swap total there is nothing to divide by, so the detail stays empty. With 1 of 4
    // GB used and encryption on it reads "25% • AES-XTS".
    if (s.swapTotalBytes >= 1) {
        const double percent =
            std::clamp(static_cast<double>(s.swapUsedBytes) / static_cast<double>(s.swapTotalBytes) * 100, 0.0, 100.0);
        swap.detail = std::to_string(roundedPercent(percent)) + "% • " + (s.swapEncrypted ? "AES-XTS" : "Plain");
    }
    swap.tint = s.swapUsedBytes < 1 ? ZorvGlassTokens::textSecondary : ZorvSuiteTint::cyan;
    pills.push_back(swap);

    const std::string off = text("Off", "Kapalı", language);
    ZorvStatPillModel pools;
    pools.label = text("mmap Disk Pools", "Disk Bellek Havuzu", language);
    // The count of active pools, not their bytes, decides between "Off" and the figures. The
    // sparse disk pill below follows the same rule.
    pools.value =
        s.activeDiskPoolCount < 1 ? off : fmt(s.diskPoolActualDiskBytes) + " / " + fmt(s.diskPoolVirtualBytes);
    pools.detail = joined(s.diskPoolNames);
    pools.tint = s.activeDiskPoolCount < 1 ? ZorvGlassTokens::textMuted : ZorvSuiteTint::violet;
    pills.push_back(pools);

    ZorvStatPillModel sparse;
    sparse.label = text("Sparse Disk Image", "Seyrek Disk İmajı", language);
    sparse.value =
        s.mountedSparseDiskCount < 1 ? off : fmt(s.sparseDiskActualBytes) + " / " + fmt(s.sparseDiskVirtualBytes);
    sparse.detail = joined(s.sparseDiskNames);
    sparse.tint = s.mountedSparseDiskCount < 1 ? ZorvGlassTokens::textMuted : ZorvSuiteTint::sparseGreen;
    pills.push_back(sparse);

    ZorvStatPillModel ramDisks;
    ramDisks.label = text("RAM-Disk / Frozen", "RAM-Disk / Donuk", language);
    // One pill serves two subjects: a mounted RAM disk shows its size, otherwise the number of
    // frozen apps appears. In the detail, reclaimed bytes take precedence over the disk names.
    ramDisks.value = s.mountedRAMDiskCount < 1
                         ? std::to_string(s.frozenAppCount) + " " + text("frozen", "donuk", language)
                         : fmt(s.ramDiskTotalBytes);
    ramDisks.detail = s.reclaimedFromFrozenBytes >= 1 ? "↓ " + fmt(s.reclaimedFromFrozenBytes) : joined(s.ramDiskNames);
    ramDisks.tint =
        (s.mountedRAMDiskCount >= 1 || s.frozenAppCount >= 1) ? ZorvGlassTokens::warning : ZorvGlassTokens::textMuted;
    pills.push_back(ramDisks);
    return pills;
}

} // namespace

long long roundedPercent(double percent) {
    if (!std::isfinite(percent)) {
        return 0;
    }
    const double rounded = std::round(percent);
    // Converting a double outside the integer's range is undefined, so the value is cut off just
    // inside the 64-bit limits of about 9.22e18. NaN and infinity have already returned 0.
    if (rounded >= 9.2e18) {
        return std::numeric_limits<long long>::max();
    }
    if (rounded <= -9.2e18) {
        return std::numeric_limits<long long>::min();
    }
    return static_cast<long long>(rounded);
}

int adaptiveColumnCount(double width, double minimumColumn, double spacing, int itemCount) {
    if (!(width > 0) || minimumColumn <= 0) {
        return 1;
    }
    // n columns need n * minimum + (n - 1) * spacing, which solves to this quotient. With minimum
    // 250 and spacing 14, a width of 514 gives 528 / 264 = 2 columns and 513 gives 1. The tiny
    // addend keeps an exact fit from being lost to floating-point error.
    const int fitting = static_cast<int>(std::floor((width + spacing) / (minimumColumn + spacing) + 1e-9));
    // The upper bound is raised to 1 for an empty grid, since `std::clamp` requires its low bound
    // not to exceed the high one.
    return std::clamp(fitting, 1, std::max(1, itemCount));
}

ZorvVirtualMemoryPillModel ZorvVirtualMemoryPillModel::make(const ZorvVirtualMemorySummary& summary,
                                                            ZorvLanguage language) {
    ZorvVirtualMemoryPillModel model;
    model.poolActive =
        summary.activeDiskPoolCount >= 1 || summary.mountedSparseDiskCount > 0 || summary.mountedRAMDiskCount > 0;
    // Critical pressure comes before an active pool, and an active pool before "warning" pressure,
    // so a warning shows only while no pool or disk is in use.
    if (summary.pressureLevel == "critical") {
        model.statusColour = ZorvGlassTokens::danger;
    } else if (model.poolActive) {
        model.statusColour = ZorvSuiteTint::violet;
    } else if (summary.pressureLevel == "warning") {
        model.statusColour = ZorvGlassTokens::warning;
    } else {
        model.statusColour = ZorvSuiteTint::cyan;
    }
    model.symbol = model.poolActive ? "externaldrive.badge.timemachine" : "memorychip";
    const std::string badge = summary.compactBadgeText();
    model.title = text("VM", "Sanal Bellek", language) + (badge.empty() ? " ON" : ": " + badge);
    model.help = text("Virtual Memory active — click to open ZorvRAM",
                      "Sanal Bellek aktif — ZorvRAM ile yönetmek için tıklayın", language);
    return model;
}

ZorvVirtualMemoryCardModel ZorvVirtualMemoryCardModel::make(const ZorvVirtualMemorySummary& s, ZorvLanguage language,
                                                            const ZorvColor& accentColour, bool ramCLIAvailable,
                                                            bool ramInstalled) {
    ZorvVirtualMemoryCardModel model;
    model.active =
        s.activeDiskPoolCount > 0 || s.mountedSparseDiskCount > 0 || s.mountedRAMDiskCount > 0 || s.swapUsedBytes > 0;
    model.statusColour = cardStatusColour(s);
    model.title = text("Virtual Memory & ZorvRAM Pools", "Sanal Bellek & ZorvRAM Havuzları", language);
    model.statusText = model.active ? text("ACTIVE", "AÇIK", language) : text("STANDBY", "HAZIR", language);
    model.showLiveBadge = s.isZorvRAMRunning;
    const std::int64_t capacity = virtualCapacity(s);
    // The effective size is physical memory plus the virtual capacity, so 16 GB with 14 GB virtual
    // reads as 30 GB. Without any capacity the text stays empty and the card leaves the badge out.
    if (capacity >= 1) {
        model.effectiveText = text("Effective: ", "Efektif: ", language) + fmt(add(s.physicalTotalBytes, capacity));
    }

    const double physical = physicalPercent(s);
    // The text carries the rounded percentage, while the fraction keeps the unrounded value so the
    // bar can move by less than one percent.
    model.gauges.push_back({text("Physical RAM", "Fiziksel RAM", language),
                            fmt(s.physicalUsedBytes) + " / " + fmt(s.physicalTotalBytes) + " (" +
                                std::to_string(roundedPercent(physical)) + "%)",
                            physical / 100, accentColour});
    const double virtualShare = virtualPercent(s);
    model.gauges.push_back({text("Virtual RAM Area (Swap + ZorvRAM)", "Sanal RAM Alanı (Swap + ZorvRAM)", language),
                            capacity < 1 ? text("0 B (Standby)", "0 B (Boşta)", language)
                                         : fmt(virtualUse(s)) + " / " + fmt(capacity) + " (" +
                                               std::to_string(roundedPercent(virtualShare)) + "%)",
                            virtualShare / 100, model.statusColour});
    model.pills = statPills(s, language);

    // With neither the command line tool nor the app there are no actions, and the card hides its
    // button row. The tool alone is enough for offload and thaw, but Disk Lab requires the
    // installed app.
    if (ramCLIAvailable || ramInstalled) {
        model.actions.push_back({ZorvSuiteCommandKind::ramSmartOffload,
                                 text("Smart Offload", "Akıllı RAM Aç", language), "bolt.fill", true});
        if (s.frozenAppCount >= 1) {
            const std::string count = std::to_string(s.frozenAppCount);
            model.actions.push_back({ZorvSuiteCommandKind::ramThawAll,
                                     text("Thaw (" + count + ")", "Uyandır (" + count + ")", language), "sun.max.fill",
                                     false});
        }
        if (ramInstalled) {
            model.actions.push_back({ZorvSuiteCommandKind::ramOpenDiskLab, text("Disk Lab", "Disk Lab", language),
                                     "externaldrive.badge.timemachine", false});
        }
    }
    return model;
}

double ZorvVirtualMemoryCardModel::gaugeFillWidth(double fraction, double trackWidth) {
    const double share = std::isnan(fraction) || fraction < 0 ? 0 : std::min(fraction, 1.0);
    // Returning before the minimum is applied keeps an empty gauge empty. A fraction of 0.01 on a
    // 200 wide track would be 2 and is raised to 4.
    if (share <= 0) {
        return 0;
    }
    return std::max(4.0, share * trackWidth);
}

std::string ZorvVirtualMemoryCardModel::commandFeedback(ZorvSuiteCommandKind kind, const ZorvSuiteCommandResult& result,
                                                        ZorvLanguage language) {
    if (!result.succeeded || !result.summary.empty()) {
        return result.summary;
    }
    // Kinds other than thaw get the offload sentence. The card doesn't bring Disk Lab here, as its
    // button goes through `openDiskLab`, which reports nothing.
    return kind == ZorvSuiteCommandKind::ramThawAll
               ? text("Thawed all frozen apps via ZorvRAM CLI", "ZorvRAM CLI ile donuk uygulamalar uyandırıldı",
                      language)
               : text("Completed ZorvRAM Smart RAM Offload", "ZorvRAM Akıllı RAM Açma tamamlandı", language);
}

} // namespace zorv
