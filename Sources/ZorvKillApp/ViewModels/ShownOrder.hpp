#pragma once

#include <algorithm>
#include <cstddef>
#include <optional>
#include <unordered_map>
#include <vector>

namespace zorv::app {

// `fresh` in the order `shown` had, each entry named by `keyOf`: entries still there keep their places
// relative to one another, new ones follow after them in their own order. A list the user works on is
// published this way, so a refresh never moves a row under the pointer or the keyboard.
template <class Entry, class KeyOf>
std::vector<Entry> inShownOrder(const std::vector<Entry>& shown, std::vector<Entry> fresh, KeyOf keyOf) {
    using Key = decltype(keyOf(fresh.front()));
    std::unordered_map<Key, std::size_t> place;
    place.reserve(shown.size());
    for (std::size_t index = 0; index < shown.size(); ++index) {
        place.emplace(keyOf(shown[index]), index);
    }
    const std::size_t end = shown.size();
    const auto placeOf = [&place, &keyOf, end](const Entry& entry) {
        const auto found = place.find(keyOf(entry));
        return found == place.end() ? end : found->second;
    };
    std::stable_sort(fresh.begin(), fresh.end(),
                     [&placeOf](const Entry& a, const Entry& b) { return placeOf(a) < placeOf(b); });
    return fresh;
}

// The rows of a list held under the user after a refresh, and the keys of the rows whose entries
// have gone.
template <class Entry, class Key> struct HeldRows {
    std::vector<Entry> rows;
    std::vector<Key> gone;
};

// `fresh` published under the user without a row moving: every shown row keeps its place, with its
// entry as `fresh` has it, else as `current` (`std::optional<Entry>(key)`, what the source holds
// beyond the list, e.g. before filters) has it; else it stays as shown and its key is named gone.
// Entries new to the list follow in their own order. A row that leaves the list only when the hold
// ends never draws the rows below it up under a resting pointer.
template <class Entry, class KeyOf, class Current>
auto heldInPlace(const std::vector<Entry>& shown, const std::vector<Entry>& fresh, KeyOf keyOf, Current current) {
    using Key = decltype(keyOf(shown.front()));
    std::unordered_map<Key, std::size_t> freshPlace;
    freshPlace.reserve(fresh.size());
    for (std::size_t index = 0; index < fresh.size(); ++index) {
        freshPlace.emplace(keyOf(fresh[index]), index);
    }
    HeldRows<Entry, Key> held;
    held.rows.reserve(shown.size() + fresh.size());
    std::vector<bool> placed(fresh.size(), false);
    for (const Entry& entry : shown) {
        const Key key = keyOf(entry);
        if (const auto found = freshPlace.find(key); found != freshPlace.end()) {
            held.rows.push_back(fresh[found->second]);
            placed[found->second] = true;
        } else if (std::optional<Entry> now = current(key)) {
            held.rows.push_back(std::move(*now));
        } else {
            held.rows.push_back(entry);
            held.gone.push_back(key);
        }
    }
    for (std::size_t index = 0; index < fresh.size(); ++index) {
        if (!placed[index]) {
            held.rows.push_back(fresh[index]);
        }
    }
    return held;
}

} // namespace zorv::app
