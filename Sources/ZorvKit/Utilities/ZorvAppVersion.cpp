/*
 * Turns an information dictionary into a version and build pair: the overload without arguments
 * wraps the two build-time macros in a bundle and hands it to the three-argument one, which looks
 * up each value separately, so one may be a fallback while the other is real.
 */
#include "ZorvKit/Utilities/ZorvAppVersion.hpp"

#include "ZorvKit/Utilities/ZorvText.hpp"

namespace zorv {
namespace {

std::string infoText(const ZorvBundleInfo& bundle, const char* key, const std::string& fallback) {
    const auto& info = bundle.infoDictionary;
    if (!info.is_object()) {
        return fallback;
    }
    auto found = info.find(key);
    // The type test has to come before `get_ref`, which throws on a value of another type; a
    // number such as 12 therefore gives the fallback, not "12".
    if (found == info.end() || !found->is_string()) {
        return fallback;
    }
    auto value = text::trimmed(found->get_ref<const std::string&>());
    return value.empty() ? fallback : value;
}

} // namespace

ZorvBundleInfo ZorvBundleInfo::main() {
    // Set by the build for this library; a build that sets them empty gets the callers' fallbacks.
    return ZorvBundleInfo{
        nlohmann::json{{"CFBundleShortVersionString", ZORV_SHORT_VERSION}, {"CFBundleVersion", ZORV_BUILD_NUMBER}}};
}

ZorvAppVersion ZorvAppVersion::current(const ZorvBundleInfo& bundle, const std::string& fallbackVersion,
                                       const std::string& fallbackBuild) {
    return ZorvAppVersion{infoText(bundle, "CFBundleShortVersionString", fallbackVersion),
                          infoText(bundle, "CFBundleVersion", fallbackBuild)};
}

ZorvAppVersion ZorvAppVersion::current() {
    return current(ZorvBundleInfo::main(), "1.0.0", "100");
}

} // namespace zorv
