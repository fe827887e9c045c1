#pragma once

#include "ZorvKit/DesignData/ZorvColor.hpp"
#include "ZorvKit/Localization/ZorvLanguage.hpp"
#include "ZorvKit/UI/ZorvLanguageAwareUIState.hpp"

#include <QWidget>
#include <memory>
#include <optional>

class QVBoxLayout;

namespace zorv {

class ZorvCreditsAccountStore;

// The wallet popover's view state: only the language revision, so it redraws on a language change.
class ZorvCreditsWalletPopoverUIState : public ZorvLanguageAwareUIState {
    Q_OBJECT
public:
    using ZorvLanguageAwareUIState::ZorvLanguageAwareUIState;
};

// The credits account at a glance: health, balance in credits and dollars, held amount, e-mail, the
// current app's spending and its editor, portal buttons, refresh and sign-out; signed out, an
// invitation and the sign-in block. Everything is read from the store at each redraw.
class ZorvCreditsWalletPopover : public QWidget {
    Q_OBJECT
public:
    static constexpr int fixedWidth = 352;

    ZorvCreditsWalletPopover(std::shared_ptr<ZorvCreditsAccountStore> store, ZorvColor accentColor,
                             std::optional<ZorvLanguage> language, QWidget* parent = nullptr);

    ZorvLanguage language() const;
    const ZorvCreditsWalletPopoverUIState& uiState() const { return uiState_; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void rebuild();

    std::shared_ptr<ZorvCreditsAccountStore> store_;
    ZorvColor accentColor_;
    std::optional<ZorvLanguage> languageOverride_;
    ZorvCreditsWalletPopoverUIState uiState_;
    QVBoxLayout* column_ = nullptr;
    // Kept across redraws while the layout they belong to stays.
    QWidget* editor_ = nullptr;
    QWidget* auth_ = nullptr;
    bool authShownSignedIn_ = false;
};

} // namespace zorv
