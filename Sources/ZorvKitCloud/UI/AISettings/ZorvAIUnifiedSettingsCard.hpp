#pragma once

#include "ZorvKit/DesignData/ZorvColor.hpp"
#include "ZorvKit/Localization/ZorvLanguage.hpp"
#include "ZorvKitCloud/UI/AISettings/ZorvAISettingsPresentation.hpp"
#include "ZorvKitCloud/UI/AISettings/ZorvAIUnifiedSettingsUIState.hpp"
#include "ZorvKitCloud/UI/AISettings/ZorvModelRowList.hpp"
#include "ZorvKitCloud/UI/AISettings/ZorvUnifiedModelRows.hpp"
#include "ZorvKitCloud/ZorvAIProvider.hpp"

#include <QWidget>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <type_traits>
#include <vector>

class QLabel;
class QLayout;
class QLineEdit;
class QVBoxLayout;

namespace zorv {

class ZorvCreditsAccountStore;
class ZorvAIModelCatalogStore;

// The host's AI configuration as the card edits it: read it, replace it.
struct ZorvAIConfigBinding {
    std::function<ZorvAIConfig()> get;
    std::function<void(const ZorvAIConfig&)> set;
};

// What the host did with the key it was handed.
enum class ZorvAPIKeySaveResult { saved, failed };

// The host's save of the own key: any callable taking the key and the host it is for, returning
// nothing or a ZorvAPIKeySaveResult. A save that returns nothing reports no failure, so the key counts
// as saved; one that returns a result has "API key saved." shown only for `saved`.
class ZorvAPIKeySaver {
public:
    ZorvAPIKeySaver() = default;
    ZorvAPIKeySaver(std::nullptr_t) {}
    template <class Save>
    requires(!std::is_same_v<std::decay_t<Save>, ZorvAPIKeySaver> &&
             std::is_invocable_v<Save&, const std::string&, const std::string&>) ZorvAPIKeySaver(Save save) {
        if constexpr (std::is_void_v<std::invoke_result_t<Save&, const std::string&, const std::string&>>) {
            save_ = [save = std::move(save)](const std::string& key, const std::string& host) mutable {
                save(key, host);
                return ZorvAPIKeySaveResult::saved;
            };
        } else {
            save_ = std::move(save);
        }
    }

    explicit operator bool() const { return static_cast<bool>(save_); }
    ZorvAPIKeySaveResult operator()(const std::string& key, const std::string& host) const { return save_(key, host); }

private:
    std::function<ZorvAPIKeySaveResult(const std::string&, const std::string&)> save_;
};

// How the host keeps the user's own API key. The key is bound to the host it was saved for: Save hands
// over the key together with the host of the configured endpoint, and the host sends it there only.
struct ZorvAIKeyHandling {
    bool hasSavedAPIKey = false;
    // The host the saved key is bound to; none when the host does not say.
    std::optional<std::string> savedAPIKeyHost;
    ZorvAPIKeySaver onSaveAPIKey;
    std::function<void()> onClearAPIKey;                         // none: no Clear button
    std::function<void(const std::string& host)> onRebindAPIKey; // the user agreed to use the key there
    // Asked before a chosen model would point the saved key at another host; true goes ahead.
    // Without one, a question box asks.
    std::function<bool(const std::string& question)> confirm;
};

// The kit's AI settings card: the credits account, four quick model picks, every model searchable,
// the own key and provider, and a manual endpoint and model, in five sections. It edits the host's
// configuration in place and keeps none of it; everything shown is read from the two stores and the
// configuration at each redraw. Shown, it refreshes a stale account and then the catalog.
class ZorvAIUnifiedSettingsCard : public QWidget {
    Q_OBJECT
public:
    ZorvAIUnifiedSettingsCard(ZorvAIConfigBinding config, ZorvAIKeyHandling keys,
                              std::function<void()> onConnectZorvMind, ZorvColor accentColor,
                              std::optional<ZorvLanguage> language,
                              std::shared_ptr<ZorvCreditsAccountStore> creditsStore,
                              std::shared_ptr<ZorvAIModelCatalogStore> catalogStore, QWidget* parent = nullptr);

    ZorvLanguage language() const;
    std::string t(std::string_view en, std::string_view tr) const;
    std::vector<ZorvUnifiedModelRowItem> allRows() const;
    const ZorvAIUnifiedSettingsUIState& uiState() const { return uiState_; }
    void setKeyHandling(ZorvAIKeyHandling keys);

    // The card's actions, as its controls run them.
    void applyModelSelection(const ZorvUnifiedModelRowItem& row);
    void selectProvider(ZorvAIProvider provider);
    void saveAPIKey();
    void clearAPIKey();
    void setAPIKeyInput(const QString& text);
    void setSearchQuery(const QString& text);
    void selectCategory(ZorvAIModelFilterCategory category);
    void toggleBudgetEditor();
    void toggleAllModels();
    void toggleOwnKeySection();
    void toggleAdvancedSettings();
    void setEndpointText(const QString& text);
    void setModelText(const QString& text);
    void updateModelList();

protected:
    void showEvent(QShowEvent* event) override;
    // Tab and Shift+Tab go through the card's controls in the order it lays them out. The sections and
    // rows it draws anew would otherwise join the end of the window's Tab chain, so a model chosen by
    // keyboard would send the next Tab to the tiles above it.
    bool focusNextPrevChild(bool next) override;

private:
    // The controls Tab stops at, in the order the card lays them out.
    std::vector<QWidget*> tabStops() const;
    void rebuildAll();
    void rebuildAccount();
    // `readRows`: the catalog's rows are read anew, else those of the last drawing are used.
    void rebuildQuickPicks(bool readRows = true);
    void rebuildAllModels();
    void rebuildCategoryChips();
    // Hands the catalog's rows to the list, which builds those in view and keeps unchanged ones.
    void rebuildModelRows(std::vector<ZorvUnifiedModelRowItem> rows);
    void filterModelRows();
    ZorvModelRowList::RowTest rowFilter() const;
    // The list while some model matches, else the note that none does.
    void showMatchingState();
    // On store changes: redraws only the sections whose content changed.
    void creditsChanged();
    void catalogChanged();
    std::string accountFingerprint() const;
    std::string advancedFingerprint() const;
    std::string advancedFingerprint(std::size_t rowCount) const;
    void rebuildOwnKey();
    void rebuildAdvanced();
    void configChanged();
    // What the manual fields change: the rows' and quick picks' selection, and the notes.
    void manualFieldChanged();
    // Redraws only the rows whose selection the configuration changed.
    void refreshRowSelection();
    // Redraws the quick picks when what they show of the configuration changed.
    void refreshQuickPicks();
    std::string quickPicksFingerprint(const std::vector<ZorvUnifiedModelRowItem>& rows) const;
    // True when the quick picks drawn from `rows` would show other tiles than they do now.
    bool quickPicksDiffer(const std::vector<ZorvUnifiedModelRowItem>& rows) const;
    // Writes the configuration, asking first when it would send the own key to another host; false
    // when the user declined, and nothing changed.
    bool writeConfig(const ZorvAIConfig& next, ZorvAISettingsPresentation::KeyHostAsker asker);
    // The question, with Yes and No in the card's language; true for Yes.
    bool askKeyHostQuestion(const std::string& question);

    // `name`: the header's object name, by which a redraw gives it the keyboard focus back.
    QWidget* disclosureCard(QVBoxLayout*& content, const char* name, const std::string& title, bool expanded,
                            void (ZorvAIUnifiedSettingsCard::*toggle)());
    QWidget* modelRow(const ZorvUnifiedModelRowItem& row);
    QWidget* chip(const std::string& text, ZorvColor tint);
    void refreshEndpointNotes();

    ZorvAIConfigBinding config_;
    ZorvAIKeyHandling keys_;
    std::function<void()> onConnectZorvMind_;
    ZorvColor accentColor_;
    std::optional<ZorvLanguage> languageOverride_;
    std::shared_ptr<ZorvCreditsAccountStore> creditsStore_;
    std::shared_ptr<ZorvAIModelCatalogStore> catalogStore_;
    ZorvAIUnifiedSettingsUIState uiState_;

    QVBoxLayout* account_ = nullptr;
    QVBoxLayout* quickPicks_ = nullptr;
    QVBoxLayout* allModels_ = nullptr;
    QVBoxLayout* modelRows_ = nullptr;
    // The all-models section's title (its model count), retitled in place when the catalog changes.
    QLabel* allModelsTitle_ = nullptr;
    QLayout* categoryChips_ = nullptr;
    QWidget* searchClear_ = nullptr;
    QLineEdit* searchField_ = nullptr;
    // The all-models list, its rows built as they come into view.
    ZorvModelRowList* rowsList_ = nullptr;
    // The rows the quick picks were drawn from, and what they showed.
    std::vector<ZorvUnifiedModelRowItem> quickPickRows_;
    std::vector<ZorvUnifiedModelRowItem> quickPickTileRows_;
    std::string quickPicksShown_;
    QWidget* rowsEmpty_ = nullptr;
    // What the store-fed sections showed when last drawn.
    std::string accountShown_;
    std::string advancedShown_;
    std::string rowsShown_;
    bool ownKeyShowsSignedIn_ = false;
    QVBoxLayout* ownKey_ = nullptr;
    QVBoxLayout* advanced_ = nullptr;
    // The warnings under the manual endpoint and model fields, redrawn as they are typed into.
    QVBoxLayout* endpointNotes_ = nullptr;
    // Blocks with a view state of their own, kept while their layout stays.
    QWidget* budgetEditor_ = nullptr;
    QWidget* authBlock_ = nullptr;
    bool authForSignedIn_ = false;
};

} // namespace zorv
