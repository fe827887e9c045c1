#pragma once

#include <string>
#include <string_view>
#include <vector>

// Reading the kernel's lists of mounts and swap areas, whose paths escape spaces, tabs, line
// breaks and backslashes as three octal digits ("\040").
namespace zorv::platform::mountinfo {

// The path with every "\ooo" escape turned back into its byte; anything else is kept as it is.
std::string unescapeOctal(std::string_view text);

// The mount points (fifth field) of /proc/self/mountinfo, unescaped, in file order. Lines that do
// not have the field are skipped.
std::vector<std::string> parseMountPoints(std::string_view text);

} // namespace zorv::platform::mountinfo
