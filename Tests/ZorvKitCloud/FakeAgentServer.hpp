#pragma once

#include "ZorvKit/Support/LoopbackHTTPServer.hpp"

#include <chrono>
#include <deque>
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
        server_.routes().Post("/chat", [this](const httplib::Request& request, httplib::Response& response) {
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
        server_.start();
    }
    std::string base() const { return "http://127.0.0.1:" + std::to_string(server_.port()); }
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
    std::mutex mutex_; // guards the queue and the record
    std::deque<Reply> replies_;
    std::vector<Recorded> requests_;
    zorv::testing::LoopbackHTTPServer server_; // last: it stops before what its handlers use
};

} // namespace zorv::testing
