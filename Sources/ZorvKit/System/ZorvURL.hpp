#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace zorv {

// An absolute URL, checked when it is made.
class ZorvURL {
public:
    // None when `text` is not an absolute URL with a scheme and a host (white space is not allowed).
    static std::optional<ZorvURL> parse(std::string_view text);

    const std::string& string() const { return text_; }
    const std::string& scheme() const { return scheme_; } // lower case
    const std::string& host() const { return host_; }     // an IPv6 address keeps its brackets

    // Whether the host is this machine's loopback interface: "localhost", 127.0.0.0/8 or [::1].
    bool hasLoopbackHost() const;

    // Whether what is sent to this URL is kept from eavesdroppers: https anywhere, or http to the
    // loopback interface (which never leaves the machine).
    bool isPrivateTransport() const;

    // The same URL with its query replaced by these items, each name and value percent-encoded so
    // that only unreserved characters (letters, digits, "-", ".", "_", "~") stay as they are.
    ZorvURL withQueryItems(const std::vector<std::pair<std::string, std::string>>& items) const;

    // Percent-encodes every byte of `text` except the unreserved characters.
    static std::string percentEncoded(std::string_view text);

    bool operator==(const ZorvURL&) const = default;

private:
    ZorvURL() = default;

    std::string text_;
    std::string scheme_;
    std::string host_;
};

} // namespace zorv
