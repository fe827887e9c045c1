#pragma once

#include "ZorvKit/Localization/ZorvLanguage.hpp"
#include "ZorvKitCloud/UI/Credits/ZorvBudgetEditorUIState.hpp"

#include <QPointer>
#include <QWidget>
#include <memory>
#include <string>

class QVBoxLayout;
class QLineEdit;

namespace zorv {

class ZorvCreditsAccountStore;
class ZorvButton;

// The collapsible editor of the current app's daily and monthly caps. It reads the caps from the
// credits store and saves or removes them through it; it starts no work when shown.
class ZorvAppBudgetEditorBlock : public QWidget {
    Q_OBJECT
public:
    ZorvAppBudgetEditorBlock(std::shared_ptr<ZorvCreditsAccountStore> store, ZorvLanguage language,
                             QWidget* parent = nullptr);

    const ZorvBudgetEditorUIState& state() const { return state_; }
    void toggle();
    void setDailyText(const QString& text);
    void setMonthlyText(const QString& text);
    void saveCaps();
    void clearCaps();

private:
    void rebuild();
    // On a store change: redraws only when what the block shows of the store changed.
    void storeChanged();
    std::string storeFingerprint() const;

    std::shared_ptr<ZorvCreditsAccountStore> store_;
    ZorvLanguage language_;
    ZorvBudgetEditorUIState state_;
    QVBoxLayout* column_ = nullptr;
    std::string shownFingerprint_;
};

} // namespace zorv
