// Absolute URLs: what reads keeps its parts when read again, also with query items added.
#include "FuzzInput.hpp"
#include "ZorvKit/System/ZorvURL.hpp"

// Parses a URL, compares it with a second reading of its own text, then adds query items and
// checks scheme and host.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    auto input = zorv::fuzz::text(data, size);
    auto url = zorv::ZorvURL::parse(input);
    if (!url) {
        return 0;
    }
    auto again = zorv::ZorvURL::parse(url->string());
    zorv::fuzz::require(again && *again == *url, "a URL reads back as itself");
    (void)url->isPrivateTransport();
    // The whole input becomes the value of q, so any ?, & or # it holds lands inside a query
    // value.
    auto withQuery = url->withQueryItems({{"q", std::string(input)}, {"lang", "tr"}});
    auto queried = zorv::ZorvURL::parse(withQuery.string());
    zorv::fuzz::require(queried && queried->host() == url->host() && queried->scheme() == url->scheme(),
                        "query items leave the scheme and host alone");
    return 0;
}
