/*
 * Draws the sign-in controls and passes their clicks to the credits store. Each redraw clears the
 * column and builds it again from a fresh ZorvCreditsAuthModel, made from the store's sign-in
 * fields and the block's own state_. Two paths lead there: the block's own actions change state_
 * and call rebuild directly, while store changes come in through the change signal and redraw only
 * when the fingerprint of the shown store fields differs. Typing in the code field is the
 * exception: it updates the Save button alone.
 */
#include "ZorvKitCloud/UI/Credits/ZorvCreditsAuthBlock.hpp"

#include "ZorvKit/Design/ZorvButton.hpp"
#include "ZorvKit/Design/ZorvFlowLayout.hpp"
#include "ZorvKit/Design/ZorvFont.hpp"
#include "ZorvKit/Design/ZorvGlassInputField.hpp"
#include "ZorvKit/DesignData/ZorvGlassTokens.hpp"
#include "ZorvKit/UI/ZorvPlainLabel.hpp"
#include "ZorvKit/UI/ZorvSpinner.hpp"
#include "ZorvKit/UI/ZorvSuiteViewFonts.hpp"
#include "ZorvKitCloud/UI/Credits/ZorvCreditsWidgets.hpp"
#include "ZorvKitCloud/UI/Credits/ZorvStoreChangeSignal.hpp"
#include "ZorvKitCloud/ZorvCreditsAccountStore.hpp"

#include <QApplication>
#include <QBoxLayout>
#include <QClipboard>
#include <QDesktopServices>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QUrl>

namespace zorv {

namespace {

// Shows what a redraw added once it is done, whichever way it ends.
struct ShowAddedOnExit {
    // Not owned, only borrowed for the length of one redraw. The work sits in the destructor so
    // that it also runs on rebuild's early returns.
    QWidget* widget;
    ~ShowAddedOnExit() { showAddedChildren(widget); }
};

} // namespace

// The parameter store is empty once it has been moved into store_, so the body uses the member.
// The column has to exist before the first rebuild, which also records the first fingerprint.
ZorvCreditsAuthBlock::ZorvCreditsAuthBlock(std::shared_ptr<ZorvCreditsAccountStore> store, ZorvColor accentColor,
                                           ZorvLanguage language, bool compact, QWidget* parent)
    : QWidget(parent), store_(std::move(store)), accentColor_(accentColor), language_(language), compact_(compact),
      openURL_([](const ZorvURL& url) { QDesktopServices::openUrl(QUrl(QString::fromStdString(url.string()))); }) {
    column_ = new QVBoxLayout(this);
    column_->setContentsMargins(0, 0, 0, 0);
    column_->setSpacing(8);
    // With this block as the receiver, Qt drops the connection when the block is destroyed.
    connect(&ZorvStoreChangeSignal::of(store_), &ZorvStoreChangeSignal::changed, this,
            &ZorvCreditsAuthBlock::storeChanged);
    rebuild();
}

// Puts into one string the store fields that model() reads. Pending sign-ins add their key only
// while they exist, so their start and end change the string too. A new store field shown by the
// block has to be added here as well, or its changes will not trigger a redraw.
std::string ZorvCreditsAuthBlock::storeFingerprint() const {
    nlohmann::json shown = {{"signedIn", store_->isSignedIn()}, {"signingIn", store_->isSigningIn()}};
    if (const auto& device = store_->pendingDeviceSignIn()) {
        shown["device"] = *device;
    }
    if (const auto& connect = store_->pendingConnectURL()) {
        shown["connect"] = connect->string();
    }
    // The replace handler substitutes invalid UTF-8; the library's default would throw from dump
    // instead.
    return shown.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

// The store may signal changes that have nothing to do with signing in. Skipping those keeps the
// widgets, including a code field in use, from being replaced for nothing.
void ZorvCreditsAuthBlock::storeChanged() {
    if (storeFingerprint() != shownFingerprint_) {
        rebuild();
    }
}

ZorvCreditsAuthModel ZorvCreditsAuthBlock::model() const {
    const ZorvCreditsAuthInputs inputs{store_->isSignedIn(), store_->isSigningIn(), store_->pendingDeviceSignIn(),
                                       store_->pendingConnectURL()};
    return ZorvCreditsAuthModel::make(inputs, state_, language_);
}

// Like the other toggles, this calls rebuild itself, because state_ is not part of the fingerprint
// and no store signal follows.
void ZorvCreditsAuthBlock::toggleReconnectOptions() {
    state_.showReconnectOptions = !state_.showReconnectOptions;
    rebuild();
}

void ZorvCreditsAuthBlock::toggleOtherOptions() {
    state_.showOtherOptions = !state_.showOtherOptions;
    rebuild();
}

void ZorvCreditsAuthBlock::toggleManualToken() {
    state_.showManualToken = !state_.showManualToken;
    rebuild();
}

// Runs on each edit by the user. A full rebuild would replace the very field being typed in, so
// only the Save button is adjusted; it is null while the code row is closed.
void ZorvCreditsAuthBlock::setManualTokenInput(const QString& text) {
    state_.manualTokenInput = text.toStdString();
    if (saveButton_ != nullptr) {
        saveButton_->setEnabled(model().saveEnabled);
    }
}

void ZorvCreditsAuthBlock::saveManualToken() {
    // Handed over untrimmed: the store trims it.
    QPointer<ZorvCreditsAuthBlock> self(this);
    store_->saveManualToken(state_.manualTokenInput, [self](bool signedIn) {
        // If the sign-in did not succeed, the typed code and the open rows stay as they are.
        if (self && signedIn) {
            self->state_.manualTokenSaved();
            self->rebuild();
        }
    });
}

// Does nothing once the pending device sign-in has ended. Otherwise the redraw changes the
// button's title to the copied wording.
void ZorvCreditsAuthBlock::copyDeviceCode() {
    const auto& device = store_->pendingDeviceSignIn();
    if (!device) {
        return;
    }
    QClipboard* clipboard = QApplication::clipboard();
    clipboard->clear();
    clipboard->setText(QString::fromStdString(device->userCode));
    state_.copiedCode = true;
    rebuild();
}

// Builds top to bottom and leaves early where the model hides the rest: after the Switch Account
// row while its controls are closed, and after the other-options row while that is closed.
void ZorvCreditsAuthBlock::rebuild() {
    const ZorvFieldFocusKeeper keepFocus(this);
    // Declared after keepFocus and therefore destroyed before it, so the new children are shown
    // before the focus keeper finishes.
    const ShowAddedOnExit showAdded{this};
    // Recorded before building, so later store signals are compared with what this redraw shows.
    shownFingerprint_ = storeFingerprint();
    clearLayout(column_);
    // The old button belonged to the content just cleared. The pointer is set again only if the
    // code row is built below; until then setManualTokenInput has to see null.
    saveButton_ = nullptr;
    const ZorvCreditsAuthModel m = model();
    auto glass = [](const std::string& title) {
        return new ZorvButton(QString::fromStdString(title), ZorvGlassButtonStyle{false});
    };
    if (m.showsSwitchAccount) {
        auto* row = makeDisclosureRow(m.switchAccountExpanded, m.switchAccountTitle, 10, ZorvGlassTokens::textSecondary,
                                      zorvSystemFont(11, QFont::Medium), ZorvGlassTokens::textSecondary, 6);
        connect(row, &QAbstractButton::clicked, this, &ZorvCreditsAuthBlock::toggleReconnectOptions);
        column_->addWidget(row);
    }
    // Signed in with the options closed: the Switch Account row is all there is.
    if (!m.showsControls) {
        return;
    }
    auto* browserRow = new QHBoxLayout;
    browserRow->setSpacing(6);
    auto* browser = new ZorvButton(QString::fromStdString(m.browserTitle), ZorvPrimaryButtonStyle{});
    if (m.browserShowsSpinner) {
        browser->setBusy(true);
    } else {
        browser->setSymbol("safari");
    }
    browser->setEnabled(m.browserEnabled);
    connect(browser, &QAbstractButton::clicked, this, [this] { store_->startOneClickSignIn(); });
    browserRow->addWidget(browser);
    browserRow->addStretch(1);
    column_->addLayout(browserRow);

    if (m.showsWaitingRow) {
        auto* row = new QHBoxLayout;
        row->setSpacing(8);
        row->addWidget(new ZorvSpinner(14, ZorvGlassTokens::textSecondary));
        row->addWidget(makePlainLabel(m.waitingText, zorvSystemFont(11), ZorvGlassTokens::textSecondary));
        row->addStretch(1);
        if (m.openBrowserURL) {
            auto* open = glass(m.openBrowserTitle);
            // Copied into the lambda because the model is local to this redraw. openURL_ is
            // instead read at the click, so a handler set later applies to buttons already on
            // screen.
            const ZorvURL url = *m.openBrowserURL;
            connect(open, &QAbstractButton::clicked, this, [this, url] { openURL_(url); });
            row->addWidget(open);
        }
        auto* cancel = glass(m.cancelTitle);
        connect(cancel, &QAbstractButton::clicked, this, [this] { store_->cancelPendingSignIn(); });
        row->addWidget(cancel);
        column_->addLayout(row);
    }

    // A separate test from the waiting row's: the code panel depends only on a pending device
    // sign-in.
    if (m.deviceUserCode) {
        auto* row = new QHBoxLayout;
        row->setSpacing(8);
        auto* codePanel = new ZorvRoundedPanel(8.0, ZorvGlassTokens::surface2, std::nullopt);
        auto* codeLayout = new QHBoxLayout(codePanel);
        codeLayout->setContentsMargins(10, 5, 10, 5);
        codeLayout->addWidget(makePlainLabel(*m.deviceUserCode, zorvMonospacedFont(14, QFont::Bold), accentColor_));
        row->addWidget(codePanel);
        auto* copy = glass(m.copyTitle);
        connect(copy, &QAbstractButton::clicked, this, &ZorvCreditsAuthBlock::copyDeviceCode);
        row->addWidget(copy);
        if (m.deviceOpenURL) {
            auto* open = glass(m.deviceOpenTitle);
            const ZorvURL url = *m.deviceOpenURL;
            connect(open, &QAbstractButton::clicked, this, [this, url] { openURL_(url); });
            row->addWidget(open);
        }
        row->addStretch(1);
        column_->addLayout(row);
    }

    auto* other = makeDisclosureRow(m.otherOptionsExpanded, m.otherOptionsTitle, 9.5, ZorvGlassTokens::textMuted,
                                    zorvSystemFont(11, QFont::Medium), ZorvGlassTokens::textSecondary, 5);
    connect(other, &QAbstractButton::clicked, this, &ZorvCreditsAuthBlock::toggleOtherOptions);
    column_->addWidget(other);
    if (!m.otherOptionsExpanded) {
        return;
    }
    auto* options = new QWidget;
    auto* flow = new ZorvFlowLayout(7, 7, options);
    auto* device = glass(m.deviceOptionTitle);
    device->setSymbol("qrcode");
    device->setEnabled(m.deviceOptionEnabled);
    connect(device, &QAbstractButton::clicked, this, [this] { store_->startDeviceSignIn(); });
    flow->addWidget(device);
    auto* connection =
        new ZorvButton(QString::fromStdString(m.connectionOptionTitle), ZorvGlassButtonStyle{m.connectionOptionActive});
    connection->setSymbol("key.fill");
    connect(connection, &QAbstractButton::clicked, this, &ZorvCreditsAuthBlock::toggleManualToken);
    flow->addWidget(connection);
    column_->addWidget(options);
    if (m.showsManualTokenRow) {
        auto* row = new QHBoxLayout;
        row->setSpacing(6);
        // Every redraw creates a new field, so the text typed so far is put back from state_;
        // without this, opening or closing any row would empty it.
        auto* field = new QLineEdit(QString::fromStdString(state_.manualTokenInput));
        field->setObjectName("connectionCode");
        field->setEchoMode(QLineEdit::Password);
        field->setPlaceholderText(QString::fromStdString(m.manualTokenPlaceholder));
        zorvGlassInputField(*field, 8, 8, 6);
        // textEdited reports only the user's edits and not text set by code, so filling the field
        // does not call back into the block.
        connect(field, &QLineEdit::textEdited, this, &ZorvCreditsAuthBlock::setManualTokenInput);
        row->addWidget(field, 1);
        auto* save = new ZorvButton(QString::fromStdString(m.saveTitle), ZorvPrimaryButtonStyle{});
        save->setEnabled(m.saveEnabled);
        connect(save, &QAbstractButton::clicked, this, &ZorvCreditsAuthBlock::saveManualToken);
        saveButton_ = save;
        row->addWidget(save);
        column_->addLayout(row);
    }
}

} // namespace zorv
