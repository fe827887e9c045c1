/*
 * Reads and writes language packs as JSON. decodeFile first tries the full form, an object with
 * strings and templates maps, then a flat object of keys and texts. Entries of the wrong type
 * raise a JsonReadError naming the key, and a failed flat read ends as none.
 */
#include "ZorvKit/Localization/ZorvLocalizationPack.hpp"

#include "ZorvKit/Utilities/ZorvJSON.hpp"

namespace zorv {

// All or nothing: a single entry that is not a string rejects the whole map.
std::map<std::string, std::string> ZorvLocalizationPack::readFlatMap(const nlohmann::json& value) {
    if (!value.is_object()) {
        throw json::JsonReadError("expected an object of texts");
    }
    std::map<std::string, std::string> map;
    for (const auto& [key, item] : value.items()) {
        if (!item.is_string()) {
            throw json::JsonReadError("\"" + key + "\": expected a string");
        }
        map.emplace(key, item.get<std::string>());
    }
    return map;
}

namespace {

// A missing or null map counts as empty, but one of the wrong type throws. The outer key is put in
// front of the message, so a bad entry "ok" under "strings" is reported with both names.
std::map<std::string, std::string> optionalMap(const nlohmann::json& object, const char* key) {
    auto found = object.find(key);
    if (found == object.end() || found->is_null()) {
        return {};
    }
    try {
        return ZorvLocalizationPack::readFlatMap(*found);
    } catch (const json::JsonReadError& error) {
        throw json::JsonReadError("\"" + std::string(key) + "\": " + error.what());
    }
}

} // namespace

void to_json(nlohmann::json& json, const ZorvLocalizationPack& pack) {
    json = nlohmann::json{{"code", pack.code},   {"nativeName", pack.nativeName}, {"englishName", pack.englishName},
                          {"isRTL", pack.isRTL}, {"strings", pack.strings},       {"templates", pack.templates}};
}

void from_json(const nlohmann::json& object, ZorvLocalizationPack& pack) {
    pack.code = json::valueOr<std::string>(object, "code", "");
    pack.nativeName = json::valueOr<std::string>(object, "nativeName", "");
    pack.englishName = json::valueOr<std::string>(object, "englishName", "");
    pack.isRTL = json::valueOr<bool>(object, "isRTL", false);
    pack.strings = optionalMap(object, "strings");
    pack.templates = optionalMap(object, "templates");
}

std::optional<ZorvLocalizationPack> ZorvLocalizationPack::decodeFile(std::string_view text) {
    auto value = json::parse(text);
    if (!value) {
        return std::nullopt;
    }
    // A pack counts as the full form only if it has at least one string or template; otherwise the
    // same JSON is tried as a flat file.
    if (auto pack = json::decode<ZorvLocalizationPack>(*value);
        pack && (!pack->strings.empty() || !pack->templates.empty())) {
        return pack;
    }
    // A flat file also reads as a pack with nothing in it; its entries are plain strings.
    try {
        // Only strings is filled here, so the language has to be known from elsewhere. An empty
        // object gives a pack without entries, not none.
        ZorvLocalizationPack flat;
        flat.strings = readFlatMap(*value);
        return flat;
    } catch (const json::JsonReadError&) {
        return std::nullopt;
    }
}

} // namespace zorv
