/*
 * Answers HTTP requests in tests with replies set in advance, using one handler for POST and GET
 * on every path. The handler records the request and copies the matching reply under the mutex,
 * then answers outside the lock, either with a whole body or through a chunk provider that httplib
 * calls again and again. A test calls reply() before its client sends, and reads requests() and
 * clientLeft() afterwards. Replies are not used up: one stays in force for its path until reply()
 * overwrites it.
 */
#pragma once

#include "ZorvKit/Support/LoopbackHTTPServer.hpp"

#include <atomic>
#include <chrono>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace zorv::testing {

// An AI endpoint on 127.0.0.1: records every request and answers each path with the reply set for
// it (404 otherwise). A streamed reply is sent in the given pieces as chunks; an endless one keeps
// sending a piece every few milliseconds until the client goes away, which it records.
class FakeChatServer {
public:
    struct Recorded {
        std::string path;
        std::map<std::string, std::string> headers;
        std::string body;
    };
    struct Reply {
        int status = 200;
        // None or one is sent as an ordinary body; two or more are sent as chunks.
        std::vector<std::string> pieces{};
        std::vector<std::pair<std::string, std::string>> headers{};
        std::string contentType = "application/json";
        // Forces chunked sending even with no pieces or just one.
        bool endless = false;
    };

    FakeChatServer() {
        auto handler = [this](const httplib::Request& request, httplib::Response& response) {
            Recorded recorded{request.path, {}, request.body};
            for (const auto& [name, value] : request.headers) {
                // httplib puts these four entries among the headers itself; the client did not
                // send them.
                if (name != "REMOTE_ADDR" && name != "REMOTE_PORT" && name != "LOCAL_ADDR" && name != "LOCAL_PORT") {
                    recorded.headers[name] = value;
                }
            }
            Reply reply;
            {
                std::lock_guard lock(mutex_);
                requests_.push_back(recorded);
                auto found = replies_.find(request.path);
                // Copied while the lock is held, so a later reply() cannot alter an answer already
                // under way.
                reply = found == replies_.end() ? Reply{404, {"{}"}} : found->second;
            }
            response.status = reply.status;
            for (const auto& [name, value] : reply.headers) {
                response.set_header(name, value);
            }
            if (!reply.endless && reply.pieces.size() <= 1) {
                response.set_content(reply.pieces.empty() ? "" : reply.pieces.front(), reply.contentType);
                return;
            }
            // The provider runs after the handler has returned, so it owns its copy of the reply
            // and keeps its place in `index`. Each call sends one piece; true asks for another
            // call until done() ends the body, and false breaks off the connection.
            response.set_chunked_content_provider(
                reply.contentType, [this, reply, index = std::size_t{0}](size_t, httplib::DataSink& sink) mutable {
                    if (index < reply.pieces.size()) {
                        const auto& piece = reply.pieces[index++];
                        if (!sink.write(piece.data(), piece.size())) {
                            clientLeft_ = true;
                            return false;
                        }
                        return true;
                    }
                    if (!reply.endless) {
                        sink.done();
                        return true;
                    }
                    std::this_thread::sleep_for(std::chrono::milliseconds(20));
                    const std::string keepAlive = ": waiting\n\n";
                    // A write can still succeed just after the client has gone, so the socket is
                    // asked as well.
                    if (!sink.write(keepAlive.data(), keepAlive.size()) || !sink.is_writable()) {
                        clientLeft_ = true;
                        return false;
                    }
                    return true;
                });
        };
        server_.routes().Post(R"(/.*)", handler);
        server_.routes().Get(R"(/.*)", handler);
        server_.start();
    }
    int port() const { return server_.port(); }
    std::string url(const std::string& path = {}) const {
        return "http://127.0.0.1:" + std::to_string(server_.port()) + path;
    }
    void reply(const std::string& path, Reply reply) {
        std::lock_guard lock(mutex_);
        replies_[path] = std::move(reply);
    }
    std::vector<Recorded> requests() {
        std::lock_guard lock(mutex_);
        return requests_;
    }
    bool clientLeft() const { return clientLeft_; }

private:
    std::mutex mutex_; // guards the replies and the record
    std::map<std::string, Reply> replies_;
    std::vector<Recorded> requests_;
    // Set on a server thread and read by the test without the mutex, hence atomic. It is not
    // reset, so it tells of any streamed reply so far.
    std::atomic<bool> clientLeft_{false};
    zorv::testing::LoopbackHTTPServer server_; // last: it stops before what its handlers use
};

} // namespace zorv::testing
