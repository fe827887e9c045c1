#pragma once

#include <algorithm>
#include <cstddef>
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

} // namespace zorv::app
