#pragma once

#include "ZorvKit/System/ZorvHTTPSession.hpp"
#include "ZorvKit/Utilities/ZorvExecutor.hpp"

#include <cstdint>
#include <filesystem>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

namespace zorv {

// A failure of the companion browser bridge itself, or the companion's own error reply: an HTTP-like
// code (401 no usable token, 400 a bad endpoint path or link, 403 a listener that is not this user's,
// 502 no HTTP reply, else the reply's status) and an English message.
class ZorvAgentBrowserBridgeError : public std::runtime_error {
public:
    static constexpr std::string_view domain = "ZorvAgentBrowserBridge";

    ZorvAgentBrowserBridgeError(long code, const std::string& message) : std::runtime_error(message), code_(code) {}
    long code() const { return code_; }

private:
    long code_;
};

struct ZorvAgentBrowserHealth {
    bool running = false;
    std::optional<std::string> version;

    bool operator==(const ZorvAgentBrowserHealth&) const = default;
};

// The kit's client of the companion agent browser, which listens on the loopback interface: whether it
// runs, authenticated JSON requests to it, a page looked up in a throw-away agent profile, and a link
// opened for an agent.
//
// The API token is read from the companion's token file on every request and never kept. It is only
// sent when the file is readable by no other user, and only to a listener on 127.0.0.1 that belongs to
// this user (another account could otherwise listen on the port first and collect it); requests to
// the loopback interface never go through a proxy. Links that reach the companion are http(s) only.
//
// The bridge holds nothing that changes after construction, so any thread may use it at any time.
// Transport failures of the session (no connection, time-out) are thrown unchanged.
class ZorvAgentBrowserBridge {
public:
    static constexpr std::uint16_t defaultPort = 47891;
    static constexpr std::size_t minimumTokenLength = 16;

    // Without a folder the companion's default one, ".zorvagentbrowser" in the home folder. Release
    // requests that nobody waits for run in the executor's background.
    explicit ZorvAgentBrowserBridge(std::uint16_t port = defaultPort,
                                    std::optional<std::filesystem::path> baseDirectory = std::nullopt,
                                    ZorvHTTPSession& session = ZorvHTTPSession::shared(),
                                    std::shared_ptr<ZorvExecutor> executor = ZorvExecutor::standard());

    // The process-wide bridge on the default port and folder, made on first use.
    static ZorvAgentBrowserBridge& shared();

    std::uint16_t port() const { return port_; }
    std::filesystem::path tokenFileURL() const { return baseDirectory_ / "token"; }

    // The trimmed token, when it is longer than 15 characters and its file is this user's alone.
    std::optional<std::string> readToken() const;

    // Whether the companion answers its health check (no token is sent), and its version.
    ZorvAgentBrowserHealth checkHealth() const;

    // One authenticated request; the reply's JSON object (an empty one when the reply holds none).
    nlohmann::json call(std::string_view path, std::string_view method, const std::optional<nlohmann::json>& body,
                        double timeoutSeconds) const;

    // The compact text of the page at `url`, loaded in a throw-away profile that is released (without
    // waiting) however the lookup ends once the profile was opened.
    std::string ephemeralWebLookup(const std::string& url, const std::string& agentId) const;

    // Opens `url` in the companion for an agent; false when it does not run or refuses.
    bool openExternalLink(const std::string& url, const std::string& agentId, bool bringToFront) const;

private:
    std::string baseAddress() const;
    void releaseInBackground(const std::string& agentId) const;

    std::uint16_t port_;
    std::filesystem::path baseDirectory_;
    ZorvHTTPSession* session_;
    std::shared_ptr<ZorvExecutor> executor_;
};

} // namespace zorv
