/*
 * Shows the guard list and the kill history as two cards in one scrolling column. Both cards are
 * built from the view model's current state through the presenter's display structs, and a change
 * to that state replaces the whole column instead of patching rows. Clicks go straight to the view
 * model and touch no widget here; the column follows when the view model announces a changed
 * property. Apart from the section that holds the column, no widget is kept in a member, so a
 * rebuild leaves no stale pointers behind.
 */
#include "ZorvKillApp/Views/KillHistoryView/KillHistoryView.hpp"

#include "ZorvKillApp/ViewModels/KillStudioViewModel.hpp"
#include "ZorvKillApp/Views/KillHistoryView/KillHistoryPresenter.hpp"
#include "ZorvKillApp/Views/ScreenSupport/ScreenParts.hpp"
#include "ZorvKit/Design/ZorvQtColor.hpp"
#include "ZorvKit/DesignData/ZorvGlassTokens.hpp"
#include "ZorvKit/UI/ZorvElidedLabel.hpp"

#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

namespace zorv::app {

using namespace screen;

KillHistoryView::KillHistoryView(KillStudioViewModel& viewModel, QWidget* parent)
    : QWidget(parent), viewModel_(viewModel) {
    setObjectName("killHistoryView");
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    // The section calls this builder for each new column. Should it do so inside its own
    // constructor, body_ is still null at that moment, which is why buildColumn tests it.
    body_ = new RebuildingSection([this] { return buildColumn(); }, this);
    layout->addWidget(body_);
    // Only what the cards read leads to a rebuild: their language, the two lists, and the state
    // file's condition, which decides the notice and the Remove buttons. Other properties, such as
    // a new snapshot, leave the column alone. A card that starts to read something else needs its
    // property added here.
    connect(&viewModel_, &KillStudioViewModel::propertyChanged, this, [this](KillStudioProperty property) {
        if (property == KillStudioProperty::language || property == KillStudioProperty::guardedRules ||
            property == KillStudioProperty::logs || property == KillStudioProperty::stateFileProblem) {
            body_->rebuild();
        }
    });
}

QWidget* KillHistoryView::buildColumn() {
    // The scroll position survives a rebuild, so a new log entry does not jump the list to its top.
    int scrolled = 0;
    // On the first build there is no old column, and the cast of a null pointer gives null, so the
    // position stays 0.
    if (auto* old = qobject_cast<QScrollArea*>(body_ != nullptr ? body_->current() : nullptr)) {
        scrolled = old->verticalScrollBar()->value();
    }
    QVBoxLayout* layout = nullptr;
    QWidget* content = column(16, layout);
    layout->setContentsMargins(18, 18, 18, 18);
    layout->addWidget(buildGuardCard());
    layout->addWidget(buildHistoryCard());
    layout->addStretch(1);
    // The cast is unchecked: it holds only as long as scrollingColumn returns a QScrollArea. The
    // lookup of the old column above relies on the same type.
    auto* scroll = static_cast<QScrollArea*>(scrollingColumn(content));
    scroll->verticalScrollBar()->setValue(scrolled);
    return scroll;
}

// Fills the card from a local display struct that the lambda captures by reference, so the lambda
// has to run before this method returns. Click handlers live longer than that and therefore copy
// what they need.
QWidget* KillHistoryView::buildGuardCard() {
    const GuardListDisplay display = makeGuardList(viewModel_.guardedRules(), viewModel_.language());
    return glassCard(16, 14, 10, [&](QVBoxLayout& card) {
        QHBoxLayout* header = nullptr;
        // The row helper returns the widget and sets the pointer to its layout; items are added
        // through that pointer. The same pattern repeats for every row and column below.
        QWidget* headerWidget = row(8, header);
        header->addWidget(
            titledSymbol("shield.lefthalf.filled", display.title, headline(), ZorvGlassTokens::textPrimary));
        header->addStretch(1);
        QLabel* count = label(display.count, monospaced(10, QFont::Bold), ZorvGlassTokens::textSecondary);
        count->setObjectName("guardCount");
        header->addWidget(count);
        card.addWidget(headerWidget);
        // While the state file cannot be read the list takes no changes, and says why where they are made.
        const auto notice = viewModel_.protectionNotice();
        // The one notice serves twice: its text is shown here, and its presence disables each
        // Remove button further down. Reading it once keeps the two in agreement.
        if (notice) {
            QLabel* standing = label(*notice, subheadline(), ZorvGlassTokens::danger);
            standing->setWordWrap(true);
            standing->setObjectName("guardProtectionNotice");
            card.addWidget(standing);
        }
        // Set only when there are no rules, so the hint and the rows never appear together.
        if (display.emptyText) {
            QLabel* empty = label(*display.emptyText, subheadline(), ZorvGlassTokens::textSecondary);
            empty->setWordWrap(true);
            empty->setObjectName("guardEmpty");
            card.addWidget(empty);
        }
        for (const GuardRuleRow& rule : display.rows) {
            QHBoxLayout* line = nullptr;
            QWidget* lineWidget = row(8, line);
            lineWidget->setObjectName("guardRow");
            line->setContentsMargins(0, 4, 0, 4);
            line->addWidget(new ZorvSymbolIcon("shield.fill", 16, toQColor(ZorvGlassTokens::success)));
            QVBoxLayout* texts = nullptr;
            QWidget* textColumn = column(2, texts);
            // Long names end with "…" (whole on hover) so the Remove button stays in the card.
            texts->addWidget(makeElidedLabel(rule.displayName, callout(QFont::DemiBold), ZorvGlassTokens::textPrimary,
                                             Qt::ElideMiddle));
            // A rule without a bundle identifier gets a single line of text instead of an empty
            // second one.
            if (rule.bundleIdentifier) {
                texts->addWidget(
                    makeElidedLabel(*rule.bundleIdentifier, caption2(), ZorvGlassTokens::textMuted, Qt::ElideMiddle));
            }
            // The texts take all the spare width, which pushes the Remove button to the right
            // edge.
            line->addWidget(textColumn, 1);
            auto* remove = button(display.removeText, ZorvGlassButtonStyle{false});
            remove->setObjectName("removeGuard");
            remove->setEnabled(!notice);
            // The id is copied because the rule belongs to the local display struct, which is gone
            // by the time the button is clicked.
            const ZorvUUID id = rule.id;
            // The row is not taken out here. It disappears with the rebuild that follows a change
            // of the guarded rules, so a removal that does not happen leaves the row standing.
            connect(remove, &QAbstractButton::clicked, this, [this, id] { viewModel_.removeGuardRule(id); });
            line->addWidget(remove);
            card.addWidget(lineWidget);
        }
    });
}

QWidget* KillHistoryView::buildHistoryCard() {
    // No locale is passed, so the times follow the system's locale while the words follow the
    // interface language chosen in the app.
    const KillHistoryDisplay display = makeKillHistory(viewModel_.logs(), viewModel_.language());
    return glassCard(16, 14, 10, [&](QVBoxLayout& card) {
        QHBoxLayout* header = nullptr;
        QWidget* headerWidget = row(8, header);
        header->addWidget(
            titledSymbol("clock.arrow.circlepath", display.title, headline(), ZorvGlassTokens::textPrimary));
        header->addStretch(1);
        auto* exportButton = button(display.exportText, ZorvGlassButtonStyle{false}, "square.and.arrow.up");
        exportButton->setObjectName("exportHistory");
        // The fixed size keeps the button at its size hint, so the stretch before it takes the
        // spare width of the header.
        exportButton->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
        // Export and Clear are both off for an empty log. They come back with the rebuild that a
        // new log entry causes.
        exportButton->setEnabled(display.buttonsEnabled);
        connect(exportButton, &QAbstractButton::clicked, this, [this] { viewModel_.exportLogsCSV(); });
        header->addWidget(exportButton);
        auto* clear = button(display.clearText, ZorvGlassButtonStyle{false}, "trash");
        clear->setObjectName("clearHistory");
        clear->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
        clear->setEnabled(display.buttonsEnabled);
        connect(clear, &QAbstractButton::clicked, this, [this] { viewModel_.clearLogs(); });
        header->addWidget(clear);
        card.addWidget(headerWidget);
        if (display.emptyText) {
            QLabel* empty = label(*display.emptyText, subheadline(), ZorvGlassTokens::textSecondary);
            empty->setObjectName("historyEmpty");
            card.addWidget(empty);
        }
        for (const KillHistoryRow& entry : display.rows) {
            QHBoxLayout* line = nullptr;
            QWidget* lineWidget = row(10, line);
            lineWidget->setObjectName("historyRow");
            line->setContentsMargins(0, 4, 0, 4);
            line->addWidget(new ZorvSymbolIcon(entry.statusSymbol, 16, toQColor(entry.statusColour)));
            QVBoxLayout* texts = nullptr;
            QWidget* textColumn = column(2, texts);
            QHBoxLayout* title = nullptr;
            QWidget* titleWidget = row(6, title);
            // Only the name stretches and elides, so the process id and the act's badge stay
            // readable beside a long name.
            title->addWidget(makeElidedLabel(entry.processName, callout(QFont::DemiBold), ZorvGlassTokens::textPrimary,
                                             Qt::ElideMiddle),
                             1);
            title->addWidget(label(entry.pidText, monospaced(10), ZorvGlassTokens::textMuted));
            title->addWidget(
                pill(entry.actionBadge, monospaced(10), ZorvGlassTokens::textPrimary, ZorvGlassTokens::surface2, 6, 2));
            texts->addWidget(titleWidget);
            texts->addWidget(makeElidedLabel(entry.detail, subheadline(), ZorvGlassTokens::textSecondary));
            line->addWidget(textColumn, 1);
            line->addWidget(label(entry.time, monospaced(10), ZorvGlassTokens::textMuted));
            card.addWidget(lineWidget);
            // Works on a copy of the shared token, so the fainter line stays local to this card.
            // Scaling keeps the token's own transparency: an opacity of 0.5 would become 0.3. The
            // line follows each row, the last one included.
            ZorvColor rule = ZorvGlassTokens::borderSubtle;
            rule.opacity *= 0.6;
            card.addWidget(divider(rule));
        }
    });
}

} // namespace zorv::app
