/*
 * Checks URL text with libcurl's parser, tells whether a URL keeps its traffic private, and
 * rewrites its query. The constructor is private, so outside code gets its first value from
 * `parse`. Each value keeps the text as given beside the scheme and host that curl took from it.
 * withQueryItems edits only the text behind the host, so those two parts stay true without a
 * second parse.
 */
#include "ZorvKit/System/ZorvURL.hpp"

#include <charconv>
#include <curl/curl.h>
#include <memory>

namespace zorv {

namespace {

// Frees the curl handle on every way out of `parse`, early returns included.
struct URLHandleDeleter {
    void operator()(CURLU* handle) const { curl_url_cleanup(handle); }
};
using URLHandle = std::unique_ptr<CURLU, URLHandleDeleter>;

std::optional<std::string> part(CURLU* handle, CURLUPart which) {
    char* value = nullptr;
    if (curl_url_get(handle, which, &value, 0) != CURLUE_OK || value == nullptr) {
        return std::nullopt;
    }
    // curl allocates the value and the caller must release it with curl_free, so the text is
    // copied first.
    std::string text(value);
    curl_free(value);
    return text;
}

bool isIPv4Loopback(std::string_view host) {
    int octets = 0;
    while (!host.empty()) {
        auto dot = host.find('.');
        auto piece = host.substr(0, dot);
        unsigned value = 0;
        auto [end, error] = std::from_chars(piece.data(), piece.data() + piece.size(), value);
        // from_chars stops at the first character that is no digit, so the end must be compared
        // too; otherwise "1a" would count as 1.
        if (piece.empty() || error != std::errc() || end != piece.data() + piece.size() || value > 255) {
            return false;
        }
        if (octets == 0 && value != 127) {
            return false;
        }
        ++octets;
        host = dot == std::string_view::npos ? std::string_view() : host.substr(dot + 1);
        // A dot at the end leaves nothing to read, and the loop would stop with four parts
        // counted. This refuses "127.0.0.1." instead.
        if (dot != std::string_view::npos && host.empty()) {
            return false;
        }
    }
    return octets == 4;
}

} // namespace

std::optional<ZorvURL> ZorvURL::parse(std::string_view text) {
    if (text.empty()) {
        return std::nullopt;
    }
    for (char c : text) {
        // Control characters and white space never belong in a URL; curl would take some of them.
        if (static_cast<unsigned char>(c) <= 0x20 || c == 0x7F) {
            return std::nullopt;
        }
    }
    URLHandle handle(curl_url());
    if (!handle) {
        return std::nullopt;
    }
    // curl needs text ending in a null byte, which a string_view does not promise. The same copy
    // later becomes the URL's own text.
    std::string owned(text);
    // With no flags set, curl does not fill in a scheme, so "example.com/a" is refused.
    if (curl_url_set(handle.get(), CURLUPART_URL, owned.c_str(), 0) != CURLUE_OK) {
        return std::nullopt;
    }
    auto scheme = part(handle.get(), CURLUPART_SCHEME);
    auto host = part(handle.get(), CURLUPART_HOST);
    if (!scheme || !host || host->empty()) {
        return std::nullopt;
    }
    ZorvURL url;
    url.text_ = std::move(owned);
    url.scheme_ = std::move(*scheme);
    url.host_ = std::move(*host);
    return url;
}

// Only ASCII capitals are lowered, independent of the locale, so "LocalHost" matches too.
bool ZorvURL::hasLoopbackHost() const {
    std::string host;
    for (char c : host_) {
        host += (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
    }
    return host == "localhost" || host == "[::1]" || isIPv4Loopback(host);
}

bool ZorvURL::isPrivateTransport() const {
    return scheme_ == "https" || (scheme_ == "http" && hasLoopbackHost());
}

std::string ZorvURL::percentEncoded(std::string_view text) {
    static constexpr char digits[] = "0123456789ABCDEF";
    std::string encoded;
    for (char c : text) {
        // A plain char may be negative from 0x80 up, and the shift below would then index outside
        // `digits`. As unsigned, 0xC3 gives 12 and 3, written "%C3".
        auto byte = static_cast<unsigned char>(c);
        bool unreserved = (byte >= 'A' && byte <= 'Z') || (byte >= 'a' && byte <= 'z') ||
                          (byte >= '0' && byte <= '9') || byte == '-' || byte == '.' || byte == '_' || byte == '~';
        if (unreserved) {
            encoded += c;
        } else {
            encoded += '%';
            encoded += digits[byte >> 4];
            encoded += digits[byte & 15];
        }
    }
    return encoded;
}

// With no items the old query is dropped and no "?" is left behind.
ZorvURL ZorvURL::withQueryItems(const std::vector<std::pair<std::string, std::string>>& items) const {
    std::string query;
    for (const auto& [name, value] : items) {
        if (!query.empty()) {
            query += '&';
        }
        query += percentEncoded(name) + "=" + percentEncoded(value);
    }
    // Rebuilt from the text we were made from: the URL keeps its scheme, host, path and fragment as
    // given, and only the query changes.
    std::string text = text_;
    auto fragmentStart = text.find('#');
    std::string fragment = fragmentStart == std::string::npos ? std::string() : text.substr(fragmentStart);
    text = text.substr(0, fragmentStart);
    auto queryStart = text.find('?');
    // Without a "?" the position is npos, and substr then keeps the whole text.
    text = text.substr(0, queryStart);
    if (!items.empty()) {
        text += "?" + query;
    }
    ZorvURL url = *this;
    url.text_ = text + fragment;
    return url;
}

} // namespace zorv
