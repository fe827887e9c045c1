#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

// The commands that switch the service manager's units (see SessionStartup.hpp) on and off. `unit`
// is a plain unit name the caller has checked; every value is its own argument, none reaches a shell
// as text.
namespace zorv::platform::units {

// The file-name ending of the service units that may start with the session or the machine.
inline constexpr std::string_view serviceExtension = ".service";

// The control tool's arguments that switch one of the user's units on or off for the next login.
std::vector<std::string> userSwitchArguments(bool enabled, const std::string& unit);

// The control tool's arguments that start or stop one of the user's units now.
std::vector<std::string> userRunArguments(bool start, const std::string& unit);

// The control tool's arguments that ask, by the exit status alone (0: yes), whether one of the user's
// units runs now.
std::vector<std::string> userActiveArguments(const std::string& unit);

// What an administrator runs to switch everyone's user unit on or off for every user; each user's
// own running copy stays as it is.
std::vector<std::string> everyonesAdminCommand(const std::filesystem::path& controlTool, bool enabled,
                                               const std::string& unit);

// What an administrator runs to switch one of the machine's units on or off and then start or stop it
// now; only the switch decides how the command ends.
std::vector<std::string> systemAdminCommand(const std::filesystem::path& controlTool, bool enabled,
                                            const std::string& unit);

// What an administrator runs to start one of the machine's units now, without switching it.
std::vector<std::string> systemStartCommand(const std::filesystem::path& controlTool, const std::string& unit);

} // namespace zorv::platform::units
