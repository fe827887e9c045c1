#pragma once

#include "ZorvKitCloud/AnySendableValue.hpp"

#include <nlohmann/json.hpp>
#include <string>

namespace zorv {

// One tool a host offers the model: its function name, a description for the model and the
// top-level members of its parameter schema, exactly as the host wrote them.
struct ZorvAgentToolDefinition {
    std::string name;
    std::string description;
    AnySendableObject parametersJSON;

    ZorvAgentToolDefinition(std::string name, std::string description, AnySendableObject parameters)
        : name(std::move(name)), description(std::move(description)), parametersJSON(std::move(parameters)) {}

    // The function-tool object of the chat-completions tool format; nothing is added to the schema.
    nlohmann::json toOpenAIDictionary() const;

    bool operator==(const ZorvAgentToolDefinition& other) const;
};

} // namespace zorv
