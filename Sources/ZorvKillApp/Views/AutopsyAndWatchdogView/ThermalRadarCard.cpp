#include "ZorvKillApp/Views/AutopsyAndWatchdogView/ThermalRadarCard.hpp"

#include "ZorvKillApp/ViewModels/KillStudioViewModel.hpp"
#include "ZorvKillApp/ViewModels/ShownOrder.hpp"
#include "ZorvKillApp/Views/ProcessContextMenu/ProcessContextMenu.hpp"
#include "ZorvKillApp/Views/ProcessIcons/ProcessIconWidget.hpp"
#include "ZorvKillApp/Views/ProcessListView/ProcessListModel.hpp"
#include "ZorvKillApp/Views/ScreenSupport/CardListKeys.hpp"
#include "ZorvKillApp/Views/ScreenSupport/ListOrderHold.hpp"
#include "ZorvKillApp/Views/ScreenSupport/PressGuard.hpp"
#include "ZorvKillApp/Views/ScreenSupport/ScreenPainting.hpp"
#include "ZorvKillApp/Views/ScreenSupport/ScreenParts.hpp"
#include "ZorvKit/Design/ZorvQtColor.hpp"
#include "ZorvKit/DesignData/ZorvGlassTokens.hpp"
#include "ZorvKit/DesignData/ZorvProductPalette.hpp"
#include "ZorvKit/UI/ZorvElidedLabel.hpp"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QVBoxLayout>
#include <algorithm>

namespace zorv::app {

using namespace screen;

namespace {

bool sameHead(const ThermalRadarDisplay& a, const ThermalRadarDisplay& b) {
    return a.title == b.title && a.pill == b.pill && a.power == b.power && a.cpuText == b.cpuText &&
           a.consumersCaption == b.consumersCaption && a.idleText == b.idleText;
}

bool sameProcess(const ProcessEntry& a, const ProcessEntry& b) {
    return a.pid == b.pid && a.startTime == b.startTime;
}

std::string processKey(const ProcessEntry& process) {
    return std::to_string(process.pid) + "/" + std::to_string(process.startTime);
}

} // namespace

// One consumer: icon, name, CPU share, Brake and the freeze button. Its buttons act on the process
// the row shows at the moment of the press. The row takes the keyboard (a ring shows it), and the
// Menu key or Shift+F10 opens its menu as a secondary click does.
class ThermalRadarCard::ConsumerRow final : public QWidget {
public:
    ConsumerRow(ThermalRadarCard& card, const ProcessEntry& process) : card_(card), process_(process) {
        setObjectName("powerConsumer");
        setContextMenuPolicy(Qt::CustomContextMenu);
        setFocusPolicy(Qt::StrongFocus);
        connect(this, &QWidget::customContextMenuRequested, this,
                [this](const QPoint& at) { card_.popUpConsumerMenu(*this, at); });
        auto* line = new QHBoxLayout(this);
        line->setContentsMargins(0, 0, 0, 0);
        line->setSpacing(8);
        icon_ = new ProcessIconWidget(process, 20, this);
        line->addWidget(icon_);
        // A long name ends with "…" (whole on hover) so the row's buttons stay in the card.
        name_ = makeElidedLabel(std::string(), subheadline(QFont::DemiBold), ZorvGlassTokens::textPrimary,
                                Qt::ElideRight, 1, this);
        line->addWidget(name_, 1);
        cpu_ = label(std::string(), monospaced(10, QFont::Bold), ZorvGlassTokens::textSecondary, this);
        line->addWidget(cpu_);
        brake_ = button(std::string(), ZorvGlassButtonStyle{false}, {}, this);
        brake_->setObjectName("brakeConsumer");
        connect(brake_, &QAbstractButton::clicked, this,
                [this] { card_.viewModel_.performAction(KillAction::throttleLowPriority, process_, false); });
        line->addWidget(brake_);
        freeze_ = iconButton("pause.circle.fill", freezeButtonBlue, 18, this);
        freeze_->setObjectName("freezeConsumer");
        connect(freeze_, &QAbstractButton::clicked, this,
                [this] { card_.viewModel_.performAction(KillAction::suspend, process_, false); });
        line->addWidget(freeze_);
        // Each button stands for the process the row shows: a press right after the rows changed
        // places, or the row took another process, does nothing.
        card_.pressGuard_->watchControl(*brake_, [this] { return "brake " + processKey(process_); });
        card_.pressGuard_->watchControl(*freeze_, [this] { return "freeze " + processKey(process_); });
    }

    const ProcessEntry& process() const { return process_; }

    void follow(const ProcessEntry& process, const PowerConsumerRow& consumer, const ThermalRadarDisplay& display) {
        process_ = process;
        if (name_->text().toStdString() != consumer.name) {
            name_->setText(qText(consumer.name));
        }
        cpu_->setText(qText(consumer.cpuText));
        screenpaint::setInk(cpu_, consumer.cpuColour);
        if (brake_->text().toStdString() != display.brakeText) {
            brake_->setText(qText(display.brakeText));
        }
        brake_->setToolTip(qText(display.brakeHelp));
        freeze_->setToolTip(qText(display.freezeHelp));
    }

    // Whether the keyboard brought its ring here (a window's activation or a click also give the focus).
    bool isRinged() const { return hasFocus() && ringed_; }

protected:
    void focusInEvent(QFocusEvent* event) override {
        QWidget::focusInEvent(event);
        ringed_ = event->reason() == Qt::TabFocusReason || event->reason() == Qt::BacktabFocusReason ||
                  event->reason() == Qt::ShortcutFocusReason;
    }

    void focusOutEvent(QFocusEvent* event) override {
        QWidget::focusOutEvent(event);
        ringed_ = false;
        // The ring may have left the rows: their fresh order applies then (asked once the focus settled).
        QMetaObject::invokeMethod(
            &card_, [card = &card_] { card->follow(); }, Qt::QueuedConnection);
    }

    void keyPressEvent(QKeyEvent* event) override {
        if (isRowMenuKey(*event)) {
            card_.popUpConsumerMenu(*this, QPoint(40, height() / 2));
            return;
        }
        QWidget::keyPressEvent(event);
    }

    void paintEvent(QPaintEvent*) override {
        if (hasFocus()) {
            QPainter painter(this);
            paintKeyboardFocus(painter, QRectF(rect()), 6);
        }
    }

private:
    ThermalRadarCard& card_;
    ProcessEntry process_;
    ProcessIconWidget* icon_ = nullptr;
    ZorvElidedLabel* name_ = nullptr;
    QLabel* cpu_ = nullptr;
    QAbstractButton* brake_ = nullptr;
    QAbstractButton* freeze_ = nullptr;
    bool ringed_ = false;
};

ThermalRadarCard::~ThermalRadarCard() {
    delete orderHold_;
    orderHold_ = nullptr;
}

ThermalRadarCard::ThermalRadarCard(KillStudioViewModel& viewModel, QWidget* parent)
    : QWidget(parent), viewModel_(viewModel) {
    pressGuard_ = new PressGuard(*this, [this] { return viewModel_.now(); });
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    QWidget* card = glassCard(14, 13, 10, [this](QVBoxLayout& stack) {
        head_ = new RebuildingSection([this] { return buildHead(); });
        stack.addWidget(head_);
        QVBoxLayout* rows = nullptr;
        rowsBox_ = column(10, rows);
        stack.addWidget(rowsBox_);
        rowsLayout_ = rows;
    });
    card->setObjectName("thermalRadarCard");
    outer->addWidget(card);
    // The consumers keep their order under the pointer (and the keyboard's ring, see `follow`), as the
    // process list's cards do; the fresh order applies once both have left.
    orderHold_ = new ListOrderHold(*rowsBox_, [this](bool held) {
        if (!held) {
            follow();
        }
    });
    follow();
    connect(&viewModel_, &KillStudioViewModel::propertyChanged, this, [this](KillStudioProperty property) {
        if (property == KillStudioProperty::snapshot || property == KillStudioProperty::thermalBattery ||
            property == KillStudioProperty::language) {
            follow();
        }
    });
}

QWidget* ThermalRadarCard::buildHead() {
    const ThermalRadarDisplay& display = shownHead_;
    QVBoxLayout* stack = nullptr;
    QWidget* head = column(10, stack);
    QHBoxLayout* header = nullptr;
    QWidget* headerWidget = row(8, header);
    header->addWidget(
        titledSymbol("thermometer.medium", display.title, callout(QFont::Bold), ZorvGlassTokens::textPrimary));
    header->addStretch(1);
    QWidget* thermal =
        pill(display.pill.text, caption2(QFont::Bold), display.pill.colour, faded(display.pill.colour, 0.22), 8, 3);
    thermal->setObjectName("thermalPill");
    header->addWidget(thermal);
    stack->addWidget(headerWidget);

    QHBoxLayout* status = nullptr;
    QWidget* statusWidget = row(12, status);
    QHBoxLayout* power = nullptr;
    QWidget* powerWidget = row(5, power);
    power->addWidget(new ZorvSymbolIcon(display.power.symbol, 14, toQColor(display.power.colour)));
    QLabel* powerText = label(display.power.text, monospaced(11), ZorvGlassTokens::textPrimary);
    powerText->setObjectName("powerText");
    power->addWidget(powerText);
    status->addWidget(powerWidget);
    status->addStretch(1);
    QLabel* cpu = label(display.cpuText, monospaced(11, QFont::Bold), ZorvProductPalette::deepCrimson.accentColor());
    cpu->setObjectName("totalCPU");
    status->addWidget(cpu);
    stack->addWidget(statusWidget);
    stack->addWidget(divider(ZorvGlassTokens::borderSubtle));
    stack->addWidget(label(display.consumersCaption, caption2(QFont::Bold), ZorvGlassTokens::textMuted));
    if (display.idleText) {
        stack->addWidget(label(*display.idleText, subheadline(), ZorvGlassTokens::success));
    }
    return head;
}

void ThermalRadarCard::follow() {
    std::vector<ProcessEntry> consumers = viewModel_.topPowerDrainApps();
    const bool ringed = std::any_of(rows_.begin(), rows_.end(), [](const ConsumerRow* row) { return row->isRinged(); });
    if (!rows_.empty() && (orderHold_->isHeld() || ringed)) {
        // Each row keeps its place, with its process's fresh figures while it runs; a process that left
        // the top consumers stays until the hold ends, and one new to them waits for it too: a row added
        // below would push the cards under this one down beneath the resting pointer.
        std::vector<ProcessEntry> shown;
        shown.reserve(rows_.size());
        for (const ConsumerRow* row : rows_) {
            shown.push_back(row->process());
        }
        const auto& all = viewModel_.snapshot().processes;
        consumers = heldInPlace(shown, consumers, &ProcessListModel::keyOf, [&all](std::uint64_t key) {
                        const auto found = std::find_if(all.begin(), all.end(), [key](const ProcessEntry& process) {
                            return ProcessListModel::keyOf(process) == key;
                        });
                        return found != all.end() ? std::optional(*found) : std::nullopt;
                    }).rows;
        consumers.resize(std::min(consumers.size(), shown.size()));
    }
    const ThermalRadarDisplay display = makeThermalRadar(viewModel_.thermalBattery(), consumers, viewModel_.language());
    if (!headShown_ || !sameHead(shownHead_, display)) {
        shownHead_ = display;
        headShown_ = true;
        head_->rebuild();
    }
    followConsumers(display, consumers);
}

void ThermalRadarCard::followConsumers(const ThermalRadarDisplay& display, const std::vector<ProcessEntry>& consumers) {
    // Rows whose process left the top consumers go; the others are reused in the new order.
    std::vector<ConsumerRow*> kept;
    for (ConsumerRow* row : rows_) {
        const bool stays = std::any_of(consumers.begin(), consumers.end(), [row](const ProcessEntry& process) {
            return sameProcess(process, row->process());
        });
        if (stays) {
            kept.push_back(row);
        } else {
            rowsLayout_->removeWidget(row);
            row->hide();
            row->deleteLater();
        }
    }
    std::vector<ConsumerRow*> ordered;
    for (std::size_t i = 0; i < consumers.size() && i < display.consumers.size(); ++i) {
        const ProcessEntry& process = consumers[i];
        auto found = std::find_if(kept.begin(), kept.end(),
                                  [&process](ConsumerRow* row) { return sameProcess(process, row->process()); });
        ConsumerRow* row = nullptr;
        if (found != kept.end()) {
            row = *found;
        } else {
            row = new ConsumerRow(*this, process);
        }
        row->follow(process, display.consumers[i], display);
        ordered.push_back(row);
    }
    // Re-seat the rows in order; a row already in its place is not moved, and the one the keyboard is
    // on keeps it. Tab goes through them top to bottom.
    for (std::size_t i = 0; i < ordered.size(); ++i) {
        if (rowsLayout_->indexOf(ordered[i]) != static_cast<int>(i)) {
            rowsLayout_->removeWidget(ordered[i]);
            rowsLayout_->insertWidget(static_cast<int>(i), ordered[i]);
        }
        ordered[i]->setVisible(true);
        if (i > 0) {
            QWidget::setTabOrder(ordered[i - 1], ordered[i]);
        }
    }
    rows_ = std::move(ordered);
    rowsBox_->setVisible(!rows_.empty());
    // A row that took another process draws nothing new where the buttons are.
    pressGuard_->recheck();
}

std::vector<QWidget*> ThermalRadarCard::consumerRows() const {
    return {rows_.begin(), rows_.end()};
}

QMenu* ThermalRadarCard::makeConsumerMenu(int row) {
    return makeProcessContextMenu(viewModel_, rows_[static_cast<std::size_t>(row)]->process(), this);
}

void ThermalRadarCard::popUpConsumerMenu(ConsumerRow& row, const QPoint& at) {
    const auto position = std::find(rows_.begin(), rows_.end(), &row);
    if (position == rows_.end()) {
        return;
    }
    QMenu* menu = makeConsumerMenu(static_cast<int>(position - rows_.begin()));
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->popup(row.mapToGlobal(at));
}

} // namespace zorv::app
