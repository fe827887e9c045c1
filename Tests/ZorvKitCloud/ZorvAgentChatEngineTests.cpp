/*
 * Plays whole agent turns against a scripted HTTP server, then checks the engine's parsing, error
 * texts and call summaries directly. In a turn the engine sends the messages, runs the tool calls
 * in the reply through the executor callback, reports a step for each, adds the results to the
 * messages and asks again. It ends with a plain text reply, a tool that needs the user, the step
 * budget, a cancellation or an error. The fixture records executed calls, steps and billing, while
 * the fake server records requests. The current language is shared by all tests, so one that
 * changes it sets English again.
 */
#include "Support/ScopedEnvironment.hpp"
#include "Support/TestEnvironment.hpp"
#include "ZorvKit/Localization/ZorvLanguage.hpp"
#include "ZorvKit/System/ZorvHTTPSession.hpp"
#include "ZorvKit/Utilities/ZorvText.hpp"
#include "ZorvKitCloud/FakeAgentServer.hpp"
#include "ZorvKitCloud/NestedJSON.hpp"
#include "ZorvKitCloud/ZorvAgentChatEngine.hpp"
#include "ZorvKitCloud/ZorvCloudJSON.hpp"
#include "ZorvKitCloud/ZorvCreditsAccountManager.hpp"

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

using namespace zorv;
using zorv::testing::FakeAgentServer;
using zorv::testing::name;
using zorv::testing::nestedJSON;
using zorv::testing::Nesting;
using zorv::testing::ScopedEnvironment;
using zorv::testing::TemporaryFolder;
using Json = nlohmann::json;

namespace {

// The arguments are dumped into a string inside the JSON, which is how the chat completions format
// carries them; the engine has to parse them a second time.
Json callEntry(const std::string& id, const std::string& name, const Json& arguments) {
    return {{"id", id}, {"type", "function"}, {"function", {{"name", name}, {"arguments", arguments.dump()}}}};
}

// The content is null unless given, as is usual for a reply that only calls tools.
Json toolCallReply(const std::vector<Json>& calls, const Json& content = nullptr) {
    return {{"choices",
             Json::array({{{"message", {{"role", "assistant"}, {"content", content}, {"tool_calls", calls}}}}})}};
}

Json textReply(const std::string& text) {
    return {{"choices", Json::array({{{"message", {{"role", "assistant"}, {"content", text}}}}})}};
}

// A turn that offers these two refuses other tool names, so tests use open_page and click for
// calls that should run.
std::vector<ZorvAgentToolDefinition> offeredTools() {
    return {ZorvAgentToolDefinition("open_page", "Opens a page", {}),
            ZorvAgentToolDefinition("click", "Clicks", {{"type", AnySendableValue::string("object")}})};
}

// The members are built in the order they are declared. The manager needs the folder, the defaults
// and the server's address, and the engine needs the manager, so keep that order when adding one.
struct AgentLoopFixture : ::testing::Test {
    TemporaryFolder folder;
    ScopedEnvironment environment;
    platform::Defaults defaults{folder / "defaults.json"};
    FakeAgentServer server;
    ZorvCreditsAccountManager manager{folder / "account",        std::nullopt, server.base(),
                                      ZorvHTTPSession::shared(), nullptr,      defaults};
    std::vector<std::pair<std::optional<double>, std::optional<double>>> billing; // the loop's own thread only
    ZorvAgentChatEngine engine{ZorvHTTPSession::shared(), manager,
                               [this](auto usd, auto credits) { billing.emplace_back(usd, credits); }};
    std::vector<ZorvAgentStepRecord> steps;
    std::vector<ZorvAgentToolCall> executed;
    // Stands in for the tools themselves. Tests assign their own function before a run, and the
    // executor callback looks it up at each call. The result holds success, the output text, and
    // whether the user has to act.
    std::function<ZorvAgentToolResult(const ZorvAgentToolCall&)> tool = [](const ZorvAgentToolCall& call) {
        return ZorvAgentToolResult{true, "ran " + call.name, false};
    };

    AgentLoopFixture() {
        // A value from the shell would change the default credits address, so the variable is
        // cleared for each test.
        environment.set("VANTOREL_API_URL", std::nullopt);
        ZorvLanguage::setCurrent(ZorvLanguage::en);
    }

    ZorvAIConfig config(ZorvAIProvider provider = ZorvAIProvider::openAI) const {
        return ZorvAIConfig::make(provider, server.url(), "test-model");
    }

    // Runs one turn with defaults for whatever a test does not care about. The steps and executed
    // lists are not cleared here, so a test with several runs sees the entries of all of them
    // unless it clears them.
    std::string run(const std::vector<ZorvAgentToolDefinition>& tools = offeredTools(), int maxSteps = 8,
                    const std::vector<ZorvAgentChatMessage>& history = {}, ZorvAIConfig aiConfig = {},
                    std::optional<std::string> key = "sk-test", const ZorvAgentCancellation* cancellation = nullptr) {
        // A config without an address means the fixture's own server; this is how a caller can
        // skip the config and still pass a key or a cancellation.
        if (aiConfig.endpointURL.empty()) {
            aiConfig = config();
        }
        return engine.runAgentLoop(
            "You drive a browser.", history, "Open the page", tools, aiConfig, key, maxSteps,
            [this](const ZorvAgentStepRecord& step) { steps.push_back(step); },
            [this](const ZorvAgentToolCall& call) {
                // Noted before the tool runs, so a call that cancels the turn is still counted.
                executed.push_back(call);
                return tool(call);
            },
            cancellation);
    }
};

TEST_F(AgentLoopFixture, BudgetIsClampedAndCountsModelCalls) {
    // The budget is held between 1 and 14: 0 and -3 still allow one model call, 3 stays 3, and 50
    // becomes 14.
    for (auto [maxSteps, expected] : std::vector<std::pair<int, std::size_t>>{{0, 1}, {-3, 1}, {3, 3}, {50, 14}}) {
        FakeAgentServer local;
        // This single reply answers every request of the turn and calls a tool each time, so
        // nothing but the budget can end the loop.
        local.queue(toolCallReply({callEntry("c1", "open_page", {{"url", "https://example.org"}})}));
        auto aiConfig = ZorvAIConfig::make(ZorvAIProvider::openAI, local.url(), "m");
        auto text = run(offeredTools(), maxSteps, {}, aiConfig);
        EXPECT_EQ(local.requests().size(), expected) << maxSteps;
        EXPECT_EQ(text, "Reached maximum tool steps for this turn. Ask a follow-up to continue.");
    }
}

TEST_F(AgentLoopFixture, ToolOutputsGoBackAndTheFinalTextIsTrimmed) {
    server.queue(toolCallReply({callEntry("c1", "open_page", {{"url", "https://example.org"}})}, "Opening"));
    server.queue(textReply("  \n All done.\n "));
    EXPECT_EQ(run(), "All done.");
    auto requests = server.requests();
    ASSERT_EQ(requests.size(), 2u);
    const auto& first = requests[0].body;
    EXPECT_EQ(first["model"], "test-model");
    EXPECT_EQ(first["stream"], false);
    EXPECT_EQ(first["tool_choice"], "auto");
    EXPECT_EQ(first["tools"],
              Json::array({offeredTools()[0].toOpenAIDictionary(), offeredTools()[1].toOpenAIDictionary()}));
    // The instructions and the user's message. The second request adds the assistant's reply and
    // the tool's result, which makes four.
    EXPECT_EQ(first["messages"].size(), 2u);
    const auto& messages = requests[1].body["messages"];
    ASSERT_EQ(messages.size(), 4u);
    EXPECT_EQ(messages[2]["role"], "assistant");
    EXPECT_EQ(messages[2]["content"], "Opening");
    EXPECT_EQ(messages[2]["tool_calls"][0]["id"], "c1");
    // The result carries the id of the call it answers, which is how the model matches the two.
    EXPECT_EQ(messages[3],
              Json({{"role", "tool"}, {"tool_call_id", "c1"}, {"name", "open_page"}, {"content", "ran open_page"}}));
    ASSERT_EQ(executed.size(), 1u);
    EXPECT_EQ(executed[0].arguments.at("url").stringValue(), "https://example.org");
    ASSERT_EQ(steps.size(), 1u);
    EXPECT_EQ(steps[0].summary, "open_page(url=https://example.org)");
    EXPECT_TRUE(steps[0].ok);

    // A reply of nothing but blanks is trimmed to nothing, and the turn then returns a fixed text
    // in the current language, not an empty string.
    FakeAgentServer blank;
    blank.queue(textReply(" \n"));
    ZorvLanguage::setCurrent(ZorvLanguage::tr);
    EXPECT_EQ(run(offeredTools(), 8, {}, ZorvAIConfig::make(ZorvAIProvider::openAI, blank.url(), "m")), "Tamamlandı.");
    ZorvLanguage::setCurrent(ZorvLanguage::en);
}

TEST_F(AgentLoopFixture, OutputCutCountsUserPerceivedCharacters) {
    // Decomposed letters and emoji with modifiers: many bytes, one character each.
    std::string unit = "e\xCC\x81";                          // e + combining acute
    std::string family = "\xF0\x9F\x91\x8D\xF0\x9F\x8F\xBD"; // thumbs up, medium skin tone
    std::string output;
    // 3000 rounds of two characters give 6000, the most that is sent back uncut. In bytes that is
    // 3000 times 11, or 33,000, so a limit counted in bytes would cut even the exact text.
    for (int index = 0; index < 3000; ++index) {
        output += unit + family;
    }
    std::string exact = output;
    output += unit; // 6001 characters
    ASSERT_EQ(text::characterCount(output), 6001u);
    // One tool returns 6001 characters and the other 6000, to test both sides of the limit in one
    // step.
    tool = [&](const ZorvAgentToolCall& call) {
        return ZorvAgentToolResult{true, call.name == "open_page" ? output : exact, false};
    };
    server.queue(toolCallReply({callEntry("a", "open_page", Json::object()), callEntry("b", "click", Json::object())}));
    server.queue(textReply("ok"));
    run();
    auto messages = server.requests().at(1).body["messages"];
    // The cut keeps the first 6000 characters, and the marker is added on top of them, so the text
    // that is sent is longer than the limit.
    EXPECT_EQ(messages[3]["content"], exact + "\n…[truncated]");
    EXPECT_EQ(messages[4]["content"], exact);
}

TEST_F(AgentLoopFixture, BrokenUTF8FromAToolIsRepairedAndTheTurnGoesOn) {
    // A lead byte without its continuation, then two bytes that cannot occur in UTF-8. The JSON
    // library throws by default when it has to write such a string, so unrepaired output could end
    // the turn.
    const std::string broken = "caf\xC3 \xFF\xFE ok";
    tool = [&](const ZorvAgentToolCall&) { return ZorvAgentToolResult{true, broken, false}; };
    server.queue(toolCallReply({callEntry("1", "open_page", Json::object())}));
    server.queue(textReply("Finished."));
    EXPECT_EQ(run(), "Finished.");
    ASSERT_EQ(server.requests().size(), 2u);
    const auto content = server.requests().at(1).body["messages"][3]["content"].get<std::string>();
    EXPECT_EQ(content, text::repairUtf8(broken));
    EXPECT_NE(content.find("\xEF\xBF\xBD"), std::string::npos); // U+FFFD
    // The repair changes the broken bytes and leaves the good text after them alone.
    EXPECT_EQ(content.substr(content.size() - 3), " ok");

    // A tool that asks for the user ends the turn with its repaired text.
    tool = [&](const ZorvAgentToolCall&) { return ZorvAgentToolResult{false, broken, true}; };
    server.replace(FakeAgentServer::Reply{200, toolCallReply({callEntry("2", "open_page", Json::object())}).dump()});
    EXPECT_EQ(run(), text::repairUtf8(broken));
}

TEST_F(AgentLoopFixture, ARefusedConnectionOnAnyPortGivesTheCouldNotConnectText) {
    // A port nobody listens on: bound, then closed again without listening.
    int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    // The port was zero at the bind, so the system picked a free one. It has to be read back
    // before the socket is closed.
    ASSERT_EQ(::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length), 0);
    ::close(fd);
    const std::string url = "http://127.0.0.1:" + std::to_string(ntohs(address.sin_port)) + "/chat";
    try {
        run(offeredTools(), 8, {}, ZorvAIConfig::make(ZorvAIProvider::openAI, url, "m"));
        FAIL() << "the turn did not fail";
    } catch (const std::exception& error) {
        // The config names the openAI provider, yet the text speaks of the local server: the
        // refused connection decides, not the provider.
        EXPECT_EQ(ZorvAgentChatEngine::friendlyErrorMessage(error, ZorvLanguage::en),
                  "Could not reach your local AI server (Ollama / LM Studio). Start it or switch to Vantorel "
                  "Credits in AI Settings.");
    }
}

TEST_F(AgentLoopFixture, HumanActionEndsTheTurnAfterTheWholeStep) {
    // Longer than the 6000 characters a tool result may have on its way to the model. As the final
    // text of the turn it comes back whole.
    std::string longOutput(7000, 'w');
    tool = [&](const ZorvAgentToolCall& call) {
        bool human = call.id == "2";
        return ZorvAgentToolResult{!human, human ? longOutput : "fine", human};
    };
    server.queue(toolCallReply({callEntry("1", "open_page", Json::object()), callEntry("2", "click", Json::object()),
                                callEntry("3", "open_page", Json::object())}));
    EXPECT_EQ(run(), longOutput);
    // The second call asks for the user, but the third still runs. The turn ends after the whole
    // step, without another model call.
    EXPECT_EQ(executed.size(), 3u);
    EXPECT_EQ(server.requests().size(), 1u);
    ASSERT_EQ(steps.size(), 3u);
    EXPECT_FALSE(steps[1].ok);
}

TEST_F(AgentLoopFixture, ToolNotOfferedIsRefusedWithoutReachingTheExecutor) {
    server.queue(
        toolCallReply({callEntry("x", "delete_everything", {{"path", "/"}}), callEntry("y", "click", Json::object())}));
    server.queue(textReply("I could not."));
    EXPECT_EQ(run(), "I could not.");
    // The refused call still gets a step, marked as failed, and an answer under its own id, so the
    // model learns about it and can go on. The offered call beside it runs as usual.
    ASSERT_EQ(executed.size(), 1u);
    EXPECT_EQ(executed[0].name, "click");
    ASSERT_EQ(steps.size(), 2u);
    EXPECT_FALSE(steps[0].ok);
    auto refusal = server.requests().at(1).body["messages"][3];
    EXPECT_EQ(refusal["tool_call_id"], "x");
    EXPECT_NE(refusal["content"].get<std::string>().find("Unknown tool \"delete_everything\""), std::string::npos);
}

TEST_F(AgentLoopFixture, CancellationFromTheExecutorEndsTheLoop) {
    ZorvAgentCancellation cancellation;
    tool = [&](const ZorvAgentToolCall&) {
        // Cancels while the first of two calls is running. Its step is still reported, then the
        // engine stops before the second call and before another request.
        cancellation.cancel();
        return ZorvAgentToolResult{true, "stopping", false};
    };
    server.queue(toolCallReply({callEntry("1", "open_page", Json::object()), callEntry("2", "click", Json::object())}));
    EXPECT_THROW(run(offeredTools(), 8, {}, {}, "sk-test", &cancellation), ZorvAgentCancelledError);
    EXPECT_EQ(executed.size(), 1u); // the second call is never run
    EXPECT_EQ(steps.size(), 1u);    // the reported step stays reported
    EXPECT_EQ(server.requests().size(), 1u);
}

TEST_F(AgentLoopFixture, CancellationAbandonsAModelCallStillWaiting) {
    ZorvAgentCancellation cancellation;
    // The reply takes 2.5 seconds and the cancel comes after 0.15, so staying below the 2 seconds
    // checked further down is possible only if the engine gives up waiting.
    server.queue(FakeAgentServer::Reply{200, textReply("late").dump(), std::chrono::milliseconds(2500)});
    std::thread canceller([&cancellation] {
        std::this_thread::sleep_for(std::chrono::milliseconds(150));
        cancellation.cancel();
    });
    auto started = std::chrono::steady_clock::now();
    EXPECT_THROW(run(offeredTools(), 8, {}, {}, "sk-test", &cancellation), ZorvAgentCancelledError);
    // A std::thread that is still joinable when destroyed terminates the process, so the join
    // comes before the remaining checks. It also ends the thread while the cancellation object it
    // refers to is alive.
    canceller.join();
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::milliseconds(2000));
    EXPECT_TRUE(executed.empty());
}

TEST_F(AgentLoopFixture, FallbackCallWrittenAsTextIsRunWithoutOfferedTools) {
    // The call is inside a code fence and its tool name has blanks around it, which are trimmed
    // before the tool is run.
    std::string reply = "```json\n{\"tool\": \"  open_page \", \"arguments\": {\"url\": \"a\"}}\n```";
    server.queue(textReply(reply));
    server.queue(textReply("Opened."));
    // With no tools offered there is no list to check a name against, so the call reaches the
    // executor. The request leaves out both tools and tool_choice.
    EXPECT_EQ(run({}), "Opened.");
    auto requests = server.requests();
    EXPECT_FALSE(requests[0].body.contains("tools"));
    EXPECT_FALSE(requests[0].body.contains("tool_choice"));
    const auto& messages = requests[1].body["messages"];
    EXPECT_EQ(messages[2], Json({{"role", "assistant"}, {"content", reply}}));
    // A call written as text has no id to answer, so its result goes back as a user message that
    // names the tool, after the assistant's text word for word.
    EXPECT_EQ(messages[3], Json({{"role", "user"}, {"content", "[Tool result for open_page]:\nran open_page"}}));
}

TEST_F(AgentLoopFixture, HistoryWindowFiltersAndCuts) {
    std::vector<ZorvAgentChatMessage> history;
    auto now = std::chrono::system_clock::now();
    // Only the last ten of these 25 are considered, and the filter is applied after that. Older
    // messages do not fill the places of the dropped ones: filtering first would have left ten.
    for (int index = 0; index < 25; ++index) {
        std::string text = "m" + std::to_string(index);
        if (index == 24) {
            text = "  " + std::string(3000, 'x');
        }
        if (index == 20) {
            text = " \n ";
        }
        auto role = index % 2 ? ZorvAgentChatMessage::Role::assistant : ZorvAgentChatMessage::Role::user;
        history.emplace_back(ZorvUUID::random(), role, text, std::vector<ZorvAgentStepRecord>{}, index == 18, now);
    }
    server.queue(textReply("hi"));
    run(offeredTools(), 8, history);
    auto messages = server.requests().at(0).body["messages"];
    std::vector<std::string> contents;
    // Leaves out the instructions at the front and the new user message at the end, so that only
    // history is collected.
    for (std::size_t index = 1; index + 1 < messages.size(); ++index) {
        contents.push_back(messages[index]["content"].get<std::string>());
    }
    ASSERT_EQ(contents.size(), 8u); // 15..24 less the error (18) and the blank (20)
    EXPECT_EQ(contents.front(), "m15");
    EXPECT_EQ(messages[1]["role"], "assistant");
    // Cut at 2400 characters: the two leading blanks count and are kept, so 2398 letters remain,
    // with no marker after them.
    EXPECT_EQ(contents.back(), "  " + std::string(2398, 'x'));
    EXPECT_EQ(messages.back(), Json({{"role", "user"}, {"content", "Open the page"}}));
}

TEST_F(AgentLoopFixture, ProviderCredentialsAndHeaders) {
    // A reply with a bare message, as a local Ollama server sends it, is read as well as one with
    // choices.
    server.queue(Json{{"message", {{"content", "local"}}}});
    EXPECT_EQ(run(offeredTools(), 8, {}, config(ZorvAIProvider::ollamaLocal), "typed"), "local");
    auto local = server.requests().back();
    // The typed key is not sent to the local provider, and neither are the app header and
    // tool_choice. The tools themselves still are.
    EXPECT_FALSE(local.headers.contains("Authorization"));
    EXPECT_FALSE(local.headers.contains("X-Quorl-App"));
    EXPECT_FALSE(local.body.contains("tool_choice"));
    EXPECT_TRUE(local.body.contains("tools"));

    run(offeredTools(), 8, {}, config(ZorvAIProvider::openAI), " sk-open ");
    auto open = server.requests().back();
    // The key is trimmed before it goes into the header; the app header belongs to the credits
    // provider alone.
    EXPECT_EQ(open.headers["Authorization"], "Bearer sk-open");
    EXPECT_FALSE(open.headers.contains("X-Quorl-App"));

    auto before = server.requests().size();
    // Both fail before anything is sent. The credits case has to come before the token is saved
    // below, because a saved token takes the place of a blank key.
    EXPECT_THROW(run(offeredTools(), 8, {}, config(ZorvAIProvider::vantorelCredits), "   "), ZorvAIClientError);
    EXPECT_THROW(run(offeredTools(), 8, {}, config(ZorvAIProvider::openAI), std::nullopt), ZorvAIClientError);
    EXPECT_EQ(server.requests().size(), before);

    manager.saveToken("saved-token");
    // Another shape the engine reads: the text under "response", with the balance beside it. The
    // available_usd of 4.5 reaches the billing callback as its first argument.
    FakeAgentServer::Reply credits{200,
                                   Json{{"response", "paid"}, {"vantorel_billing", {{"available_usd", 4.5}}}}.dump()};
    server.replace(credits);
    EXPECT_EQ(run(offeredTools(), 8, {}, config(ZorvAIProvider::vantorelCredits), "   "), "paid");
    auto gateway = server.requests().back();
    EXPECT_EQ(gateway.headers["Authorization"], "Bearer saved-token");
    EXPECT_EQ(gateway.headers["X-Quorl-App"], ZorvCreditsAccountManager::currentAppHeader());
    ASSERT_FALSE(billing.empty());
    EXPECT_EQ(billing.back().first, 4.5);
}

TEST_F(AgentLoopFixture, LocalServerRefusingToolsIsAskedOnceMoreWithoutThem) {
    // The word is in capitals to show that the refusal is recognised without regard to case. The
    // second request repeats the question without the tools.
    server.queue(FakeAgentServer::Reply{400, R"({"error":"model does not support TOOLS"})"});
    server.queue(Json{{"message", {{"content", "plain"}}}});
    EXPECT_EQ(run(offeredTools(), 8, {}, config(ZorvAIProvider::ollamaLocal)), "plain");
    auto requests = server.requests();
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_TRUE(requests[0].body.contains("tools"));
    EXPECT_FALSE(requests[1].body.contains("tools"));

    FakeAgentServer remote;
    // This error mentions a tool too, but the provider is not the local one, so there is no second
    // attempt and the 400 comes out as it is.
    remote.queue(FakeAgentServer::Reply{400, R"({"error":{"message":"bad tool"}})"});
    try {
        run(offeredTools(), 8, {}, ZorvAIConfig::make(ZorvAIProvider::openAI, remote.url(), "m"));
        FAIL() << "expected an HTTP error";
    } catch (const ZorvAIClientError& error) {
        EXPECT_EQ(error.kind(), ZorvAIClientError::Kind::httpError);
        EXPECT_EQ(error.statusCode(), 400);
    }
    EXPECT_EQ(remote.requests().size(), 1u);
}

// A reply nested deeper than the kit reads, in its tool-call arguments, its fallback call or anywhere
// in its body, ends the turn with the unreadable-reply error before any tool runs; one at the limit is
// read and run. A reply 200,000 levels deep once overflowed the stack and killed the process.
TEST_F(AgentLoopFixture, RepliesNestedTooDeeplyEndTheTurnWithAnError) {
    constexpr std::size_t limit = cloudJSON::maximumDepth;
    // The arguments object is a level of its own.
    const auto arguments = [](std::size_t depth, Nesting nesting) {
        // The object around "v" is the first level, so the value inside gets one less and the
        // total is exactly the depth asked for.
        return "{\"v\":" + nestedJSON(depth - 1, nesting) + "}";
    };
    // Here the arguments are a string within the body, so their depth is counted on its own and
    // not added to that of the reply.
    const auto nativeCall = [](const std::string& argumentsText) {
        return Json{
            {"choices",
             Json::array({{{"message",
                            {{"role", "assistant"},
                             {"content", nullptr},
                             {"tool_calls",
                              Json::array({{{"id", "c1"},
                                            {"type", "function"},
                                            {"function", {{"name", "click"}, {"arguments", argumentsText}}}}})}}}}})}}
            .dump();
    };
    struct Case {
        std::string what;
        std::string body;
        bool read;
    };
    std::vector<Case> cases;
    for (auto nesting : {Nesting::array, Nesting::object, Nesting::mixed}) {
        const std::string kind = name(nesting);
        cases.push_back({kind + " arguments at the limit", nativeCall(arguments(limit, nesting)), true});
        cases.push_back({kind + " arguments one over", nativeCall(arguments(limit + 1, nesting)), false});
        // The object that holds "tool" and "arguments" is a level too: 128 levels of arguments
        // make 129 and are refused, while 127 below make 128 and are read.
        cases.push_back({kind + " fallback call one over",
                         textReply(R"({"tool":"click","arguments":)" + arguments(limit, nesting) + "}").dump(), false});
        cases.push_back({kind + " fallback call at the limit",
                         textReply(R"({"tool":"click","arguments":)" + arguments(limit - 1, nesting) + "}").dump(),
                         true});
        // The body's own nesting: the reply around the arguments takes 7 levels.
        cases.push_back({kind + " body at the limit",
                         R"({"choices":[{"message":{"tool_calls":[{"function":{"name":"click","arguments":)" +
                             arguments(limit - 7, nesting) + "}}]}}]}",
                         true});
        // The seven levels are the outer object, the choices array, its entry, the message, the
        // tool_calls array, its entry and the function. With a limit of 128, 121 levels of
        // arguments fill it exactly, and 122 go one over.
        cases.push_back({kind + " body one over",
                         R"({"choices":[{"message":{"tool_calls":[{"function":{"name":"click","arguments":)" +
                             arguments(limit - 6, nesting) + "}}]}}]}",
                         false});
    }
    cases.push_back({"arguments 200,000 deep", nativeCall(arguments(200'000, Nesting::array)), false});
    cases.push_back({"body 200,000 deep", nestedJSON(200'000, Nesting::array), false});
    cases.push_back({"extra member 200,000 deep",
                     R"({"choices":[{"message":{"content":"hi","x":)" + nestedJSON(200'000, Nesting::mixed) + "}}]}",
                     false});

    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The list keeps the calls of earlier rounds, and the counts below are for this case
        // alone.
        executed.clear();
        server.replace({200, c.body});
        // Answers the request that follows the tool result. A case that is refused ends before
        // asking for it.
        server.queue(textReply("Done here."));
        if (c.read) {
            EXPECT_EQ(run(), "Done here.");
            ASSERT_EQ(executed.size(), 1u);
            EXPECT_EQ(executed[0].name, "click");
            // The nested value reached the executor as a nested value and was not dropped or
            // flattened on the way.
            EXPECT_GT(executed[0].arguments.at("v").depth(), 0u);
            continue;
        }
        try {
            run();
            ADD_FAILURE() << "the turn ended without an error";
        } catch (const ZorvAIClientError& error) {
            EXPECT_EQ(error, ZorvAIClientError::unreadableResponse());
            EXPECT_EQ(ZorvAgentChatEngine::friendlyErrorMessage(error, ZorvLanguage::en),
                      "Provider returned a reply nested too deeply to read (more than 128 levels).");
        }
        EXPECT_TRUE(executed.empty());
    }
}

TEST(AgentReplyParsing, NativeToolCalls) {
    // Arguments may be a string with JSON in it or an object as such. Text that parses to
    // something else, like 42, gives no arguments but keeps the call. A call without an id gets a
    // generated one of 36 characters, the length of a UUID. The entry without a name is left out
    // of the calls but stays in the raw list, which is why the counts are 3 and 4.
    auto message = Json::parse(R"({"content":null,"tool_calls":[
        {"id":"a","function":{"name":"click","arguments":"{\"ref\":\"e1\",\"n\":2}"}},
        {"function":{"name":"open","arguments":{"url":"x"}}},
        {"id":"c","function":{"name":"bare","arguments":"42"}},
        {"id":"d","function":{"arguments":"{}"}}]})");
    auto [calls, raw] = ZorvAgentChatEngine::parseNativeToolCalls(message);
    EXPECT_EQ(raw.size(), 4u);
    ASSERT_EQ(calls.size(), 3u);
    EXPECT_EQ(calls[0].id, "a");
    EXPECT_EQ(calls[0].arguments.at("n").intValue(), 2);
    EXPECT_EQ(calls[1].id.size(), 36u);
    EXPECT_EQ(calls[1].arguments.at("url").stringValue(), "x");
    EXPECT_TRUE(calls[2].arguments.empty());
    // A single entry that is not an object empties the whole raw list, even with a good entry
    // beside it.
    auto notAll = Json::parse(R"({"tool_calls":[{"function":{"name":"a"}}, 3]})");
    EXPECT_TRUE(ZorvAgentChatEngine::parseNativeToolCalls(notAll).second.empty());
}

TEST(AgentReplyParsing, FallbackCallInText) {
    struct Case {
        const char* text;
        std::optional<std::string> name;
    };
    // A call is found when the text as a whole is an object, or when a closed fence holds one,
    // whatever is written around the fence. It needs a "tool" member that is a string and not
    // blank; "name" does not count. Arguments that are not an object do not spoil the call, as the
    // last row shows.
    const Case cases[] = {
        {R"({"tool":"open","arguments":{"url":"x"}})", "open"},
        {"Sure:\n```json\n{\"tool\": \" click \"}\n```\nthanks", "click"},
        {"```json\n{\"name\": \"click\"}\n```", std::nullopt},
        {"```json {\"tool\": \"x\"}", std::nullopt},   // no closing fence, no braces around it all
        {"```json {\"tool\": \"x\"} }", std::nullopt}, // brace test: does not start with {
        {R"({"tool":"  "})", std::nullopt},
        {R"({"tool":3})", std::nullopt},
        {R"(["tool"])", std::nullopt},
        {"  {\"tool\":\"t\",\"arguments\":[1]}  ", "t"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        auto call = ZorvAgentChatEngine::parseFallbackJSONToolCall(c.text);
        ASSERT_EQ(call.has_value(), c.name.has_value());
        if (call) {
            EXPECT_EQ(call->name, *c.name);
            EXPECT_EQ(call->id.size(), 36u);
        }
    }
}

TEST(AgentErrorTexts, FriendlyMessages) {
    const std::string local =
        "Could not reach your local AI server (Ollama / LM Studio). Start it or switch to Vantorel Credits in AI "
        "Settings.";
    const std::string auth =
        "Authentication failed. Check your Vantorel sign-in or API key in Settings → AI Assistant.";
    struct Case {
        std::string description;
        std::string expected;
    };
    // The wording of an ordinary exception is searched for signs of a connection or sign-in
    // problem. A text with no such sign is returned unchanged.
    const std::vector<Case> cases = {
        {"Could not connect to server", local},
        {"Order 991234 failed", local},
        {"Connection refused", local},
        {"HTTP 401 from proxy", auth},
        {"Unauthorized", auth},
        {"code invalid_api_key", auth},
        {"Something Else Broke", "Something Else Broke"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ZorvAgentChatEngine::friendlyErrorMessage(std::runtime_error(c.description), ZorvLanguage::en),
                  c.expected);
    }
    // The transport's wording does not matter: a refused connection is known by its reason.
    EXPECT_EQ(ZorvAgentChatEngine::friendlyErrorMessage(
                  ZorvHTTPTransportError("Couldn't connect to server", ZorvHTTPTransportError::Reason::couldNotConnect),
                  ZorvLanguage::en),
              local);
    // The same wording with another reason stays as it is, so the words alone do not make it a
    // connection problem.
    EXPECT_EQ(ZorvAgentChatEngine::friendlyErrorMessage(
                  ZorvHTTPTransportError("Couldn't connect to server", ZorvHTTPTransportError::Reason::timedOut),
                  ZorvLanguage::en),
              "Couldn't connect to server");
    // substr counts bytes; the ten compared here are plain ASCII, so no multi-byte letter can be
    // cut in half.
    EXPECT_EQ(ZorvAgentChatEngine::friendlyErrorMessage(std::runtime_error("could not connect"), ZorvLanguage::tr)
                  .substr(0, 10),
              "Yerel AI m");
    // The body holds words that would count as a sign-in problem in an ordinary exception. A
    // client error skips that search and keeps its own localized text.
    auto clientError = ZorvAIClientError::httpError(401, "unauthorized 11434");
    EXPECT_EQ(ZorvAgentChatEngine::friendlyErrorMessage(clientError, ZorvLanguage::en),
              clientError.localizedDescription(ZorvLanguage::en));
}

TEST(AgentCallSummary, ShowsTwoSortedArgumentsAndMasksSecrets) {
    using V = AnySendableValue;
    struct Case {
        ZorvAgentToolCall call;
        std::string expected;
    };
    // The names are sorted by character code before two are picked, so capitals come first: Zeta
    // before alpha, CVV before card_number. In the login with three arguments that leaves out
    // user. A secret is masked whatever its type, text is cut after 36 characters with an
    // ellipsis, exactly 36 stay whole, and objects and nulls show as an ellipsis alone. Whole
    // numbers have no decimals.
    const std::vector<Case> cases = {
        {{"1", "open_page", {}}, "open_page"},
        {{"1", "login", {{"user", V::string("amy")}, {"password", V::string("p")}, {"apiToken", V::string("t")}}},
         "login(apiToken=••••, password=••••)"},
        {{"1", "fill", {{"Zeta", V::string("z")}, {"alpha", V::string("a")}}}, "fill(Zeta=z, alpha=a)"},
        {{"1", "fill", {{"text", V::string(std::string(40, 'q'))}}}, "fill(text=" + std::string(36, 'q') + "…)"},
        {{"1", "fill", {{"text", V::string(std::string(36, 'q'))}}}, "fill(text=" + std::string(36, 'q') + ")"},
        {{"1", "scroll", {{"by", V::number(3)}, {"speed", V::number(2.5)}}}, "scroll(by=3, speed=2.5)"},
        {{"1", "set", {{"obj", V::object({})}, {"x", V::null()}}}, "set(obj=…, x=…)"},
        {{"1", "auth", {{"api_key", V::string("k")}, {"Authorization", V::string("Bearer k")}}},
         "auth(Authorization=••••, api_key=••••)"},
        {{"1", "login", {{"client_secret", V::number(1)}, {"pin", V::string("1234")}}},
         "login(client_secret=••••, pin=••••)"},
        // Secret words anywhere in a name, in any case and spelling; other words that merely contain
        // them are shown.
        {{"1", "pay", {{"card_number", V::string("4111")}, {"CVV", V::string("123")}}},
         "pay(CVV=••••, card_number=••••)"},
        {{"1", "api", {{"APIKey", V::string("k")}, {"key", V::string("k")}}}, "api(APIKey=••••, key=••••)"},
        {{"1", "use", {{"sessionId", V::string("s")}, {"x-session", V::string("s")}}},
         "use(sessionId=••••, x-session=••••)"},
        {{"1", "type", {{"keyword", V::string("shoes")}, {"monkey", V::string("zoo")}}},
         "type(keyword=shoes, monkey=zoo)"},
        {{"1", "pay", {{"cvv2", V::string("123")}, {"mySecretValue", V::string("x")}}},
         "pay(cvv2=••••, mySecretValue=••••)"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ZorvAgentChatEngine::summarizeCall(c.call), c.expected);
    }
}

} // namespace
