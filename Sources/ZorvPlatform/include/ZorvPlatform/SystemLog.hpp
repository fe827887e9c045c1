#pragma once

#include <memory>
#include <string>

namespace zorv::platform {

// The system's own log, where the app log mirrors its entries. On Linux this is syslog(3), which the
// journal picks up.
class SystemLog {
public:
    enum class Type { debug, info, error };

    virtual ~SystemLog() = default;

    // One line from `subsystem` (for example com.vantorel.zorvkill) in `category`.
    virtual void write(const std::string& subsystem, const std::string& category, Type type,
                       const std::string& message) = 0;

    // The system log shared by the whole program.
    static std::shared_ptr<SystemLog> system();
};

} // namespace zorv::platform
