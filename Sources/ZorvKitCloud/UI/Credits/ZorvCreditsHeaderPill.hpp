#pragma once

#include "ZorvKit/DesignData/ZorvColor.hpp"
#include "ZorvKit/Localization/ZorvLanguage.hpp"
#include "ZorvKit/UI/ZorvLanguageAwareUIState.hpp"
#include "ZorvKitCloud/UI/Credits/ZorvCreditsPillPresentation.hpp"

#include <QAbstractButton>
#include <QPointer>
#include <memory>
#include <optional>

namespace zorv {

class ZorvCreditsAccountStore;
class ZorvCreditsWalletPopover;

// The header pill's view state: whether its wallet popover is shown.
class ZorvCreditsHeaderPillUIState : public ZorvLanguageAwareUIState {
    Q_OBJECT
public:
    using ZorvLanguageAwareUIState::ZorvLanguageAwareUIState;

    bool isPopoverPresented() const { return isPopoverPresented_; }
    void setPopoverPresented(bool presented);

private:
    bool isPopoverPresented_ = false;
};

// The small capsule a host puts in its header: health dot, balance (or "Credits") and an attention
// triangle, with the details as its help text. A click opens the wallet popover below it, a second
// click closes it; a click outside or Escape closes it too. Shown, it asks the store to refresh when
// its data is stale.
class ZorvCreditsHeaderPill : public QAbstractButton {
    Q_OBJECT
public:
    ZorvCreditsHeaderPill(std::shared_ptr<ZorvCreditsAccountStore> store, ZorvColor accentColor,
                          std::optional<ZorvLanguage> language, QWidget* parent = nullptr);
    ~ZorvCreditsHeaderPill() override;

    ZorvLanguage language() const;
    ZorvCreditsPillModel model() const;
    const ZorvCreditsHeaderPillUIState& uiState() const { return uiState_; }
    // The open popover, or none.
    ZorvCreditsWalletPopover* popover() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void refreshLook();
    void presentPopover(bool presented);

    std::shared_ptr<ZorvCreditsAccountStore> store_;
    ZorvColor accentColor_;
    std::optional<ZorvLanguage> languageOverride_;
    ZorvCreditsHeaderPillUIState uiState_;
    ZorvCreditsPillModel model_;
    QPointer<QWidget> popover_;
};

} // namespace zorv
