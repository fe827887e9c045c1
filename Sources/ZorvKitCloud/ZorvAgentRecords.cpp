/*
 * Compares agent chat records and turns them into and out of their stored JSON. The step and
 * message constructors pass the time through its double form and back, and from_json builds its
 * records through those same constructors, so a record made that way equals its copy read back
 * from JSON. Texts compare by canonical equivalence, while ids, roles, flags and times must match
 * exactly.
 */
#include "ZorvKitCloud/ZorvAgentRecords.hpp"

#include "ZorvKit/Utilities/ZorvJSON.hpp"
#include "ZorvKitCloud/ZorvAgentText.hpp"

#include <cmath>

namespace zorv {

namespace {

using Json = nlohmann::json;

// 2001-01-01 00:00:00 UTC in seconds since 1970.
constexpr long long referenceEpochSeconds = 978307200;

// Drops whatever part of a time the double form can't hold. For dates in the 2020s neighbouring
// doubles lie about 119 ns apart, so without this step a finer clock reading would differ from its
// stored copy.
Date normalized(Date date) {
    return dateFromReferenceSeconds(referenceSeconds(date));
}

} // namespace

double referenceSeconds(Date date) {
    auto nanoseconds = std::chrono::duration_cast<std::chrono::nanoseconds>(date.time_since_epoch()).count();
    // The epoch is subtracted before narrowing to double: a present-day nanosecond count, near
    // 1.7e18, needs more than the 53 bits of a double, while the smaller difference loses less.
    long double sinceReference =
        static_cast<long double>(nanoseconds) / 1e9L - static_cast<long double>(referenceEpochSeconds);
    return static_cast<double>(sinceReference);
}

Date dateFromReferenceSeconds(double seconds) {
    // This test must come before the range check below, because every comparison with NaN is false
    // and NaN would reach llround.
    if (!std::isfinite(seconds)) {
        return Date{};
    }
    // Example: 0.5 becomes (0.5 + 978307200) * 1e9 = 978307200500000000 ns since 1970.
    long double nanoseconds = (static_cast<long double>(seconds) + referenceEpochSeconds) * 1e9L;
    // A signed 64-bit nanosecond count ends near 9.22e18, about 292 years either side of 1970.
    // Times beyond the limit become the default Date instead of overflowing in llround.
    if (nanoseconds >= 9.2e18L || nanoseconds <= -9.2e18L) {
        return Date{};
    }
    auto since = std::chrono::nanoseconds(std::llround(nanoseconds));
    return Date(std::chrono::duration_cast<Date::duration>(since));
}

bool ZorvAgentToolCall::operator==(const ZorvAgentToolCall& other) const {
    return agentText::canonicallyEqual(id, other.id) && agentText::canonicallyEqual(name, other.name) &&
           equalObjects(arguments, other.arguments);
}

bool ZorvAgentToolResult::operator==(const ZorvAgentToolResult& other) const {
    return ok == other.ok && agentText::canonicallyEqual(output, other.output) &&
           requiresHumanAction == other.requiresHumanAction;
}

ZorvAgentStepRecord::ZorvAgentStepRecord(ZorvUUID id, std::string toolName, std::string summary, bool ok,
                                         Date timestamp)
    : id(id), toolName(std::move(toolName)), summary(std::move(summary)), ok(ok), timestamp(normalized(timestamp)) {}

// Times are compared exactly, which relies on both sides having been rounded by the constructor; a
// timestamp assigned directly to the field skips that rounding.
bool ZorvAgentStepRecord::operator==(const ZorvAgentStepRecord& other) const {
    return id == other.id && agentText::canonicallyEqual(toolName, other.toolName) &&
           agentText::canonicallyEqual(summary, other.summary) && ok == other.ok && timestamp == other.timestamp;
}

ZorvAgentChatMessage::ZorvAgentChatMessage(ZorvUUID id, Role role, std::string text,
                                           std::vector<ZorvAgentStepRecord> steps, bool isError, Date timestamp)
    : id(id), role(role), text(std::move(text)), steps(std::move(steps)), isError(isError),
      timestamp(normalized(timestamp)) {}

bool ZorvAgentChatMessage::operator==(const ZorvAgentChatMessage& other) const {
    return id == other.id && role == other.role && agentText::canonicallyEqual(text, other.text) &&
           steps == other.steps && isError == other.isError && timestamp == other.timestamp;
}

std::string_view rawValue(ZorvAgentChatMessage::Role role) {
    return role == ZorvAgentChatMessage::Role::assistant ? "assistant" : "user";
}

// Leaves `role` untouched when the text is neither raw value, so the caller must check the result.
bool fromRawValue(std::string_view text, ZorvAgentChatMessage::Role& role) {
    if (text == "user") {
        role = ZorvAgentChatMessage::Role::user;
        return true;
    }
    if (text == "assistant") {
        role = ZorvAgentChatMessage::Role::assistant;
        return true;
    }
    return false;
}

void to_json(Json& json, ZorvAgentChatMessage::Role role) {
    json = std::string(rawValue(role));
}

void from_json(const Json& json, ZorvAgentChatMessage::Role& role) {
    role = json::read<ZorvAgentChatMessage::Role>(json);
}

void to_json(Json& json, const ZorvAgentStepRecord& step) {
    json = Json{{"id", step.id.string()},
                {"toolName", step.toolName},
                {"summary", step.summary},
                {"ok", step.ok},
                {"timestamp", referenceSeconds(step.timestamp)}};
}

void from_json(const Json& json, ZorvAgentStepRecord& step) {
    // The whole record is built before the assignment, so a missing or faulty key throws with
    // `step` unchanged.
    step = ZorvAgentStepRecord(json::required<ZorvUUID>(json, "id"), json::required<std::string>(json, "toolName"),
                               json::required<std::string>(json, "summary"), json::required<bool>(json, "ok"),
                               dateFromReferenceSeconds(json::required<double>(json, "timestamp")));
}

void to_json(Json& json, const ZorvAgentChatMessage& message) {
    // The steps array is written through the step overload of to_json above.
    json = Json{{"id", message.id.string()},  {"role", std::string(rawValue(message.role))},
                {"text", message.text},       {"steps", message.steps},
                {"isError", message.isError}, {"timestamp", referenceSeconds(message.timestamp)}};
}

void from_json(const Json& json, ZorvAgentChatMessage& message) {
    // One faulty step fails the whole message, and `message` then keeps its former value.
    message = ZorvAgentChatMessage(
        json::required<ZorvUUID>(json, "id"), json::required<ZorvAgentChatMessage::Role>(json, "role"),
        json::required<std::string>(json, "text"), json::required<std::vector<ZorvAgentStepRecord>>(json, "steps"),
        json::required<bool>(json, "isError"), dateFromReferenceSeconds(json::required<double>(json, "timestamp")));
}

} // namespace zorv
