#pragma once

#include <chrono>
#include <deque>
#include <httplib.h>
#include <map>
#include <mutex>
#include <nlohmann/json.hpp>
#include <string>
#include <thread>
#include <vector>

namespace zorv::testing {

// A chat-completions endpoint on 127.0.0.1 that answers POST /chat with its queued replies in turn,
// repeating the last one once the queue is down to it, and records every request.
class FakeAgentServer {
public:
    struct Recorded {
        std::map<std::string, std::string> headers;
        nlohmann::json body;
    };
    struct Reply {
        int status = 200;
        std::string body;
        std::chrono::milliseconds delay{0}; // before the reply is sent
    };

    FakeAgentServer() {
        server_.Post("/chat", [this](const httplib::Request& request, httplib::Response& response) {
            Recorded recorded{{}, nlohmann::json::parse(request.body, nullptr, false)};
            for (const auto& header : request.headers) {
                recorded.headers[header.first] = header.second;
            }
            Reply reply{404, "{}"};
            {
                std::lock_guard lock(mutex_);
                requests_.push_back(std::move(recorded));
                if (!replies_.empty()) {
                    reply = replies_.front();
                    if (replies_.size() > 1) {
                        replies_.pop_front();
                    }
                }
            }
            std::this_thread::sleep_for(reply.delay);
            response.status = reply.status;
            response.set_content(reply.body, "application/json");
        });
        port_ = server_.bind_to_any_port("127.0.0.1");
        thread_ = std::thread([this] { server_.listen_after_bind(); });
        for (int attempt = 0; attempt < 500 && !server_.is_running(); ++attempt) {
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
    }
    ~FakeAgentServer() {
        server_.stop();
        thread_.join();
    }

    std::string base() const { return "http://127.0.0.1:" + std::to_string(port_); }
    std::string url() const { return base() + "/chat"; }
    void queue(Reply reply) {
        std::lock_guard lock(mutex_);
        replies_.push_back(std::move(reply));
    }
    // Drops what is still queued, so this reply comes next.
    void replace(Reply reply) {
        std::lock_guard lock(mutex_);
        replies_.clear();
        replies_.push_back(std::move(reply));
    }
    void queue(const nlohmann::json& body) { queue(Reply{200, body.dump()}); }
    std::vector<Recorded> requests() {
        std::lock_guard lock(mutex_);
        return requests_;
    }

private:
    httplib::Server server_;
    int port_ = 0;
    std::thread thread_;
    std::mutex mutex_; // guards the queue and the record
    std::deque<Reply> replies_;
    std::vector<Recorded> requests_;
};

} // namespace zorv::testing
