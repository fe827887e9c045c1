#include "ZorvPlatform/PreferredLanguages.hpp"

#include <algorithm>
#include <cstdlib>
#include <string_view>

namespace zorv::platform {
namespace {

// "de_DE.UTF-8@euro" → "de-DE"; empty for C, POSIX and empty values.
std::string localeTag(std::string_view value) {
    value = value.substr(0, value.find_first_of(".@"));
    if (value.empty() || value == "C" || value == "POSIX") {
        return {};
    }
    std::string tag(value);
    std::replace(tag.begin(), tag.end(), '_', '-');
    return tag;
}

void add(std::vector<std::string>& tags, std::string_view value) {
    auto tag = localeTag(value);
    if (!tag.empty() && std::find(tags.begin(), tags.end(), tag) == tags.end()) {
        tags.push_back(std::move(tag));
    }
}

std::string_view environment(const char* name) {
    const char* value = std::getenv(name);
    return value == nullptr ? std::string_view{} : std::string_view(value);
}

} // namespace

// gettext's order: the LANGUAGE priority list first, then the locale in force for messages
// (LC_ALL over LC_MESSAGES over LANG); the later ones still count as fallbacks.
std::vector<std::string> preferredLanguages() {
    std::vector<std::string> tags;
    std::string_view list = environment("LANGUAGE");
    while (!list.empty()) {
        auto colon = list.find(':');
        add(tags, list.substr(0, colon));
        list = colon == std::string_view::npos ? std::string_view{} : list.substr(colon + 1);
    }
    for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        add(tags, environment(name));
    }
    return tags;
}

} // namespace zorv::platform
