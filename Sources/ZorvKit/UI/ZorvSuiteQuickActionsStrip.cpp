#include "ZorvKit/UI/ZorvSuiteQuickActionsStrip.hpp"

#include "ZorvKit/Design/ZorvFont.hpp"
#include "ZorvKit/Design/ZorvGlassStyle.hpp"
#include "ZorvKit/Design/ZorvQtColor.hpp"
#include "ZorvKit/DesignData/ZorvGlassTokens.hpp"
#include "ZorvKit/System/ZorvSuiteAppEnvironment.hpp"
#include "ZorvKit/UI/ZorvCapsuleLabel.hpp"
#include "ZorvKit/UI/ZorvSuiteCommandTask.hpp"

#include <QHBoxLayout>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>

namespace zorv {

namespace {

ZorvSuiteQuickActionsModel::Presence standardPresence() {
    return [](ZorvSuiteApp app) {
        const auto environment = ZorvSuiteAppEnvironment::standard();
        return environment->isCLIAvailable(app) || environment->isInstalled(app);
    };
}

} // namespace

ZorvSuiteQuickActionsStrip::ZorvSuiteQuickActionsStrip(ZorvSuiteApp currentApp,
                                                       const std::optional<ZorvVirtualMemorySummary>& vmSummary,
                                                       const std::optional<ZorvKillLiveStatus>& killStatus,
                                                       ZorvLanguage language, bool compact, OnFeedback onFeedback,
                                                       QWidget* parent)
    : ZorvSuiteQuickActionsStrip(currentApp, vmSummary, killStatus, language, compact, std::move(onFeedback),
                                 standardPresence(), parent) {}

ZorvSuiteQuickActionsStrip::ZorvSuiteQuickActionsStrip(ZorvSuiteApp currentApp,
                                                       const std::optional<ZorvVirtualMemorySummary>& vmSummary,
                                                       const std::optional<ZorvKillLiveStatus>& killStatus,
                                                       ZorvLanguage language, bool compact, OnFeedback onFeedback,
                                                       const ZorvSuiteQuickActionsModel::Presence& present,
                                                       QWidget* parent)
    : QWidget(parent), currentApp_(currentApp), language_(language), compact_(compact),
      onFeedback_(std::move(onFeedback)),
      model_(ZorvSuiteQuickActionsModel::make(currentApp, vmSummary, killStatus, language, compact, present)) {
    auto* outer = new QHBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    if (isEmpty()) {
        setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
        setFixedHeight(0);
        return;
    }
    auto* scroll = new QScrollArea(this);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setWidgetResizable(true);
    zorvClearBackground(*scroll);
    auto* row = new QWidget;
    row->setAutoFillBackground(false);
    auto* layout = new QHBoxLayout(row);
    layout->setSpacing(compact ? 6 : 8);
    layout->setContentsMargins(compact ? 2 : 14, compact ? 0 : 7, compact ? 2 : 14, compact ? 0 : 7);
    if (!compact) {
        ZorvCapsuleLook title;
        title.symbol = "square.grid.2x2.fill";
        title.symbolSize = 10;
        title.font = zorvSystemFont(10.5, QFont::Bold);
        title.textColour = ZorvGlassTokens::textMuted;
        title.horizontalPadding = 0;
        title.verticalPadding = 0;
        auto* label = new ZorvCapsuleLabel(QString::fromStdString(model_.title), title);
        layout->addWidget(label);
        layout->addSpacing(2);
    }
    for (const auto& chip : model_.chips) {
        layout->addWidget(makeChip(chip));
    }
    layout->addStretch(1);
    scroll->setWidget(row);
    outer->addWidget(scroll);
    setFixedHeight(row->sizeHint().height());
}

QWidget* ZorvSuiteQuickActionsStrip::makeChip(const ZorvQuickActionChip& chip) {
    ZorvCapsuleLook look;
    look.symbol = chip.symbol;
    look.symbolSize = compact_ ? 9.5 : 10.5;
    look.font = zorvSystemFont(compact_ ? 10 : 11, QFont::DemiBold);
    look.textColour = chip.emphasized ? ZorvColor::white(1) : chip.tint;
    look.fill = chip.tint.withOpacity(chip.emphasized ? 0.30 : 0.14);
    look.border = chip.tint.withOpacity(chip.emphasized ? 0.65 : 0.32);
    look.horizontalPadding = compact_ ? 8 : 10;
    look.verticalPadding = compact_ ? 4 : 5;
    auto* label = new ZorvCapsuleLabel(QString::fromStdString(chip.title), look);
    label->setToolTip(QString::fromStdString(chip.help));
    label->setClickable(true);
    connect(label, &ZorvCapsuleLabel::clicked, this, [this, chip] { press(chip); });
    return label;
}

void ZorvSuiteQuickActionsStrip::press(const ZorvQuickActionChip& chip) {
    const auto language = language_;
    if (chip.delivery == ZorvQuickActionChip::Delivery::awaited) {
        runSuiteCommandInBackground(chip.kind, currentApp_, chip.target,
                                    [chip, language, onFeedback = onFeedback_](const ZorvSuiteCommandResult& result) {
                                        if (onFeedback) {
                                            onFeedback(
                                                ZorvSuiteQuickActionsModel::awaitedFeedback(chip, result, language));
                                        }
                                    });
        return;
    }
    const bool delivered = sendSuiteCommandNow(chip.kind, currentApp_, chip.target);
    if (onFeedback_) {
        onFeedback_(ZorvSuiteQuickActionsModel::immediateFeedback(chip, delivered, language));
    }
}

QSize ZorvSuiteQuickActionsStrip::sizeHint() const {
    return isEmpty() ? QSize(0, 0) : QWidget::sizeHint();
}

QSize ZorvSuiteQuickActionsStrip::minimumSizeHint() const {
    return isEmpty() ? QSize(0, 0) : QSize(0, height());
}

void ZorvSuiteQuickActionsStrip::paintEvent(QPaintEvent*) {
    if (isEmpty() || compact_) {
        return;
    }
    QPainter painter(this);
    painter.fillRect(rect(), toQColor(ZorvGlassTokens::surface1));
}

} // namespace zorv
