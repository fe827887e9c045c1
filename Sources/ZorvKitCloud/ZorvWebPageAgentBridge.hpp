#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace zorv {

// The page-driving scripts an agent host runs inside a web page, and what sits between them and the
// agent.
//
// Each builder gives one self-contained function expression, invoked at once, whose value is a JSON
// text with `ok` as its first key. Outside text enters a script only as a JSON string literal from
// `jsonStringLiteral`, numbers only after clamping, so no target, value or key can change what a
// script does. The scripts keep `__zorvRefMap` (ref to element) and `__zorvLastSnapshot` in the page's
// window, and the highlight ring as the element `__zorvAgentHighlightRing`.
//
// Also: the short text a page snapshot is fed to the model as, and the check that tells a host to
// ask the user before a click that sends, pays, orders, deletes, blocks, reports or transfers.
struct ZorvWebPageAgentBridge {
    // The numbered interactive elements and the text of the page (or, in diff mode on the same page,
    // only what changed since the last snapshot). `mode` is "all", "forms", "buttons" or "links".
    static std::string snapshotScript(std::int64_t maxNodes, std::int64_t maxTextChars, std::string_view mode,
                                      bool diff);
    // The last `maxChars` characters of the page's main text (the newest messages of a chat).
    static std::string extractTextScript(std::int64_t maxChars);
    // The tag and label of a target: a ref ("@e3" or "@3"), "text=" and a needle, or a CSS selector.
    static std::string inspectTargetScript(std::string_view target);
    static std::string clickScript(std::string_view target, const std::optional<std::string>& label);
    static std::string fillScript(std::string_view target, std::string_view value,
                                  const std::optional<std::string>& label);
    static std::string pressKeyScript(std::string_view key);
    // "top", "bottom", "up" or anything else for down, in any case; `amount` in pixels.
    static std::string scrollScript(std::string_view direction, std::int64_t amount);

    // The text as a quoted, escaped JavaScript string literal: JSON's escapes, with "/" written "\/",
    // "<" as \u003c and the line and paragraph separators as \u2028 and \u2029, so that the literal
    // can also stand inside an HTML script element. Text that is not UTF-8 gives the empty literal.
    static std::string jsonStringLiteral(std::string_view text);

    // The header line, the element refs and the page content (or only what changed) of the snapshot
    // script's JSON answer; text that is not a JSON object comes back unchanged.
    static std::string formatCompactSnapshot(std::string_view json);

    // Whether the target, its label and the resolved element's text name a risky action, as a whole
    // word or phrase, a value after "=", or a quoted value.
    static bool isRiskyAction(std::string_view target, const std::optional<std::string>& label,
                              const std::optional<std::string>& resolvedElementText);
};

} // namespace zorv
