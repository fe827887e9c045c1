#pragma once

#include <filesystem>
#include <map>
#include <string>
#include <string_view>

// What the running operating system calls itself.
namespace zorv::platform::os {

// The fields of an os-release file (NAME, VERSION_ID, PRETTY_NAME, …) with their quoting removed.
// Lines that are comments or do not fit KEY=VALUE are skipped.
std::map<std::string, std::string> parseOSRelease(std::string_view text);

// /etc/os-release, else /usr/lib/os-release when only that one exists.
std::filesystem::path defaultOSReleaseFile();

// The system's name and version from an os-release file: NAME and VERSION_ID ("Debian GNU/Linux 12"),
// else PRETTY_NAME, else "Linux" when the file is missing or names nothing.
std::string releaseName(const std::filesystem::path& osReleaseFile = defaultOSReleaseFile());

// The machine's hardware name as the kernel reports it ("x86_64", "aarch64").
std::string machineArchitecture();

} // namespace zorv::platform::os
