/*
 * Drives the tool's command line inside this process: argument lists go through the real entry
 * point with in-memory sinks in place of stdout and stderr, and the exit status and both texts are
 * compared exactly. Other tests call the parser, the command table and the text cleaners directly.
 * Lists given to `run` should stay ones that print help or are refused, because a valid command
 * could act on the machine's own processes.
 */
#include "ZorvKillCLI/ZorvKillCLI.hpp"

#include <gtest/gtest.h>

using namespace zorv::cli;

namespace {

struct Run {
    int status;
    std::string out;
    std::string err;
};

// `arguments` leaves out the program name, so an empty list means the tool was started bare. New
// sinks for each call keep one case's output out of the next.
Run run(const std::vector<std::string>& arguments) {
    zorv::cli::StringSink out;
    zorv::cli::StringSink err;
    Console console{out, err};
    int status = ZorvKillCLI::main(arguments, console);
    return {status, out.text(), err.text()};
}

} // namespace

TEST(ZorvKillCLIUsage, TextIsTwentyLinesPaddedToForty) {
    auto text = usageText();
    // Nineteen breaks make twenty lines because the text has no newline at its end; whoever prints
    // it adds one, as the help test expects.
    EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 19);
    EXPECT_TRUE(
        text.starts_with("ZorvKill CLI — by Vantorel\n\nUsage:\n  zorvkill status [--json]              Show live"));
    // The status and startup rows start their description at column 40: `  zorvkill startup
    // [--json]` is 27 characters and gets 13 spaces. This row fills all 40 itself, so it must
    // still get one space or the description would run into it.
    EXPECT_NE(text.find("\n  zorvkill kill-tree <pid|name> [--json] Alias for kill <pid|name>\n"), std::string::npos);
    EXPECT_TRUE(text.ends_with("  zorvkill startup [--json]             List autostart entries and systemd units "
                               "started at login or boot (zero prompts)"));
    for (const char* word : {"macOS", "LaunchAgents", "Login Items", "Finder", "System Settings"}) {
        EXPECT_EQ(text.find(word), std::string::npos) << word;
    }
}

TEST(ZorvKillCLIUsage, HelpWordsAndNoArgumentsPrintUsageInPlainText) {
    for (const auto& arguments :
         std::vector<std::vector<std::string>>{{}, {"help"}, {"HeLp"}, {"-h"}, {"--help"}, {"help", "--json"}}) {
        auto result = run(arguments);
        EXPECT_EQ(result.status, 0);
        EXPECT_EQ(result.out, usageText() + "\n");
        EXPECT_EQ(result.err, "");
    }
}

TEST(ZorvKillCLIArguments, MissingOrUnusableArgumentsReportTheRowsUsageLine) {
    struct Case {
        std::vector<std::string> arguments;
        std::string line;
    };
    // Aliases answer with the main command's row, so `freeze` shows `pause`, while `kill-tree` has
    // a row of its own. An unknown option is reported ahead of a missing argument: `free-port -1`
    // reads `-1` as an option and not as a number. The two long ports are past the 64-bit and the
    // 32-bit range, and 0 and 65536 sit just outside 1 to 65535. Command words ignore case but
    // options do not, hence `--JSON` is unknown.
    const std::vector<Case> cases = {
        {{"kill"}, "Usage: zorvkill kill <pid|name> [--json]"},
        {{"KILL-TREE"}, "Usage: zorvkill kill-tree <pid|name> [--json]"},
        {{"freeze"}, "Usage: zorvkill pause <pid|name> [--json]"},
        {{"unfreeze"}, "Usage: zorvkill resume <pid|name> [--json]"},
        {{"brake"}, "Usage: zorvkill throttle <pid|name> [--json]"},
        {{"free-port", "abc"}, "Usage: zorvkill free-port <port> [--json]"},
        {{"free-port"}, "Usage: zorvkill free-port <port> [--json]"},
        {{"free-port", "-1"}, "Unknown option '-1'. Usage: zorvkill free-port <port> [--json]"},
        {{"free-port", "99999999999999999999"}, "Usage: zorvkill free-port <port> [--json]"},
        {{"free-port", "99999999999"}, "Usage: zorvkill free-port <port> [--json]"},
        {{"free-port", "0"}, "Usage: zorvkill free-port <port> [--json]"},
        {{"free-port", "65536"}, "Usage: zorvkill free-port <port> [--json]"},
        {{"locks"}, "Usage: zorvkill locks <path> [--json]"},
        {{"locks", ""}, "Usage: zorvkill locks <path> [--json]"},
        {{"kill", ""}, "Usage: zorvkill kill <pid|name> [--json]"},
        {{"kill", "--dry-run", "123"}, "Unknown option '--dry-run'. Usage: zorvkill kill <pid|name> [--json]"},
        {{"kill", "-TERM", "123"}, "Unknown option '-TERM'. Usage: zorvkill kill <pid|name> [--json]"},
        {{"pause", "12", "13"}, "Unexpected argument '13'. Usage: zorvkill pause <pid|name> [--json]"},
        {{"frozen", "--JSON"}, "Unknown option '--JSON'. Usage: zorvkill frozen [--json]"},
        {{"ports", "all"}, "Unexpected argument 'all'. Usage: zorvkill ports [--json]"},
        {{"top", "ram", "--json", "cpu"}, "Unexpected argument 'cpu'. Usage: zorvkill top [cpu|ram|disk] [--json]"},
        {{"unlock", "--json"}, "Usage: zorvkill unlock <path> [--json]"},
    };
    for (const auto& c : cases) {
        auto result = run(c.arguments);
        EXPECT_EQ(result.status, 1);
        bool json = std::find(c.arguments.begin(), c.arguments.end(), "--json") != c.arguments.end();
        if (json) {
            // The expected object is built without escaping, which holds only while the lines of
            // the JSON cases have no quote, backslash or slash; the tool writes a slash as `\/`.
            // Keys come in alphabetical order.
            EXPECT_EQ(result.out, "{\"error\":\"" + c.line + "\",\"ok\":false,\"summary\":\"" + c.line + "\"}\n");
            EXPECT_EQ(result.err, "");
        } else {
            EXPECT_EQ(result.err, c.line + "\n");
            EXPECT_EQ(result.out, "");
        }
    }
}

TEST(ZorvKillCLIArguments, UnknownWordsAreReportedLowerCased) {
    auto text = run({"Foo"});
    EXPECT_EQ(text.status, 1);
    EXPECT_EQ(text.err, "Unknown command 'foo'. Run 'zorvkill help'.\n");
    auto json = run({"Foo", "--json"});
    EXPECT_EQ(
        json.out,
        R"({"error":"Unknown command 'foo'. Run 'zorvkill help'.","ok":false,"summary":"Unknown command 'foo'. Run 'zorvkill help'."})"
        "\n");
    // A lone `--json` is taken as the command word and as the switch at once, so the complaint
    // about it comes back as JSON.
    auto onlyJson = run({"--json"});
    EXPECT_EQ(onlyJson.status, 1);
    EXPECT_EQ(
        onlyJson.out,
        R"({"error":"Unknown command '--json'. Run 'zorvkill help'.","ok":false,"summary":"Unknown command '--json'. Run 'zorvkill help'."})"
        "\n");
}

TEST(ZorvKillCLIArguments, OptionWordsAreNeverPositional) {
    // Reading sorts the words without refusing any here: `-9` lands among the unknown options, so
    // it can't be mistaken for the target, and `1234` stays the first positional.
    auto invocation = readInvocation({"kill", "-9", "1234", "Mail"});
    ASSERT_TRUE(invocation);
    EXPECT_EQ(invocation->firstPositional, "1234");
    EXPECT_EQ(invocation->positionals, (std::vector<std::string>{"1234", "Mail"}));
    EXPECT_EQ(invocation->unknownOptions, std::vector<std::string>{"-9"});
    EXPECT_FALSE(invocation->jsonMode);
    auto top = readInvocation({"top", "--json", "ram"});
    EXPECT_TRUE(top->jsonMode);
    EXPECT_EQ(top->firstPositional, "ram");
    EXPECT_EQ(commandForWord("thaw")->kind, CommandKind::ramThaw);
    EXPECT_EQ(commandForWord("thaw-pid")->action, zorv::KillAction::resume);
    EXPECT_EQ(commandForWord("kill")->action, zorv::KillAction::killTree);
}

TEST(ZorvKillCLIArguments, ProcessIdentifiersAreStrictSigned32BitNumbers) {
    EXPECT_EQ(parseProcessIdentifier("123"), 123);
    EXPECT_EQ(parseProcessIdentifier("+123"), 123);
    // Each of these must give nothing rather than a partial number: `12a` read as 12 would aim at
    // an unrelated process. 2147483648 is one above the largest signed 32-bit value, and a minus
    // sign is refused even though the type could hold -5.
    for (const char* name : {"12a", "2147483648", " 12", "", "+", "++1", "-5", "1.0"}) {
        EXPECT_FALSE(parseProcessIdentifier(name).has_value()) << name;
    }
}

TEST(ZorvKillCLIOutput, TerminalSafeTextReplacesControlCharacters) {
    EXPECT_EQ(terminalSafe("evil\x1b[2Jname\n"), "evil?[2Jname?");
    // U+009B is a control character of two bytes in UTF-8 and becomes a single `?`, while the two
    // bytes of `ç` stay. The literal is split because `\x9B31` would be read as one long hex
    // escape.
    EXPECT_EQ(terminalSafe("ok \xC2\x9B"
                           "31m çay"),
              "ok ?31m çay");
    EXPECT_EQ(oneDecimal(12.345), "12.3");
    // Whole output keeps its own lines and columns, and loses every other control character.
    EXPECT_EQ(terminalSafeKeepingLayout("PID\tNAME\n1\tx\x1b]0;T\x07\x7f\xC2\x85\r\n"), "PID\tNAME\n1\tx?]0;T????\n");
    EXPECT_EQ(terminalSafe("tab\there"), "tab?here");
}

// A bidirectional control would let a name show as another in a terminal that reorders text: each is
// shown as a "?" like any other control, while the letters of right-to-left scripts stay as they are.
TEST(ZorvKillCLIOutput, TerminalSafeTextShowsBidirectionalControls) {
    struct Case {
        const char* raw;
        const char* shown;
    };
    const Case cases[] = {
        {"ok\u202Edmhs", "ok?dmhs"}, // right-to-left override: "okshmd" on a bidi terminal
        {"a\u202Ab\u202Bc\u202Cd\u202De", "a?b?c?d?e"},
        {"\u2066x\u2067y\u2068z\u2069", "?x?y?z?"},
        {"\u200Eleft\u200Fright\u061C", "?left?right?"},
        {"\u2065\u202F\u2027\u2070", "\u2065\u202F\u2027\u2070"}, // neighbours that reorder nothing stay
        {"\u05E9\u05DC\u05D5\u05DD \u0633\u0644\u0627\u0645", "\u05E9\u05DC\u05D5\u05DD \u0633\u0644\u0627\u0645"},
        {"cut\xE2\x80", "cut\uFFFD"}, // a cut control is repaired, not read past the end
    };
    for (const auto& c : cases) {
        EXPECT_EQ(terminalSafe(c.raw), c.shown) << c.raw;
        // The added newline must survive in the layout-keeping version, even right after the cut
        // sequence: E2 80 0A becomes one U+FFFD followed by the line break.
        EXPECT_EQ(terminalSafeKeepingLayout(std::string(c.raw) + "\n"), std::string(c.shown) + "\n") << c.raw;
    }
}

// A character a terminal draws as nothing would let "ng\u200Binx" show as nginx, which `kill nginx` does not
// reach: every format character and the line and paragraph separators show as a "?" too.
TEST(ZorvKillCLIOutput, TerminalSafeTextShowsInvisibleFormatCharacters) {
    struct Case {
        const char* raw;
        const char* shown;
    };
    const Case cases[] = {
        {"ng\u200Binx", "ng?inx"},          // zero-width space
        {"ngi\u00ADnx", "ngi?nx"},          // soft hyphen
        {"n\u2060ginx", "n?ginx"},          // word joiner
        {"\uFEFFnginx", "?nginx"},          // byte order mark
        {"nginx\u2028", "nginx?"},          // line separator
        {"nginx\u2029x", "nginx?x"},        // paragraph separator
        {"a\u200Db\u206Fc", "a?b?c"},       // a joiner, the last of the deprecated format characters
        {"x\U000E0041\U000E007Fy", "x??y"}, // tags, four bytes each
        {"\u00AC\u00AE\u2030\uFEFE", "\u00AC\u00AE\u2030\uFEFE"}, // their neighbours stay
    };
    for (const auto& c : cases) {
        EXPECT_EQ(terminalSafe(c.raw), c.shown) << c.raw;
        EXPECT_EQ(terminalSafeKeepingLayout(std::string(c.raw) + "\n"), std::string(c.shown) + "\n") << c.raw;
    }
}
