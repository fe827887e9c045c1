#pragma once

#include <map>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>

namespace zorv {

// One language pack file: translations of one language by key or English text, and translated
// patterns for texts built at run time. The file name, not `code`, decides the language.
struct ZorvLocalizationPack {
    std::string code;
    std::string nativeName;
    std::string englishName;
    bool isRTL = false;
    std::map<std::string, std::string> strings;
    std::map<std::string, std::string> templates;

    bool operator==(const ZorvLocalizationPack&) const = default;

    // A pack file's JSON text in either form: the full pack when it has strings or templates,
    // otherwise a flat object of text to text read as its strings. None when it is neither.
    static std::optional<ZorvLocalizationPack> decodeFile(std::string_view text);

    // A flat object of text to text; throws `zorv::json::JsonReadError` when it is not one.
    static std::map<std::string, std::string> readFlatMap(const nlohmann::json& value);
};

// Every key is optional when read (null counts as missing), but a present key must have the right
// type; all six keys are written.
void to_json(nlohmann::json& json, const ZorvLocalizationPack& pack);
void from_json(const nlohmann::json& json, ZorvLocalizationPack& pack);

} // namespace zorv
