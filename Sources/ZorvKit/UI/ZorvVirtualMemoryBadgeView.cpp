/*
 * Builds two Qt widgets that show a virtual memory summary: a one-line clickable capsule and a
 * card with badges, buttons, gauges and stat pills. Both hand the summary and language to a
 * presentation model first, then draw only from that model's texts, colours and fractions. The
 * card's constructor builds an empty frame through `makeContent` and then calls `setSummary`; that
 * order matters, because `fill` works on the child widgets the frame leaves in the card's fields.
 * Later summaries take the same path through `setSummary`, where badges, gauges and pills are
 * replaced while buttons and the capsule are updated in place, so a refresh doesn't break a press.
 */
#include "ZorvKit/UI/ZorvVirtualMemoryBadgeView.hpp"

#include "ZorvKit/Design/ZorvButton.hpp"
#include "ZorvKit/Design/ZorvFlowLayout.hpp"
#include "ZorvKit/Design/ZorvFont.hpp"
#include "ZorvKit/Design/ZorvGlassCard.hpp"
#include "ZorvKit/DesignData/ZorvGlassTokens.hpp"
#include "ZorvKit/System/ZorvSuiteAppEnvironment.hpp"
#include "ZorvKit/UI/ZorvAdaptiveGrid.hpp"
#include "ZorvKit/UI/ZorvCapsuleLabel.hpp"
#include "ZorvKit/UI/ZorvElidedLabel.hpp"
#include "ZorvKit/UI/ZorvPlainLabel.hpp"
#include "ZorvKit/UI/ZorvProgressTrack.hpp"
#include "ZorvKit/UI/ZorvSuiteCommandTask.hpp"
#include "ZorvKit/UI/ZorvSuiteViewFonts.hpp"
#include "ZorvKit/UI/ZorvVirtualMemoryPresentation.hpp"

#include "ZorvKit/Design/ZorvGlassShape.hpp"
#include "ZorvKit/Design/ZorvQtColor.hpp"

#include <QBoxLayout>
#include <QPainter>
#include <QResizeEvent>
#include <algorithm>

namespace zorv {

namespace {

// Shared by the status, live and effective-size badges, which differ in font, colours and side
// padding. Whatever isn't set here, such as symbol, dot and border, keeps the look's defaults.
ZorvCapsuleLook badgeLook(const QFont& font, ZorvColor text, ZorvColor fill, qreal horizontal) {
    ZorvCapsuleLook look;
    look.font = font;
    look.textColour = text;
    look.fill = fill;
    look.horizontalPadding = horizontal;
    look.verticalPadding = 2;
    return look;
}

QWidget* gaugeBar(const ZorvGaugeModel& gauge) {
    auto* bar = new QWidget;
    auto* column = new QVBoxLayout(bar);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(5);
    auto* row = new QHBoxLayout;
    QLabel* title = makeElidedLabel(gauge.title, zorvSystemFont(ZorvTextStyle::caption2, QFont::Bold),
                                    ZorvGlassTokens::textSecondary);
    // The figures keep their room; a long title gives way, ending with "…".
    title->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    row->addWidget(title, 1);
    row->addWidget(
        makePlainLabel(gauge.valueText, zorvMonospacedFont(10.5, QFont::DemiBold), ZorvGlassTokens::textPrimary));
    column->addLayout(row);
    // The lambda takes its own copy of the fraction because the track outlives `gauge`, which sits
    // in a model that `setSummary` creates as a temporary. The width is worked out from the track
    // width passed in: a fraction of 0.5 on a 200 wide track fills 100.
    const double fraction = gauge.fraction;
    column->addWidget(new ZorvProgressTrack(
        6, ZorvColor::white(0.08), gauge.tint, gauge.tint.withOpacity(0.55),
        [fraction](double width) { return ZorvVirtualMemoryCardModel::gaugeFillWidth(fraction, width); }));
    return bar;
}

// A stat pill: label, value and detail on a rounded rectangle of `surface1`.
class StatPill : public QWidget {
public:
    explicit StatPill(const ZorvStatPillModel& pill) {
        auto* column = new QVBoxLayout(this);
        column->setContentsMargins(9, 7, 9, 7);
        column->setSpacing(2);
        // A narrow pill shortens its texts with "…": label and value at the end, the detail (names,
        // figures) in the middle.
        column->addWidget(makeElidedLabel(pill.label, zorvSystemFont(9.5), ZorvGlassTokens::textMuted));
        column->addWidget(makeElidedLabel(pill.value, zorvMonospacedFont(10.5, QFont::Bold), pill.tint));
        // An empty detail adds no row at all, so such a pill has two lines instead of three.
        if (!pill.detail.empty()) {
            column->addWidget(
                makeElidedLabel(pill.detail, zorvMonospacedFont(9), ZorvGlassTokens::textSecondary, Qt::ElideMiddle));
        }
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.fillPath(ZorvGlassShape::roundedRect(QRectF(rect()), 8), toQColor(ZorvGlassTokens::surface1));
    }
};

// The header: badges and buttons in one row when both fit, else the buttons under the badges.
class CardHeader : public QWidget {
public:
    // Both widgets must already have their layouts, since the size calculations below use
    // `badges_->layout()` without a null check. Adding them to the box layout makes the header
    // their parent, which `fillButtons` relies on to find the header again.
    CardHeader(QWidget* badges, QWidget* buttons) : badges_(badges), buttons_(buttons) {
        layout_ = new QBoxLayout(QBoxLayout::LeftToRight, this);
        layout_->setContentsMargins(0, 0, 0, 0);
        layout_->setSpacing(spacing);
        layout_->addWidget(badges_, 1);
        layout_->addWidget(buttons_, 0, Qt::AlignLeft | Qt::AlignVCenter);
        QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
        policy.setHeightForWidth(true);
        setSizePolicy(policy);
    }

    // Its height at a width follows the arrangement that width takes: the badges beside the buttons
    // when both fit on one row, else the badges (wrapping as they need) above the buttons.
    bool hasHeightForWidth() const override { return true; }
    // With badges 300 wide and buttons 200 wide, one row needs 300 + 8 + 200 = 508. At 600 the
    // badges are measured at the remaining 392 and the taller side sets the height; at 507 they
    // are measured at the full 507 and the button height and gap are added. This has to use the
    // same test as `arrange`, or the height given would belong to the other arrangement.
    int heightForWidth(int width) const override {
        if (!hasButtons()) {
            return badgesHeight(width);
        }
        const int buttonsHeight = buttons_->sizeHint().height();
        if (fitsOnOneRow(width)) {
            return std::max(badgesHeight(width - spacing - buttons_->sizeHint().width()), buttonsHeight);
        }
        return badgesHeight(width) + spacing + buttonsHeight;
    }
    QSize sizeHint() const override {
        const QSize natural = layout_->sizeHint();
        // The height is asked for at the present width, so the hint agrees with the arrangement
        // that width takes. The natural width stands in only while the widget has no width.
        return {natural.width(), heightForWidth(width() > 0 ? width() : natural.width())};
    }

    // Puts the buttons beside or under the badges for this width (again after the buttons changed).
    void arrange(int width) {
        // Without buttons there is nothing to place, and a box layout gives a hidden widget no
        // room, so the direction can stay as it was.
        if (!hasButtons()) {
            return;
        }
        const bool row = fitsOnOneRow(width);
        const auto direction = row ? QBoxLayout::LeftToRight : QBoxLayout::TopToBottom;
        // Acts only when the direction flips, so a resize within the same arrangement doesn't
        // invalidate the layout again.
        if (layout_->direction() != direction) {
            layout_->setDirection(direction);
            // Stacked, the badges take only the height of their lines; the row's spare width is theirs.
            layout_->setStretchFactor(badges_, row ? 1 : 0);
            updateGeometry();
        }
    }

protected:
    void resizeEvent(QResizeEvent* event) override {
        QWidget::resizeEvent(event);
        arrange(event->size().width());
    }

private:
    static constexpr int spacing = 8;

    // A header whose card offers no action keeps its (empty, hidden) button row.
    bool hasButtons() const { return !buttons_->isHidden(); }
    bool fitsOnOneRow(int width) const {
        return width >= badges_->layout()->sizeHint().width() + spacing + buttons_->sizeHint().width();
    }
    // The height comes from the flow layout itself, because wrapping makes it depend on the width.
    // The lower bound of 1 keeps a zero or negative width from reaching `heightForWidth`.
    int badgesHeight(int width) const {
        QLayout* flow = badges_->layout();
        return flow->hasHeightForWidth() ? flow->heightForWidth(std::max(1, width)) : flow->sizeHint().height();
    }

    QWidget* badges_;
    QWidget* buttons_;
    QBoxLayout* layout_;
};

} // namespace

void ZorvVirtualMemoryHeaderPill::setElidable(bool elidable) {
    capsule_->setElidable(elidable);
    // `Maximum` lets a parent layout shrink the pill below its size hint but not stretch it
    // beyond; `Fixed` holds it at the hint in both directions.
    setSizePolicy(elidable ? QSizePolicy::Maximum : QSizePolicy::Fixed, QSizePolicy::Fixed);
    updateGeometry();
}

// Does the least work the change needs: an equal model touches nothing, a change in the help alone
// sets just the tooltip, and anything else sets look, text and tooltip on the same capsule.
bool ZorvVirtualMemoryHeaderPill::setSummary(const ZorvVirtualMemorySummary& summary, ZorvLanguage language) {
    auto model = ZorvVirtualMemoryPillModel::make(summary, language);
    // The summary's figures move at every refresh; what the pill shows of them seldom does.
    if (shown_ == model) {
        return false;
    }
    // With title, symbol and colour equal, only the help can still differ, as the model derives
    // its symbol from `poolActive`. The look and size stay as they are, hence false.
    if (shown_ && shown_->title == model.title && shown_->symbol == model.symbol &&
        shown_->statusColour == model.statusColour) {
        capsule_->setToolTip(QString::fromStdString(model.help));
        shown_ = std::move(model);
        return false;
    }
    ZorvCapsuleLook look;
    look.font = zorvMonospacedFont(11, QFont::DemiBold);
    look.textColour = model.statusColour;
    look.symbol = model.symbol;
    look.symbolSize = 10;
    look.dot = model.statusColour;
    look.dotSize = 6;
    look.fill = model.statusColour.withOpacity(0.2);
    look.border = model.statusColour.withOpacity(0.45);
    look.horizontalPadding = 9;
    look.verticalPadding = 4;
    capsule_->setLook(std::move(look));
    capsule_->setText(QString::fromStdString(model.title));
    capsule_->setToolTip(QString::fromStdString(model.help));
    // Has to be compared before `shown_` is overwritten with the new model. The first call has
    // nothing to compare with and counts as resized; a change of colour alone does not.
    const bool resized = !shown_ || shown_->title != model.title || shown_->symbol != model.symbol;
    shown_ = std::move(model);
    return resized;
}

ZorvVirtualMemoryHeaderPill::ZorvVirtualMemoryHeaderPill(const ZorvVirtualMemorySummary& summary, ZorvLanguage language,
                                                         std::function<void()> onTap, QWidget* parent)
    : QWidget(parent), onTap_(std::move(onTap)) {
    capsule_ = new ZorvCapsuleLabel(QString(), ZorvCapsuleLook{}, this);
    capsule_->setClickable(true);
    // The capsule must exist by now, as this writes the first look and text into it. The returned
    // flag isn't needed during construction.
    setSummary(summary, language);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(capsule_);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    // Connected once here and not in `setSummary`, so any number of refreshes still leaves one
    // call per click.
    connect(capsule_, &ZorvCapsuleLabel::clicked, this, [this] {
        if (onTap_) {
            onTap_();
        } else {
            ZorvSuiteAppEnvironment::standard()->launch(ZorvSuiteApp::zorvRAM);
        }
    });
}

ZorvVirtualMemoryGaugeCard::ZorvVirtualMemoryGaugeCard(const ZorvVirtualMemorySummary& summary, ZorvLanguage language,
                                                       const ZorvColor& accentColour, ZorvSuiteApp sourceApp,
                                                       OnFeedback onFeedback, QWidget* parent)
    : QWidget(parent), language_(language), accentColour_(accentColour), sourceApp_(sourceApp),
      onFeedback_(std::move(onFeedback)) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    // The builder lambda fills in `column_`, `badges_`, `buttons_`, `gauges_` and `pills_`. The
    // `setSummary` call below dereferences them, so it can't move above this line.
    layout->addWidget(new ZorvGlassCard(14, 13, [this] { return makeContent(); }));
    setSummary(summary, language);
}

// Asks for the RAM app's availability at each call, so its buttons can come or go with the next
// refresh. The language is stored first because `runCommand` reads it later for the feedback text.
void ZorvVirtualMemoryGaugeCard::setSummary(const ZorvVirtualMemorySummary& summary, ZorvLanguage language) {
    language_ = language;
    const auto environment = ZorvSuiteAppEnvironment::standard();
    const bool installed = environment->isInstalled(ZorvSuiteApp::zorvRAM);
    const bool cli = environment->isCLIAvailable(ZorvSuiteApp::zorvRAM);
    fill(ZorvVirtualMemoryCardModel::make(summary, language_, accentColour_, cli, installed));
}

QWidget* ZorvVirtualMemoryGaugeCard::makeContent() {
    auto* content = new QWidget;
    column_ = new QVBoxLayout(content);
    column_->setContentsMargins(0, 0, 0, 0);
    column_->setSpacing(10);
    column_->addWidget(makeHeader());
    // Two empty widgets hold the places of the gauges and pills in the column. `fill` swaps the
    // real grids in by looking for these pointers, so both have to be in the column before the
    // first fill.
    gauges_ = new QWidget;
    pills_ = new QWidget;
    column_->addWidget(gauges_);
    column_->addWidget(pills_);
    return content;
}

void ZorvVirtualMemoryGaugeCard::fill(const ZorvVirtualMemoryCardModel& model) {
    fillBadges(model);
    fillButtons(model);
    // The gauges and pills hold no control: they are drawn anew.
    auto* gauges = new ZorvAdaptiveGrid(ZorvVirtualMemoryCardModel::gaugeColumnMinimum,
                                        ZorvVirtualMemoryCardModel::gaugeColumnSpacing, 10);
    for (const auto& gauge : model.gauges) {
        gauges->addItem(gaugeBar(gauge));
    }
    auto* pills = new ZorvAdaptiveGrid(ZorvVirtualMemoryCardModel::pillColumnMinimum,
                                       ZorvVirtualMemoryCardModel::pillColumnSpacing, 8);
    for (const auto& pill : model.pills) {
        pills->addItem(new StatPill(pill));
    }
    // `replaceWidget` keeps the position in the column and hands back the old layout item, which
    // the caller then owns. Deleting that item doesn't delete the widget it held, so the old grids
    // are deleted separately before the fields move on to the new ones.
    delete column_->replaceWidget(gauges_, gauges);
    delete column_->replaceWidget(pills_, pills);
    delete gauges_;
    delete pills_;
    gauges_ = gauges;
    pills_ = pills;
}

// Both child widgets get their layouts before `CardHeader` is made, as it needs them for
// measuring. They start empty; `fillBadges` and `fillButtons` reach the layouts again through
// `layout()`.
QWidget* ZorvVirtualMemoryGaugeCard::makeHeader() {
    badges_ = new QWidget;
    new ZorvFlowLayout(7, 5, badges_);
    buttons_ = new QWidget;
    auto* row = new QHBoxLayout(buttons_);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(6);
    return new CardHeader(badges_, buttons_);
}

// Clears and rebuilds all badges at each call, which is harmless to a press since these capsules
// aren't made clickable.
void ZorvVirtualMemoryGaugeCard::fillBadges(const ZorvVirtualMemoryCardModel& model) {
    QLayout* flow = badges_->layout();
    // `takeAt(0)` gives up ownership of the item and moves the rest down, until it returns null.
    // The widget goes first because the item is only a wrapper and doesn't delete it.
    while (QLayoutItem* item = flow->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    ZorvCapsuleLook title;
    title.font = zorvSystemFont(ZorvTextStyle::subheadline, QFont::Bold);
    title.textColour = ZorvGlassTokens::textPrimary;
    title.symbol = "externaldrive.badge.timemachine";
    title.symbolColour = model.statusColour;
    title.symbolSize = 12;
    title.spacing = 6;
    title.horizontalPadding = 0;
    title.verticalPadding = 1;
    flow->addWidget(new ZorvCapsuleLabel(QString::fromStdString(model.title), title));
    flow->addWidget(new ZorvCapsuleLabel(
        QString::fromStdString(model.statusText),
        badgeLook(zorvMonospacedFont(9.5, QFont::Bold), model.statusColour, model.statusColour.withOpacity(0.22), 7)));
    if (model.showLiveBadge) {
        flow->addWidget(new ZorvCapsuleLabel(QStringLiteral("ZorvRAM Live"),
                                             badgeLook(zorvSystemFont(9.5, QFont::DemiBold), ZorvGlassTokens::success,
                                                       ZorvGlassTokens::success.withOpacity(0.18), 6)));
    }
    if (!model.effectiveText.empty()) {
        flow->addWidget(new ZorvCapsuleLabel(QString::fromStdString(model.effectiveText),
                                             badgeLook(zorvMonospacedFont(9.5, QFont::DemiBold),
                                                       ZorvGlassTokens::textSecondary, ZorvGlassTokens::surface2, 6)));
    }
    // The set of badges may now be wider, narrower or wrap differently, so the layouts above are
    // told to ask for sizes again.
    badges_->updateGeometry();
}

// Matches the offered actions to the existing buttons by kind, then removes the buttons left over,
// then rearranges the header. This relies on the model offering each kind at most once, which
// `ZorvVirtualMemoryCardModel::make` does.
void ZorvVirtualMemoryGaugeCard::fillButtons(const ZorvVirtualMemoryCardModel& model) {
    // A button stays the same widget while its kind of action is offered: a new title (Thaw carries the
    // count of frozen apps) or look is set on it in place, so a press held across a refresh still runs.
    auto* row = static_cast<QBoxLayout*>(buttons_->layout());
    std::vector<std::pair<ZorvSuiteCommandKind, ZorvButton*>> kept;
    for (const auto& action : model.actions) {
        auto found = std::find_if(actionButtons_.begin(), actionButtons_.end(),
                                  [&](const auto& shown) { return shown.first == action.kind; });
        ZorvButton* button = nullptr;
        if (found != actionButtons_.end()) {
            button = found->second;
            // A reused button is taken out of the old list, so what remains there after the loop
            // is exactly what is no longer offered.
            actionButtons_.erase(found);
        } else {
            button = new ZorvButton(QString(), ZorvGlassButtonStyle{action.isActive}, buttons_);
            // The handler gets its own copy of the kind, since `action` belongs to a model that is
            // gone by the time of a click. Connecting only on creation keeps a reused button from
            // running its command twice.
            const auto kind = action.kind;
            connect(button, &QAbstractButton::clicked, this, [this, kind] {
                if (kind == ZorvSuiteCommandKind::ramOpenDiskLab) {
                    openDiskLab();
                } else {
                    runCommand(static_cast<int>(kind));
                }
            });
        }
        const QString title = QString::fromStdString(action.title);
        if (button->text() != title) {
            button->setText(title);
        }
        if (button->symbol() != action.symbol) {
            button->setSymbol(action.symbol);
        }
        const ZorvButtonStyle style = ZorvGlassButtonStyle{action.isActive};
        if (!(button->buttonStyle() == style)) {
            button->setButtonStyle(style);
        }
        // In the model's order; a button already in its place is not moved.
        const int place = static_cast<int>(kept.size());
        if (row->indexOf(button) != place) {
            row->removeWidget(button);
            row->insertWidget(place, button);
        }
        // A layout leaves hidden widgets out of its size hint, so the button has to be shown
        // before the header measures the row further down.
        button->show();
        kept.emplace_back(action.kind, button);
    }
    // What is no longer offered goes, after its own signal if it is in the middle of one.
    for (const auto& [kind, button] : actionButtons_) {
        // Taking a widget out of a layout neither hides nor deletes it, so it is hidden now and
        // goes away once control returns to the event loop.
        row->removeWidget(button);
        button->hide();
        button->deleteLater();
    }
    actionButtons_ = std::move(kept);
    // The header reads this hidden state to tell whether there is a button row, so it has to be
    // set before `arrange`.
    buttons_->setVisible(!model.actions.empty());
    if (auto* header = dynamic_cast<CardHeader*>(buttons_->parentWidget())) {
        // New buttons can change which arrangement fits while the header's width stays the same.
        // No resize event comes in that case, so the arrangement is checked here.
        header->arrange(header->width());
        header->updateGeometry();
    }
}

void ZorvVirtualMemoryGaugeCard::runCommand(int rawKind) {
    const auto kind = static_cast<ZorvSuiteCommandKind>(rawKind);
    const auto language = language_;
    // The callback captures values and not `this`, so it doesn't depend on the card still existing
    // when the result arrives. The feedback is in the language the card had when the button was
    // pressed.
    runSuiteCommandInBackground(kind, sourceApp_, ZorvSuiteApp::zorvRAM,
                                [kind, language, onFeedback = onFeedback_](const ZorvSuiteCommandResult& result) {
                                    if (onFeedback) {
                                        onFeedback(ZorvVirtualMemoryCardModel::commandFeedback(kind, result, language));
                                    }
                                });
}

void ZorvVirtualMemoryGaugeCard::openDiskLab() {
    // Reports nothing, as a failed hand-off here has no one to tell.
    sendSuiteCommandNow(ZorvSuiteCommandKind::ramOpenDiskLab, sourceApp_, ZorvSuiteApp::zorvRAM);
}

} // namespace zorv
