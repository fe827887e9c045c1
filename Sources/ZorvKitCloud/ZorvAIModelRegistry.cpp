/*
 * Supplies the model catalog from memory, the cache files or the bundled resource, renews it over
 * HTTP and lists the models that local servers report. The first load fills a document and its
 * metadata in memory, and later loads return copies of that pair. A sync starts from the pair,
 * asks the server only when the last check is old enough or the caller forces it, and replaces
 * memory and files together. The mutex guards the pair and the cache writes but is not held during
 * a request, so readers do not wait for the network.
 */
#include "ZorvKitCloud/ZorvAIModelRegistry.hpp"

#include "ZorvKit/System/ZorvURL.hpp"
#include "ZorvKit/Utilities/ZorvDate.hpp"
#include "ZorvKit/Utilities/ZorvJSON.hpp"
#include "ZorvKit/Utilities/ZorvText.hpp"
#include "ZorvKit/Utilities/ZorvUUID.hpp"
#include "ZorvKitCloud/ZorvCloudJSON.hpp"
#include "ZorvPlatform/Paths.hpp"

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <limits>

namespace zorv {

namespace {

using Json = nlohmann::json;

// A catalog file no larger than a downloaded catalog may be; a larger one counts as unreadable.
std::optional<std::string> readWholeFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        return std::nullopt;
    }
    in.seekg(0, std::ios::end);
    const std::streamoff size = in.tellg();
    // tellg gives -1 on failure, hence the test for a negative size. The limit is checked before
    // the buffer is allocated, so an oversized file costs no memory.
    if (size < 0 || static_cast<std::uint64_t>(size) > ZorvAIModelRegistry::maximumCatalogBytes) {
        return std::nullopt;
    }
    in.seekg(0);
    std::string contents(static_cast<std::size_t>(size), '\0');
    in.read(contents.data(), size);
    // A count below the measured size means the file shrank or the read broke off; a partial text
    // is never returned.
    if (in.bad() || in.gcount() != size) {
        return std::nullopt;
    }
    return contents;
}

// A catalog only counts when it lists at least one model.
std::optional<ZorvAIModelCatalogDocument> usableCatalog(std::string_view bytes) {
    auto document = cloudJSON::decode<ZorvAIModelCatalogDocument>(bytes);
    if (!document || document->models.empty()) {
        return std::nullopt;
    }
    return document;
}

// Lets callers append a path that begins with a slash without doubling it: a base ending in "/v1/"
// becomes "/v1", and adding "/models" gives "/v1/models".
std::string trimmedOfSlashes(std::string_view text) {
    while (!text.empty() && text.front() == '/') {
        text.remove_prefix(1);
    }
    while (!text.empty() && text.back() == '/') {
        text.remove_suffix(1);
    }
    return std::string(text);
}

// The members of a reply's array of objects; none when the reply has another shape.
std::optional<Json> arrayOfObjects(const std::optional<std::string>& body, std::string_view key) {
    if (!body) {
        return std::nullopt;
    }
    auto parsed = cloudJSON::parse(*body);
    if (!parsed || !parsed->is_object()) {
        return std::nullopt;
    }
    auto found = parsed->find(key);
    if (found == parsed->end() || !found->is_array()) {
        return std::nullopt;
    }
    // One entry that is not an object rejects the whole array, so callers can look up keys in each
    // entry without testing its type.
    for (const auto& item : *found) {
        if (!item.is_object()) {
            return std::nullopt;
        }
    }
    return *found;
}

std::optional<std::string> nonEmptyText(const Json& object, std::string_view key) {
    auto found = object.find(key);
    // The type is tested before get_ref, which throws when the value is not a string.
    if (found == object.end() || !found->is_string() || found->get_ref<const std::string&>().empty()) {
        return std::nullopt;
    }
    return found->get<std::string>();
}

std::optional<std::int64_t> sizeOf(const Json& object) {
    auto found = object.find("size");
    if (found == object.end() || !found->is_number()) {
        return std::nullopt;
    }
    // Negative integers are returned directly. The parser stores non-negative ones as unsigned, so
    // they go through the double below together with fractions.
    if (found->is_number_integer() && !found->is_number_unsigned()) {
        return found->get<std::int64_t>();
    }
    double value = found->get<double>();
    // The bounds lie just inside the 64-bit range, about 9.22e18, because converting a double
    // outside it is undefined. So 1e19 gives no size, while 4.7 is cut to 4.
    if (!std::isfinite(value) || value < -9.2e18 || value > 9.2e18) {
        return std::nullopt;
    }
    return static_cast<std::int64_t>(value);
}

} // namespace

// Only settles the folder; nothing is created on disk until persistAtomic first writes.
ZorvAIModelRegistry::ZorvAIModelRegistry(std::optional<std::filesystem::path> cacheDirectory,
                                         std::optional<std::string> remoteURLOverride, ZorvHTTPSession& session,
                                         platform::Defaults& defaults, std::function<Date()> now)
    : cacheDirectory_(cacheDirectory ? std::move(*cacheDirectory)
                                     : platform::paths::applicationSupport() / "Vantorel" / "AI"),
      remoteURLOverride_(std::move(remoteURLOverride)), session_(session), defaults_(defaults), now_(std::move(now)) {}

ZorvAIModelRegistry& ZorvAIModelRegistry::shared() {
    static ZorvAIModelRegistry registry;
    return registry;
}

// The order of the candidates is their priority: override, environment variable, stored default,
// then the built-in address. A blank value counts as absent, so an override of two spaces falls
// through to the environment variable.
std::string ZorvAIModelRegistry::resolvedCatalogURL(const std::optional<std::string>& override,
                                                    platform::Defaults& defaults) {
    std::vector<std::optional<std::string>> candidates;
    candidates.push_back(override);
    const char* environment = std::getenv(std::string(catalogURLEnvironmentVariable).c_str());
    // getenv returns null for an unset variable, and a string must not be built from null.
    candidates.push_back(environment ? std::optional<std::string>(environment) : std::nullopt);
    candidates.push_back(defaults.string(catalogURLDefaultsKey));
    for (const auto& candidate : candidates) {
        if (candidate) {
            if (auto trimmed = text::trimmed(*candidate); !trimmed.empty()) {
                return trimmed;
            }
        }
    }
    return std::string(defaultCatalogURL);
}

ZorvAIModelCatalogDocument ZorvAIModelRegistry::loadBundledFallback(Date now) {
    if (auto bytes = readWholeFile(platform::paths::resources() / fallbackResourceName)) {
        // Decoded directly and not through usableCatalog, so a bundled catalog without models is
        // accepted here.
        if (auto document = cloudJSON::decode<ZorvAIModelCatalogDocument>(std::string_view(*bytes))) {
            return *document;
        }
    }
    // Last resort when the resource is missing or unreadable: a valid document with no providers
    // and no models, so callers always get a catalog.
    ZorvAIModelCatalogDocument minimal;
    minimal.schemaVersion = 1;
    minimal.catalogVersion = "fallback";
    minimal.updatedAt = iso8601::format(now);
    minimal.ttlSeconds = 21600;
    minimal.source = std::string(defaultCatalogURL);
    return minimal;
}

std::optional<ZorvAIModelCatalogDocument> ZorvAIModelRegistry::inMemoryDocument() const {
    std::lock_guard lock(mutex_);
    return inMemoryDocument_;
}

std::optional<ZorvAIModelSyncMeta> ZorvAIModelRegistry::inMemoryMeta() const {
    std::lock_guard lock(mutex_);
    return inMemoryMeta_;
}

// Fills in only the address, version and origin. With no time of a last check, syncIfNeeded has no
// age to test and goes on to the request.
ZorvAIModelSyncMeta ZorvAIModelRegistry::madeMeta(const ZorvAIModelCatalogDocument& document,
                                                  ZorvAICatalogOrigin origin) const {
    ZorvAIModelSyncMeta meta;
    meta.sourceUrl = resolvedCatalogURL(remoteURLOverride_, defaults_);
    meta.catalogVersion = document.catalogVersion;
    meta.origin = origin;
    return meta;
}

std::pair<ZorvAIModelCatalogDocument, ZorvAIModelSyncMeta> ZorvAIModelRegistry::loadCurrent() {
    std::lock_guard lock(mutex_);
    return loadCurrentLocked();
}

// The caller must hold mutex_, since this both reads and fills the in-memory pair. Files are read
// only until the pair is set.
std::pair<ZorvAIModelCatalogDocument, ZorvAIModelSyncMeta> ZorvAIModelRegistry::loadCurrentLocked() {
    if (inMemoryDocument_ && inMemoryMeta_) {
        return {*inMemoryDocument_, *inMemoryMeta_};
    }
    std::optional<ZorvAIModelSyncMeta> storedMeta;
    if (auto bytes = readWholeFile(metaFileURL())) {
        storedMeta = cloudJSON::decode<ZorvAIModelSyncMeta>(std::string_view(*bytes));
    }
    std::optional<ZorvAIModelCatalogDocument> cached;
    if (auto bytes = readWholeFile(modelsFileURL())) {
        cached = usableCatalog(*bytes);
    }
    if (cached) {
        // The metadata comes first because madeMeta reads the cached document, which the next line
        // moves away. Missing or unreadable stored metadata does not discard a good catalog.
        inMemoryMeta_ = storedMeta ? *storedMeta : madeMeta(*cached, ZorvAICatalogOrigin::localCache);
        inMemoryDocument_ = std::move(cached);
    } else {
        // Stored metadata is ignored when its catalog is unusable. Its entity tag could otherwise
        // draw a 304 reply for a catalog that is no longer held.
        inMemoryDocument_ = loadBundledFallback(now_());
        inMemoryMeta_ = madeMeta(*inMemoryDocument_, ZorvAICatalogOrigin::bundled);
    }
    return {*inMemoryDocument_, *inMemoryMeta_};
}

ZorvAIModelRegistry::SyncResult ZorvAIModelRegistry::syncIfNeeded(bool force) {
    // Works on copies, and the lock is released again before the request is sent.
    auto [document, meta] = loadCurrent();
    const std::string address = resolvedCatalogURL(remoteURLOverride_, defaults_);
    SyncResult unchanged{document, meta, false};

    if (!force && meta.lastCheckedAt) {
        if (auto checked = iso8601::parse(*meta.lastCheckedAt)) {
            const auto elapsed = std::chrono::duration_cast<std::chrono::seconds>(now_() - *checked).count();
            // With a ttlSeconds of 21600 and a check 3600 seconds ago, the catalog is still fresh
            // and no request is made. The minimum keeps a zero or negative ttlSeconds from causing
            // a request on each call. A stamp that cannot be parsed counts as no check at all.
            if (elapsed < std::max(document.ttlSeconds, minimumTTLSeconds)) {
                return unchanged; // also a time stamp in the future
            }
        }
    }
    if (!ZorvURL::parse(address)) {
        return unchanged;
    }

    ZorvHTTPRequest request;
    request.method = "GET";
    request.url = address;
    request.timeout = catalogTimeout;
    request.maximumResponseBytes = maximumCatalogBytes;
    request.headers = {{"Accept", "application/json"}, {"User-Agent", std::string(userAgent)}};
    // A forced sync leaves the tag out, so the server has no basis for a 304 reply and sends the
    // full catalog.
    if (!force && meta.etag && !meta.etag->empty()) {
        request.headers.emplace_back("If-None-Match", *meta.etag);
    }
    const std::string stamp = iso8601::format(now_());

    ZorvHTTPResponse response;
    try {
        response = session_.send(request);
    } catch (const ZorvHTTPTransportError&) {
        // As with a bad status or an unusable body below, the check time is not advanced, so the
        // next call may try again without waiting for the time-to-live.
        return unchanged;
    }

    // The catalog in hand is still current, so only the check time and address move on and only
    // the metadata file is rewritten. The result reports no change.
    if (response.statusCode == 304) {
        auto checked = meta;
        checked.lastCheckedAt = stamp;
        checked.sourceUrl = address;
        std::lock_guard lock(mutex_);
        inMemoryDocument_ = document;
        inMemoryMeta_ = checked;
        persistMeta(checked);
        return {document, checked, false};
    }
    if (response.statusCode < 200 || response.statusCode > 299) {
        return unchanged;
    }
    auto fetched = usableCatalog(response.body);
    if (!fetched) {
        return unchanged;
    }
    ZorvAIModelSyncMeta synced;
    synced.etag = response.header("ETag") ? response.header("ETag") : meta.etag;
    synced.lastSyncedAt = stamp;
    synced.lastCheckedAt = stamp;
    synced.sourceUrl = address;
    synced.catalogVersion = fetched->catalogVersion;
    synced.origin = ZorvAICatalogOrigin::remote;
    // Taken only now that the reply is complete, and kept through both writes so that two syncs
    // cannot mix their files.
    std::lock_guard lock(mutex_);
    inMemoryDocument_ = *fetched;
    inMemoryMeta_ = synced;
    // The body is stored as received, which keeps keys the decoder ignores. The catalog is written
    // before its metadata: if the process stops in between, an old tag sits beside the new catalog
    // and not a new tag beside the old one.
    persistAtomic(response.body, modelsFileURL());
    persistMeta(synced);
    return {*fetched, synced, true};
}

void ZorvAIModelRegistry::persistMeta(const ZorvAIModelSyncMeta& meta) {
    if (auto bytes = json::encode(Json(meta), json::JsonStyle::pretty)) {
        persistAtomic(*bytes, metaFileURL());
    }
}

// Failures are swallowed: the catalog in memory stays in use and the previous file stays in place.
// The random part of the temporary name keeps two writers from sharing a file.
void ZorvAIModelRegistry::persistAtomic(const std::string& data, const std::filesystem::path& target) {
    std::error_code error;
    std::filesystem::create_directories(cacheDirectory_, error);
    if (error) {
        return;
    }
    const auto temporary =
        cacheDirectory_ / ("." + target.filename().string() + "." + ZorvUUID::random().string() + ".tmp");
    {
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        out.write(data.data(), static_cast<std::streamsize>(data.size()));
        out.flush();
        // Tested after the flush, so a failed open, write or flush all end here and the partial
        // file is removed. The enclosing block closes the stream before the rename.
        if (!out) {
            out.close();
            std::filesystem::remove(temporary, error);
            return;
        }
    }
    // A rename within one folder replaces the target in one step, so readers see the old or the new file.
    std::filesystem::rename(temporary, target, error);
    if (error) {
        std::error_code ignored;
        std::filesystem::remove(temporary, ignored);
    }
}

// An invalid address, a transport error and a status outside 200 to 299 all give no value, so a
// local server that is not running merely adds no models.
std::optional<std::string> ZorvAIModelRegistry::fetchLocal(const std::string& address) {
    if (!ZorvURL::parse(address)) {
        return std::nullopt;
    }
    ZorvHTTPRequest request;
    request.method = "GET";
    request.url = address;
    request.timeout = discoveryTimeout;
    request.maximumResponseBytes = maximumDiscoveryBytes;
    try {
        auto response = session_.send(request);
        if (response.statusCode < 200 || response.statusCode > 299) {
            return std::nullopt;
        }
        return response.body;
    } catch (const ZorvHTTPTransportError&) {
        return std::nullopt;
    }
}

// Asks the two servers one after the other and blocks until both have answered or failed; a
// failure of one leaves the other's models in the list. Entries keep the servers' order, and
// repeated names are not merged.
std::vector<ZorvAIDiscoveredLocalModel> ZorvAIModelRegistry::discoverLocalModels(std::string_view ollamaBaseURL,
                                                                                 std::string_view lmStudioBaseURL) {
    const auto document = loadCurrent().first;
    // The prefixed id is tried first, so a catalog entry for this very server wins over one that
    // merely shares the bare name.
    auto match = [&](const std::string& prefixed, const std::string& bare) {
        auto found = document.model(prefixed);
        return found ? found : document.model(bare);
    };
    std::vector<ZorvAIDiscoveredLocalModel> discovered;

    if (auto models = arrayOfObjects(fetchLocal(trimmedOfSlashes(ollamaBaseURL) + "/api/tags"), "models")) {
        for (const auto& entry : *models) {
            auto name = nonEmptyText(entry, "name");
            if (!name) {
                continue;
            }
            // For the name "abc" this looks up "ollama/abc", then "abc". Without a match the model
            // is still listed, shown as "abc (Ollama)".
            auto catalogMatch = match("ollama/" + *name, *name);
            discovered.push_back({"ollama/" + *name, "ollama", *name,
                                  catalogMatch ? catalogMatch->displayName : *name + " (Ollama)", sizeOf(entry),
                                  catalogMatch});
        }
    }
    // Only "/models" is appended, so the base address must already carry its version path. No size
    // is read from these entries.
    if (auto models = arrayOfObjects(fetchLocal(trimmedOfSlashes(lmStudioBaseURL) + "/models"), "data")) {
        for (const auto& entry : *models) {
            auto id = nonEmptyText(entry, "id");
            if (!id) {
                continue;
            }
            auto catalogMatch = match("lmstudio/" + *id, *id);
            discovered.push_back({"lmstudio/" + *id, "lmstudio", *id,
                                  catalogMatch ? catalogMatch->displayName : *id + " (LM Studio)", std::nullopt,
                                  catalogMatch});
        }
    }
    return discovered;
}

} // namespace zorv
