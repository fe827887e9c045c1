#include "ZorvKillCore/Models/ZorvKillPersistedState.hpp"

#include "ZorvKit/Utilities/ZorvText.hpp"

#include <charconv>

namespace zorv {
namespace {

// Reads one value; on failure none, and the reason is added to `dropped` under `label`.
template <class T>
std::optional<T> readOrDrop(const json::Json& value, const std::string& label, std::vector<std::string>& dropped) {
    try {
        return json::read<T>(value);
    } catch (const json::JsonReadError& error) {
        dropped.push_back(label + ": " + error.what());
    } catch (const json::Json::exception& error) {
        dropped.push_back(label + ": " + error.what());
    }
    return std::nullopt;
}

// The list under `key` record by record; none when the key is missing, null or no list (the latter
// noted in `dropped`, and a null too when `nullIsMissing` is off).
template <class T>
std::optional<std::vector<T>> readList(const json::Json& object, const char* key, std::vector<std::string>& dropped,
                                       bool nullIsMissing = true) {
    auto found = object.find(key);
    if (found == object.end() || (found->is_null() && nullIsMissing)) {
        return std::nullopt;
    }
    if (!found->is_array()) {
        dropped.push_back(std::string(key) +
                          (found->is_null() ? ": null where a list is expected" : ": expected an array"));
        return std::nullopt;
    }
    std::vector<T> items;
    items.reserve(found->size());
    for (std::size_t index = 0; index < found->size(); ++index) {
        const auto label = std::string(key) + "[" + std::to_string(index) + "]";
        if (auto item = readOrDrop<T>((*found)[index], label, dropped)) {
            items.push_back(std::move(*item));
        }
    }
    return items;
}

// The state's members other than its log, as `to_json` writes them.
json::Json withoutLogs(const ZorvKillPersistedState& state) {
    return {{"guardedRules", state.guardedRules},
            {"watchdogRules", state.watchdogRules},
            {"autoFreezeRules", state.autoFreezeRules},
            {"focusProfiles", state.focusProfiles},
            {"settings", state.settings}};
}

void newline(std::string& out, int depth) {
    out += '\n';
    out.append(static_cast<std::size_t>(depth) * 2, ' ');
}

void appendMember(std::string& out, int depth, bool first, std::string_view key) {
    if (!first) {
        out += ',';
    }
    newline(out, depth);
    // The keys are this file's own plain names, which need no escapes.
    out += '"';
    out += key;
    out += "\" : ";
}

template <class N> void appendNumber(std::string& out, N number) {
    char buffer[24];
    const auto written = std::to_chars(buffer, buffer + sizeof buffer, number);
    out.append(buffer, written.ptr);
}

// One log entry as the pretty encoding writes the object `to_json` makes of it (members sorted by
// key), its members at `depth`.
void appendLogEntry(std::string& out, const KillLogEntry& entry, int depth) {
    out += '{';
    appendMember(out, depth, true, "action");
    json::appendString(out, rawValue(entry.action));
    appendMember(out, depth, false, "affectedCount");
    appendNumber(out, entry.affectedCount);
    if (entry.bundleIdentifier) {
        appendMember(out, depth, false, "bundleIdentifier");
        json::appendString(out, *entry.bundleIdentifier);
    }
    appendMember(out, depth, false, "detail");
    json::appendString(out, entry.detail);
    appendMember(out, depth, false, "id");
    json::appendString(out, entry.id.string());
    appendMember(out, depth, false, "pid");
    appendNumber(out, entry.pid);
    appendMember(out, depth, false, "processName");
    json::appendString(out, entry.processName);
    appendMember(out, depth, false, "succeeded");
    out += entry.succeeded ? "true" : "false";
    appendMember(out, depth, false, "timestamp");
    json::appendString(out, iso8601::format(entry.timestamp));
    newline(out, depth - 1);
    out += '}';
}

} // namespace

std::optional<std::string> encodePersistedState(const ZorvKillPersistedState& state) {
    // The log is most of the file and an act adds many entries at once: its entries are written
    // straight into the text instead of being built as a tree first. The rest goes through the tree
    // with an empty log, whose line is then filled. No string value holds a raw line break, so that
    // line is found only where the log stands.
    auto rest = withoutLogs(state);
    rest["logs"] = json::Json::array();
    auto text = json::encode(rest, json::JsonStyle::pretty);
    if (!text || state.logs.empty()) {
        return text;
    }
    static constexpr std::string_view emptyLog = "\n  \"logs\" : []";
    const auto at = text->find(emptyLog);
    if (at == std::string::npos) {
        return std::nullopt;
    }
    // Written into one buffer: the text before the log, the log, the text after it.
    std::string out;
    out.reserve(text->size() + state.logs.size() * 320 + 32);
    out.append(*text, 0, at);
    out += "\n  \"logs\" : [";
    for (std::size_t index = 0; index < state.logs.size(); ++index) {
        if (index > 0) {
            out += ',';
        }
        newline(out, 2);
        appendLogEntry(out, state.logs[index], 3);
    }
    newline(out, 1);
    out += ']';
    out.append(*text, at + emptyLog.size());
    return out;
}

ZorvKillPersistedState ZorvKillPersistedState::defaultState() {
    ZorvKillPersistedState state;
    state.watchdogRules = WatchdogRule::defaultPresets();
    state.focusProfiles = FocusProfile::defaultPresets();
    return state;
}

void to_json(json::Json& out, const ZorvKillPersistedState& state) {
    out = withoutLogs(state);
    out["logs"] = state.logs;
}

void from_json(const json::Json& in, ZorvKillPersistedState& state) {
    state.logs = json::valueOr(in, "logs", std::vector<KillLogEntry>{});
    state.guardedRules = json::valueOr(in, "guardedRules", std::vector<GuardedAppRule>{});
    auto watchdogRules = json::optional<std::vector<WatchdogRule>>(in, "watchdogRules");
    state.watchdogRules = watchdogRules ? std::move(*watchdogRules) : WatchdogRule::defaultPresets();
    state.autoFreezeRules = json::valueOr(in, "autoFreezeRules", std::vector<AutoFreezeAppRule>{});
    auto focusProfiles = json::optional<std::vector<FocusProfile>>(in, "focusProfiles");
    state.focusProfiles = focusProfiles ? std::move(*focusProfiles) : FocusProfile::defaultPresets();
    state.settings = json::valueOr(in, "settings", ZorvKillSettings{});
}

std::optional<PersistedStateReading> readPersistedState(std::string_view text) {
    // Outside its strings JSON is ASCII, so repairing the whole text repairs exactly the stored texts.
    std::vector<json::JsonPath> repeated;
    auto value = json::parse(text::repairUtf8(text), repeated);
    if (!value || !value->is_object()) {
        return std::nullopt;
    }
    PersistedStateReading reading;
    auto& state = reading.state;
    auto& dropped = reading.droppedRecords;
    // A key given twice with different values leaves open which one the user meant. Under the guard
    // list or the settings that is protection not known; elsewhere the last value is read, and the file
    // counts as not read whole, so it is kept aside before it is next written.
    for (const auto& path : repeated) {
        dropped.push_back(json::describe(path) + ": given more than once with different values");
        if (!path.empty() && (path[0] == "guardedRules" || path[0] == "settings")) {
            reading.protectionIncomplete = true;
        }
    }
    state.logs = readList<KillLogEntry>(*value, "logs", dropped).value_or(std::vector<KillLogEntry>{});
    // A null guard list is no list: what the user guarded is not known, so it is no empty list either.
    const auto droppedBeforeGuardRules = dropped.size();
    state.guardedRules =
        readList<GuardedAppRule>(*value, "guardedRules", dropped, false).value_or(std::vector<GuardedAppRule>{});
    reading.protectionIncomplete = reading.protectionIncomplete || dropped.size() != droppedBeforeGuardRules;
    auto watchdogRules = readList<WatchdogRule>(*value, "watchdogRules", dropped);
    state.watchdogRules = watchdogRules ? std::move(*watchdogRules) : WatchdogRule::defaultPresets();
    state.autoFreezeRules =
        readList<AutoFreezeAppRule>(*value, "autoFreezeRules", dropped).value_or(std::vector<AutoFreezeAppRule>{});
    auto focusProfiles = readList<FocusProfile>(*value, "focusProfiles", dropped);
    state.focusProfiles = focusProfiles ? std::move(*focusProfiles) : FocusProfile::defaultPresets();
    if (auto found = value->find("settings"); found != value->end()) {
        const auto droppedBeforeSettings = dropped.size();
        if (found->is_null()) {
            // Like a null guard list: whether critical processes are to be protected is not known.
            dropped.push_back("settings: null where settings are expected");
        } else {
            state.settings = readOrDrop<ZorvKillSettings>(*found, "settings", dropped).value_or(ZorvKillSettings{});
        }
        reading.protectionIncomplete = reading.protectionIncomplete || dropped.size() != droppedBeforeSettings;
    }
    return reading;
}

} // namespace zorv
