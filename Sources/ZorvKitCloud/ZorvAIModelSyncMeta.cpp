/*
 * Turns the catalog's sync record and its origin into JSON and back. The origin travels as text:
 * writing it and the search in `fromRawValue` both go through `rawValue`, so each spelling is kept
 * in one place.
 */
#include "ZorvKitCloud/ZorvAIModelSyncMeta.hpp"

#include "ZorvKit/Utilities/ZorvJSON.hpp"

namespace zorv {

std::string_view rawValue(ZorvAICatalogOrigin origin) {
    switch (origin) {
    case ZorvAICatalogOrigin::remote:
        return "remote";
    case ZorvAICatalogOrigin::localCache:
        return "localCache";
    case ZorvAICatalogOrigin::bundled:
        return "bundled";
    }
    return "bundled";
}

bool fromRawValue(std::string_view text, ZorvAICatalogOrigin& origin) {
    // A new enumerator needs a place in this list, or its text can be written but not read back.
    for (auto candidate :
         {ZorvAICatalogOrigin::remote, ZorvAICatalogOrigin::localCache, ZorvAICatalogOrigin::bundled}) {
        if (rawValue(candidate) == text) {
            origin = candidate;
            return true;
        }
    }
    return false;
}

// `sourceUrl` and `origin` are the two keys a record cannot do without; the other four may be
// absent.
void from_json(const nlohmann::json& json, ZorvAIModelSyncMeta& value) {
    value.etag = json::optional<std::string>(json, "etag");
    value.lastSyncedAt = json::optional<std::string>(json, "lastSyncedAt");
    value.lastCheckedAt = json::optional<std::string>(json, "lastCheckedAt");
    value.sourceUrl = json::required<std::string>(json, "sourceUrl");
    value.catalogVersion = json::optional<std::string>(json, "catalogVersion");
    value.origin = json::required<ZorvAICatalogOrigin>(json, "origin");
}

void to_json(nlohmann::json& json, const ZorvAIModelSyncMeta& value) {
    json = nlohmann::json::object();
    // An absent field leaves its key out of the object instead of writing null.
    auto putPresent = [&](const char* key, const std::optional<std::string>& field) {
        if (field) {
            json[key] = *field;
        }
    };
    putPresent("etag", value.etag);
    putPresent("lastSyncedAt", value.lastSyncedAt);
    putPresent("lastCheckedAt", value.lastCheckedAt);
    json["sourceUrl"] = value.sourceUrl;
    putPresent("catalogVersion", value.catalogVersion);
    json["origin"] = std::string(rawValue(value.origin));
}

} // namespace zorv
