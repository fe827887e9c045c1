#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// Details of one process beyond the sampled figures: what the inspector and the port scanner ask
// about a single process. Texts are raw bytes, not necessarily UTF-8.
namespace zorv::platform::process {

// The executable's full path; none when the process is gone, is a kernel thread or is closed to us.
std::optional<std::string> executablePath(std::int32_t pid);

// The arguments the process was started with, joined by single spaces; empty for a kernel thread;
// none when the process is gone or closed to us.
std::optional<std::string> commandLine(std::int32_t pid);

// The arguments the process was started with, one text each (the program first); empty for a kernel
// thread; none when the process is gone or closed to us.
std::optional<std::vector<std::string>> arguments(std::int32_t pid);

// The argument list as the kernel keeps it (each argument ended by a NUL), split into its arguments.
std::vector<std::string> splitArguments(std::string_view nulSeparated);

// The process's current working folder; none when it is gone or closed to us.
std::optional<std::string> workingDirectory(std::int32_t pid);

// The size in bytes of the file the process is running (even when that file was since replaced);
// none when it cannot be read.
std::optional<std::int64_t> executableSize(std::int32_t pid);

// The argument list as the kernel keeps it (each argument ended by a NUL) as one line: arguments
// joined by single spaces. A process that rewrote its arguments may leave trailing NULs or one long
// text; both read sensibly.
std::string joinArguments(std::string_view nulSeparated);

} // namespace zorv::platform::process
