/*
 * Builds a row of clickable chips from the quick-actions model, keeps it in step with new figures
 * and sends a suite command when a chip is pressed. The constructor lays out the fixed parts and
 * showModel() fills in the chips; follow() replaces model_ and calls showModel() again. Widgets
 * and model entries are matched by place, so chips_[i] shows model_.chips[i], and a click looks up
 * its entry in model_ at that moment. press() either runs the command in the background or sends
 * it at once, then hands the outcome text to the feedback callback.
 */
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

// A sibling counts as present with either its CLI or its app; the second check runs only when the
// first says no.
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
      onFeedback_(std::move(onFeedback)), present_(present),
      model_(ZorvSuiteQuickActionsModel::make(currentApp, vmSummary, killStatus, language, compact, present)) {
    auto* outer = new QHBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* scroll = new QScrollArea(this);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Lets the row widen with the strip, so the closing stretch takes the spare width and the
    // chips stay at the left.
    scroll->setWidgetResizable(true);
    zorvClearBackground(*scroll);
    scroll_ = scroll;
    row_ = new QWidget;
    row_->setAutoFillBackground(false);
    chipRow_ = new QHBoxLayout(row_);
    chipRow_->setSpacing(compact ? 6 : 8);
    chipRow_->setContentsMargins(compact ? 2 : 14, compact ? 0 : 7, compact ? 2 : 14, compact ? 0 : 7);
    // title_ stays null in the compact form, which showModel() checks for. The label starts
    // without text because showModel() sets it, at first and after a change of language.
    if (!compact) {
        ZorvCapsuleLook title;
        title.symbol = "square.grid.2x2.fill";
        title.symbolSize = 10;
        title.font = zorvSystemFont(10.5, QFont::Bold);
        title.textColour = ZorvGlassTokens::textMuted;
        title.horizontalPadding = 0;
        title.verticalPadding = 0;
        title_ = new ZorvCapsuleLabel(QString(), title);
        chipRow_->addWidget(title_);
        chipRow_->addSpacing(2);
    }
    chipRow_->addStretch(1);
    // The scroll area takes ownership of the row here, once the row has its layout.
    scroll->setWidget(row_);
    outer->addWidget(scroll);
    showModel();
}

// The app, the compact form and the presence check stay as constructed; only the figures and the
// language change.
void ZorvSuiteQuickActionsStrip::follow(const std::optional<ZorvVirtualMemorySummary>& vmSummary,
                                        const std::optional<ZorvKillLiveStatus>& killStatus, ZorvLanguage language) {
    language_ = language;
    model_ = ZorvSuiteQuickActionsModel::make(currentApp_, vmSummary, killStatus, language, compact_, present_);
    showModel();
}

// Brings the widgets in line with model_: surplus chips go from the end, missing ones are added,
// then each place is restyled. Going from 5 chips to 3 removes places 4 and 3, and the widgets at
// 0 to 2 take on the new entries.
void ZorvSuiteQuickActionsStrip::showModel() {
    if (title_ != nullptr) {
        title_->setText(QString::fromStdString(model_.title));
    }
    while (chips_.size() > model_.chips.size()) {
        ZorvCapsuleLabel* gone = chips_.back();
        chips_.pop_back();
        chipRow_->removeWidget(gone);
        // Hidden at once, because the deletion itself waits for the event loop.
        gone->hide();
        gone->deleteLater(); // its own click may be what changed the strip
    }
    while (chips_.size() < model_.chips.size()) {
        ZorvCapsuleLabel* chip = makeChip(chips_.size());
        chipRow_->insertWidget(chipRow_->count() - 1, chip); // before the closing stretch
        chips_.push_back(chip);
    }
    for (std::size_t place = 0; place < chips_.size(); ++place) {
        const ZorvQuickActionChip& chip = model_.chips[place];
        // Starting from the present look keeps the font, symbol size and padding that makeChip()
        // chose; only the symbol and colours follow the model.
        ZorvCapsuleLook look = chips_[place]->look();
        look.symbol = chip.symbol;
        look.textColour = chip.emphasized ? ZorvColor::white(1) : chip.tint;
        look.fill = chip.tint.withOpacity(chip.emphasized ? 0.30 : 0.14);
        look.border = chip.tint.withOpacity(chip.emphasized ? 0.65 : 0.32);
        chips_[place]->setLook(look);
        chips_[place]->setText(QString::fromStdString(chip.title));
        chips_[place]->setToolTip(QString::fromStdString(chip.help));
    }
    scroll_->setVisible(!isEmpty());
    // Both branches set policy and height, since the strip can turn empty and fill again, and a
    // fixed height of 0 would otherwise stay.
    if (isEmpty()) {
        setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
        setFixedHeight(0);
    } else {
        setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
        // The layout must take in the added and removed chips before the row's size hint is read
        // for the height.
        chipRow_->activate();
        setFixedHeight(row_->sizeHint().height());
    }
    updateGeometry();
}

ZorvCapsuleLabel* ZorvSuiteQuickActionsStrip::makeChip(std::size_t place) {
    ZorvCapsuleLook look;
    look.symbolSize = compact_ ? 9.5 : 10.5;
    look.font = zorvSystemFont(compact_ ? 10 : 11, QFont::DemiBold);
    look.horizontalPadding = compact_ ? 8 : 10;
    look.verticalPadding = compact_ ? 4 : 5;
    auto* label = new ZorvCapsuleLabel(QString(), look);
    label->setClickable(true);
    connect(label, &ZorvCapsuleLabel::clicked, this, [this, place] {
        // A removed chip lives on until the event loop deletes it, and by then its place may lie
        // past the end of the shorter model.
        if (place < model_.chips.size()) {
            press(model_.chips[place]);
        }
    });
    return label;
}

void ZorvSuiteQuickActionsStrip::press(const ZorvQuickActionChip& chip) {
    const auto language = language_;
    if (chip.delivery == ZorvQuickActionChip::Delivery::awaited) {
        // The callback holds copies of the chip, the language and the feedback function and no
        // pointer to the strip, so it can report even after follow() has replaced the model or the
        // strip is gone. The text is in the language of the moment of the press.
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

// The zero width lets a parent make the strip narrower than its chips, which the scroll area then
// clips; height() is the value fixed by showModel().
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
