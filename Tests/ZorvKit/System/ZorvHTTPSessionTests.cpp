/*
 * Checks the size cap and the streaming path of the shared HTTP session against a real server on
 * the loopback interface. Each test binds a free port, serves from a second thread, sends its
 * requests and then stops the server before joining that thread. Too large a reply must end in a
 * transport error, while a stop asked for by the sink has an error type of its own.
 */
#include "ZorvKit/System/ZorvHTTPSession.hpp"

#include <chrono>
#include <cstring>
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
            // Offers 64 blocks of 64 KiB, 4 MiB in all and 1024 times the cap, so the client has
            // to give up long before the end.
            for (int index = 0; index < 64; ++index) {
                // A write fails once the client has closed the connection, and returning false
                // ends the reply instead of producing the remaining blocks.
                if (!sink.write(block.data(), block.size())) {
                    return false;
                }
            }
            sink.done();
            return true;
        });
    });
    server.Get("/small", [](const httplib::Request&, httplib::Response& response) {
        // Exactly as long as the cap, which shows that the limit itself is still allowed.
        response.set_content(std::string(cap, 'x'), "text/plain");
    });
    const int port = server.bind_to_any_port("127.0.0.1");
    std::thread thread([&] { server.listen_after_bind(); });
    // Gives the server about five seconds to start; the assertion below reports it if that was not
    // enough.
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

    // Stopping comes first, because the thread leaves listen_after_bind only then and join would
    // otherwise never return.
    server.stop();
    thread.join();
}

// A streamed reply reaches its sink piece by piece after its head; the sink can stop it, and the size
// cap counts every piece.
TEST(ZorvHTTPSession, AStreamedReplyArrivesInPiecesAndCanBeStopped) {
    httplib::Server server;
    server.Get("/pieces", [](const httplib::Request&, httplib::Response& response) {
        response.set_header("ETag", "\"abc\"");
        response.set_chunked_content_provider("text/plain", [](size_t, httplib::DataSink& sink) {
            for (const char* piece : {"one\n", "two\n", "three\n"}) {
                if (!sink.write(piece, std::strlen(piece))) {
                    return false;
                }
            }
            sink.done();
            return true;
        });
    });
    const int port = server.bind_to_any_port("127.0.0.1");
    std::thread thread([&] { server.listen_after_bind(); });
    for (int attempt = 0; attempt < 500 && !server.is_running(); ++attempt) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    ASSERT_TRUE(server.is_running());

    ZorvHTTPRequest request;
    request.url = "http://127.0.0.1:" + std::to_string(port) + "/pieces";
    long headStatus = 0;
    std::string received;
    ZorvHTTPStreamSink sink;
    sink.onHead = [&](const ZorvHTTPResponse& head) {
        headStatus = head.statusCode;
        // Nothing may have been received yet, which proves that the head comes before the first
        // piece.
        EXPECT_TRUE(received.empty());
    };
    sink.onBody = [&](std::string_view bytes) {
        received += bytes;
        return true;
    };
    auto response = ZorvHTTPSession::shared().sendStreaming(request, sink);
    EXPECT_EQ(headStatus, 200);
    EXPECT_EQ(response.statusCode, 200);
    // Sent as "ETag" and looked up as "etag", so the lookup must ignore case.
    EXPECT_EQ(response.header("etag"), "\"abc\"");
    // The bytes went to the sink, so the returned response carries only the head.
    EXPECT_TRUE(response.body.empty());
    EXPECT_EQ(received, "one\ntwo\nthree\n");

    // An empty callback is allowed and is simply not called.
    sink.onHead = {};
    sink.onBody = [&](std::string_view) { return false; };
    EXPECT_THROW(ZorvHTTPSession::shared().sendStreaming(request, sink), ZorvHTTPStoppedError);
    sink.onBody = [&](std::string_view) { return true; };
    // Here onBody accepts everything, so only shouldStop can end the transfer.
    sink.shouldStop = [] { return true; };
    EXPECT_THROW(ZorvHTTPSession::shared().sendStreaming(request, sink), ZorvHTTPStoppedError);
    sink.shouldStop = {};
    // The reply has 4 + 4 + 6 = 14 bytes. The first piece alone would fit into 6, but the running
    // total passes the cap with the second.
    request.maximumResponseBytes = 6;
    try {
        ZorvHTTPSession::shared().sendStreaming(request, sink);
        ADD_FAILURE() << "no error";
    } catch (const ZorvHTTPStoppedError&) {
        ADD_FAILURE() << "a cap overrun is no stop";
    } catch (const ZorvHTTPTransportError&) {
    }

    server.stop();
    thread.join();
}
