/*
 * Draws the spending cap editor by throwing away its contents and building them anew from state_
 * and the credits store. User actions change state_ or call the store and then redraw, while
 * typing only records the text. Store signals pass through a fingerprint, so a redraw happens only
 * when something drawn from the store differs. Saving and removing end in callbacks that may
 * arrive after the block is gone, so they hold it through a QPointer.
 */
#include "ZorvKitCloud/UI/Credits/ZorvAppBudgetEditorBlock.hpp"

#include "ZorvKit/Design/ZorvButton.hpp"
#include "ZorvKit/Design/ZorvFont.hpp"
#include "ZorvKit/Design/ZorvGlassInputField.hpp"
#include "ZorvKit/DesignData/ZorvGlassTokens.hpp"
#include "ZorvKit/UI/ZorvPlainLabel.hpp"
#include "ZorvKitCloud/UI/Credits/ZorvCreditsViewCommon.hpp"
#include "ZorvKitCloud/UI/Credits/ZorvCreditsWidgets.hpp"
#include "ZorvKitCloud/UI/Credits/ZorvStoreChangeSignal.hpp"
#include "ZorvKitCloud/ZorvCreditsAccountStore.hpp"

#include <QBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>

namespace zorv {

namespace {

// Shows what a redraw added once it is done, whichever way it ends.
struct ShowAddedOnExit {
    // Not owned; it must outlive the guard.
    QWidget* widget;
    ~ShowAddedOnExit() { showAddedChildren(widget); }
};

} // namespace

ZorvAppBudgetEditorBlock::ZorvAppBudgetEditorBlock(std::shared_ptr<ZorvCreditsAccountStore> store,
                                                   ZorvLanguage language, QWidget* parent)
    : QWidget(parent), store_(std::move(store)), language_(language) {
    // The column must exist before rebuild() fills it. The signal is looked up through store_,
    // since the store parameter has been moved from and is empty by now.
    column_ = new QVBoxLayout(this);
    column_->setContentsMargins(0, 0, 0, 0);
    column_->setSpacing(8);
    connect(&ZorvStoreChangeSignal::of(store_), &ZorvStoreChangeSignal::changed, this,
            &ZorvAppBudgetEditorBlock::storeChanged);
    rebuild();
}

// Must cover each store value that rebuild() reads, or the block would go stale. The results are
// "idle", "saving", "idle/clear" and "saving/clear". The cap amounts are left out because the
// fields show the text in state_.
std::string ZorvAppBudgetEditorBlock::storeFingerprint() const {
    return std::string(store_->isSavingBudget() ? "saving" : "idle") +
           (ZorvBudgetEditorUIState::showsClear(store_->currentAppBudget()) ? "/clear" : "");
}

// Skipping needless redraws matters while the user types, as each redraw replaces the input
// fields.
void ZorvAppBudgetEditorBlock::storeChanged() {
    if (storeFingerprint() != shownFingerprint_) {
        rebuild();
    }
}

void ZorvAppBudgetEditorBlock::toggle() {
    state_.toggle(store_->currentAppBudget());
    // Redraws directly, because the expanded state is not part of the fingerprint and no store
    // signal would bring it up.
    rebuild();
}

// No redraw here, since that would replace the field being typed in. The text is kept in state_ so
// that a later redraw can fill the new field with it.
void ZorvAppBudgetEditorBlock::setDailyText(const QString& text) {
    state_.dailyLimitText = text.toStdString();
}

void ZorvAppBudgetEditorBlock::setMonthlyText(const QString& text) {
    state_.monthlyLimitText = text.toStdString();
}

void ZorvAppBudgetEditorBlock::saveCaps() {
    const auto caps = state_.beginSave(language_);
    // Comes before the check so that a validation error left in state_ by beginSave shows even
    // when there is nothing to save.
    rebuild();
    if (!caps) {
        return;
    }
    QPointer<ZorvAppBudgetEditorBlock> self(this);
    const ZorvLanguage language = language_;
    // The callback checks self first, as the block may have been destroyed while the save ran. If
    // the save fails, state_ stays as it is here.
    store_->saveAppBudget(std::nullopt, caps->daily, caps->monthly, std::nullopt, [self, language](bool saved) {
        if (self && saved) {
            self->state_.saveSucceeded(language);
            self->rebuild();
        }
    });
}

void ZorvAppBudgetEditorBlock::clearCaps() {
    QPointer<ZorvAppBudgetEditorBlock> self(this);
    const ZorvLanguage language = language_;
    store_->deleteAppBudget(std::nullopt, [self, language](bool removed) {
        if (self && removed) {
            // The notice set here lives in state_, outside the fingerprint, so the callback has to
            // redraw by itself.
            self->state_.clearSucceeded(language);
            self->rebuild();
        }
    });
}

void ZorvAppBudgetEditorBlock::rebuild() {
    const ZorvFieldFocusKeeper keepFocus(this);
    // Declared after keepFocus and so destroyed before it: the new widgets are shown first, then
    // the focus keeper finishes. Both also run on the early return for the collapsed state.
    const ShowAddedOnExit showAdded{this};
    // Taken on every redraw, whatever caused it, so that storeChanged() compares with what is on
    // screen.
    shownFingerprint_ = storeFingerprint();
    clearLayout(column_);
    auto t = [this](std::string_view en, std::string_view tr) {
        return ZorvCreditsViewCommon::text(en, tr, language_);
    };
    auto* header = makeDisclosureRow(state_.isExpanded, t("App Spending Caps", "Uygulama Harcama Limitleri"), 10,
                                     ZorvGlassTokens::textSecondary, zorvSystemFont(11.5, QFont::DemiBold),
                                     ZorvGlassTokens::textPrimary, 6);
    // Relies on makeDisclosureRow giving the header a QHBoxLayout; the static_cast does not check
    // it.
    static_cast<QHBoxLayout*>(header->layout())
        ->addWidget(makePlainLabel(state_.isExpanded ? t("Hide", "Gizle") : t("Edit", "Düzenle"),
                                   zorvSystemFont(11, QFont::Medium), ZorvGlassTokens::textSecondary));
    connect(header, &QAbstractButton::clicked, this, &ZorvAppBudgetEditorBlock::toggle);
    column_->addWidget(header);
    if (!state_.isExpanded) {
        return;
    }
    // Has no parent until it is added to column_ at the end, which makes it a child of the block.
    auto* panel = new ZorvRoundedPanel(10.0, ZorvGlassTokens::surface1, ZorvGlassTokens::borderSubtle);
    auto* body = new QVBoxLayout(panel);
    body->setContentsMargins(10, 10, 10, 10);
    body->setSpacing(8);
    auto* fields = new QHBoxLayout;
    fields->setSpacing(8);
    // Builds one captioned field; the member pointer says which setter gets its text. The equal
    // stretch of 1 gives both fields the same share of the width.
    auto field = [&](const char* name, const std::string& caption, const std::string& text,
                     void (ZorvAppBudgetEditorBlock::*set)(const QString&)) {
        auto* stack = new QVBoxLayout;
        stack->setSpacing(3);
        stack->addWidget(makePlainLabel(caption, zorvSystemFont(10.5, QFont::Medium), ZorvGlassTokens::textSecondary));
        auto* edit = new QLineEdit(QString::fromStdString(text));
        edit->setObjectName(name);
        edit->setPlaceholderText(QString::fromStdString(t("Unlimited", "Limitsiz")));
        zorvGlassInputField(*edit, 8, 8, 5);
        // textEdited fires for the user's typing only, so filling a field from code does not call
        // the setter.
        connect(edit, &QLineEdit::textEdited, this, set);
        stack->addWidget(edit);
        fields->addLayout(stack, 1);
    };
    field("dailyCap", t("Daily Cap (cr)", "Günlük Limit (kr)"), state_.dailyLimitText,
          &ZorvAppBudgetEditorBlock::setDailyText);
    field("monthlyCap", t("Monthly Cap (cr)", "Aylık Limit (kr)"), state_.monthlyLimitText,
          &ZorvAppBudgetEditorBlock::setMonthlyText);
    body->addLayout(fields);
    // One message at most is shown, and an error takes precedence over a notice.
    if (state_.validationError) {
        body->addWidget(makeWrappingLabel(*state_.validationError, zorvSystemFont(11), ZorvGlassTokens::danger));
    } else if (state_.savedNotice) {
        body->addWidget(makeWrappingLabel(*state_.savedNotice, zorvSystemFont(11), ZorvGlassTokens::success));
    }
    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(8);
    const bool saving = store_->isSavingBudget();
    auto* save = new ZorvButton(QString::fromStdString(t("Save Caps", "Limitleri Kaydet")), ZorvPrimaryButtonStyle{});
    // The busy look comes from the store, not from the click, so it also appears when the block is
    // redrawn during a running save.
    save->setBusy(saving);
    save->setEnabled(!saving);
    connect(save, &QAbstractButton::clicked, this, &ZorvAppBudgetEditorBlock::saveCaps);
    buttons->addWidget(save);
    // The same test as in storeFingerprint(), so the button comes and goes with the store's
    // budget. It is disabled during a save, so that a removal cannot be started from here
    // meanwhile.
    if (ZorvBudgetEditorUIState::showsClear(store_->currentAppBudget())) {
        auto* clear = new ZorvButton(QString::fromStdString(t("Clear", "Kaldır")), ZorvGlassButtonStyle{false});
        clear->setEnabled(!saving);
        connect(clear, &QAbstractButton::clicked, this, &ZorvAppBudgetEditorBlock::clearCaps);
        buttons->addWidget(clear);
    }
    buttons->addStretch(1);
    body->addLayout(buttons);
    column_->addWidget(panel);
}

} // namespace zorv
