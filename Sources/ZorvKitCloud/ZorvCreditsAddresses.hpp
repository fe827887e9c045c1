#pragma once

#include <string_view>

namespace zorv {

// The maker's credits gateway and account site: HTTPS base addresses without a path or a trailing
// slash. The account site's host name is what the credits texts name as the place to sign in.
struct ZorvCreditsAddresses {
    static constexpr std::string_view defaultGatewayURL = "https://api.vantorel.com";
    static constexpr std::string_view defaultPortalURL = "https://vantorel.com";
    static constexpr std::string_view portalHostName = "vantorel.com";
};

} // namespace zorv
