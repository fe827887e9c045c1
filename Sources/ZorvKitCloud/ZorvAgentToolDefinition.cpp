/*
 * Writes a tool definition as function-tool JSON and compares definitions, with name and
 * description matched by canonical equivalence.
 */
#include "ZorvKitCloud/ZorvAgentToolDefinition.hpp"

#include "ZorvKitCloud/ZorvAgentText.hpp"

namespace zorv {

nlohmann::json ZorvAgentToolDefinition::toOpenAIDictionary() const {
    // Starts as an empty object, so a tool without parameters gives {} and not null.
    nlohmann::json parameters = nlohmann::json::object();
    for (const auto& [key, value] : parametersJSON) {
        parameters[key] = value.toFoundation();
    }
    return {{"type", "function"},
            {"function", {{"name", name}, {"description", description}, {"parameters", std::move(parameters)}}}};
}

bool ZorvAgentToolDefinition::operator==(const ZorvAgentToolDefinition& other) const {
    return agentText::canonicallyEqual(name, other.name) &&
           agentText::canonicallyEqual(description, other.description) &&
           equalObjects(parametersJSON, other.parametersJSON);
}

} // namespace zorv
