#pragma once

#include <chrono>
#include <httplib.h>
#include <string>
#include <thread>

namespace zorv::testing {

// An HTTP server of a test on 127.0.0.1 at a free port: routes are added to `routes()`, `start()`
// listens on a thread of its own until the server is destroyed. Declare it after everything its
// handlers use, so it stops before those go.
class LoopbackHTTPServer {
public:
    LoopbackHTTPServer() = default;
    LoopbackHTTPServer(const LoopbackHTTPServer&) = delete;
    LoopbackHTTPServer& operator=(const LoopbackHTTPServer&) = delete;
    ~LoopbackHTTPServer() {
        if (thread_.joinable()) {
            server_.stop();
            thread_.join();
        }
    }

    httplib::Server& routes() { return server_; }

    void start() {
        port_ = server_.bind_to_any_port("127.0.0.1");
        thread_ = std::thread([this] { server_.listen_after_bind(); });
        for (int attempt = 0; attempt < 500 && !server_.is_running(); ++attempt) {
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
    }

    int port() const { return port_; }
    std::string base() const { return "http://127.0.0.1:" + std::to_string(port_); }

private:
    httplib::Server server_;
    int port_ = 0;
    std::thread thread_;
};

} // namespace zorv::testing
