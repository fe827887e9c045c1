/*
 * Offers the language choice in two forms, a capsule button with a popup menu and a combo box with
 * an optional title. Both take their rows from `state_.entries` and pass the user's pick to
 * `state_.choose` together with `onSelect_`. Both set the first entry apart with a separator. The
 * button syncs and rebuilds its menu at every opening, while the combo box syncs when shown and
 * refills only if the sync reports true.
 */
#include "ZorvKit/UI/ZorvLanguagePicker.hpp"

#include "ZorvKit/Design/ZorvFont.hpp"
#include "ZorvKit/DesignData/ZorvGlassTokens.hpp"
#include "ZorvKit/Localization/ZorvTextFunction.hpp"
#include "ZorvKit/UI/ZorvCapsuleLabel.hpp"
#include "ZorvKit/UI/ZorvPlainLabel.hpp"
#include "ZorvKit/UI/ZorvSuiteViewFonts.hpp"
#include "ZorvKit/UI/ZorvSymbolGlyph.hpp"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLocale>
#include <QMenu>
#include <QPainter>
#include <QPixmap>

namespace zorv {

namespace {

QPixmap checkPixmap(const QColor& colour) {
    // The glyph's 24-pixel square starts at 4, which leaves a clear margin of 4 on every side of
    // the 32.
    QPixmap pixmap(32, 32);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    paintSymbolGlyph(painter, QRectF(4, 4, 24, 24), "checkmark", colour);
    return pixmap;
}

// The menu's check mark, drawn by us so it shows whatever the icon theme, in the colours the menu
// draws its own text with: its text colour on a resting entry, the highlighted text colour on the
// entry under the pointer.
QIcon checkIcon(const QPalette& menuPalette) {
    QIcon icon;
    icon.addPixmap(checkPixmap(menuPalette.color(QPalette::Active, QPalette::Text)), QIcon::Normal);
    icon.addPixmap(checkPixmap(menuPalette.color(QPalette::Active, QPalette::HighlightedText)), QIcon::Active);
    icon.addPixmap(checkPixmap(menuPalette.color(QPalette::Active, QPalette::HighlightedText)), QIcon::Selected);
    return icon;
}

std::string languageTitle(ZorvLanguage language) {
    return zorvText("Language", "Dil", {}, language);
}

} // namespace

Qt::LayoutDirection zorvLayoutDirection(ZorvLanguage language) {
    return language.isRTL() ? Qt::RightToLeft : Qt::LeftToRight;
}

void zorvLocaleEnvironment(QWidget& widget, ZorvLanguage language) {
    widget.setLocale(QLocale(QString::fromStdString(language.locale())));
}

void zorvContentLayoutDirection(QWidget& widget, ZorvLanguage language) {
    widget.setLayoutDirection(zorvLayoutDirection(language));
}

ZorvLanguageMenuButton::ZorvLanguageMenuButton(ZorvLanguage language, ZorvLanguagePickerState::OnSelect onSelect,
                                               QWidget* parent)
    : QWidget(parent), language_(language), onSelect_(std::move(onSelect)) {
    ZorvCapsuleLook look;
    look.symbol = "globe";
    look.symbolSize = 11;
    look.font = zorvSystemFont(11, QFont::DemiBold);
    look.textColour = ZorvGlassTokens::textPrimary;
    look.fill = ZorvGlassTokens::surface2;
    look.border = ZorvGlassTokens::borderSubtle;
    look.spacing = 4;
    look.horizontalPadding = 8;
    look.verticalPadding = 4;
    // Shows the short code of the language; the tooltip carries the full word in that same
    // language.
    label_ = new ZorvCapsuleLabel(QString::fromStdString(language.shortCode()), look, this);
    label_->setClickable(true);
    label_->setToolTip(QString::fromStdString(languageTitle(language)));
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(label_);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Preferred);
    menu_ = new QMenu(this);
    rebuildMenu();
    connect(label_, &ZorvCapsuleLabel::clicked, this, &ZorvLanguageMenuButton::openMenu);
}

void ZorvLanguageMenuButton::rebuildMenu() {
    // Clearing deletes the actions the menu owns, and their connections go with them, so repeated
    // rebuilding does not make one click choose twice.
    menu_->clear();
    // Taken anew at each rebuild, so the mark follows a palette that has changed since.
    const QIcon check = checkIcon(menu_->palette());
    bool first = true;
    for (const auto& entry : state_.entries(language_)) {
        QAction* action = menu_->addAction(QString::fromStdString(entry.label));
        if (entry.marked) {
            action->setIcon(check);
        }
        // Copied for the lambda, which runs long after the loop and its `entry` are gone.
        const auto selection = entry.selection;
        connect(action, &QAction::triggered, this, [this, selection] { state_.choose(selection, onSelect_); });
        if (first) {
            menu_->addSeparator();
            first = false;
        }
    }
}

void ZorvLanguageMenuButton::openMenu() {
    // Must come before the rebuild, which reads its marks from the state.
    state_.syncFromDefaults();
    rebuildMenu();
    // Opens at the button's lower-left corner. `popup` returns at once, and the pick arrives later
    // through `triggered`.
    menu_->popup(mapToGlobal(QPoint(0, height())));
}

ZorvLanguagePicker::ZorvLanguagePicker(std::optional<std::string> title, ZorvLanguage language, bool showTitle,
                                       ZorvLanguagePickerState::OnSelect onSelect, QWidget* parent)
    : QWidget(parent), language_(language), onSelect_(std::move(onSelect)) {
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(8);
    if (showTitle) {
        layout->addWidget(makePlainLabel(title.value_or(languageTitle(language)),
                                         zorvSystemFont(ZorvTextStyle::callout), ZorvGlassTokens::textPrimary));
    }
    combo_ = new QComboBox(this);
    // Without a title the combo box stands alone and gets a width between 190 and 260; with one,
    // the stretch added below takes up the spare room instead.
    if (!showTitle) {
        combo_->setMinimumWidth(190);
        combo_->setMaximumWidth(260);
    }
    layout->addWidget(combo_);
    if (showTitle) {
        layout->addStretch(1);
    }
    refill();
    // `activated` comes from the user's choice only, not from `setCurrentIndex`, and it also fires
    // when the current row is picked again.
    connect(combo_, &QComboBox::activated, this, [this](int index) {
        // Row 1 is the separator and stands for no entry.
        if (filling_ || index < 0 || index == 1) {
            return;
        }
        // Entries after the separator sit one row further down.
        const auto entries = state_.entries(language_);
        // With three entries the rows are 0, separator, 2, 3: row 0 is entry 0 and row 3 is entry
        // 2. The size check below covers a list that is shorter now than when the box was filled.
        const auto entry = static_cast<std::size_t>(index == 0 ? 0 : index - 1);
        if (entry < entries.size()) {
            state_.choose(entries[entry].selection, onSelect_);
        }
    });
}

void ZorvLanguagePicker::refill() {
    filling_ = true;
    combo_->clear();
    const auto entries = state_.entries(language_);
    const auto chosen = state_.selection(language_);
    // Stays 0 when no entry matches the selection, so the first row is then shown.
    int current = 0;
    for (std::size_t i = 0; i < entries.size(); ++i) {
        combo_->addItem(QString::fromStdString(entries[i].label));
        if (entries[i].selection == chosen) {
            current = static_cast<int>(i);
        }
    }
    // Inserted after the loop, so that `current` counts entries, not rows. Entry 2 then becomes
    // row 3, the reverse of the step in the `activated` handler; the two must change together.
    combo_->insertSeparator(1);
    // The separator shifts every language entry by one.
    combo_->setCurrentIndex(current == 0 ? 0 : current + 1);
    filling_ = false;
}

void ZorvLanguagePicker::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // Picks up a choice made elsewhere while this picker was hidden.
    if (state_.syncFromDefaults()) {
        refill();
    }
}

} // namespace zorv
