#pragma once

#include <string>
#include <sys/types.h>

namespace zorv::testing {

// A private virtual X server for one test; DISPLAY points at it while the object lives and is put
// back afterwards. `running()` is false when Xvfb is not installed or does not start.
class XvfbServer {
public:
    XvfbServer();
    ~XvfbServer();
    XvfbServer(const XvfbServer&) = delete;
    XvfbServer& operator=(const XvfbServer&) = delete;

    bool running() const { return pid_ > 0; }
    const std::string& display() const { return display_; }

private:
    pid_t pid_ = -1;
    std::string display_;
    std::string previousDisplay_;
    bool hadDisplay_ = false;
};

} // namespace zorv::testing
