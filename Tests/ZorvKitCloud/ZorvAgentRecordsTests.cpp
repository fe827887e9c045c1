/*
 * Checks that agent chat records survive a trip through JSON, that decoding rejects missing or
 * mistyped members, and that equality covers more than the id. The message tests start from
 * sampleMessage; the decoding test turns it into JSON once and alters one member per case.
 */
#include "ZorvKit/Utilities/ZorvJSON.hpp"
#include "ZorvKitCloud/ZorvAgentRecords.hpp"

#include <gtest/gtest.h>

using namespace zorv;
using Json = nlohmann::json;

namespace {

ZorvAgentChatMessage sampleMessage() {
    auto now = std::chrono::system_clock::now();
    // The steps differ in their flag and lie 1.234 s apart, so both boolean values and a fraction
    // of a second make the round trip.
    std::vector<ZorvAgentStepRecord> steps{
        ZorvAgentStepRecord(ZorvUUID::random(), "open_page", "open_page(url=x)", true, now),
        ZorvAgentStepRecord(ZorvUUID::random(), "click", "click", false, now + std::chrono::milliseconds(1234))};
    return ZorvAgentChatMessage(ZorvUUID::random(), ZorvAgentChatMessage::Role::assistant, "Done it", steps, false,
                                now);
}

TEST(AgentRecords, MessageStoresAndReadsBackEqual) {
    auto message = sampleMessage();
    auto text = json::encode(Json(message));
    ASSERT_TRUE(text);
    auto stored = Json::parse(*text);
    EXPECT_EQ(stored["role"], "assistant");
    ASSERT_EQ(stored["steps"].size(), 2u);
    EXPECT_EQ(stored["steps"][1]["toolName"], "click");
    EXPECT_EQ(stored["id"], message.id.string());
    // The stored time is a floating-point number of seconds, shifted by a fixed offset from the
    // clock's epoch, so it is compared within a millisecond instead of exactly.
    EXPECT_NEAR(stored["timestamp"].get<double>(),
                std::chrono::duration<double>(message.timestamp.time_since_epoch()).count() - 978307200.0, 1e-3);
    auto back = json::decode<ZorvAgentChatMessage>(std::string_view(*text));
    ASSERT_TRUE(back);
    EXPECT_EQ(*back, message);
}

TEST(AgentRecords, DecodingIsStrict) {
    auto stored = Json(sampleMessage());
    // Works on a copy, so a change made for one case never reaches the next.
    auto with = [&](auto change) {
        auto copy = stored;
        change(copy);
        return json::decode<ZorvAgentChatMessage>(copy);
    };
    auto lowerId = with([](Json& j) {
        auto id = j["id"].get<std::string>();
        for (auto& c : id) {
            c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        }
        j["id"] = id;
    });
    ASSERT_TRUE(lowerId);
    // An id written in lower case is accepted and prints in the original spelling again.
    EXPECT_EQ(lowerId->id.string(), stored["id"].get<std::string>());
    EXPECT_FALSE(with([](Json& j) { j["role"] = "system"; }));
    EXPECT_FALSE(with([](Json& j) { j["role"] = "User"; }));
    EXPECT_FALSE(with([](Json& j) { j.erase("steps"); }));
    EXPECT_FALSE(with([](Json& j) { j["isError"] = 0; }));
    EXPECT_FALSE(with([](Json& j) { j["id"] = "not-an-id"; }));
    EXPECT_FALSE(with([](Json& j) { j["steps"][1].erase("ok"); }));
    // An unknown member does not make decoding fail.
    EXPECT_TRUE(with([](Json& j) { j["model"] = "gpt"; }));
}

TEST(AgentRecords, EqualityComparesEveryField) {
    auto message = sampleMessage();
    auto edited = message;
    edited.text = "Changed";
    EXPECT_EQ(edited.id, message.id);
    EXPECT_FALSE(edited == message);
    auto later = message;
    later.timestamp += std::chrono::seconds(1);
    EXPECT_FALSE(later == message);
    ZorvAgentToolCall a{"1", "open", {{"url", AnySendableValue::string("x")}}};
    ZorvAgentToolCall b{"2", "open", {{"url", AnySendableValue::string("x")}}};
    EXPECT_FALSE(a == b);
    // The first text holds é as one code point, the second as e plus a combining accent: different
    // bytes, equal results.
    EXPECT_TRUE((ZorvAgentToolResult{true, "caf\xC3\xA9", false} == ZorvAgentToolResult{true, "cafe\xCC\x81", false}));
}

} // namespace
