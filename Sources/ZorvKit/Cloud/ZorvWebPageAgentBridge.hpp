#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace zorv {

// What sits between the page scripts and the agent: the short text a page snapshot is fed to the
// model as, and the check that tells a host to ask the user before a click that sends, pays,
// orders, deletes, blocks, reports or transfers.
struct ZorvWebPageAgentBridge {
    // The header line, the element refs and the page content (or only what changed) of the snapshot
    // script's JSON answer; text that is not a JSON object comes back unchanged.
    static std::string formatCompactSnapshot(std::string_view json);

    // Whether the target, its label and the resolved element's text name a risky action, as a whole
    // word or phrase, a value after "=", or a quoted value.
    static bool isRiskyAction(std::string_view target, const std::optional<std::string>& label,
                              const std::optional<std::string>& resolvedElementText);
};

} // namespace zorv
