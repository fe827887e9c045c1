#include "ZorvPlatform/SystemLog.hpp"

#include <syslog.h>

namespace zorv::platform {
namespace {

class SyslogSystemLog final : public SystemLog {
public:
    void write(const std::string& subsystem, const std::string& category, Type type,
               const std::string& message) override {
        int priority = LOG_INFO;
        switch (type) {
        case Type::debug:
            priority = LOG_DEBUG;
            break;
        case Type::info:
            priority = LOG_INFO;
            break;
        case Type::error:
            priority = LOG_ERR;
            break;
        }
        // No openlog: the identifier stays the program's name, and the subsystem travels in the line,
        // so several loggers in one program do not fight over the process-wide syslog settings.
        ::syslog(LOG_USER | priority, "%s/%s: %s", subsystem.c_str(), category.c_str(), message.c_str());
    }
};

} // namespace

std::shared_ptr<SystemLog> SystemLog::system() {
    static auto log = std::make_shared<SyslogSystemLog>();
    return log;
}

} // namespace zorv::platform
