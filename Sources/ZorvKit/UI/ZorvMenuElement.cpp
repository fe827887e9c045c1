/*
 * Builds menu descriptions as plain values whose texts, conditions and submenu contents are
 * callbacks, so they are worked out when a menu asks for them and not when the description is
 * made. The factories fill in only the fields their kind uses and leave the rest at their
 * defaults. The language submenu is put together from the same factories: its items are made
 * afresh on each request, and choosing one stores the preference before the host's callback hears
 * of it.
 */
#include "ZorvKit/UI/ZorvMenuElement.hpp"

#include "ZorvKit/Localization/ZorvTextFunction.hpp"

#include <QString>

namespace zorv {

// Tests each modifier bit on its own, so masks combine and bits other than these three are
// ignored. For example, "q" with 0x120000 holds the command bit 0x100000 and the shift bit
// 0x20000, and gives Ctrl+Shift+Q.
QKeySequence zorvKeySequence(std::string_view keyEquivalent, std::uint32_t modifiers) {
    if (keyEquivalent.empty()) {
        return {};
    }
    Qt::KeyboardModifiers held;
    if (modifiers & zorvKeyModifiers::command) {
        held |= Qt::ControlModifier;
    }
    if (modifiers & zorvKeyModifiers::option) {
        held |= Qt::AltModifier;
    }
    if (modifiers & zorvKeyModifiers::shift) {
        held |= Qt::ShiftModifier;
    }
    // The delete key of menu descriptions (DEL or backspace) is the Backspace key.
    if (keyEquivalent == "\x7f" || keyEquivalent == "\b") {
        return QKeySequence(QKeyCombination(held, Qt::Key_Backspace));
    }
    // Qt's key codes for printable keys are the upper-case characters themselves.
    const QString key = QString::fromUtf8(keyEquivalent.data(), qsizetype(keyEquivalent.size())).toUpper();
    // Only the first UTF-16 unit of the upper-cased text is used, so a longer key equivalent is
    // cut to its first character. For "q" this is 'Q', 0x51, the value of Qt::Key_Q; "," has no
    // upper case and stays as it is.
    return QKeySequence(QKeyCombination(held, Qt::Key(key.at(0).unicode())));
}

ZorvMenuElement ZorvMenuElement::item(ZorvTextProvider title, std::string keyEquivalent, std::uint32_t modifiers,
                                      ZorvMenuCondition isEnabled, ZorvMenuCondition isHidden, bool skipWhenEditingText,
                                      ZorvMenuAction action) {
    ZorvMenuElement element;
    element.kind = Kind::item;
    element.title = std::move(title);
    element.keyEquivalent = std::move(keyEquivalent);
    element.modifiers = modifiers;
    element.isEnabled = std::move(isEnabled);
    element.isHidden = std::move(isHidden);
    element.skipWhenEditingText = skipWhenEditingText;
    element.action = std::move(action);
    return element;
}

// Title and action stay empty callbacks, so code that walks a menu must look at the kind before
// calling them.
ZorvMenuElement ZorvMenuElement::divider(ZorvMenuCondition isHidden) {
    ZorvMenuElement element;
    element.kind = Kind::divider;
    element.isHidden = std::move(isHidden);
    return element;
}

ZorvMenuElement ZorvMenuElement::submenu(ZorvTextProvider title, std::function<std::vector<ZorvMenuElement>()> items) {
    ZorvMenuElement element;
    element.kind = Kind::submenu;
    element.title = std::move(title);
    element.items = std::move(items);
    return element;
}

namespace {

// The mark is part of the title text, since an element has no checked state of its own.
const std::string checkMark = "\u2713 ";

// Reads the language and the stored preference once per call, so all rows of one list agree with
// each other. `current` is called without a test and must not be empty.
std::vector<ZorvMenuElement> languageItems(const std::function<ZorvLanguage()>& current,
                                           const std::function<void(ZorvLanguage)>& onSelect) {
    const ZorvLanguage language = current();
    const ZorvLanguage systemMatch = ZorvLanguage::systemResolved();
    const bool followsSystem =
        QString::fromStdString(ZorvLanguage::storedPreferenceCode())
            .compare(QLatin1String(ZorvLanguage::systemPreferenceCode.data()), Qt::CaseInsensitive) == 0;
    std::vector<ZorvMenuElement> items;
    const std::string systemTitle = (followsSystem ? checkMark : std::string()) +
                                    zorvText("System Language", "Sistem Dili", {}, language) + " (" +
                                    std::string(systemMatch.nativeName()) + ")";
    items.push_back(ZorvMenuElement::item([systemTitle] { return systemTitle; }, "", 0, {}, {}, false,
                                          [onSelect] {
                                              // The inner callback borrows `onSelect` by reference
                                              // from the action, so it has to run before
                                              // applyFollowSystem returns.
                                              ZorvLanguage::applyFollowSystem([&onSelect] {
                                                  if (onSelect) {
                                                      onSelect(ZorvLanguage::systemResolved());
                                                  }
                                              });
                                          }));
    items.push_back(ZorvMenuElement::divider());
    for (const ZorvLanguage choice : ZorvLanguage::sortedCases()) {
        // At most one row gets the mark: while the system is followed, the row of the language in
        // force stays plain and the first item carries it.
        const std::string title =
            (!followsSystem && choice == language ? checkMark : std::string()) + choice.displayName();
        items.push_back(ZorvMenuElement::item([title] { return title; }, "", 0, {}, {}, false,
                                              [choice, onSelect] {
                                                  // Stored first, so a callback that reads the current
                                                  // language finds the new choice.
                                                  ZorvLanguage::setCurrent(choice);
                                                  if (onSelect) {
                                                      onSelect(choice);
                                                  }
                                              }));
    }
    return items;
}

} // namespace

ZorvMenuElement ZorvMenuElement::languageSubmenu(std::function<ZorvLanguage()> current,
                                                 std::function<void(ZorvLanguage)> onSelect) {
    // Both callbacks keep their own copy of `current`, and the title asks it on each call, so the
    // submenu's name follows a language change.
    return submenu([current] { return zorvText("Language", "Dil", {}, current()); },
                   [current, onSelect] { return languageItems(current, onSelect); });
}

} // namespace zorv
