#pragma once

#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>

namespace zorv {

// Where the current catalog came from.
enum class ZorvAICatalogOrigin { remote, localCache, bundled };
std::string_view rawValue(ZorvAICatalogOrigin origin);
// Exact raw values only, letter case included.
bool fromRawValue(std::string_view text, ZorvAICatalogOrigin& origin);

// How and when the current catalog was obtained; kept in "sync-meta.json". The two times are
// whole-second UTC ISO 8601 texts, kept as texts.
struct ZorvAIModelSyncMeta {
    std::optional<std::string> etag;
    std::optional<std::string> lastSyncedAt;
    std::optional<std::string> lastCheckedAt;
    std::string sourceUrl;
    std::optional<std::string> catalogVersion;
    ZorvAICatalogOrigin origin = ZorvAICatalogOrigin::bundled;

    bool operator==(const ZorvAIModelSyncMeta&) const = default;
};

void from_json(const nlohmann::json& json, ZorvAIModelSyncMeta& value);
void to_json(nlohmann::json& json, const ZorvAIModelSyncMeta& value);

} // namespace zorv
