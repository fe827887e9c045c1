#pragma once

#include "ZorvKit/Localization/ZorvLanguage.hpp"
#include "ZorvKit/UI/ZorvLanguagePickerState.hpp"

#include <QWidget>
#include <functional>
#include <optional>
#include <string>

class QComboBox;
class QMenu;

namespace zorv {

class ZorvCapsuleLabel;

// Right to left for the languages written that way (Arabic, Persian, Hebrew), else left to right.
Qt::LayoutDirection zorvLayoutDirection(ZorvLanguage language);
// Gives a widget tree the locale named by the language's code.
void zorvLocaleEnvironment(QWidget& widget, ZorvLanguage language);
// Gives a widget tree the language's writing direction.
void zorvContentLayoutDirection(QWidget& widget, ZorvLanguage language);

// The header's compact language menu: a globe and the short code on a capsule; its menu offers
// following the system and every interface language, with the choice in force marked.
class ZorvLanguageMenuButton : public QWidget {
    Q_OBJECT
public:
    ZorvLanguageMenuButton(ZorvLanguage language, ZorvLanguagePickerState::OnSelect onSelect,
                           QWidget* parent = nullptr);

    ZorvLanguagePickerState& uiState() { return state_; }
    // The menu as it is offered now (rebuilt from the state each time it opens).
    QMenu* menu() const { return menu_; }
    ZorvCapsuleLabel* label() const { return label_; }
    void openMenu();

private:
    void rebuildMenu();

    ZorvLanguage language_;
    ZorvLanguagePickerState::OnSelect onSelect_;
    ZorvLanguagePickerState state_;
    ZorvCapsuleLabel* label_;
    QMenu* menu_;
};

// The same choice as a pop-up menu control, with or without its title.
class ZorvLanguagePicker : public QWidget {
    Q_OBJECT
public:
    ZorvLanguagePicker(std::optional<std::string> title, ZorvLanguage language, bool showTitle,
                       ZorvLanguagePickerState::OnSelect onSelect, QWidget* parent = nullptr);

    ZorvLanguagePickerState& uiState() { return state_; }
    QComboBox* comboBox() const { return combo_; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    void refill();

    ZorvLanguage language_;
    ZorvLanguagePickerState::OnSelect onSelect_;
    ZorvLanguagePickerState state_;
    QComboBox* combo_;
    bool filling_ = false;
};

} // namespace zorv
