#pragma once

#include <QString>
#include <QStringList>

namespace zorv {

// Keyboard mnemonics for one menu bar or one menu: each title gets a letter of its own (Alt+letter on
// the bar, the letter alone in an open menu), preferring the first letter of a word, then any other
// letter, in the order the titles stand; a title whose letters are all taken gets none.

// Titles as the user reads them (an ampersand is a character), marked for Qt: every ampersand doubled
// and the chosen letter preceded by one. An empty title stays empty.
QStringList zorvMnemonicTitles(const QStringList& plainTitles);

// A marked title as the user reads it: the mnemonic mark dropped and doubled ampersands made single.
QString zorvPlainMenuTitle(const QString& markedTitle);

} // namespace zorv
