#include "ZorvKillApp/Views/StudioShell/StudioHeaderBar.hpp"

#include "ZorvKillApp/ViewModels/KillStudioViewModel.hpp"
#include "ZorvKillApp/Views/ScreenSupport/PressGuard.hpp"
#include "ZorvKillApp/Views/StudioShell/StudioShellOperations.hpp"
#include "ZorvKit/Design/ZorvBrandMark.hpp"
#include "ZorvKit/Design/ZorvButton.hpp"
#include "ZorvKit/Design/ZorvFont.hpp"
#include "ZorvKit/Design/ZorvQtText.hpp"
#include "ZorvKit/DesignData/ZorvGlassTokens.hpp"
#include "ZorvKit/Localization/ZorvLanguage.hpp"
#include "ZorvKit/System/ZorvSuiteCommandBus.hpp"
#include "ZorvKit/UI/ZorvCapsuleLabel.hpp"
#include "ZorvKit/UI/ZorvFeedbackButton.hpp"
#include "ZorvKit/UI/ZorvHorizontalScrollArea.hpp"
#include "ZorvKit/UI/ZorvLanguagePicker.hpp"
#include "ZorvKit/UI/ZorvPlainLabel.hpp"
#include "ZorvKit/UI/ZorvSuiteViewFonts.hpp"
#include "ZorvKit/UI/ZorvVersionBadge.hpp"
#include "ZorvKit/UI/ZorvVirtualMemoryBadgeView.hpp"
#include "ZorvKit/Utilities/ZorvAppVersion.hpp"

#include <QApplication>
#include <QHBoxLayout>
#include <algorithm>

namespace zorv::app {

namespace {

ZorvAppVersion appVersion() {
    return ZorvAppVersion::current();
}

// Both sibling chips open a page of the sibling app, launching it when it is installed but not running.
void sendToSibling(ZorvSuiteCommandKind kind, ZorvSuiteApp to) {
    ZorvSuiteCommandBus::shared().send(kind, ZorvSuiteApp::zorvKill, to, std::nullopt, std::nullopt, std::nullopt, true,
                                       true);
}

ZorvCapsuleLook chipLook(const ZorvColor& colour, double fillOpacity, qreal horizontalPadding) {
    ZorvCapsuleLook look;
    look.symbolSize = 11;
    look.font = zorvSystemFont(ZorvTextStyle::caption + 1, QFont::Bold);
    look.textColour = colour;
    look.fill = colour.withOpacity(fillOpacity);
    look.horizontalPadding = horizontalPadding;
    look.verticalPadding = 4;
    return look;
}

bool affectsChips(KillStudioProperty property) {
    switch (property) {
    case KillStudioProperty::snapshot:
    case KillStudioProperty::virtualMemorySummary:
    case KillStudioProperty::suitePulseStatus:
    case KillStudioProperty::activeFocusSession:
    case KillStudioProperty::thermalBattery:
    case KillStudioProperty::language:
        return true;
    default:
        return false;
    }
}

} // namespace

StudioHeaderBar::StudioHeaderBar(KillStudioViewModel& viewModel, QWidget* parent)
    : QWidget(parent), viewModel_(viewModel) {
    setObjectName("studioHeaderBar");
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(10);

    auto* brand = new QHBoxLayout;
    brand->setSpacing(8);
    brand->addWidget(new ZorvBrandMark(22, ZorvBrandMarkStyle::currentApp(), this));
    brand->addWidget(makePlainLabel("ZorvKill", zorvSystemFont(16, QFont::Bold), ZorvGlassTokens::textPrimary, this));
    auto* badge = ZorvVersionBadge{appVersion(), false}.makeView(this);
    badge->setClickable(true);
    connect(badge, &ZorvCapsuleLabel::clicked, this,
            [this] { viewModel_.selectedTab.set(KillSidebarTab::versionAndLogs); });
    version_ = badge;
    brand->addWidget(badge);
    layout->addLayout(brand);

    // The chips take the width left between brand and actions; short of room they end their texts
    // with "…" (each keeps its symbol, and its tooltip says all of it), and when even that is too wide
    // the row scrolls sideways by wheel and drag.
    auto* scroll = new ZorvHorizontalScrollArea(this);
    chipScroll_ = scroll;
    scroll->setObjectName("studioHeaderChips");
    auto* chipHolder = new QWidget(scroll);
    chipHolder->setAutoFillBackground(false);
    chipRow_ = new QHBoxLayout(chipHolder);
    chipRow_->setContentsMargins(0, 2, 0, 2);
    chipRow_->setSpacing(8);
    chipRow_->addStretch(1);
    scroll->setWidget(chipHolder);
    scroll->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    scroll->setMinimumWidth(0);
    scroll->setFixedHeight(30);
    layout->addWidget(scroll, 1);

    actions_ = new QHBoxLayout;
    actions_->setSpacing(8);
    target_ = new ZorvButton("scope", "", ZorvGlassButtonStyle{false}, this);
    connect(target_, &QAbstractButton::clicked, this,
            [this] { studioOperations::toggleCrosshairTargeting(viewModel_); });
    quickKill_ = new ZorvButton("bolt.fill", "", ZorvGlassButtonStyle{false}, this);
    connect(quickKill_, &QAbstractButton::clicked, this, [this] { studioOperations::toggleQuickKillHUD(viewModel_); });
    killFrozen_ = new ZorvButton("xmark.octagon.fill", "", ZorvPrimaryButtonStyle{}, this);
    connect(killFrozen_, &QAbstractButton::clicked, this, [this] { viewModel_.killAllProblematic(); });
    // Kill Frozen comes and goes with the frozen processes, and moves with the texts before it: a press
    // just as it appeared or moved under the pointer does nothing.
    (new screen::PressGuard(*this, [this] { return viewModel_.now(); }))->watchControl(*killFrozen_, [] {
        return std::string("killFrozen");
    });
    // Kill Frozen comes and goes with the troubled processes, which may change at every refresh: its
    // place leads the actions and is kept while it is hidden, so no other action moves under the pointer
    // when it appears (a click meant for Quick HUD must never end every troubled process).
    QSizePolicy keptPlace = killFrozen_->sizePolicy();
    keptPlace.setRetainSizeWhenHidden(true);
    killFrozen_->setSizePolicy(keptPlace);
    actions_->addWidget(killFrozen_);
    actions_->addWidget(target_);
    actions_->addWidget(quickKill_);
    layout->addLayout(actions_);

    rebuildLanguageControls();
    updateChips();
    refresh(KillStudioProperty::language);
    connect(&viewModel_, &KillStudioViewModel::propertyChanged, this,
            [this](KillStudioProperty property) { refresh(property); });
}

QWidget* StudioHeaderBar::chipWidget(std::size_t index) const {
    return index < chipWidgets_.size() ? chipWidgets_[index] : nullptr;
}

void StudioHeaderBar::refresh(KillStudioProperty property) {
    if (property == KillStudioProperty::language) {
        rebuildLanguageControls();
        quickKill_->setToolTip(qText(viewModel_.t("Quick Kill HUD (Alt+Super+K)", "Hızlı Öldürme HUD (Alt+Super+K)")));
        target_->setToolTip(qText(viewModel_.t("Target Window (Alt+Super+X)", "Pencere Hedefle (Alt+Super+X)")));
        version_->setToolTip(qText(viewModel_.t("Open Version & Release Logs", "Sürüm ve Değişiklik Loglarını Aç")));
    }
    if (property == KillStudioProperty::language || property == KillStudioProperty::isCrosshairActive) {
        target_->setButtonStyle(ZorvGlassButtonStyle{viewModel_.isCrosshairActive()});
        applyActionTitles();
    }
    if (property == KillStudioProperty::language || property == KillStudioProperty::snapshot) {
        killFrozen_->setVisible(studioShell::showsKillFrozen(viewModel_));
    }
    if (affectsChips(property)) {
        updateChips();
    }
}

void StudioHeaderBar::applyActionTitles() {
    const QString target = qText(viewModel_.isCrosshairActive() ? viewModel_.t("Cancel", "İptal")
                                                                : viewModel_.t("Target Window", "Pencere Hedefle"));
    const QString quickKill = qText(viewModel_.t("Quick HUD", "Hızlı HUD"));
    const QString killFrozen = qText(viewModel_.t("Kill Frozen", "Donmuşları Öldür"));
    target_->setText(compact_ ? QString() : target);
    quickKill_->setText(compact_ ? QString() : quickKill);
    killFrozen_->setText(compact_ ? QString() : killFrozen);
    // A symbol alone still names its action to the pointer and to screen readers.
    target_->setAccessibleName(target);
    quickKill_->setAccessibleName(quickKill);
    killFrozen_->setAccessibleName(killFrozen);
    killFrozen_->setToolTip(compact_ ? killFrozen : QString());
    if (compact_ && viewModel_.isCrosshairActive()) {
        target_->setToolTip(target);
    } else {
        target_->setToolTip(qText(viewModel_.t("Target Window (Alt+Super+X)", "Pencere Hedefle (Alt+Super+X)")));
    }
}

void StudioHeaderBar::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    const bool compact = width() < compactBelowWidth;
    if (compact != compact_) {
        compact_ = compact;
        applyActionTitles();
    }
}

void StudioHeaderBar::rebuildLanguageControls() {
    // Both kit controls take the language when they are made: a new language makes them anew. The old
    // ones go later, not now: the language menu's own choice is what brings us here.
    for (QWidget* old : {feedback_, languageMenu_}) {
        if (old != nullptr) {
            old->hide();
            actions_->removeWidget(old);
            old->deleteLater();
        }
    }
    feedback_ = new ZorvFeedbackButton("ZorvKill", appVersion(), ZorvFeedbackKind::feature, viewModel_.language(),
                                       ZorvFeedbackButtonStyle::compactIcon, std::nullopt, this);
    languageMenu_ = new ZorvLanguageMenuButton(
        viewModel_.language(), [this](ZorvLanguage language) { viewModel_.setLanguage(language); }, this);
    actions_->addWidget(feedback_);
    actions_->addWidget(languageMenu_);
    feedback_->show();
    languageMenu_->show();
    orderTabStops();
}

void StudioHeaderBar::orderTabStops() {
    // Controls made anew join the end of the window's Tab order; Tab follows the row as it is read.
    if (version_ == nullptr || killFrozen_ == nullptr) {
        return;
    }
    std::vector<QWidget*> order{version_};
    order.insert(order.end(), chipWidgets_.begin(), chipWidgets_.end());
    for (QWidget* action : {static_cast<QWidget*>(killFrozen_), static_cast<QWidget*>(target_),
                            static_cast<QWidget*>(quickKill_), feedback_, languageMenu_}) {
        if (action != nullptr) {
            order.push_back(action);
        }
    }
    for (std::size_t i = 1; i < order.size(); ++i) {
        QWidget::setTabOrder(order[i - 1], order[i]);
    }
}

void StudioHeaderBar::updateChips() {
    auto chips = studioShell::headerChips(viewModel_);
    const ZorvVirtualMemorySummary& summary = viewModel_.virtualMemorySummary();
    const bool pillChanged = !(summary == shownSummary_) || viewModel_.language() != shownLanguage_;
    if (chips == chips_ && !pillChanged) {
        return;
    }
    // Chips are kept by kind and updated in place: one the user is pressing or has reached with Tab stays
    // the same widget while its count or text changes. Only a chip whose reason is gone goes away.
    std::vector<QWidget*> kept;
    // The row is measured again only when a chip came, went or may have changed its size: the memory
    // figures behind the pill move at every refresh, and measuring the row lays out the header again.
    bool resized = false;
    for (std::size_t i = 0; i < chips_.size(); ++i) {
        const auto kind = chips_[i].kind;
        const bool stays = std::any_of(chips.begin(), chips.end(),
                                       [kind](const studioShell::HeaderChip& chip) { return chip.kind == kind; });
        if (stays) {
            kept.push_back(chipWidgets_[i]);
            continue;
        }
        removeChip(i, chips);
        resized = true;
    }
    std::vector<QWidget*> widgets;
    std::size_t next = 0;
    for (std::size_t i = 0; i < chips.size(); ++i) {
        // The kinds keep one order, so a kept chip is the next one kept or a new one goes before it.
        const bool isKept = next < kept.size() && chipKind(kept[next]) == chips[i].kind;
        QWidget* widget = isKept ? kept[next++] : makeChip(chips[i]);
        if (isKept) {
            resized = updateChip(widget, chips[i], pillChanged) || resized;
        } else {
            chipRow_->insertWidget(static_cast<int>(i), widget);
            widget->show();
            resized = true;
        }
        widgets.push_back(widget);
    }
    chips_ = std::move(chips);
    chipWidgets_ = std::move(widgets);
    shownSummary_ = summary;
    shownLanguage_ = viewModel_.language();
    orderTabStops();
    if (!resized) {
        return;
    }
    // Every chip keeps at least its shortened width: the row asks for that much of the header.
    chipRow_->invalidate();
    chipScroll_->setMinimumWidth(chipRow_->parentWidget()->minimumSizeHint().width());
}

void StudioHeaderBar::removeChip(std::size_t index, const std::vector<studioShell::HeaderChip>& staying) {
    QWidget* widget = chipWidgets_[index];
    if (widget->hasFocus() || widget->isAncestorOf(QApplication::focusWidget())) {
        // The keyboard goes to the neighbour in the row: the next chip that stays, else the one before,
        // else the first action shown; never back to the start of the window.
        auto stays = [&](std::size_t other) {
            return std::any_of(staying.begin(), staying.end(),
                               [&](const studioShell::HeaderChip& chip) { return chip.kind == chips_[other].kind; });
        };
        QWidget* neighbour = nullptr;
        for (std::size_t other = index + 1; other < chipWidgets_.size() && neighbour == nullptr; ++other) {
            neighbour = stays(other) ? focusTarget(chipWidgets_[other]) : nullptr;
        }
        for (std::size_t other = index; other-- > 0 && neighbour == nullptr;) {
            neighbour = stays(other) ? focusTarget(chipWidgets_[other]) : nullptr;
        }
        if (neighbour == nullptr) {
            neighbour = killFrozen_->isVisible() ? static_cast<QWidget*>(killFrozen_) : target_;
        }
        neighbour->setFocus(Qt::TabFocusReason);
    }
    chipRow_->removeWidget(widget);
    widget->hide();
    widget->deleteLater(); // it may be in the middle of its own click
}

QWidget* StudioHeaderBar::focusTarget(QWidget* chip) {
    if (auto* pill = qobject_cast<ZorvVirtualMemoryHeaderPill*>(chip)) {
        return pill->capsule();
    }
    return chip;
}

studioShell::HeaderChipKind StudioHeaderBar::chipKind(const QWidget* widget) const {
    for (std::size_t i = 0; i < chipWidgets_.size(); ++i) {
        if (chipWidgets_[i] == widget) {
            return chips_[i].kind;
        }
    }
    return studioShell::HeaderChipKind::troubled;
}

bool StudioHeaderBar::updateChip(QWidget* widget, const studioShell::HeaderChip& chip, bool pillChanged) {
    if (auto* pill = qobject_cast<ZorvVirtualMemoryHeaderPill*>(widget)) {
        return pillChanged && pill->setSummary(viewModel_.virtualMemorySummary(), viewModel_.language());
    }
    auto* label = static_cast<ZorvCapsuleLabel*>(widget);
    const QString text = qText(chip.text);
    // A chip without a figure keeps its first word: "Hig…" of "High Heat" would say nothing.
    const QString kept = chip.value.empty() ? text.section(QLatin1Char(' '), 0, 0) : qText(chip.value);
    const bool resized = label->text() != text || label->keptText() != kept;
    label->setText(text);
    label->setKeptText(kept);
    label->setToolTip(qText(chip.tooltip.empty() ? chip.text : chip.tooltip));
    label->setAccessibleName(text);
    return resized;
}

QWidget* StudioHeaderBar::makeChip(const studioShell::HeaderChip& chip) {
    QWidget* parent = chipRow_->parentWidget();
    if (chip.kind == studioShell::HeaderChipKind::virtualMemory) {
        auto* pill = new ZorvVirtualMemoryHeaderPill(
            viewModel_.virtualMemorySummary(), viewModel_.language(),
            [] { sendToSibling(ZorvSuiteCommandKind::ramOpenDiskLab, ZorvSuiteApp::zorvRAM); }, parent);
        pill->setElidable(true);
        return pill;
    }
    ZorvCapsuleLook look;
    std::function<void()> click;
    switch (chip.kind) {
    case studioShell::HeaderChipKind::troubled:
        look = chipLook(ZorvGlassTokens::danger, 0.28, 10);
        click = [this] { viewModel_.selectedTab.set(KillSidebarTab::frozenAndIssues); };
        break;
    case studioShell::HeaderChipKind::temperature:
        look = chipLook(ZorvGlassTokens::accentCyan, 0.18, 8);
        look.font = zorvMonospacedFont(11, QFont::DemiBold);
        look.symbolSize = 10;
        look.spacing = 4;
        look.border = ZorvGlassTokens::accentCyan.withOpacity(0.4);
        click = [] { sendToSibling(ZorvSuiteCommandKind::pulseOpenThermalsPower, ZorvSuiteApp::zorvPulse); };
        break;
    case studioShell::HeaderChipKind::focus:
        look = chipLook(ZorvGlassTokens::success, 0.24, 10);
        click = [this] { studioOperations::restoreActiveFocusSession(viewModel_); };
        break;
    case studioShell::HeaderChipKind::highHeat:
        look = chipLook(ZorvGlassTokens::warning, 0.26, 9);
        click = [this] { viewModel_.selectedTab.set(KillSidebarTab::automationAndAutopsy); };
        break;
    case studioShell::HeaderChipKind::virtualMemory:
        break;
    }
    look.symbol = chip.symbol;
    auto* label = new ZorvCapsuleLabel(qText(chip.text), look, parent);
    // A shortened chip keeps its value and still says all of itself when the pointer rests on it.
    label->setElidable(true);
    updateChip(label, chip, false);
    if (click) {
        label->setClickable(true);
        connect(label, &ZorvCapsuleLabel::clicked, this, click);
    }
    return label;
}

} // namespace zorv::app
