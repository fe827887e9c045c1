#include "ZorvKit/System/ZorvHTTPSession.hpp"

#include <chrono>
#include <gtest/gtest.h>
#include <httplib.h>
#include <thread>

using namespace zorv;

// A reply without a declared length (sent in chunks, and compressed when the client accepts it) is
// cut off once its decoded bytes pass the request's cap; a reply within the cap arrives whole.
TEST(ZorvHTTPSession, AReplyLongerThanTheCapIsATransportError) {
    constexpr std::size_t cap = 4096;
    httplib::Server server;
    server.Get("/endless", [](const httplib::Request&, httplib::Response& response) {
        response.set_chunked_content_provider("application/json", [](size_t, httplib::DataSink& sink) {
            const std::string block(64 * 1024, ' ');
            for (int index = 0; index < 64; ++index) {
                if (!sink.write(block.data(), block.size())) {
                    return false;
                }
            }
            sink.done();
            return true;
        });
    });
    server.Get("/small", [](const httplib::Request&, httplib::Response& response) {
        response.set_content(std::string(cap, 'x'), "text/plain");
    });
    const int port = server.bind_to_any_port("127.0.0.1");
    std::thread thread([&] { server.listen_after_bind(); });
    for (int attempt = 0; attempt < 500 && !server.is_running(); ++attempt) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    ASSERT_TRUE(server.is_running());

    ZorvHTTPRequest request;
    request.maximumResponseBytes = cap;
    request.url = "http://127.0.0.1:" + std::to_string(port) + "/endless";
    EXPECT_THROW(ZorvHTTPSession::shared().send(request), ZorvHTTPTransportError);
    request.url = "http://127.0.0.1:" + std::to_string(port) + "/small";
    auto response = ZorvHTTPSession::shared().send(request);
    EXPECT_EQ(response.statusCode, 200);
    EXPECT_EQ(response.body, std::string(cap, 'x'));

    server.stop();
    thread.join();
}
