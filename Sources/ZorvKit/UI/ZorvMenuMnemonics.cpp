#include "ZorvKit/UI/ZorvMenuMnemonics.hpp"

#include <QSet>
#include <optional>

namespace zorv {

namespace {

bool startsWord(const QString& title, qsizetype index) {
    return index == 0 || !title.at(index - 1).isLetterOrNumber();
}

// The position of the letter that marks `title`: a free word-initial letter first, else any free one.
std::optional<qsizetype> pickLetter(const QString& title, const QSet<QString>& taken) {
    std::optional<qsizetype> fallback;
    for (qsizetype i = 0; i < title.size(); ++i) {
        const QChar character = title.at(i);
        // Surrogate halves and marks cannot be typed as one key.
        if (!character.isLetterOrNumber() || character.isSurrogate()) {
            continue;
        }
        if (taken.contains(QString(character).toCaseFolded())) {
            continue;
        }
        if (startsWord(title, i)) {
            return i;
        }
        if (!fallback) {
            fallback = i;
        }
    }
    return fallback;
}

} // namespace

QStringList zorvMnemonicTitles(const QStringList& plainTitles) {
    QSet<QString> taken;
    QStringList marked;
    marked.reserve(plainTitles.size());
    for (const QString& title : plainTitles) {
        const auto letter = pickLetter(title, taken);
        QString result;
        for (qsizetype i = 0; i < title.size(); ++i) {
            if (letter && *letter == i) {
                result += QLatin1Char('&');
            }
            result += title.at(i);
            if (title.at(i) == QLatin1Char('&')) {
                result += QLatin1Char('&');
            }
        }
        if (letter) {
            taken.insert(QString(title.at(*letter)).toCaseFolded());
        }
        marked << result;
    }
    return marked;
}

QString zorvPlainMenuTitle(const QString& markedTitle) {
    QString plain;
    plain.reserve(markedTitle.size());
    for (qsizetype i = 0; i < markedTitle.size(); ++i) {
        if (markedTitle.at(i) == QLatin1Char('&')) {
            // "&&" is one ampersand; a lone one only marks the letter after it.
            if (i + 1 < markedTitle.size() && markedTitle.at(i + 1) == QLatin1Char('&')) {
                plain += QLatin1Char('&');
                ++i;
            }
            continue;
        }
        plain += markedTitle.at(i);
    }
    return plain;
}

} // namespace zorv
