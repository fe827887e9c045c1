// Property lists in both forms: what reads must write as XML and as binary and read back equal; the
// same bytes as a launchd job file, and converted to XML for the preview.
#include "FuzzInput.hpp"
#include "ZorvKillCore/Services/StartupItemsService.hpp"
#include "ZorvKit/Utilities/ZorvPropertyList.hpp"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <unistd.h>

namespace {

// One file per fuzzing process, rewritten for every input and removed when the process ends.
struct JobFile {
    std::filesystem::path path =
        std::filesystem::temp_directory_path() / ("zorv-fuzz-plist-" + std::to_string(::getpid()) + ".plist");
    ~JobFile() {
        std::error_code ignored;
        std::filesystem::remove(path, ignored);
    }
};

const std::filesystem::path& jobFile() {
    static const JobFile file;
    return file.path;
}

// Equality that takes a NaN as equal to itself, since a NaN read back is still the same value.
bool same(const zorv::plist::Value& left, const zorv::plist::Value& right) {
    if (left.real() && right.real()) {
        return *left.real() == *right.real() || (std::isnan(*left.real()) && std::isnan(*right.real()));
    }
    if (left.array() && right.array()) {
        return std::equal(left.array()->begin(), left.array()->end(), right.array()->begin(), right.array()->end(),
                          same);
    }
    if (left.dictionary() && right.dictionary()) {
        return std::equal(left.dictionary()->begin(), left.dictionary()->end(), right.dictionary()->begin(),
                          right.dictionary()->end(),
                          [](const auto& a, const auto& b) { return a.first == b.first && same(a.second, b.second); });
    }
    return left == right;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    namespace plist = zorv::plist;
    auto input = zorv::fuzz::text(data, size);
    if (auto value = plist::parse(input)) {
        for (auto write : {plist::xml, plist::binary}) {
            // A file may repeat a key, which the writers keep once; from the first write on, what
            // is written must read back as it was.
            auto written = write(*value);
            auto first = written ? plist::parse(*written) : std::nullopt;
            if (!first) {
                zorv::fuzz::require(!written, "a written property list reads");
                continue;
            }
            auto rewritten = write(*first);
            zorv::fuzz::require(rewritten.has_value(), "a property list that was written writes again");
            auto again = plist::parse(*rewritten);
            zorv::fuzz::require(again && same(*again, *first), "a property list reads back as written");
        }
    }
    (void)plist::convertToXML(input);

    {
        std::ofstream out(jobFile(), std::ios::binary | std::ios::trunc);
        out.write(input.data(), static_cast<std::streamsize>(input.size()));
    }
    (void)zorv::StartupItemsService::parseLaunchPlist(jobFile(), zorv::StartupItemKind::userAgent,
                                                      {{"com.example.job", true}}, {{"com.example.job", 4242}});
    return 0;
}
