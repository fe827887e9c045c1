#pragma once

#include "ZorvKit/Utilities/ZorvDate.hpp"
#include "ZorvKit/Utilities/ZorvUUID.hpp"
#include "ZorvKitCloud/AnySendableValue.hpp"

#include <nlohmann/json.hpp>
#include <string>
#include <string_view>
#include <vector>

namespace zorv {

// One tool call the model asked for, as read from a chat reply. Lives only during a turn.
struct ZorvAgentToolCall {
    std::string id;
    std::string name;
    AnySendableObject arguments;

    bool operator==(const ZorvAgentToolCall& other) const;
};

// What the host's executor answers for one call. `requiresHumanAction` ends the turn once every call
// of the current reply has run, with this output as the reply.
struct ZorvAgentToolResult {
    bool ok = false;
    std::string output;
    bool requiresHumanAction = false;

    bool operator==(const ZorvAgentToolResult& other) const;
};

// Time stamps of the stored records are seconds since 2001-01-01 00:00:00 UTC as a double. A record
// keeps its time at the precision of that form, so what is written reads back equal.
double referenceSeconds(Date date);
Date dateFromReferenceSeconds(double seconds);

// The record of one executed tool call.
struct ZorvAgentStepRecord {
    ZorvUUID id;
    std::string toolName;
    std::string summary;
    bool ok = false;
    Date timestamp{};

    ZorvAgentStepRecord() = default;
    ZorvAgentStepRecord(ZorvUUID id, std::string toolName, std::string summary, bool ok, Date timestamp);

    bool operator==(const ZorvAgentStepRecord& other) const;
};

// One message of the conversation a host keeps, with the steps taken while it was produced. Error
// messages are left out of the history sent to the model.
struct ZorvAgentChatMessage {
    enum class Role { user, assistant };

    ZorvUUID id;
    Role role = Role::user;
    std::string text;
    std::vector<ZorvAgentStepRecord> steps;
    bool isError = false;
    Date timestamp{};

    ZorvAgentChatMessage() = default;
    ZorvAgentChatMessage(ZorvUUID id, Role role, std::string text, std::vector<ZorvAgentStepRecord> steps, bool isError,
                         Date timestamp);

    bool operator==(const ZorvAgentChatMessage& other) const;
};

// Raw values "user" and "assistant", matched exactly.
std::string_view rawValue(ZorvAgentChatMessage::Role role);
bool fromRawValue(std::string_view text, ZorvAgentChatMessage::Role& role);

// Stored forms; reading requires every key and throws json::JsonReadError on any fault.
void to_json(nlohmann::json& json, ZorvAgentChatMessage::Role role);
void from_json(const nlohmann::json& json, ZorvAgentChatMessage::Role& role);
void to_json(nlohmann::json& json, const ZorvAgentStepRecord& step);
void from_json(const nlohmann::json& json, ZorvAgentStepRecord& step);
void to_json(nlohmann::json& json, const ZorvAgentChatMessage& message);
void from_json(const nlohmann::json& json, ZorvAgentChatMessage& message);

} // namespace zorv
