#pragma once

#include "ZorvKit/Support/LoopbackHTTPServer.hpp"

#include <chrono>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace zorv::testing {

// A credits gateway on 127.0.0.1 that records every request and answers each "METHOD path" with the
// reply set for it (404 otherwise).
class FakeCreditsGateway {
public:
    struct Recorded {
        std::string method;
        std::string path; // as sent, still percent-encoded
        std::map<std::string, std::string> headers;
        bool hasAuthorization = false;
        std::string body;
    };
    struct Reply {
        int status = 200;
        std::string body;
    };

    FakeCreditsGateway() {
        auto handler = [this](const httplib::Request& request, httplib::Response& response) {
            Recorded recorded{request.method, request.target, {}, request.has_header("Authorization"), request.body};
            for (const char* name : {"Authorization", "X-Quorl-App", "Content-Type"}) {
                if (request.has_header(name)) {
                    recorded.headers[name] = request.get_header_value(name);
                }
            }
            std::lock_guard lock(mutex_);
            requests_.push_back(recorded);
            auto found = replies_.find(request.method + " " + request.path);
            const Reply reply = found == replies_.end() ? Reply{404, "{}"} : found->second;
            response.status = reply.status;
            response.set_content(reply.body, "application/json");
        };
        const std::string any = R"(/.*)";
        server_.routes().Get(any, handler);
        server_.routes().Post(any, handler);
        server_.routes().Put(any, handler);
        server_.routes().Delete(any, handler);
        server_.start();
    }
    std::string url() const { return "http://127.0.0.1:" + std::to_string(server_.port()); }
    // `route` is "METHOD /path" (the path decoded).
    void reply(const std::string& route, int status, const std::string& body) {
        std::lock_guard lock(mutex_);
        replies_[route] = Reply{status, body};
    }
    std::vector<Recorded> requests() {
        std::lock_guard lock(mutex_);
        return requests_;
    }

private:
    std::mutex mutex_; // guards the replies and the record
    std::map<std::string, Reply> replies_;
    std::vector<Recorded> requests_;
    zorv::testing::LoopbackHTTPServer server_; // last: it stops before what its handlers use
};

} // namespace zorv::testing
