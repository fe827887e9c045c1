/*
 * Builds and drives the AI settings card, a column of five glass sections that are each filled by
 * a rebuild method of their own. User actions change uiState_, the bound configuration or keys_,
 * and then redraw the sections that show the changed value. Signals from the two stores arrive in
 * creditsChanged and catalogChanged, which compare what is shown with the new state and leave
 * unchanged sections alone. A model or provider that is picked passes through writeConfig, which
 * asks before the user's key is pointed at another host. Typed endpoint and model texts are
 * written directly and refresh only what lies around the field. Because redraws create widgets
 * late, the card also works out its own Tab order from the layouts.
 */
#include "ZorvKitCloud/UI/AISettings/ZorvAIUnifiedSettingsCard.hpp"

#include "ZorvKit/Design/ZorvButton.hpp"
#include "ZorvKit/Design/ZorvFlowLayout.hpp"
#include "ZorvKit/Design/ZorvFont.hpp"
#include "ZorvKit/Design/ZorvGlassCard.hpp"
#include "ZorvKit/DesignData/ZorvGlassTokens.hpp"
#include "ZorvKit/Localization/ZorvTextFunction.hpp"
#include "ZorvKit/UI/ZorvCapsuleLabel.hpp"
#include "ZorvKit/UI/ZorvModalDialog.hpp"
#include "ZorvKit/UI/ZorvPlainLabel.hpp"
#include "ZorvKit/UI/ZorvSuiteViewFonts.hpp"
#include "ZorvKitCloud/UI/AISettings/ZorvAIModelSelection.hpp"
#include "ZorvKitCloud/UI/AISettings/ZorvAISettingsPresentation.hpp"
#include "ZorvKitCloud/UI/Credits/ZorvAppBudgetEditorBlock.hpp"
#include "ZorvKitCloud/UI/Credits/ZorvAppBudgetSummaryBlock.hpp"
#include "ZorvKitCloud/UI/Credits/ZorvCreditsAuthBlock.hpp"
#include "ZorvKitCloud/UI/Credits/ZorvCreditsPillPresentation.hpp"
#include "ZorvKitCloud/UI/Credits/ZorvCreditsViewCommon.hpp"
#include "ZorvKitCloud/UI/Credits/ZorvCreditsWidgets.hpp"
#include "ZorvKitCloud/UI/Credits/ZorvStoreChangeSignal.hpp"
#include "ZorvKitCloud/ZorvAIModelCatalogStore.hpp"
#include "ZorvKitCloud/ZorvCreditsAccountStore.hpp"

#include <QApplication>
#include <QBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <algorithm>

namespace zorv {

namespace {

// Shows what a redraw added once it is done, whichever way it ends.
struct ShowAddedOnExit {
    // Not owned; the widget has to outlive the redraw that this guard watches.
    QWidget* widget;
    ~ShowAddedOnExit() { showAddedChildren(widget); }
};

} // namespace

namespace {

// Passing the owner to the constructor installs the layout on it and hands over ownership. Margins
// are zero, so the padding comes from the surrounding card alone.
QVBoxLayout* column(QWidget* owner, int spacing) {
    auto* layout = new QVBoxLayout(owner);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(spacing);
    return layout;
}

// Takes every item out of a layout, deleting all but the kept widgets, which only leave it.
void clearKeeping(QVBoxLayout* layout, std::initializer_list<QWidget*> kept) {
    // takeAt hands each item over to this loop, which must delete it, and returns null once the
    // layout is empty.
    while (QLayoutItem* item = layout->takeAt(0)) {
        QWidget* widget = item->widget();
        // The null test comes first because `kept` may hold null pointers for blocks that do not
        // exist, and a spacer or nested layout has no widget either. Only widgets placed directly
        // in this layout are recognised as kept, not those inside a nested one.
        if (widget != nullptr && std::find(kept.begin(), kept.end(), widget) != kept.end()) {
            // Without a parent nobody owns the widget, so the caller must still hold its pointer
            // and add it again. Changing the parent also hides it, hence the show() calls in
            // rebuildAccount.
            widget->setParent(nullptr);
        } else if (widget != nullptr) {
            // Deletion waits for the event loop because a redraw may start from a click on a
            // widget in this very layout, such as the budget disclosure row. Hiding it now keeps
            // it from showing beside its replacement until then.
            widget->hide();
            widget->deleteLater();
        } else if (item->layout() != nullptr) {
            clearLayout(item->layout());
        }
        // Deleting a widget's item leaves the widget alone. For a nested layout the item is the
        // layout itself, emptied just before.
        delete item;
    }
}

} // namespace

ZorvAIUnifiedSettingsCard::ZorvAIUnifiedSettingsCard(ZorvAIConfigBinding config, ZorvAIKeyHandling keys,
                                                     std::function<void()> onConnectZorvMind, ZorvColor accentColor,
                                                     std::optional<ZorvLanguage> language,
                                                     std::shared_ptr<ZorvCreditsAccountStore> creditsStore,
                                                     std::shared_ptr<ZorvAIModelCatalogStore> catalogStore,
                                                     QWidget* parent)
    : QWidget(parent), config_(std::move(config)), keys_(std::move(keys)),
      onConnectZorvMind_(std::move(onConnectZorvMind)), accentColor_(accentColor), languageOverride_(language),
      creditsStore_(std::move(creditsStore)), catalogStore_(std::move(catalogStore)) {
    // An empty host means no host. Kept as a value, it would make ownKeyHostChange report each
    // real host as a change.
    if (keys_.savedAPIKeyHost && keys_.savedAPIKeyHost->empty()) {
        keys_.savedAPIKeyHost.reset();
    }
    auto* stack = column(this, 12);
    // Makes one glass card and hands back the column that its section is filled into. The card's
    // callback sets `inner`, and it must have run by the time the constructor returns because the
    // column is built on `inner` next.
    auto section = [&](qreal padding, QVBoxLayout*& content, int spacing) {
        QWidget* inner = nullptr;
        auto* card = new ZorvGlassCard(padding, 14, [&] {
            inner = new QWidget;
            return inner;
        });
        content = column(inner, spacing);
        stack->addWidget(card);
    };
    // The order of these calls is the order of the sections on screen, and the layouts they set
    // must exist before rebuildAll fills them.
    section(16, account_, 12);
    section(16, quickPicks_, 11);
    section(12, allModels_, 12);
    section(12, ownKey_, 12);
    section(12, advanced_, 12);
    // Takes the spare height, so the sections stay together at the top of a tall window.
    stack->addStretch(1);

    // The card is the receiver, so these connections end with it even if the shared stores live
    // on.
    connect(&ZorvStoreChangeSignal::of(creditsStore_), &ZorvStoreChangeSignal::changed, this,
            &ZorvAIUnifiedSettingsCard::creditsChanged);
    connect(&ZorvStoreChangeSignal::of(catalogStore_), &ZorvStoreChangeSignal::changed, this,
            &ZorvAIUnifiedSettingsCard::catalogChanged);
    connect(&uiState_, &ZorvLanguageAwareUIState::changed, this, [this] {
        // Blocks take their language when made: a new language makes them again.
        budgetEditor_ = nullptr;
        // Dropping the pointers is enough: rebuildAccount no longer lists the old blocks as kept,
        // so clearKeeping deletes them and new ones are made where needed.
        authBlock_ = nullptr;
        rebuildAll();
    });
    rebuildAll();
}

ZorvLanguage ZorvAIUnifiedSettingsCard::language() const {
    (void)uiState_.languageRevision();
    // Looked up on each call and not stored, so a redraw after a language change uses the new one.
    // A language given to the constructor takes precedence over the current one.
    return languageOverride_.value_or(ZorvLanguage::current());
}

std::string ZorvAIUnifiedSettingsCard::t(std::string_view en, std::string_view tr) const {
    return zorvText(en, tr, {}, language());
}

// Joins the catalog document with the local models discovered so far. The rows are built anew on
// each call, so a caller may keep or move them.
std::vector<ZorvUnifiedModelRowItem> ZorvAIUnifiedSettingsCard::allRows() const {
    return ZorvUnifiedCatalogBuilder::buildRows(catalogStore_->document(), catalogStore_->discoveredLocalModels(),
                                                language());
}

void ZorvAIUnifiedSettingsCard::setKeyHandling(ZorvAIKeyHandling keys) {
    keys_ = std::move(keys);
    // A key bound to no host is bound to none.
    if (keys_.savedAPIKeyHost && keys_.savedAPIKeyHost->empty()) {
        keys_.savedAPIKeyHost.reset();
    }
    // The key's state and its host are shown in these two sections, so the other three are left as
    // they are.
    rebuildOwnKey();
    rebuildAdvanced();
}

void ZorvAIUnifiedSettingsCard::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // The account first, then the catalog with a scan of the local servers.
    QPointer<ZorvAIUnifiedSettingsCard> self(this);
    std::weak_ptr<ZorvAIModelCatalogStore> catalog = catalogStore_;
    // The callback may run after the card or the store is gone, so it holds both weakly and checks
    // them first. A card hidden in the meantime starts no catalog refresh.
    creditsStore_->refreshIfStale(300, [self, catalog] {
        if (auto store = catalog.lock(); store && self && self->isVisible()) {
            store->refresh(false, true);
        }
    });
}

namespace {

// A focus policy is a set of bits: StrongFocus (11) contains TabFocus (1), while ClickFocus (2)
// does not. Visibility is asked relative to the root, so a hidden parent of the root does not
// matter. A widget with a focus proxy hands focus on and would not be found again as the focused
// one.
bool isTabStop(const QWidget& widget, const QWidget& root) {
    return (widget.focusPolicy() & Qt::TabFocus) == Qt::TabFocus && widget.isEnabled() && widget.isVisibleTo(&root) &&
           widget.focusProxy() == nullptr;
}

// Declared ahead because the two collectors call each other.
void collectTabStops(QWidget& widget, const QWidget& root, std::vector<QWidget*>& stops);

// The widgets of a layout in its own order, nested layouts in place.
void collectLayoutTabStops(QLayout& layout, const QWidget& root, std::vector<QWidget*>& stops,
                           std::vector<QWidget*>& reached) {
    for (int i = 0; i < layout.count(); ++i) {
        QLayoutItem* item = layout.itemAt(i);
        if (QWidget* child = item->widget()) {
            // Recorded even if it gives no stop, so that collectTabStops does not visit it a
            // second time as an unplaced child.
            reached.push_back(child);
            collectTabStops(*child, root, stops);
        } else if (QLayout* inner = item->layout()) {
            collectLayoutTabStops(*inner, root, stops, reached);
        }
    }
}

// The widget itself, then what it holds: a scroll area's content, a layout's widgets in the layout's
// order, then any child no layout places, in the order they were made.
void collectTabStops(QWidget& widget, const QWidget& root, std::vector<QWidget*>& stops) {
    // A hidden widget cuts off everything below it. The root is exempt here and in the next test:
    // the walk starts from it, but it is no stop itself.
    if (!widget.isVisibleTo(&root) && &widget != &root) {
        return;
    }
    if (&widget != &root && isTabStop(widget, root)) {
        stops.push_back(&widget);
    }
    // Only the content is followed. Returning here keeps the area's viewport and scroll bars out
    // of the order.
    if (auto* area = qobject_cast<QScrollArea*>(&widget)) {
        if (QWidget* content = area->widget()) {
            collectTabStops(*content, root, stops);
        }
        return;
    }
    std::vector<QWidget*> reached;
    if (QLayout* layout = widget.layout()) {
        collectLayoutTabStops(*layout, root, stops, reached);
    }
    // Direct children are enough, since deeper ones are reached by recursion. Children that are
    // windows, such as the key question's message box, have a Tab order of their own.
    for (QWidget* child : widget.findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        if (!child->isWindow() && std::find(reached.begin(), reached.end(), child) == reached.end()) {
            collectTabStops(*child, root, stops);
        }
    }
}

} // namespace

std::vector<QWidget*> ZorvAIUnifiedSettingsCard::tabStops() const {
    std::vector<QWidget*> stops;
    // The cast is there because the stops are returned as widgets that can be given focus;
    // collecting them changes nothing in the card.
    collectTabStops(const_cast<ZorvAIUnifiedSettingsCard&>(*this), *this, stops);
    return stops;
}

bool ZorvAIUnifiedSettingsCard::focusNextPrevChild(bool next) {
    // Collected afresh on each key press, because redraws replace widgets and would leave a stored
    // list with dangling pointers.
    const std::vector<QWidget*> stops = tabStops();
    const auto at = std::find(stops.begin(), stops.end(), QApplication::focusWidget());
    // Focus lies on something that is not one of the card's stops, so Qt's own order takes over.
    if (at == stops.end() || stops.empty()) {
        return QWidget::focusNextPrevChild(next);
    }
    const auto index = at - stops.begin();
    // The index is signed, so going back from the first stop gives -1, which the range test
    // catches before the cast. With three stops, going on from index 2 gives 3, which is also out
    // of range and leads out of the card.
    const auto target = next ? index + 1 : index - 1;
    if (target >= 0 && target < static_cast<std::ptrdiff_t>(stops.size())) {
        // The reason is passed on because widgets react to it; a line edit, for one, selects its
        // text when Tab brings the focus.
        stops[static_cast<std::size_t>(target)]->setFocus(next ? Qt::TabFocusReason : Qt::BacktabFocusReason);
        return true;
    }
    // Past its first or last stop the keyboard leaves the card for the window's control that comes
    // after it (or before it) in the window's chain; with none, it comes round to the card's other end.
    QWidget* leaving = nullptr;
    // The window's focus chain is a ring, so the walk ends at the latest when it comes back to the
    // card. The card's own descendants are skipped because their order was settled above.
    for (QWidget* candidate = next ? nextInFocusChain() : previousInFocusChain();
         candidate != nullptr && candidate != this;
         candidate = next ? candidate->nextInFocusChain() : candidate->previousInFocusChain()) {
        if (!isAncestorOf(candidate) && candidate->window() == window() && isTabStop(*candidate, *window())) {
            leaving = candidate;
            break;
        }
    }
    if (leaving == nullptr) {
        leaving = next ? stops.front() : stops.back();
    }
    leaving->setFocus(next ? Qt::TabFocusReason : Qt::BacktabFocusReason);
    // Tells Qt that the key has been dealt with, so it does not move the focus once more.
    return true;
}

// The sign at the end makes an open and a closed budget editor differ even if the account is the
// same. rebuildAccount stores the result in accountShown_.
std::string ZorvAIUnifiedSettingsCard::accountFingerprint() const {
    return ZorvCreditsAccountInputs::of(*creditsStore_).fingerprint() + (uiState_.showBudgetEditor ? "+" : "-");
}

void ZorvAIUnifiedSettingsCard::creditsChanged() {
    // A store signal that changes nothing visible leaves the section, and whatever has focus in
    // it, untouched.
    if (accountFingerprint() != accountShown_) {
        rebuildAccount();
    }
    // Of the credits account the own-key section shows only whether it is signed in, and only for the
    // credits provider.
    if (config_.get().provider == ZorvAIProvider::vantorelCredits &&
        creditsStore_->isSignedIn() != ownKeyShowsSignedIn_) {
        rebuildOwnKey();
    }
}

void ZorvAIUnifiedSettingsCard::catalogChanged() {
    // The rows are read once; each section changes only what the new catalog changed in it, in place,
    // so the list keeps its scroll position and the search field its focus.
    auto rows = allRows();
    // Has to be asked before quickPickRows_ is replaced on the next line, while the old rows are
    // still there. The new rows are stored even if no tile changes.
    const bool picksChanged = quickPicksDiffer(rows);
    quickPickRows_ = rows;
    if (picksChanged) {
        rebuildQuickPicks(false);
    }
    // Taken now because `rows` is moved away below, and the advanced section's fingerprint still
    // needs the number.
    const std::size_t count = rows.size();
    const std::string title = ZorvAISettingsPresentation::allModelsTitle(count, language());
    // The finished text is compared, so a change of either the count or the language is noticed.
    if (title != rowsShown_) {
        rowsShown_ = title;
        if (allModelsTitle_ != nullptr) {
            allModelsTitle_->setText(QString::fromStdString(title));
        }
    }
    rebuildModelRows(std::move(rows));
    if (advancedFingerprint(count) != advancedShown_) {
        rebuildAdvanced();
    }
}

void ZorvAIUnifiedSettingsCard::rebuildAll() {
    rebuildAccount();
    rebuildQuickPicks();
    rebuildAllModels();
    rebuildOwnKey();
    rebuildAdvanced();
}

// For a configuration chosen as a whole: the provider may have changed with it, so the own-key
// section is made again.
void ZorvAIUnifiedSettingsCard::configChanged() {
    refreshQuickPicks();
    refreshRowSelection();
    rebuildOwnKey();
}

// For typing in the manual fields. The provider stays the same, so the own-key section is left
// alone, and the advanced section is not rebuilt because that would replace the field under the
// cursor. Only the notes are renewed.
void ZorvAIUnifiedSettingsCard::manualFieldChanged() {
    refreshQuickPicks();
    refreshRowSelection();
    refreshEndpointNotes();
}

// Every picked model or provider goes through here. False means that the question was declined or
// the card was closed while asking; nothing has been written then, and the caller must stop.
bool ZorvAIUnifiedSettingsCard::writeConfig(const ZorvAIConfig& next, ZorvAISettingsPresentation::KeyHostAsker asker) {
    // An endpoint that names no host is sent nothing at all, so there is nothing to ask or bind.
    const auto host = ZorvAIModelSelection::ownKeyHostChange(next, keys_.savedAPIKeyHost);
    if (host && !host->empty()) {
        const std::string question =
            ZorvAISettingsPresentation::keyHostQuestion(*host, *keys_.savedAPIKeyHost, language(), asker);
        // Either question waits for an answer while the app goes on: the card may be closed meanwhile,
        // and then nothing more of it is touched.
        const QPointer<ZorvAIUnifiedSettingsCard> self(this);
        // Copied to a local because the wait may destroy the card, and keys_ with it, while the
        // function is still running.
        const auto confirm = keys_.confirm;
        // A confirm function supplied by the host replaces the card's own dialog.
        const bool agreed = confirm ? confirm(question) : askKeyHostQuestion(question);
        // The card is tested before anything else is used: once it is gone, keys_ and config_ are
        // members of a deleted object.
        if (!self || !agreed) {
            return false;
        }
        // The key is bound to the new host before the configuration that points there is stored.
        // Remembering the host in keys_ as well means that the next model on that host raises no
        // question.
        if (keys_.onRebindAPIKey) {
            keys_.onRebindAPIKey(*host);
        }
        keys_.savedAPIKeyHost = *host;
    }
    config_.set(next);
    configChanged();
    // A chosen configuration replaces what the manual fields show, so the next keystroke there
    // edits the new value rather than writing the old one back.
    rebuildAdvanced();
    return true;
}

bool ZorvAIUnifiedSettingsCard::askKeyHostQuestion(const std::string& question) {
    // The toolkit's own Yes and No stay English: the answers come from the card's language.
    auto* box = new QMessageBox(QMessageBox::Question, QString::fromStdString(t("API Key", "API Anahtarı")),
                                QString::fromStdString(question), QMessageBox::NoButton, this);
    box->setObjectName("keyHostQuestion");
    // The question contains a host name taken from an address; as plain text it cannot be read as
    // markup.
    box->setTextFormat(Qt::PlainText);
    // The button pointers are kept because buttons with custom texts have no standard value to
    // compare. The result is read from clickedButton, and the dialog's number is ignored.
    QAbstractButton* yes = box->addButton(QString::fromStdString(t("Yes", "Evet")), QMessageBox::YesRole);
    QAbstractButton* no = box->addButton(QString::fromStdString(t("No", "Hayır")), QMessageBox::NoRole);
    // Enter answers yes, and Escape answers no.
    box->setDefaultButton(qobject_cast<QPushButton*>(yes));
    box->setEscapeButton(no);
    // A card closed while it asks (the box goes with it) is answered no, and its caller stops there.
    return zorvRunModalDialog(box, this, [yes](QMessageBox& shown, int) { return shown.clickedButton() == yes; })
        .value_or(false);
}

void ZorvAIUnifiedSettingsCard::applyModelSelection(const ZorvUnifiedModelRowItem& row) {
    // The result can be ignored here: a declined question has changed nothing, and no step follows
    // that would touch the card.
    writeConfig(ZorvAIModelSelection::configFor(row, config_.get(), catalogStore_->document()),
                ZorvAISettingsPresentation::KeyHostAsker::model);
}

void ZorvAIUnifiedSettingsCard::selectProvider(ZorvAIProvider provider) {
    // A declined tile leaves everything as it was: the configuration, the feedback and the filter.
    if (!writeConfig({provider, defaultEndpoint(provider), defaultModel(provider)},
                     ZorvAISettingsPresentation::KeyHostAsker::provider)) {
        // The card may also have been destroyed during the question, so no member may be used past
        // a false result.
        return;
    }
    // Feedback about a key belongs to the provider shown before, so it does not carry over.
    uiState_.apiKeyFeedback.reset();
    uiState_.apiKeyFeedbackIsError = false;
    uiState_.selectedCategory =
        ZorvAISettingsPresentation::categoryAfterChoosing(provider, catalogStore_->discoveredLocalModels().size());
    // writeConfig has already redrawn this section, but with the old feedback still in place, so
    // it is drawn once more. The model list follows because its filter has changed.
    rebuildOwnKey();
    rebuildAllModels();
}

void ZorvAIUnifiedSettingsCard::saveAPIKey() {
    const auto key = uiState_.keyToSave();
    if (!key) {
        return;
    }
    // The key is bound to the host of the endpoint configured now. An address without a host gives
    // nothing to bind to, so the user is told and the typed key is not passed on.
    const std::string host = ZorvAIModelSelection::endpointHost(config_.get().endpointURL);
    if (host.empty()) {
        uiState_.keyNeedsEndpoint(language());
        rebuildOwnKey();
        return;
    }
    // Without a save callback the key counts as stored. If saving fails, keys_ stays as it was, so
    // an earlier key keeps its host.
    const bool stored = !keys_.onSaveAPIKey || keys_.onSaveAPIKey(*key, host) == ZorvAPIKeySaveResult::saved;
    uiState_.keySaveFinished(stored, language());
    if (stored) {
        keys_.hasSavedAPIKey = true;
        keys_.savedAPIKeyHost = host;
    }
    rebuildOwnKey();
    // The notes compare the endpoint with the saved host, which may just have changed.
    refreshEndpointNotes();
}

void ZorvAIUnifiedSettingsCard::clearAPIKey() {
    if (keys_.onClearAPIKey) {
        keys_.onClearAPIKey();
    }
    // The key is gone, and with it the host it was bound to.
    keys_.hasSavedAPIKey = false;
    keys_.savedAPIKeyHost.reset();
    uiState_.keyCleared(language());
    rebuildOwnKey();
    // With no saved host ownKeyHostChange finds nothing, so the note about the key's other host
    // goes away.
    refreshEndpointNotes();
}

void ZorvAIUnifiedSettingsCard::setAPIKeyInput(const QString& text) {
    // No redraw follows, since that would replace the field while it is being typed in.
    uiState_.apiKeyInput = text.toStdString();
}

void ZorvAIUnifiedSettingsCard::setSearchQuery(const QString& text) {
    uiState_.searchQuery = text.toStdString();
    // A query set by a caller shows in the field; a typed one is there already, cursor and all.
    if (searchField_ != nullptr && searchField_->text() != text) {
        // setText moves the cursor to the end and emits textChanged. If that signal leads back
        // here, the texts are equal by then and the comparison ends the round.
        searchField_->setText(text);
    }
    if (searchClear_ != nullptr) {
        searchClear_->setVisible(!uiState_.searchQuery.empty());
    }
    // A query changes which rows are shown, not the rows themselves, so they are filtered without
    // a rebuild.
    filterModelRows();
}

void ZorvAIUnifiedSettingsCard::selectCategory(ZorvAIModelFilterCategory category) {
    uiState_.selectedCategory = category;
    // The chips are made again so that the mark moves to the chosen category.
    rebuildCategoryChips();
    filterModelRows();
}

void ZorvAIUnifiedSettingsCard::toggleBudgetEditor() {
    // The flag is changed before the redraw, which reads it to decide whether the editor block is
    // made or deleted.
    uiState_.showBudgetEditor = !uiState_.showBudgetEditor;
    rebuildAccount();
}

void ZorvAIUnifiedSettingsCard::toggleAllModels() {
    uiState_.showAllModels = !uiState_.showAllModels;
    rebuildAllModels();
}

void ZorvAIUnifiedSettingsCard::toggleOwnKeySection() {
    uiState_.showOwnKeySection = !uiState_.showOwnKeySection;
    rebuildOwnKey();
}

void ZorvAIUnifiedSettingsCard::toggleAdvancedSettings() {
    uiState_.showAdvancedSettings = !uiState_.showAdvancedSettings;
    rebuildAdvanced();
}

void ZorvAIUnifiedSettingsCard::setEndpointText(const QString& text) {
    // The binding takes a whole configuration, so it is read, changed in one field and written
    // back; the provider and model survive. Unlike writeConfig this asks no question: a different
    // host shows up in the notes instead.
    auto config = config_.get();
    config.endpointURL = text.toStdString();
    config_.set(config);
    manualFieldChanged();
}

void ZorvAIUnifiedSettingsCard::setModelText(const QString& text) {
    auto config = config_.get();
    config.model = text.toStdString();
    config_.set(config);
    manualFieldChanged();
}

void ZorvAIUnifiedSettingsCard::updateModelList() {
    // A further press while a sync is running is ignored, so a second refresh is not started on
    // top of the first.
    if (catalogStore_->isSyncing()) {
        return;
    }
    catalogStore_->refresh(true, true);
}

QWidget* ZorvAIUnifiedSettingsCard::chip(const std::string& text, ZorvColor tint) {
    ZorvCapsuleLook look;
    look.font = zorvSystemFont(10, QFont::Medium);
    look.textColour = tint;
    // The fill is the text's own tint at 14 percent opacity, so one colour argument sets the whole
    // look.
    look.fill = tint.withOpacity(0.14);
    look.horizontalPadding = 6;
    look.verticalPadding = 2;
    return new ZorvCapsuleLabel(QString::fromStdString(text), look);
}

// Returns the header alone while folded, or a holder with header and body while expanded.
// `content` is the column to fill; it is null while folded, so callers must test it before adding
// anything.
QWidget* ZorvAIUnifiedSettingsCard::disclosureCard(QVBoxLayout*& content, const char* name, const std::string& title,
                                                   bool expanded, void (ZorvAIUnifiedSettingsCard::*toggle)()) {
    auto* header =
        makeDisclosureRow(expanded, title, 10.5, ZorvGlassTokens::textSecondary, zorvSystemFont(12, QFont::DemiBold),
                          expanded ? ZorvGlassTokens::textPrimary : ZorvGlassTokens::textSecondary, 7);
    header->setObjectName(name);
    connect(header, &QAbstractButton::clicked, this, toggle);
    // Reset first, so that a folded section leaves no pointer to the body of an earlier redraw.
    content = nullptr;
    if (expanded) {
        auto* body = new QWidget;
        content = column(body, 10);
        auto* holder = new QWidget;
        auto* layout = column(holder, 12);
        layout->addWidget(header);
        layout->addWidget(body);
        return holder;
    }
    return header;
}

// ---- Section 1: the credits account.

void ZorvAIUnifiedSettingsCard::rebuildAccount() {
    // Locals are destroyed in reverse order, so the widgets added below are already shown when
    // keepFocus goes. Swapping these two lines would reverse that.
    const ZorvFieldFocusKeeper keepFocus(this);
    const ShowAddedOnExit showAdded{account_->parentWidget()};
    // Records what this redraw shows; creditsChanged compares against it to decide whether the
    // next signal needs another one.
    accountShown_ = accountFingerprint();
    const ZorvLanguage lang = language();
    const auto inputs = ZorvCreditsAccountInputs::of(*creditsStore_);
    const bool showsAccount = inputs.showsAccount();
    // Has to happen before clearKeeping, or the block would be taken out as a kept one. It is
    // still in the layout, so clearKeeping calls deleteLater on it again, which Qt permits.
    // Opening the editor later starts with a new block.
    if (budgetEditor_ != nullptr && (!showsAccount || !uiState_.showBudgetEditor)) {
        budgetEditor_->deleteLater();
        budgetEditor_ = nullptr;
    }
    // The sign-in block is made only while no account is shown, so the stored value differs as
    // soon as one is, and the block is dropped.
    if (authBlock_ != nullptr && authForSignedIn_ != showsAccount) {
        authBlock_->deleteLater();
        authBlock_ = nullptr;
    }
    // The two blocks are carried over, so what they hold, such as text being typed, survives the
    // redraw. Everything else in the section is made anew.
    clearKeeping(account_, {budgetEditor_, authBlock_});

    auto* header = new QHBoxLayout;
    header->setSpacing(8);
    header->addWidget(new ZorvDotView(9, ZorvCreditsViewCommon::healthColour(inputs.health)));
    header->addWidget(makePlainLabel(t("1. Vantorel Account (Easiest Way)", "1. Vantorel Hesabı (En Kolay Yol)"),
                                     zorvSystemFont(13.5, QFont::Bold), ZorvGlassTokens::textPrimary));
    header->addStretch(1);
    // The header goes by isSignedIn and the body further down by showsAccount. They are separate
    // tests, so neither branch should assume the other.
    if (inputs.isSignedIn) {
        // While the account refreshes the button stays, disabled, with the turning arc as its only label.
        auto* refresh = new ZorvButton(inputs.isRefreshing ? QString() : QString::fromStdString(t("Refresh", "Yenile")),
                                       ZorvGlassButtonStyle{false});
        refresh->setObjectName("accountRefresh");
        if (inputs.isRefreshing) {
            refresh->setBusy(true);
        } else {
            refresh->setSymbol("arrow.clockwise");
        }
        refresh->setEnabled(!inputs.isRefreshing);
        // The handler holds the shared store itself, not the card, so the store lives at least as
        // long as the button.
        connect(refresh, &QAbstractButton::clicked, this, [store = creditsStore_] { store->refresh(); });
        header->addWidget(refresh);
    } else {
        ZorvCapsuleLook look;
        look.font = zorvSystemFont(11, QFont::Medium);
        look.textColour = ZorvGlassTokens::textSecondary;
        look.fill = ZorvGlassTokens::surface2;
        look.horizontalPadding = 9;
        look.verticalPadding = 3;
        header->addWidget(new ZorvCapsuleLabel(QString::fromStdString(t("Not connected", "Bağlı değil")), look));
    }
    account_->addLayout(header);

    if (showsAccount) {
        // A reference into the local `inputs`, valid to the end of the method. It relies on
        // showsAccount being true only when a profile is present.
        const auto& profile = *inputs.profile;
        auto* balanceRow = new QHBoxLayout;
        balanceRow->setSpacing(12);
        auto* figures = new QVBoxLayout;
        figures->setSpacing(3);
        auto* amounts = new QHBoxLayout;
        amounts->setSpacing(8);
        // Both amounts are aligned on the baseline, because their font sizes of 21 and 12 would
        // otherwise put the digits at different heights.
        amounts->addWidget(
            makePlainLabel(ZorvCreditsViewCommon::creditsText(profile.availableMicros, profile.creditUnitMicros, lang),
                           zorvMonospacedFont(21, QFont::Bold), ZorvGlassTokens::textPrimary),
            0, Qt::AlignBaseline);
        amounts->addWidget(makePlainLabel(ZorvCreditsViewCommon::dollarText(profile.availableMicros),
                                          zorvMonospacedFont(12), ZorvGlassTokens::textSecondary),
                           0, Qt::AlignBaseline);
        amounts->addStretch(1);
        figures->addLayout(amounts);
        if (profile.email && !profile.email->empty()) {
            figures->addWidget(makeWrappingLabel(*profile.email, zorvSystemFont(11.5), ZorvGlassTokens::textSecondary));
        }
        balanceRow->addLayout(figures, 1);
        auto* buttons = new QWidget;
        auto* flow = new ZorvFlowLayout(6, 6, buttons);
        auto* topUp = new ZorvButton(QString::fromStdString(t("Top Up ↗", "Kredi Yükle ↗")), ZorvPrimaryButtonStyle{});
        // The language is copied when the button is made; a language change rebuilds the section,
        // so the copy stays current.
        connect(topUp, &QAbstractButton::clicked, this, [store = creditsStore_, lang] { store->openTopUpPage(lang); });
        auto* spending =
            new ZorvButton(QString::fromStdString(t("Spending ↗", "Harcama Özeti ↗")), ZorvGlassButtonStyle{false});
        connect(spending, &QAbstractButton::clicked, this,
                [store = creditsStore_, lang] { store->openBudgetsPage(lang); });
        auto* signOut = new ZorvButton(QString::fromStdString(t("Sign Out", "Çıkış")), ZorvGlassButtonStyle{false});
        connect(signOut, &QAbstractButton::clicked, this, [store = creditsStore_] { store->signOut(); });
        flow->addWidget(topUp);
        flow->addWidget(spending);
        flow->addWidget(signOut);
        // The three buttons need their own widths plus two gaps of 6, which is the 12 added here:
        // widths of 80, 90 and 70 give 252. With this minimum the flow layout has room for all of
        // them in one row.
        buttons->setMinimumWidth(topUp->sizeHint().width() + spending->sizeHint().width() +
                                 signOut->sizeHint().width() + 12);
        balanceRow->addWidget(buttons, 0, Qt::AlignTop);
        account_->addLayout(balanceRow);
        // A warning is shown even if this app has no budget of its own, and a budget even if there
        // is no warning.
        if (!inputs.budgetWarnings.empty() || inputs.currentAppBudget) {
            account_->addWidget(makeDivider());
            account_->addWidget(new ZorvAppBudgetSummaryBlock(ZorvBudgetSummaryModel::make(
                inputs.currentAppName, inputs.currentAppBudget, inputs.budgetWarnings, lang)));
        }
        auto* disclosure = makeDisclosureRow(
            uiState_.showBudgetEditor,
            t("Spending limits & low-balance alerts", "Harcama limiti ve düşük bakiye uyarısı"), 9.5,
            ZorvGlassTokens::textMuted, zorvSystemFont(11.5, QFont::Medium), ZorvGlassTokens::textSecondary, 5);
        disclosure->setObjectName("budgetEditorHeader");
        connect(disclosure, &QAbstractButton::clicked, this, &ZorvAIUnifiedSettingsCard::toggleBudgetEditor);
        account_->addWidget(disclosure);
        if (uiState_.showBudgetEditor) {
            // A block kept from the last redraw is used again; a new one is made only after
            // opening the editor or a language change.
            if (budgetEditor_ == nullptr) {
                budgetEditor_ = new ZorvAppBudgetEditorBlock(creditsStore_, lang);
            }
            account_->addWidget(budgetEditor_);
            // Needed for a kept block, because clearKeeping hid it when it took away its parent.
            budgetEditor_->show();
        }
    } else {
        account_->addWidget(makeWrappingLabel(
            t("Use all AI models right away with one account — no API keys or technical setup needed.",
              "API anahtarı veya teknik kurulum gerekmeden tek hesapla tüm AI modellerini hemen kullanın."),
            zorvSystemFont(12), ZorvGlassTokens::textSecondary));
        if (authBlock_ == nullptr) {
            authBlock_ = new ZorvCreditsAuthBlock(creditsStore_, accentColor_, lang, false);
            // Remembers the state the block was made for, so that the check at the top can drop it
            // once that state changes.
            authForSignedIn_ = showsAccount;
        }
        account_->addWidget(authBlock_);
        // As with the budget editor, a kept block was hidden when it left the layout and has to be
        // shown again.
        authBlock_->show();
    }
    // Added last and outside both branches, so a message appears at the bottom whether or not an
    // account is shown.
    if (const auto banner = inputs.bannerText()) {
        account_->addWidget(makeErrorBanner(*banner, 11.5, 9));
    }
}

} // namespace zorv
