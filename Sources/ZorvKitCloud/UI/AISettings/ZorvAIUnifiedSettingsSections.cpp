// The card's sections 2 to 5: quick picks, all models, own key and provider, advanced settings.
#include "ZorvKit/Design/ZorvButton.hpp"
#include "ZorvKit/Design/ZorvFlowLayout.hpp"
#include "ZorvKit/Design/ZorvFocusRing.hpp"
#include "ZorvKit/Design/ZorvFont.hpp"
#include "ZorvKit/Design/ZorvGlassInputField.hpp"
#include "ZorvKit/Design/ZorvGlassStyle.hpp"
#include "ZorvKit/Design/ZorvQtColor.hpp"
#include "ZorvKit/Design/ZorvScrollBars.hpp"
#include "ZorvKit/DesignData/ZorvGlassTokens.hpp"
#include "ZorvKit/UI/ZorvCapsuleLabel.hpp"
#include "ZorvKit/UI/ZorvElidedLabel.hpp"
#include "ZorvKit/UI/ZorvPlainLabel.hpp"
#include "ZorvKit/UI/ZorvSuiteViewFonts.hpp"
#include "ZorvKit/Utilities/ZorvText.hpp"
#include "ZorvKitCloud/UI/AISettings/ZorvAIModelSelection.hpp"
#include "ZorvKitCloud/UI/AISettings/ZorvAISettingsPresentation.hpp"
#include "ZorvKitCloud/UI/AISettings/ZorvAIUnifiedSettingsCard.hpp"
#include "ZorvKitCloud/UI/Credits/ZorvCreditsWidgets.hpp"
#include "ZorvKitCloud/ZorvAIModelCatalogStore.hpp"
#include "ZorvKitCloud/ZorvCreditsAccountStore.hpp"

#include <QBoxLayout>
#include <QFontMetrics>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPalette>
#include <QScrollArea>
#include <algorithm>

namespace zorv {

namespace {

// Shows what a redraw added once it is done, whichever way it ends.
struct ShowAddedOnExit {
    // The widget whose new children are shown. Callers pass the parent of the layout they are
    // about to fill, so one guard covers whatever the redraw puts there.
    QWidget* widget;
    // Runs at scope exit, early returns included. The redraw methods that also hold a
    // ZorvFieldFocusKeeper declare it before this guard. Locals are destroyed in reverse order, so
    // the new children are shown first and the keeper finishes after that. Swapping the two
    // declarations would have the keeper finish while the new fields are still hidden.
    ~ShowAddedOnExit() { showAddedChildren(widget); }
};

} // namespace

namespace {

// A tile whose text wraps takes the height its width needs: a button's fixed height would hold it to
// the one-line height it asks for before it knows its width.
void heightFollowsWidth(QWidget& tile) {
    // Minimum makes the size hint a floor and lets the layout give more, so a tile can grow when
    // its text wraps to a second line.
    tile.setSizePolicy(QSizePolicy::Minimum, QSizePolicy::Minimum);
}

// Makes a label that its layout may squeeze below the width of its text. The Ignored policy drops
// the width hint, and the minimum of 1 replaces the label's own minimum, so a long title cannot
// push its neighbours wider.
QLabel* oneLine(const std::string& text, const QFont& font, ZorvColor colour) {
    QLabel* label = makePlainLabel(text, font, colour);
    label->setMinimumWidth(1);
    label->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    return label;
}

// A label that takes the width its layout gives it and asks for none of its own (its height still
// follows that width).
QLabel* widthless(QLabel* label) {
    // A newly made policy has the height-for-width flag off. It is copied from the label on the
    // next line; without that, a wrapping label would keep the height of its hint whatever width
    // it got.
    QSizePolicy policy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    policy.setHeightForWidth(label->hasHeightForWidth());
    label->setSizePolicy(policy);
    return label;
}

} // namespace

// ---- Section 2: quick picks.

// What of the configuration the quick picks show: the active model's name and which tiles are selected.
// The tiles' models depend on the catalog alone, which draws them anew when it changes.
std::string ZorvAIUnifiedSettingsCard::quickPicksFingerprint(const std::vector<ZorvUnifiedModelRowItem>& rows) const {
    // The configuration is read once, so the pill text and the selection marks describe the same
    // state.
    const auto config = config_.get();
    const std::string key = ZorvAIModelSelection::selectedKey(config);
    std::string fingerprint = ZorvAISettingsPresentation::activePill(rows, config, language());
    for (const auto& row : quickPickTileRows_) {
        // One mark per tile in drawing order, after the pill text: with four tiles and the second
        // selected, the string ends in "-+--". The loop runs over quickPickTileRows_, not over
        // rows, so that member must hold the current tiles before this is called.
        fingerprint += ZorvAIModelSelection::isRowSelected(row, key) ? '+' : '-';
    }
    return fingerprint;
}

bool ZorvAIUnifiedSettingsCard::quickPicksDiffer(const std::vector<ZorvUnifiedModelRowItem>& rows) const {
    // Works out the tiles as data only, without making widgets, so a catalog change can be tested
    // cheaply before anything is redrawn.
    const auto tiles = ZorvAISettingsPresentation::quickPickTiles(rows, config_.get(), accentColor_, language());
    // The size is compared first because the loop below uses one index for both lists.
    if (tiles.size() != quickPickTileRows_.size()) {
        return true;
    }
    for (std::size_t index = 0; index < tiles.size(); ++index) {
        // Tiles are compared by position, so the same models in another order count as different.
        if (!(tiles[index].row == quickPickTileRows_[index])) {
            return true;
        }
    }
    // The tiles can be equal while the pill is not, since the pill is worked out from the full row
    // list. Both sides use the same configuration, so a difference here comes from the rows alone.
    return ZorvAISettingsPresentation::activePill(rows, config_.get(), language()) !=
           ZorvAISettingsPresentation::activePill(quickPickRows_, config_.get(), language());
}

void ZorvAIUnifiedSettingsCard::refreshQuickPicks() {
    // The catalog has not changed (that draws them anew): the rows they were drawn from still hold.
    if (quickPicksFingerprint(quickPickRows_) != quickPicksShown_) {
        // Passing false keeps quickPickRows_ and saves reading the catalog's rows again after a
        // mere selection change.
        rebuildQuickPicks(false);
    }
}

// Redraws the whole section: it empties the layout, refreshes the remembered rows if asked,
// records what will be shown and then builds the header and the grid. The remembered rows, tile
// rows and fingerprint must all be updated here, because refreshQuickPicks and quickPicksDiffer
// decide from them whether another redraw is due.
void ZorvAIUnifiedSettingsCard::rebuildQuickPicks(bool readRows) {
    const ZorvFieldFocusKeeper keepFocus(this);
    const ShowAddedOnExit showAdded{quickPicks_->parentWidget()};
    clearLayout(quickPicks_);
    const ZorvLanguage lang = language();
    if (readRows) {
        quickPickRows_ = allRows();
    }
    // A reference to the member, not a copy, so quickPickRows_ must not be changed in the rest of
    // this method.
    const auto& rows = quickPickRows_;
    const auto config = config_.get();
    const auto tiles = ZorvAISettingsPresentation::quickPickTiles(rows, config, accentColor_, lang);
    // The tile rows are stored before the fingerprint is taken below, which reads them. In the
    // other order the marks would belong to the previous tiles, and the next refresh could redraw
    // for nothing or miss a change.
    quickPickTileRows_.clear();
    for (const auto& tile : tiles) {
        quickPickTileRows_.push_back(tile.row);
    }
    quickPicksShown_ = quickPicksFingerprint(rows);

    auto* header = new QHBoxLayout;
    header->setSpacing(8);
    auto* titles = new QVBoxLayout;
    titles->setSpacing(2);
    titles->addWidget(makePlainLabel(t("2. Quick Model Selection", "2. Hızlı Model Seçimi"),
                                     zorvSystemFont(13.5, QFont::Bold), ZorvGlassTokens::textPrimary));
    titles->addWidget(makeWrappingLabel(t("Not sure which to pick? Auto selects the best model for each task.",
                                          "Emin değilseniz Otomatik seçeneği sizin için en uygun modeli seçer."),
                                        zorvSystemFont(11.5), ZorvGlassTokens::textSecondary));
    // The titles take all the spare width, which keeps the pill at its own width on the right.
    header->addLayout(titles, 1);
    header->addSpacing(6);
    ZorvCapsuleLook pill;
    pill.font = zorvSystemFont(11, QFont::DemiBold);
    pill.textColour = accentColor_;
    pill.fill = accentColor_.withOpacity(0.14);
    pill.border = accentColor_.withOpacity(0.35);
    pill.horizontalPadding = 9;
    pill.verticalPadding = 4;
    header->addWidget(
        new ZorvCapsuleLabel(QString::fromStdString(ZorvAISettingsPresentation::activePill(rows, config, lang)), pill),
        0, Qt::AlignTop);
    quickPicks_->addLayout(header);

    auto* grid = new QGridLayout;
    grid->setHorizontalSpacing(8);
    grid->setVerticalSpacing(8);
    grid->setColumnStretch(0, 1);
    grid->setColumnStretch(1, 1);
    int index = 0;
    for (const auto& tile : tiles) {
        auto* button =
            new ZorvTileButton(11, tile.selected ? accentColor_.withOpacity(0.16) : ZorvGlassTokens::surface1,
                               tile.selected ? accentColor_.withOpacity(0.8) : ZorvGlassTokens::borderSubtle);
        // The name is built from the row's id, so the redrawn tile of a model carries the same
        // name as the one it replaces.
        button->setObjectName(QString::fromStdString("quickPick:" + tile.row.id));
        // 84 is a floor, not a fixed height: the size policy set on the next line lets a tile with
        // more text grow past it.
        button->setMinimumHeight(84);
        heightFollowsWidth(*button);
        auto* body = new QVBoxLayout(button);
        body->setContentsMargins(11, 11, 11, 11);
        body->setSpacing(5);
        auto* top = new QHBoxLayout;
        top->setSpacing(6);
        top->addWidget(oneLine(tile.title, zorvSystemFont(12.5, QFont::DemiBold), ZorvGlassTokens::textPrimary), 1);
        ZorvCapsuleLook badge;
        badge.font = zorvSystemFont(10, QFont::DemiBold);
        badge.textColour = tile.badgeTint;
        badge.fill = tile.badgeTint.withOpacity(0.15);
        badge.horizontalPadding = 6.5;
        badge.verticalPadding = 2;
        top->addWidget(new ZorvCapsuleLabel(QString::fromStdString(tile.badge), badge));
        body->addLayout(top);
        // Neither asks for the width of its whole text: the tiles share the card's width.
        body->addWidget(widthless(
            makeElidedLabel(tile.description, zorvSystemFont(11), ZorvGlassTokens::textSecondary, Qt::ElideRight, 2)));
        body->addStretch(1);
        body->addWidget(widthless(
            makeElidedLabel(tile.row.displayName, zorvSystemFont(10.5, QFont::Medium), ZorvGlassTokens::textMuted)));
        // The click handler outlives this loop and the local tiles list, so it needs its own copy
        // of the row; capturing tile by reference would leave it dangling.
        const ZorvUnifiedModelRowItem row = tile.row;
        connect(button, &QAbstractButton::clicked, this, [this, row] { applyModelSelection(row); });
        // Fills two columns from left to right: index 0 goes to row 0, column 0, and index 3 to
        // row 1, column 1. An odd last tile sits alone in the left column.
        grid->addWidget(button, index / 2, index % 2);
        ++index;
    }
    quickPicks_->addLayout(grid);
}

// ---- Section 3: all models.

QWidget* ZorvAIUnifiedSettingsCard::modelRow(const ZorvUnifiedModelRowItem& row) {
    const ZorvLanguage lang = language();
    // The selection is fixed into the widget's colours and checkmark as it is built. A row already
    // built does not follow a later configuration change by itself; refreshRowSelection has to be
    // called for that.
    const bool selected = ZorvAIModelSelection::isRowSelected(row, config_.get());
    auto* button = new ZorvTileButton(9, selected ? ZorvGlassTokens::surface3 : ZorvGlassTokens::surface1,
                                      selected ? accentColor_.withOpacity(0.8) : ZorvGlassTokens::borderSubtle);
    // Built from the model's id, with a prefix that keeps it apart from the quick pick tile of the
    // same model, which can be on screen at the same time.
    button->setObjectName(QString::fromStdString("model:" + row.id));
    heightFollowsWidth(*button);
    auto* body = new QVBoxLayout(button);
    body->setContentsMargins(10, 8, 10, 8);
    body->setSpacing(5);
    auto* title = new QHBoxLayout;
    title->setSpacing(6);
    // Names, vendors and summaries give way with "…" (the whole text as the tooltip), and ask for no
    // width of their own: no row is wider than the list.
    title->addWidget(
        widthless(makeElidedLabel(row.displayName, zorvSystemFont(12, QFont::DemiBold), ZorvGlassTokens::textPrimary)),
        1);
    if (row.isManagedAutoRouter) {
        title->addWidget(chip(t("Recommended", "Önerilen"), accentColor_));
    }
    if (row.isInstalledLocally) {
        title->addWidget(chip(t("Ready Locally", "Yerelde Hazır"), ZorvGlassTokens::success));
    }
    title->addSpacing(4);
    title->addWidget(makeElidedLabel(row.vendor, zorvSystemFont(10.5, QFont::Medium), ZorvGlassTokens::textMuted));
    if (selected) {
        title->addWidget(new ZorvSymbolView("checkmark.circle.fill", 13, accentColor_));
    }
    body->addLayout(title);
    // A model without a summary gets no label at all, since an empty one would still add a line
    // and its spacing to the row.
    if (!row.summaryText.empty()) {
        body->addWidget(widthless(
            makeElidedLabel(row.summaryText, zorvSystemFont(11), ZorvGlassTokens::textSecondary, Qt::ElideRight, 2)));
    }
    auto* chips = new QWidget;
    auto* flow = new ZorvFlowLayout(5, 4, chips);
    // The price chip is there for every row, while the memory and capability chips come as
    // optional values and are left out when there is nothing to tell.
    const auto price = ZorvAISettingsPresentation::priceChip(row, lang);
    flow->addWidget(chip(price.text, price.tint));
    if (const auto memory = ZorvAISettingsPresentation::memoryChip(row)) {
        flow->addWidget(chip(memory->text, memory->tint));
    }
    if (const auto capability = ZorvAISettingsPresentation::capabilityChip(row, accentColor_, lang)) {
        flow->addWidget(chip(capability->text, capability->tint));
    }
    body->addWidget(chips);
    // The row is captured by value: the parameter is a reference to the caller's item, which need
    // not live as long as the button.
    connect(button, &QAbstractButton::clicked, this, [this, row] { applyModelSelection(row); });
    return button;
}

// Draws the section from nothing: header, search field, category chips and list. Lighter changes
// have their own paths that leave the search field alone: rebuildCategoryChips for the chips,
// rebuildModelRows for new rows and filterModelRows for a new query or category.
void ZorvAIUnifiedSettingsCard::rebuildAllModels() {
    const ZorvFieldFocusKeeper keepFocus(this);
    const ShowAddedOnExit showAdded{allModels_->parentWidget()};
    clearLayout(allModels_);
    // These pointers lead into the drawing just cleared, so all of them are reset before anything
    // can use them. Those for the open part stay null while the section is closed, and the methods
    // that use them take null as "nothing to update". A new member pointing into this section has
    // to be reset here too.
    modelRows_ = nullptr;
    allModelsTitle_ = nullptr;
    categoryChips_ = nullptr;
    searchClear_ = nullptr;
    searchField_ = nullptr;
    rowsList_ = nullptr;
    rowsEmpty_ = nullptr;
    const ZorvLanguage lang = language();
    // Read once: the same rows give the count in the title and, moved at the end, fill the list,
    // so the two agree.
    auto rows = allRows();
    // Kept as the text last shown. It also serves below to find the title label, so the header
    // must be given exactly this string.
    rowsShown_ = ZorvAISettingsPresentation::allModelsTitle(rows.size(), lang);
    QVBoxLayout* content = nullptr;
    QWidget* section = disclosureCard(content, "allModelsHeader", rowsShown_, uiState_.showAllModels,
                                      &ZorvAIUnifiedSettingsCard::toggleAllModels);
    allModels_->addWidget(section);
    // The header's only label is its title.
    for (QLabel* label : section->findChildren<QLabel*>()) {
        // The label is found by its text because disclosureCard returns only the card. Without a
        // match allModelsTitle_ stays null.
        if (label->text().toStdString() == rowsShown_) {
            allModelsTitle_ = label;
            break;
        }
    }
    // With no content layout there is only the header to draw. The return leaves rowsList_,
    // categoryChips_ and modelRows_ null, which makes filterModelRows, refreshRowSelection,
    // rebuildCategoryChips and rebuildModelRows return without doing anything.
    if (content == nullptr) {
        return;
    }
    auto* search = new ZorvRoundedPanel(9.0, ZorvGlassTokens::surface2, ZorvGlassTokens::borderSubtle);
    auto* searchRow = new QHBoxLayout(search);
    searchRow->setContentsMargins(10, 7, 10, 7);
    searchRow->setSpacing(6);
    searchRow->addWidget(new ZorvSymbolView("magnifyingglass", 12, ZorvGlassTokens::textMuted));
    // Starts with the stored query, so a redraw does not lose what the user typed.
    auto* field = new QLineEdit(QString::fromStdString(uiState_.searchQuery));
    field->setObjectName("modelSearch");
    searchField_ = field;
    field->setPlaceholderText(QString::fromStdString(
        t("Search models (ChatGPT, Claude, Gemini, free…)", "Model ara (ChatGPT, Claude, Gemini, ücretsiz…)")));
    field->setFrame(false);
    field->setFont(zorvSystemFont(12));
    // The row's panel is the field's background.
    QPalette palette = field->palette();
    // Only the base colour is cleared; the text and placeholder colours are set explicitly because
    // the panel behind the field does not follow the widget palette.
    palette.setColor(QPalette::Base, Qt::transparent);
    palette.setColor(QPalette::Text, toQColor(ZorvGlassTokens::textPrimary));
    palette.setColor(QPalette::PlaceholderText, toQColor(ZorvGlassTokens::textMuted));
    field->setPalette(palette);
    // textEdited reports only the user's own edits, not changes made by code, so filling or
    // clearing the field from here does not call setSearchQuery.
    connect(field, &QLineEdit::textEdited, this, &ZorvAIUnifiedSettingsCard::setSearchQuery);
    searchRow->addWidget(field, 1);
    zorvShowFocusRingAround(*search, *field, 9.0);
    auto* clear = new ZorvPlainRowButton;
    clear->setObjectName("modelSearchClear");
    // This local has the same name as the clearLayout function and hides it for the rest of the
    // method, so a later call to that function here would not compile unqualified.
    auto* clearLayout = new QHBoxLayout(clear);
    clearLayout->setContentsMargins(0, 0, 0, 0);
    clearLayout->addWidget(new ZorvSymbolView("xmark.circle.fill", 12, ZorvGlassTokens::textMuted));
    connect(clear, &QAbstractButton::clicked, this, [this, field] {
        // Clearing by code does not emit textEdited, so the query has to be reset by hand on the
        // next line. Without that call the field would be empty while the list stayed filtered.
        field->clear();
        setSearchQuery({});
    });
    searchRow->addWidget(clear);
    // Shown while there is a query (spaces count).
    clear->setVisible(!uiState_.searchQuery.empty());
    searchClear_ = clear;
    content->addWidget(search);

    auto* chips = new QWidget;
    // Must be set before rebuildCategoryChips is called, since that method fills this member and
    // returns at once when it is null.
    categoryChips_ = new ZorvFlowLayout(6, 6, chips);
    rebuildCategoryChips();
    content->addWidget(chips);

    auto* list = new QWidget;
    modelRows_ = new QVBoxLayout(list);
    modelRows_->setContentsMargins(0, 0, 0, 0);
    modelRows_->setSpacing(6);
    content->addWidget(list);
    // Last use of rows, which is moved from here on. modelRows_ must already be set, or the call
    // would draw nothing.
    rebuildModelRows(std::move(rows));
}

void ZorvAIUnifiedSettingsCard::rebuildCategoryChips() {
    // Null while the section is closed; the chips are then drawn from the stored category when it
    // opens.
    if (categoryChips_ == nullptr) {
        return;
    }
    const ZorvFieldFocusKeeper keepFocus(this);
    const ShowAddedOnExit showAdded{categoryChips_->parentWidget()};
    // All the chips are made again, because a chip's look is fixed when it is constructed and a
    // new choice changes two of them.
    clearLayout(categoryChips_);
    const ZorvLanguage lang = language();
    for (auto category : ZorvAIModelFilterCategories::allCases) {
        const bool selected = category == uiState_.selectedCategory;
        ZorvCapsuleLook look;
        look.font = zorvSystemFont(11, selected ? QFont::DemiBold : QFont::Medium);
        // The selected chip is filled with the accent colour, so its text turns almost black
        // instead of using the normal text colour.
        look.textColour = selected ? ZorvColor{0, 0, 0, 0.9} : ZorvGlassTokens::textPrimary;
        look.fill = selected ? accentColor_ : ZorvGlassTokens::surface2;
        // Only unselected chips get a border; the selected one stands out by its fill.
        if (!selected) {
            look.border = ZorvGlassTokens::borderSubtle;
        }
        look.horizontalPadding = 10;
        look.verticalPadding = 4.5;
        auto* label = new ZorvCapsuleLabel(QString::fromStdString(title(category, lang)), look);
        label->setClickable(true);
        label->setObjectName(QString::fromStdString("category:" + std::string(rawValue(category))));
        // The category is captured by value, as the loop variable is gone by the time of a click.
        connect(label, &ZorvCapsuleLabel::clicked, this, [this, category] { selectCategory(category); });
        categoryChips_->addWidget(label);
    }
}

// Gives the list a new set of rows. The first call after rebuildAllModels makes the note and the
// list widget; later calls reuse both, which is what lets rows already built survive a catalog
// change.
void ZorvAIUnifiedSettingsCard::rebuildModelRows(std::vector<ZorvUnifiedModelRowItem> rows) {
    const ShowAddedOnExit showAdded{modelRows_ ? modelRows_->parentWidget() : nullptr};
    if (modelRows_ == nullptr) {
        return;
    }
    // The note and the list are made together, so rowsList_ being set means that rowsEmpty_ is set
    // too. showMatchingState relies on that.
    if (rowsList_ == nullptr) {
        QLabel* empty = makePlainLabel(t("No models match this filter.", "Bu filtreyle eşleşen model bulunamadı."),
                                       zorvSystemFont(11.5), ZorvGlassTokens::textMuted);
        empty->setContentsMargins(0, 12, 0, 12);
        modelRows_->addWidget(empty);
        rowsEmpty_ = empty;
        // The list gets two callbacks: one builds the widget for a row, the other tells whether a
        // row is selected. Both read the configuration at the time of the call, so the list needs
        // no copy of it.
        rowsList_ = new ZorvModelRowList([this](const ZorvUnifiedModelRowItem& row) { return modelRow(row); },
                                         [this](const ZorvUnifiedModelRowItem& row) {
                                             return ZorvAIModelSelection::isRowSelected(row, config_.get());
                                         });
        modelRows_->addWidget(rowsList_);
        // The filter goes in before the first rows do, so a query or category kept from an earlier
        // drawing applies from the start.
        rowsList_->setFilter(rowFilter());
    }
    // Rows of unchanged models stay as built; only those in view are built at all.
    rowsList_->setRows(std::move(rows));
    // Called after the rows and the filter are in place, since the count it reads depends on both.
    showMatchingState();
}

ZorvModelRowList::RowTest ZorvAIUnifiedSettingsCard::rowFilter() const {
    // The test holds copies of the category and the query as they are now. Changing uiState_ later
    // has no effect on a filter already handed over, so each change must be followed by
    // filterModelRows.
    return [category = uiState_.selectedCategory, query = uiState_.searchQuery](const ZorvUnifiedModelRowItem& row) {
        return row.matches(category, query);
    };
}

void ZorvAIUnifiedSettingsCard::showMatchingState() {
    // Needs rowsList_ and rowsEmpty_ to be set; callers check or create them first. Exactly one of
    // the two is made visible: 0 matches show the note, 1 or more show the list.
    const bool any = rowsList_->matchingCount() > 0;
    rowsList_->setVisible(any);
    rowsEmpty_->setVisible(!any);
}

void ZorvAIUnifiedSettingsCard::refreshRowSelection() {
    // Without a list there is nothing to refresh: rows built later take their selection from the
    // configuration of that time.
    if (rowsList_ != nullptr) {
        rowsList_->refreshSelection();
    }
}

void ZorvAIUnifiedSettingsCard::filterModelRows() {
    if (rowsList_ == nullptr) {
        return;
    }
    // Only the filter is replaced. The rows stay in the list, so typing in the search field does
    // not read the catalog again.
    rowsList_->setFilter(rowFilter());
    showMatchingState();
}

// ---- Section 4: own key and provider.

void ZorvAIUnifiedSettingsCard::rebuildOwnKey() {
    const ZorvFieldFocusKeeper keepFocus(this);
    const ShowAddedOnExit showAdded{ownKey_->parentWidget()};
    // Noted before the closed-section return below, so the record is right whether or not the
    // section is open.
    ownKeyShowsSignedIn_ = creditsStore_->isSignedIn();
    clearLayout(ownKey_);
    const ZorvLanguage lang = language();
    const auto config = config_.get();
    QVBoxLayout* content = nullptr;
    ownKey_->addWidget(disclosureCard(
        content, "ownKeyHeader",
        t("Use my own API key / provider (Optional)", "Kendi API anahtarımı kullanmak istiyorum (İsteğe bağlı)"),
        uiState_.showOwnKeySection, &ZorvAIUnifiedSettingsCard::toggleOwnKeySection));
    // Closed, the section is just its header; the key field and provider tiles are not made at
    // all.
    if (content == nullptr) {
        return;
    }
    content->setSpacing(11);
    auto* intro = new QHBoxLayout;
    intro->addWidget(makeWrappingLabel(t("Choose whether to use Vantorel Credits, your own API key, or local Ollama.",
                                         "Vantorel kredisi yerine kendi API anahtarınızı veya yerel Ollama motorunu "
                                         "seçebilirsiniz."),
                                       zorvSystemFont(11.5), ZorvGlassTokens::textSecondary),
                     1);
    // The button exists only when the host supplied an action, which is why the click handler can
    // call the function without testing it again.
    if (onConnectZorvMind_) {
        auto* connectButton = new ZorvButton(QString::fromStdString(t("Connect ZorvMind", "ZorvMind Bağla")),
                                             ZorvGlassButtonStyle{false});
        connectButton->setSymbol("bolt.fill");
        connect(connectButton, &QAbstractButton::clicked, this, [this] { onConnectZorvMind_(); });
        intro->addWidget(connectButton);
    }
    content->addLayout(intro);

    auto* tiles = new QHBoxLayout;
    tiles->setSpacing(8);
    for (const auto& tile : ZorvAISettingsPresentation::providerTiles(config.provider, lang)) {
        auto* button =
            new ZorvTileButton(10, tile.selected ? ZorvGlassTokens::surface3 : ZorvGlassTokens::surface1,
                               tile.selected ? accentColor_.withOpacity(0.85) : ZorvGlassTokens::borderSubtle);
        // Named after the provider's id, so the name stays the same when choosing a provider
        // redraws the tiles.
        button->setObjectName(QString::fromStdString("provider:" + id(tile.provider)));
        auto* body = new QVBoxLayout(button);
        body->setContentsMargins(10, 10, 10, 10);
        body->setSpacing(4);
        auto* symbols = new QHBoxLayout;
        symbols->setSpacing(6);
        symbols->addWidget(
            new ZorvSymbolView(tile.symbol, 12, tile.selected ? accentColor_ : ZorvGlassTokens::textSecondary));
        symbols->addStretch(1);
        if (tile.selected) {
            symbols->addWidget(new ZorvSymbolView("checkmark.circle.fill", 12, accentColor_));
        }
        body->addLayout(symbols);
        // Title and subtitle can be squeezed and do not wrap, so these tiles need no
        // heightFollowsWidth, and the equal stretch below can give them equal widths.
        body->addWidget(oneLine(tile.title, zorvSystemFont(12, QFont::DemiBold), ZorvGlassTokens::textPrimary));
        body->addWidget(oneLine(tile.subtitle, zorvSystemFont(10.5), ZorvGlassTokens::textSecondary));
        const ZorvAIProvider provider = tile.provider;
        connect(button, &QAbstractButton::clicked, this, [this, provider] { selectProvider(provider); });
        tiles->addWidget(button, 1);
    }
    content->addLayout(tiles);

    // Only two providers have something below the tiles: openAI the key entry, vantorelCredits a
    // line on the account. For any other provider the section ends here.
    if (config.provider == ZorvAIProvider::openAI) {
        content->addWidget(makeDivider());
        auto* keyHeader = new QHBoxLayout;
        keyHeader->addWidget(makePlainLabel(t("API Key (system keyring)", "API Anahtarı (sistem anahtarlığı)"),
                                            zorvSystemFont(11.5, QFont::DemiBold), ZorvGlassTokens::textSecondary));
        keyHeader->addStretch(1);
        if (keys_.hasSavedAPIKey) {
            ZorvCapsuleLook look;
            look.symbol = "checkmark.shield.fill";
            look.symbolSize = 11;
            look.font = zorvSystemFont(11, QFont::Medium);
            look.textColour = ZorvGlassTokens::success;
            look.horizontalPadding = 0;
            look.verticalPadding = 0;
            std::string saved = t("Saved securely", "Güvenle kayıtlı");
            // The host may be absent or an empty string; in both cases the label stays "Saved
            // securely" without a trailing separator.
            if (keys_.savedAPIKeyHost && !keys_.savedAPIKeyHost->empty()) {
                saved += " · " + *keys_.savedAPIKeyHost;
            }
            keyHeader->addWidget(new ZorvCapsuleLabel(QString::fromStdString(saved), look));
        }
        content->addLayout(keyHeader);
        auto* entry = new QHBoxLayout;
        entry->setSpacing(8);
        // Refilled from uiState_, so a key typed but not yet saved survives a redraw of the
        // section.
        auto* field = new QLineEdit(QString::fromStdString(uiState_.apiKeyInput));
        field->setObjectName("apiKey");
        field->setEchoMode(QLineEdit::Password);
        field->setPlaceholderText(
            QString::fromStdString(ZorvAISettingsPresentation::keyPlaceholder(keys_.hasSavedAPIKey, lang)));
        zorvGlassInputField(*field, 9, 10, 7);
        entry->addWidget(field, 1);
        auto* save = new ZorvButton(QString::fromStdString(t("Save Key", "Kaydet")), ZorvPrimaryButtonStyle{});
        // Blanks do not count as a key: an input of three spaces trims to nothing and leaves Save
        // disabled. The handler below repeats the same test at each edit.
        save->setEnabled(!text::trimmed(uiState_.apiKeyInput).empty());
        // Capturing the save button is sound because it is made in the same drawing as the field
        // and sits in the same row. A button kept from an earlier drawing must not be used here.
        connect(field, &QLineEdit::textEdited, this, [this, save](const QString& text) {
            // Comes first because the next line reads the key from uiState_, not from the text
            // just received.
            setAPIKeyInput(text);
            // The parameter is also called text, but a name before :: is looked up among
            // namespaces and types only, so this still finds the text namespace.
            save->setEnabled(!text::trimmed(uiState_.apiKeyInput).empty());
        });
        connect(save, &QAbstractButton::clicked, this, &ZorvAIUnifiedSettingsCard::saveAPIKey);
        entry->addWidget(save);
        // Clear needs both a saved key to remove and a host callback that removes it; with either
        // one lacking, the button is left out.
        if (keys_.hasSavedAPIKey && keys_.onClearAPIKey) {
            auto* clear = new ZorvButton(QString::fromStdString(t("Clear", "Temizle")), ZorvGlassButtonStyle{false});
            connect(clear, &QAbstractButton::clicked, this, &ZorvAIUnifiedSettingsCard::clearAPIKey);
            entry->addWidget(clear);
        }
        content->addLayout(entry);
        // The message lives in uiState_ rather than in a widget, so it stays visible through
        // redraws until the state drops it. The error flag only picks its colour.
        if (uiState_.apiKeyFeedback) {
            content->addWidget(
                makePlainLabel(*uiState_.apiKeyFeedback, zorvSystemFont(11),
                               uiState_.apiKeyFeedbackIsError ? ZorvGlassTokens::danger : ZorvGlassTokens::success));
        }
    } else if (config.provider == ZorvAIProvider::vantorelCredits) {
        const bool signedIn = creditsStore_->isSignedIn();
        auto* line = new QHBoxLayout;
        line->setSpacing(6);
        line->addWidget(signedIn ? new ZorvSymbolView("checkmark.seal.fill", 12, ZorvGlassTokens::success)
                                 : new ZorvSymbolView("info.circle", 12, accentColor_));
        line->addWidget(makeWrappingLabel(ZorvAISettingsPresentation::creditsLine(signedIn, lang), zorvSystemFont(11.5),
                                          ZorvGlassTokens::textSecondary),
                        1);
        content->addLayout(line);
    }
}

// ---- Section 5: advanced settings.

std::string ZorvAIUnifiedSettingsCard::advancedFingerprint() const {
    // Reads all rows just to count them. A caller that already has the rows should use the
    // overload taking the count.
    return advancedFingerprint(allRows().size());
}

std::string ZorvAIUnifiedSettingsCard::advancedFingerprint(std::size_t rowCount) const {
    // Joins what the sync line shows into one string: version "7", 120 rows, 3 local models and no
    // sync give "7|120|3|idle". The bars keep neighbouring numbers apart, as 12 and 3 would
    // otherwise read the same as 1 and 23. Anything else this section comes to show from the
    // catalog has to be added here, or its changes would go unnoticed.
    return catalogStore_->document().catalogVersion + "|" + std::to_string(rowCount) + "|" +
           std::to_string(catalogStore_->discoveredLocalModels().size()) + "|" +
           (catalogStore_->isSyncing() ? "syncing" : "idle");
}

void ZorvAIUnifiedSettingsCard::rebuildAdvanced() {
    const ZorvFieldFocusKeeper keepFocus(this);
    const ShowAddedOnExit showAdded{advanced_->parentWidget()};
    // Recorded before the closed-section return, so it is also kept up to date while only the
    // header is drawn.
    advancedShown_ = advancedFingerprint();
    // The notes layout is part of what is cleared next. Null makes refreshEndpointNotes do nothing
    // until a new one is made, which does not happen while the section is closed.
    endpointNotes_ = nullptr;
    clearLayout(advanced_);
    const ZorvLanguage lang = language();
    const auto config = config_.get();
    QVBoxLayout* content = nullptr;
    advanced_->addWidget(disclosureCard(content, "advancedHeader",
                                        t("Advanced settings (Catalog sync & manual endpoint)",
                                          "Gelişmiş ayarlar (Katalog güncelleme ve özel uç nokta)"),
                                        uiState_.showAdvancedSettings,
                                        &ZorvAIUnifiedSettingsCard::toggleAdvancedSettings));
    if (content == nullptr) {
        return;
    }
    auto* sync = new QHBoxLayout;
    sync->setSpacing(8);
    sync->addWidget(makePlainLabel(
        ZorvAISettingsPresentation::catalogStatus(catalogStore_->document().catalogVersion, allRows().size(),
                                                  catalogStore_->discoveredLocalModels().size(), lang),
        zorvSystemFont(11), ZorvGlassTokens::textSecondary));
    sync->addStretch(1);
    auto* update = new ZorvButton(QString::fromStdString(t("Update Model List", "Model Listesini Güncelle")),
                                  ZorvGlassButtonStyle{false});
    // The sync state appears only through this button, yet it is part of the fingerprint, so the
    // start and the end of a sync each make it differ.
    if (catalogStore_->isSyncing()) {
        update->setBusy(true);
    } else {
        update->setSymbol("arrow.triangle.2.circlepath");
    }
    update->setObjectName("updateModelList");
    // It stays enabled while the list syncs, turning and ignoring presses: a disabled button would send
    // the keyboard on to the next control.
    connect(update, &QAbstractButton::clicked, this, &ZorvAIUnifiedSettingsCard::updateModelList);
    sync->addWidget(update);
    content->addLayout(sync);
    content->addWidget(makeDivider());

    // In the card before its fields are made, so they are shown with it; fields put into a layout that
    // joins a card already on screen would show only a turn of the event loop later, too late for the
    // field being typed into to get its focus back.
    auto* manual = new QVBoxLayout;
    manual->setSpacing(8);
    content->addLayout(manual);
    manual->addWidget(makePlainLabel(t("Manual Endpoint & Model Override", "Manuel Uç Nokta & Model Ayarı"),
                                     zorvSystemFont(11, QFont::DemiBold), ZorvGlassTokens::textSecondary));
    // The captions share one column, 72 points wide unless a language needs more.
    const QFontMetrics captionMetrics(zorvSystemFont(11.5, QFont::Medium));
    // The widest caption decides, with 2 added as slack: captions of 50 and 60 give 52 and 62, so
    // 72 holds, while one of 80 gives 82. The metrics must use the same font as the captions in
    // fieldRow, or the text could be cut off.
    const int captionWidth =
        std::max({72, captionMetrics.horizontalAdvance(QString::fromStdString(t("Endpoint", "Uç Nokta"))) + 2,
                  captionMetrics.horizontalAdvance(QString::fromStdString(t("Model ID", "Model Kimliği"))) + 2});
    // Makes one caption and field pair and connects its edits to the given setter. Capturing by
    // reference is fine because the lambda is used only within this method; connect gets the
    // member pointer itself and keeps no reference to these locals.
    auto fieldRow = [&](const char* name, const std::string& label, const std::string& value,
                        const std::string& placeholder, void (ZorvAIUnifiedSettingsCard::*set)(const QString&)) {
        auto* row = new QHBoxLayout;
        row->setSpacing(10);
        QLabel* caption = makePlainLabel(label, zorvSystemFont(11.5, QFont::Medium), ZorvGlassTokens::textSecondary);
        caption->setFixedWidth(captionWidth);
        row->addWidget(caption);
        auto* field = new QLineEdit(QString::fromStdString(value));
        field->setObjectName(name);
        // The placeholder shows the provider's default while the field is empty; it is never part
        // of the field's value.
        field->setPlaceholderText(QString::fromStdString(placeholder));
        zorvGlassInputField(*field, 8, 9, 6);
        // Set after zorvGlassInputField so that the monospaced font is the one that stays,
        // whatever that call does to the font.
        field->setFont(zorvMonospacedFont(12));
        connect(field, &QLineEdit::textEdited, this, set);
        row->addWidget(field, 1);
        manual->addLayout(row);
    };
    // The field shows the configured endpoint as it is, so an empty one stays empty and the
    // provider's default appears only as the placeholder.
    fieldRow("endpoint", t("Endpoint", "Uç Nokta"), config.endpointURL, defaultEndpoint(config.provider),
             &ZorvAIUnifiedSettingsCard::setEndpointText);
    fieldRow("modelId", t("Model ID", "Model Kimliği"), config.model, defaultModel(config.provider),
             &ZorvAIUnifiedSettingsCard::setModelText);
    // The notes have a layout of their own so that they can be replaced at each keystroke while
    // the fields, with their cursor and focus, stay untouched.
    endpointNotes_ = new QVBoxLayout;
    endpointNotes_->setContentsMargins(0, 0, 0, 0);
    // Takes the spacing of the layout around it, so several notes stand as far apart as the rows
    // above them.
    endpointNotes_->setSpacing(manual->spacing());
    manual->addLayout(endpointNotes_);
    // Fills the notes for the current configuration; it must come after endpointNotes_ is set, as
    // the method returns at once on null.
    refreshEndpointNotes();
}

void ZorvAIUnifiedSettingsCard::refreshEndpointNotes() {
    // Null while the section is closed: an endpoint change from elsewhere then needs no drawing,
    // as opening the section works the notes out anew.
    if (endpointNotes_ == nullptr) {
        return;
    }
    // No focus keeper is needed here, since only labels are replaced and the field being typed
    // into stays.
    const ShowAddedOnExit showAdded{advanced_->parentWidget()};
    clearLayout(endpointNotes_);
    // The notes are worked out from the current configuration and the host the saved key is bound
    // to. An empty result simply leaves the layout empty.
    for (const auto& note :
         ZorvAISettingsPresentation::endpointNotes(config_.get(), keys_.savedAPIKeyHost, language())) {
        endpointNotes_->addWidget(makeWrappingLabel(note, zorvSystemFont(11), ZorvGlassTokens::warning));
    }
}

} // namespace zorv
