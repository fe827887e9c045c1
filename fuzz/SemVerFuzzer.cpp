// Version text: what reads writes back as a version that reads the same.
#include "FuzzInput.hpp"
#include "ZorvKit/Utilities/ZorvSemVer.hpp"

// Parses version text, checks that its description parses back equal, then passes each kind of
// bump to validateTransition.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    auto version = zorv::ZorvSemVer::parsing(zorv::fuzz::text(data, size));
    if (!version) {
        return 0;
    }
    auto again = zorv::ZorvSemVer::parsing(version->description());
    zorv::fuzz::require(again && *again == *version, "a version reads back as written");
    for (auto kind :
         {zorv::ZorvVersionBumpKind::major, zorv::ZorvVersionBumpKind::minor, zorv::ZorvVersionBumpKind::patch}) {
        // An overflow ends this kind alone and the loop goes on; an unrelated exception leaves the
        // function.
        try {
            zorv::ZorvSemVer::validateTransition(*version, version->bumped(kind), kind);
        } catch (const std::overflow_error&) {
        }
    }
    return 0;
}
