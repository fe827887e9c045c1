/*
 * Lays out the wallet: a header, then either the balance card, budget blocks and action buttons or
 * an invitation, with a sign-in block in both cases. rebuild does all of it from one snapshot of
 * the store and runs at construction, on a store change and on a language change. It throws the
 * other widgets away and makes them again, but carries editor_ and auth_ over while the account
 * state and the language stay the same.
 */
#include "ZorvKitCloud/UI/Credits/ZorvCreditsWalletPopover.hpp"

#include "ZorvKit/Design/ZorvButton.hpp"
#include "ZorvKit/Design/ZorvFlowLayout.hpp"
#include "ZorvKit/Design/ZorvFont.hpp"
#include "ZorvKit/Design/ZorvQtColor.hpp"
#include "ZorvKit/DesignData/ZorvGlassTokens.hpp"
#include "ZorvKit/UI/ZorvPlainLabel.hpp"
#include "ZorvKit/UI/ZorvSpinner.hpp"
#include "ZorvKit/UI/ZorvSuiteViewFonts.hpp"
#include "ZorvKitCloud/UI/Credits/ZorvAppBudgetEditorBlock.hpp"
#include "ZorvKitCloud/UI/Credits/ZorvAppBudgetSummaryBlock.hpp"
#include "ZorvKitCloud/UI/Credits/ZorvCreditsAuthBlock.hpp"
#include "ZorvKitCloud/UI/Credits/ZorvCreditsPillPresentation.hpp"
#include "ZorvKitCloud/UI/Credits/ZorvCreditsViewCommon.hpp"
#include "ZorvKitCloud/UI/Credits/ZorvCreditsWidgets.hpp"
#include "ZorvKitCloud/UI/Credits/ZorvStoreChangeSignal.hpp"
#include "ZorvKitCloud/ZorvCreditsAccountStore.hpp"

#include <QBoxLayout>
#include <QLabel>
#include <QPainter>

namespace zorv {

namespace {

// Shows what a redraw added once it is done, whichever way it ends.
struct ShowAddedOnExit {
    QWidget* widget;
    ~ShowAddedOnExit() { showAddedChildren(widget); }
};

} // namespace

ZorvCreditsWalletPopover::ZorvCreditsWalletPopover(std::shared_ptr<ZorvCreditsAccountStore> store,
                                                   ZorvColor accentColor, std::optional<ZorvLanguage> language,
                                                   QWidget* parent)
    : QWidget(parent), store_(std::move(store)), accentColor_(accentColor), languageOverride_(language) {
    setFixedWidth(fixedWidth);
    column_ = new QVBoxLayout(this);
    column_->setContentsMargins(14, 14, 14, 14);
    column_->setSpacing(12);
    connect(&ZorvStoreChangeSignal::of(store_), &ZorvStoreChangeSignal::changed, this,
            &ZorvCreditsWalletPopover::rebuild);
    connect(&uiState_, &ZorvLanguageAwareUIState::changed, this, [this] {
        // The embedded blocks take their language when made: a new language makes them again.
        editor_ = nullptr;
        auth_ = nullptr;
        // With both pointers cleared, rebuild no longer recognises the old blocks in the column;
        // it deletes them like the other widgets and makes new ones.
        rebuild();
    });
    // Gives the popover its content and size at once; the pill reads sizeHint right after
    // construction.
    rebuild();
}

ZorvLanguage ZorvCreditsWalletPopover::language() const {
    (void)uiState_.languageRevision();
    return languageOverride_.value_or(ZorvLanguage::current());
}

void ZorvCreditsWalletPopover::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), toQColor(ZorvColor::rgb(18, 21, 40).withOpacity(0.97)));
}

void ZorvCreditsWalletPopover::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // The pill asks too, but only when the pill itself is shown; this covers a popover opened long
    // after that.
    store_->refreshIfStale(300);
}

void ZorvCreditsWalletPopover::rebuild() {
    // The embedded editor and sign-in block are lifted out and put back: a field being typed into keeps
    // its cursor and the keyboard focus.
    const ZorvFieldFocusKeeper keepFocus(this);
    // Declared after keepFocus and so destroyed before it: the added children are shown by the
    // time the focus keeper ends.
    const ShowAddedOnExit showAdded{this};
    const ZorvLanguage lang = language();
    // One snapshot serves the whole run, so the model, the spinner and the budget summary agree.
    const auto inputs = ZorvCreditsAccountInputs::of(*store_);
    const auto model = ZorvCreditsWalletModel::make(inputs, lang);
    auto t = [lang](std::string_view en, std::string_view tr) { return ZorvCreditsViewCommon::text(en, tr, lang); };

    // The blocks with a state of their own survive a redraw; the rest is made again.
    if (editor_ != nullptr && (!model.showsAccount)) {
        editor_->deleteLater();
        editor_ = nullptr;
    }
    // The sign-in block lasts only as long as the account state it was made for; when that flips,
    // a new one is made.
    if (auth_ != nullptr && authShownSignedIn_ != model.showsAccount) {
        auth_->deleteLater();
        auth_ = nullptr;
    }
    // takeAt hands over the layout item, not its widget: deleting the item leaves the widget a
    // child of this popover, so it needs its own removal. Widgets go by deleteLater because a
    // click on one of them may be what set off the rebuild.
    while (QLayoutItem* item = column_->takeAt(0)) {
        QWidget* widget = item->widget();
        if (widget != nullptr && (widget == editor_ || widget == auth_)) {
            // Once lifted out, the block has no parent until addWidget takes it in again, so this
            // same run must put it back in the column.
            widget->setParent(nullptr);
        } else if (widget != nullptr) {
            widget->hide();
            widget->deleteLater();
        } else if (item->layout() != nullptr) {
            // A nested layout does not own the widgets in it, so they are cleared out before the
            // layout is deleted.
            clearLayout(item->layout());
        }
        delete item;
    }

    auto* header = new QHBoxLayout;
    header->setSpacing(8);
    header->addWidget(new ZorvDotView(8, model.dotColour));
    header->addWidget(makePlainLabel(model.title, zorvSystemFont(13.5, QFont::Bold), ZorvGlassTokens::textPrimary));
    header->addStretch(1);
    if (inputs.isRefreshing) {
        header->addWidget(new ZorvSpinner(10, ZorvGlassTokens::textSecondary));
    } else {
        auto* refresh = new ZorvPlainRowButton;
        auto* refreshLayout = new QHBoxLayout(refresh);
        refreshLayout->setContentsMargins(0, 0, 0, 0);
        refreshLayout->addWidget(new ZorvSymbolView("arrow.clockwise", 12, ZorvGlassTokens::textSecondary));
        refresh->setToolTip(QString::fromStdString(model.refreshTooltip));
        // The handler holds its own share of the store and does not touch the popover's members.
        connect(refresh, &QAbstractButton::clicked, this, [store = store_] { store->refresh(); });
        header->addWidget(refresh);
    }
    column_->addLayout(header);

    auto glass = [](const std::string& title) {
        return new ZorvButton(QString::fromStdString(title), ZorvGlassButtonStyle{false});
    };
    auto flowOf = [](std::initializer_list<QWidget*> buttons) {
        auto* holder = new QWidget;
        auto* flow = new ZorvFlowLayout(7, 7, holder);
        for (QWidget* button : buttons) {
            flow->addWidget(button);
        }
        return holder;
    };
    if (model.showsAccount) {
        auto* card = new ZorvRoundedPanel(10.0, ZorvGlassTokens::surface1, ZorvGlassTokens::borderSubtle);
        auto* cardColumn = new QVBoxLayout(card);
        cardColumn->setContentsMargins(10, 10, 10, 10);
        cardColumn->setSpacing(4);
        auto* balance = new QHBoxLayout;
        balance->setSpacing(8);
        balance->addWidget(
            makePlainLabel(model.balanceText, zorvMonospacedFont(22, QFont::Bold), ZorvGlassTokens::textPrimary), 0,
            Qt::AlignBaseline);
        balance->addWidget(makePlainLabel(model.dollarText, zorvMonospacedFont(11.5), ZorvGlassTokens::textSecondary),
                           0, Qt::AlignBaseline);
        balance->addStretch(1);
        cardColumn->addLayout(balance);
        auto* second = new QHBoxLayout;
        second->setSpacing(6);
        if (model.email) {
            QLabel* email = makePlainLabel(*model.email, zorvSystemFont(11.5), ZorvGlassTokens::textSecondary);
            // An address wider than 220 pixels loses its middle, so its start and end stay
            // readable; the tooltip has it in full.
            email->setText(email->fontMetrics().elidedText(email->text(), Qt::ElideMiddle, 220));
            email->setToolTip(QString::fromStdString(*model.email));
            second->addWidget(email);
        }
        if (model.heldText) {
            second->addWidget(makePlainLabel(*model.heldText, zorvMonospacedFont(10.5), ZorvGlassTokens::textMuted));
        }
        second->addStretch(1);
        cardColumn->addLayout(second);
        column_->addWidget(card);

        column_->addWidget(new ZorvAppBudgetSummaryBlock(
            ZorvBudgetSummaryModel::make(inputs.currentAppName, inputs.currentAppBudget, inputs.budgetWarnings, lang)));
        column_->addWidget(makeDivider());
        if (editor_ == nullptr) {
            editor_ = new ZorvAppBudgetEditorBlock(store_, lang);
        }
        column_->addWidget(editor_);
        // Taking the parent away hid the editor, so a reused one has to be shown again.
        editor_->show();
        column_->addWidget(makeDivider());

        auto* topUp = new ZorvButton(QString::fromStdString(t("Top Up ↗", "Kredi Yükle ↗")), ZorvPrimaryButtonStyle{});
        // A captured lang does not go stale: a language change runs rebuild, which makes this
        // button anew.
        connect(topUp, &QAbstractButton::clicked, this, [store = store_, lang] { store->openTopUpPage(lang); });
        auto* portal = glass(t("Manage in Portal ↗", "Portalda Yönet ↗"));
        connect(portal, &QAbstractButton::clicked, this, [store = store_, lang] { store->openBudgetsPage(lang); });
        auto* refresh = glass(t("Refresh", "Yenile"));
        refresh->setEnabled(!inputs.isRefreshing);
        connect(refresh, &QAbstractButton::clicked, this, [store = store_] { store->refresh(); });
        auto* signOut = glass(t("Sign Out", "Çıkış"));
        connect(signOut, &QAbstractButton::clicked, this, [store = store_] { store->signOut(); });
        column_->addWidget(flowOf({topUp, portal, refresh, signOut}));
    } else {
        column_->addWidget(makeWrappingLabel(model.invitation, zorvSystemFont(11.5), ZorvGlassTokens::textSecondary));
    }
    if (auth_ == nullptr) {
        auth_ = new ZorvCreditsAuthBlock(store_, accentColor_, lang, true);
        // Remembers which account state the block was made for, for the comparison in the next
        // run.
        authShownSignedIn_ = model.showsAccount;
    }
    column_->addWidget(auth_);
    auth_->show();
    // Without an account, top-up and portal stay reachable as glass buttons below the sign-in
    // block.
    if (!model.showsAccount) {
        column_->addWidget(makeDivider());
        auto* topUp = glass(t("Top Up ↗", "Kredi Yükle ↗"));
        connect(topUp, &QAbstractButton::clicked, this, [store = store_, lang] { store->openTopUpPage(lang); });
        auto* portal = glass(t("Manage in Portal ↗", "Portalda Yönet ↗"));
        connect(portal, &QAbstractButton::clicked, this, [store = store_, lang] { store->openBudgetsPage(lang); });
        column_->addWidget(flowOf({topUp, portal}));
    }
    if (model.banner) {
        column_->addWidget(makeErrorBanner(*model.banner, 11, 8));
    }
    // The width is fixed, so only the height follows the new content.
    adjustSize();
}

} // namespace zorv
