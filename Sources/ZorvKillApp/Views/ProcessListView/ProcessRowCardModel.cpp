/*
 * Turns a process record and the list's answers about it into the finished texts, colours and
 * flags of one card, so painting has nothing left to decide. The entry point sets the ground and
 * border, then has helpers fill the name line, the identity line and the figures, each writing its
 * own fields of the same model. An exited process goes through the same steps and is then partly
 * overwritten, so that step has to come last. Nothing is kept between calls.
 */
#include "ZorvKillApp/Views/ProcessListView/ProcessRowCardModel.hpp"

#include "ZorvKit/DesignData/ZorvGlassTokens.hpp"
#include "ZorvKit/DesignData/ZorvProductPalette.hpp"
#include "ZorvKit/Localization/ZorvTextFunction.hpp"
#include "ZorvKit/Utilities/ZorvByteFormatter.hpp"
#include "ZorvKit/Utilities/ZorvText.hpp"

namespace zorv::app {

namespace {

bool isUnresponsiveOrZombie(ProcessHealthState state) {
    return state == ProcessHealthState::notResponding || state == ProcessHealthState::zombie;
}

// A stopped process is not troubled: it gets neither the warning ground nor the full-strength Kill
// colour. The two states of `isUnresponsiveOrZombie` count as troubled too, so callers that treat
// them apart must test them first.
bool isTroubled(ProcessHealthState state) {
    return state != ProcessHealthState::stopped && state != ProcessHealthState::healthy;
}

// The first match wins: selection hides the health tint, and a health tint hides the hover ground.
// A selected zombie therefore gets `surface3`, and hovering over a process that is not responding
// leaves its ground as it is.
ZorvColor background(const ProcessEntry& process, const ProcessRowCardInputs& inputs) {
    if (inputs.isSelected) {
        return ZorvGlassTokens::surface3;
    }
    if (isUnresponsiveOrZombie(process.healthState)) {
        return ZorvGlassTokens::danger.withOpacity(0.16);
    }
    if (isTroubled(process.healthState)) {
        return ZorvGlassTokens::warning.withOpacity(0.10);
    }
    return inputs.isHovering ? ZorvGlassTokens::surface2 : ZorvGlassTokens::surface1;
}

// Troubled states other than not responding and zombie keep the subtle border; their ground alone
// marks them.
ZorvColor border(const ProcessEntry& process, const ProcessRowCardInputs& inputs) {
    if (inputs.isSelected) {
        return ZorvProductPalette::deepCrimson.accentColor().withOpacity(0.75);
    }
    if (isUnresponsiveOrZombie(process.healthState)) {
        return ZorvGlassTokens::danger.withOpacity(0.55);
    }
    return ZorvGlassTokens::borderSubtle;
}

// Memory switches to the tree's total on a single byte of difference, but CPU needs a lead of more
// than 0.1 points, since the card shows one decimal. With equal memory, 5.0 against 5.05 keeps the
// process's own figures, while 5.0 against 5.3 shows the tree's.
bool usesTreeFigures(const ProcessEntry& process, const ProcessRowCardInputs& inputs) {
    return inputs.tab == KillSidebarTab::apps && process.childCount > 0 &&
           (process.memoryBytes < process.treeMemoryBytes || process.cpuPercent + 0.1 < process.treeCPUPercent);
}

std::string treeTooltip(const ProcessEntry& process, ZorvLanguage language) {
    const std::string children = std::to_string(process.childCount);
    const std::string treeMemory = ZorvByteFormatter::format(process.treeMemoryBytes);
    const std::string ownMemory = ZorvByteFormatter::format(process.memoryBytes);
    const std::string en = "Total tree (main + " + children +
                           " children): " + text::fixedPoint(process.treeCPUPercent, 1) + "%" + " CPU, " + treeMemory +
                           " RAM\nMain process only: " + text::fixedPoint(process.cpuPercent, 1) + "%" + " CPU, " +
                           ownMemory + " RAM";
    // Turkish puts the percent sign before the number, so this text is assembled separately, not
    // from the English pieces.
    const std::string tr = "Toplam süreç ağacı (ana + " + children + " alt süreç): %" +
                           text::fixedPoint(process.treeCPUPercent, 1) + " CPU, " + treeMemory +
                           " RAM\nYalnızca ana süreç: %" + text::fixedPoint(process.cpuPercent, 1) + " CPU, " +
                           ownMemory + " RAM";
    return zorvText(en, tr, {}, language);
}

void fillNameLine(ProcessRowCardModel& card, const ProcessEntry& process, const ProcessRowCardInputs& inputs) {
    card.name = process.name;
    card.healthState = process.healthState;
    card.language = inputs.language;
    // Being frozen takes precedence over the health badge, as there is one status badge.
    // `healthState` is copied either way.
    if (inputs.isFrozenByZorvRAM) {
        card.statusBadge = ProcessRowCardModel::StatusBadge::frozenByZorvRAM;
        card.frozenText = zorvText("ZorvRAM Frozen", "ZorvRAM Dondurdu", {}, inputs.language);
    } else if (process.healthState != ProcessHealthState::healthy) {
        card.statusBadge = ProcessRowCardModel::StatusBadge::health;
    }
    // Tests whether a growth was given, not its size: a growth of zero still makes a badge.
    if (inputs.leakGrowthBytes) {
        card.leakText =
            zorvText("Leak +", "Sızıntı +", {}, inputs.language) + ZorvByteFormatter::format(*inputs.leakGrowthBytes);
    }
    card.showsAutoFreezeMark = inputs.isAutoFreezeEnabled;
    card.showsGuardMark = inputs.isGuarded;
    card.showsSystemBadge = process.isCriticalSystemProcess;
}

void fillIdentityLine(ProcessRowCardModel& card, const ProcessEntry& process, const ProcessRowCardInputs& inputs) {
    card.pidText = "PID " + std::to_string(process.pid);
    card.userName = process.userName;
    card.userColour = process.isOwnedByCurrentUser ? ZorvGlassTokens::textMuted : ZorvGlassTokens::warning;
    if (process.childCount >= 1) {
        card.childText = "+" + std::to_string(process.childCount) + zorvText(" sub", " alt", {}, inputs.language);
    }
    // The line has room for one detail, and a health reason displaces the bundle identifier. With
    // neither, `detailText` stays empty.
    if (process.healthReason) {
        card.detailText = "• " + *process.healthReason;
        card.detailColour = ZorvGlassTokens::warning;
    } else if (process.bundleIdentifier) {
        card.detailText = "• " + *process.bundleIdentifier;
        card.detailColour = ZorvGlassTokens::textMuted;
    }
}

void fillFigures(ProcessRowCardModel& card, const ProcessEntry& process, const ProcessRowCardInputs& inputs) {
    // Settled first, because both values, the "Σ " prefix and the hover text follow this one flag;
    // CPU and memory thus switch to the tree together even when only one of them differs.
    card.usesTreeFigures = usesTreeFigures(process, inputs);
    const double cpu = card.usesTreeFigures ? process.treeCPUPercent : process.cpuPercent;
    const std::int64_t memory = card.usesTreeFigures ? process.treeMemoryBytes : process.memoryBytes;
    card.cpuText = (card.usesTreeFigures ? "Σ " : "") + text::fixedPoint(cpu, 1) + "% CPU";
    // The thresholds apply to the figure shown. A process at 10% whose tree uses 85% reads "Σ
    // 85.0% CPU", bold and in the danger colour; at 62% it would be bold in the normal colour.
    card.cpuBold = cpu >= 50;
    card.cpuColour = cpu >= 80 ? ZorvGlassTokens::danger : ZorvGlassTokens::textPrimary;
    card.memoryText = (card.usesTreeFigures ? "Σ " : "") + ZorvByteFormatter::format(memory);
    if (card.usesTreeFigures) {
        card.figuresTooltip = treeTooltip(process, inputs.language);
    }
}

// A card whose process has exited: nothing to act on, no figures, and the word that it has gone.
void markExited(ProcessRowCardModel& card, ZorvLanguage language) {
    // The name, PID, path, leak badge, marks, ground and border stay as they were filled in, so
    // the row remains recognisable.
    card.statusBadge = ProcessRowCardModel::StatusBadge::none;
    card.detailText = "• " + zorvText("Exited", "Kapandı", {}, language);
    card.detailColour = ZorvGlassTokens::textMuted;
    card.checkEnabled = false;
    // Clears the tick on the card only; the inputs are not changed.
    card.isChecked = false;
    card.showsKillButton = false;
    card.showsPathButtons = false;
    card.usesTreeFigures = false;
    card.cpuText = "—";
    card.cpuBold = false;
    card.cpuColour = ZorvGlassTokens::textMuted;
    card.memoryText = "—";
    card.figuresTooltip.reset();
}

} // namespace

ProcessRowCardModel makeProcessRowCardModel(const ProcessEntry& process, const ProcessRowCardInputs& inputs) {
    ProcessRowCardModel card;
    card.background = background(process, inputs);
    card.border = border(process, inputs);
    // A zombie shares the danger border colour but keeps the thin line.
    card.borderWidth = inputs.isSelected || process.healthState == ProcessHealthState::notResponding ? 1.3 : 1.0;
    card.checkEnabled = !process.isOwnProcess;
    card.isChecked = inputs.isChecked;
    fillNameLine(card, process, inputs);
    fillIdentityLine(card, process, inputs);
    card.path = process.shortenedDisplayPath(inputs.homeFolder);
    card.fullPath = process.displayPath();
    card.pathSymbol = process.bundlePath ? "app.dashed" : "doc.plaintext";
    card.iconBundlePath = process.bundlePath;
    card.iconExecutablePath = process.executablePath;
    // An empty path has nothing to copy or reveal, so hovering or selecting does not bring up the
    // buttons.
    card.showsPathButtons = !card.path.empty() && (inputs.isHovering || inputs.isSelected);
    fillFigures(card, process, inputs);
    card.showsKillButton = !process.isOwnProcess;
    card.killTitle = zorvText("Kill", "Öldür", {}, inputs.language);
    card.killTooltip =
        zorvText("Force kill (SIGKILL). Right-click row for more kill options.",
                 "Zorla öldür (SIGKILL). Daha fazla seçenek için satıra sağ tıklayın.", {}, inputs.language);
    card.autoFreezeTooltip =
        zorvText("Auto-Freeze enabled in background", "Arka Planda Otomatik Uyutma Aktif", {}, inputs.language);
    card.guardTooltip = zorvText("Protected in Guard List", "Koruma Listesinde", {}, inputs.language);
    card.copyTooltip = zorvText("Copy file path", "Dosya yolunu kopyala", {}, inputs.language);
    card.revealTooltip = zorvText("Show in File Manager", "Dosya Yöneticisinde Göster", {}, inputs.language);
    // Health outranks hover here: a troubled process has the full colour at all times, others go
    // from 0.42 to 0.85 under the pointer.
    const double killOpacity = isTroubled(process.healthState) ? 1.0 : (inputs.isHovering ? 0.85 : 0.42);
    card.killColour = ZorvGlassTokens::danger.withOpacity(killOpacity);
    // Must follow every other step, as it replaces values set above, such as the Kill button, the
    // path buttons and the figures.
    if (inputs.hasExited) {
        markExited(card, inputs.language);
    }
    return card;
}

} // namespace zorv::app
