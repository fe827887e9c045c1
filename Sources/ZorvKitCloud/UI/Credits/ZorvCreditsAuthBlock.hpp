#pragma once

#include "ZorvKit/DesignData/ZorvColor.hpp"
#include "ZorvKit/Localization/ZorvLanguage.hpp"
#include "ZorvKitCloud/UI/Credits/ZorvCreditsAuthPresentation.hpp"

#include <QWidget>
#include <functional>
#include <memory>
#include <string>

class QVBoxLayout;

namespace zorv {

class ZorvCreditsAccountStore;

// The sign-in block: browser sign-in, device code and pasted connection code, all carried out by the
// credits store; while signed in the same controls sit behind "Switch Account". It shows no error of
// its own.
class ZorvCreditsAuthBlock : public QWidget {
    Q_OBJECT
public:
    // Opens an address in the user's browser; the default is the desktop's handler.
    using OpenURL = std::function<void(const ZorvURL&)>;

    ZorvCreditsAuthBlock(std::shared_ptr<ZorvCreditsAccountStore> store, ZorvColor accentColor, ZorvLanguage language,
                         bool compact, QWidget* parent = nullptr);

    const ZorvCreditsAuthUIState& state() const { return state_; }
    ZorvCreditsAuthModel model() const;
    // Set by the embedding view (the wallet popover); nothing of the block depends on it.
    bool isCompact() const { return compact_; }
    void setOpenURL(OpenURL open) { openURL_ = std::move(open); }

    // The block's actions, as its buttons run them.
    void toggleReconnectOptions();
    void toggleOtherOptions();
    void toggleManualToken();
    void setManualTokenInput(const QString& text);
    void saveManualToken();
    void copyDeviceCode();

private:
    void rebuild();
    // On a store change: redraws only when what the block shows of the store changed.
    void storeChanged();
    std::string storeFingerprint() const;

    std::shared_ptr<ZorvCreditsAccountStore> store_;
    ZorvColor accentColor_;
    ZorvLanguage language_;
    bool compact_;
    ZorvCreditsAuthUIState state_;
    OpenURL openURL_;
    QVBoxLayout* column_ = nullptr;
    QWidget* saveButton_ = nullptr;
    std::string shownFingerprint_;
};

} // namespace zorv
