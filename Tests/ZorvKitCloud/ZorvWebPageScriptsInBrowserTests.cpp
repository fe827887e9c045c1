/*
 * Runs the generated scripts in headless Chromium and compares what they return and what they
 * leave in the page. Each test loads a fixture, queues its steps, and then reads one JSON array of
 * results. Running a script or a probe adds one entry, while plain page JavaScript adds none, so
 * the expectations address results by position. Inserting a step shifts the indexes after it. Refs
 * such as @e2 come from an earlier snapshot in the same page, so the order of steps matters.
 */
#include "ZorvKitCloud/ZorvWebPageAgentBridge.hpp"

#include "ZorvKit/Support/HeadlessChromiumPage.hpp"

#include <cmath>
#include <gtest/gtest.h>

// The page scripts in a real browser engine, over small fixture pages.

using namespace zorv;
using Bridge = ZorvWebPageAgentBridge;
using nlohmann::json;
using zorv::testing::HeadlessChromiumPage;

namespace {

// Each element stands for one listing rule: a disabled button is still listed, one with
// display:none is not, and a div counts as a button through its role and takes its name from
// aria-label. One password field is filled and one is empty, because only the filled one shows a
// value. The broken paragraph tests the collapsing of white space.
constexpr const char* ordersPage = R"HTML(
<main>
  <h1>Orders</h1>
  <p>First   paragraph
     with spaces</p>
  <a href="#home">Home link</a>
  <button id="save">Save</button>
  <button disabled>Gone soon</button>
  <input type="password" id="pw" value="hunter2">
  <input type="password" id="pw2">
  <input type="text" id="name" placeholder="Your name" value="Ada">
  <div role="button" aria-label="Menu" style="width:20px;height:20px"></div>
  <button style="display:none">Hidden</button>
  <div id="host"></div>
</main>
<script>document.getElementById('host').attachShadow({ mode: 'open' }).innerHTML = '<button>Inner</button>';</script>
)HTML";

} // namespace

// Diffs depend on the snapshot taken before, so the steps form one sequence in one page: full,
// unchanged, changed, filtered, and full again after the URL changes.
TEST(PageScriptsInBrowser, SnapshotListsVisibleElementsWithRefsMasksPasswordsAndDiffs) {
    HeadlessChromiumPage page(ordersPage, "Orders");
    page.run(Bridge::snapshotScript(50, 4000, "all", true)); // no previous snapshot: a full one
    page.run(Bridge::snapshotScript(50, 4000, "all", true)); // nothing changed
    // The new button is appended after the shadow host but still in the document itself, so it is
    // numbered before the button inside the shadow root.
    page.javaScript("const added = document.createElement('button'); added.textContent = 'Added';"
                    "document.querySelector('main').appendChild(added);"
                    "const line = document.createElement('p'); line.textContent = 'New line';"
                    "document.querySelector('main').appendChild(line);");
    page.run(Bridge::snapshotScript(50, 4000, "all", true));
    page.run(Bridge::snapshotScript(50, 4000, "forms", false));
    // A changed fragment alone is enough for the page to count as another URL, and it does not
    // reload the fixture.
    page.javaScript("location.hash = '#elsewhere';");
    page.run(Bridge::snapshotScript(50, 4000, "all", true)); // another URL: a full snapshot in diff mode
    const json results = page.results();
    ASSERT_TRUE(results.is_array()) << results;
    // Five snapshots ran. The two steps that only change the page leave no entry.
    ASSERT_EQ(results.size(), 5u) << results;

    const json& full = results[0];
    EXPECT_EQ(full["ok"], true);
    EXPECT_EQ(full["isDiff"], false);
    EXPECT_EQ(full["title"], "Orders");
    // Refs are numbered from 1 in document order. The mask has four dots although "hunter2" has
    // seven characters, and the empty password field has no val part at all.
    const std::vector<std::string> entries = {
        R"(@e1 [a] "Home link")",
        R"(@e2 [button] "Save")",
        R"(@e3 [button] "Gone soon" (disabled))",
        R"(@e4 [input:password] val="••••")",
        R"(@e5 [input:password])",
        R"(@e6 [input:text] "Your name" val="Ada")",
        R"(@e7 [button] "Menu")",
        R"(@e8 [button] "Inner")", // inside the open shadow root, after the document's own
    };
    EXPECT_EQ(full["elements"], json(entries));
    EXPECT_EQ(full["nodeCount"], entries.size());
    const std::string text = full["text"];
    EXPECT_TRUE(text.starts_with("Orders\nFirst paragraph with spaces\n")) << text;
    // Masking the element entry is not enough: the password must not turn up in the page text
    // either.
    EXPECT_EQ(text.find("hunter2"), std::string::npos);

    EXPECT_EQ(results[1]["isDiff"], true);
    EXPECT_EQ(results[1]["unchanged"], true);

    const json& changed = results[2];
    EXPECT_EQ(changed["unchanged"], false);
    // Entries compare as whole texts: the shadow button moved to @e9, so it reads as removed and added.
    EXPECT_EQ(changed["addedElements"], json({R"(@e8 [button] "Added")", R"(@e9 [button] "Inner")"}));
    // The removed entry is the old "@e8 Inner". The node count is the full total, 8 before plus
    // the new button, not the number of entries in the diff.
    EXPECT_EQ(changed["removedCount"], 1);
    EXPECT_EQ(changed["nodeCount"], 9);
    EXPECT_NE(changed["addedText"].get<std::string>().find("New line"), std::string::npos);

    // The filter comes before the numbering, so the first password field, @e4 in the full
    // snapshot, is @e1 here. A ref is therefore only meaningful for the snapshot that handed it
    // out.
    EXPECT_EQ(results[3]["elements"], json({R"(@e1 [input:password] val="••••")", R"(@e2 [input:password])",
                                            R"(@e3 [input:text] "Your name" val="Ada")"}));

    EXPECT_EQ(results[4]["isDiff"], false);
    EXPECT_TRUE(results[4]["url"].get<std::string>().ends_with("#elsewhere"));
}

// Covers the ways to name a target, by ref, by "text=" and by CSS selector, and then the results
// of clicks that succeed, throw or find nothing.
TEST(PageScriptsInBrowser, TargetsResolveRefsTextAndSelectorsAndClicksDrawTheRing) {
    // Three elements contain "send" in different lengths, so a text search has to choose between
    // them. The thrower's own click method is replaced to make the click itself raise an error.
    HeadlessChromiumPage page(R"HTML(
<div id="list">
  <div role="row"><span>Send report now</span></div>
  <button id="b1" aria-label="Send report">Go</button>
  <a href="#" id="lnk" title="Link title" data-testid="lnk-id">Send</a>
</div>
<button id="victim" onclick="window.__clicked = (window.__clicked || 0) + 1">Victim</button>
<button id="thrower">Thrower</button>
<script>document.getElementById('thrower').click = () => { throw new Error('boom'); };</script>
)HTML");
    // This snapshot has to run first, since it hands out the refs used below. The link gets none
    // in this mode, which is why the victim is @e2.
    page.run(Bridge::snapshotScript(50, 4000, "buttons", false)); // @e1 b1, @e2 victim, @e3 thrower
    page.run(Bridge::inspectTargetScript("@e2"));
    page.run(Bridge::inspectTargetScript("@2"));
    page.run(Bridge::inspectTargetScript("text=SEND"));
    page.run(Bridge::inspectTargetScript("text=report now"));
    page.run(Bridge::clickScript("@e2", std::nullopt));
    // The counter proves that the page's own handler ran exactly once, beyond the success the
    // script reports.
    page.probe("window.__clicked");
    page.probe("document.getElementById('__zorvAgentHighlightRing').firstChild.textContent");
    page.probe("document.getElementById('__zorvAgentHighlightRing').style.border");
    // The first delay falls between the start of the fade and the removal of the ring, the second
    // after the removal. Changing the ring's timing in the script means moving both.
    page.probeAfter(1400, "document.getElementById('__zorvAgentHighlightRing').style.opacity");
    page.probeAfter(1800, "document.getElementById('__zorvAgentHighlightRing') === null");
    page.run(Bridge::clickScript("@e3", "Try it"));
    // The element goes but its ref stays in use, so the next click meets a ref whose element is no
    // longer in the page.
    page.javaScript("document.getElementById('victim').remove();");
    page.run(Bridge::clickScript("@e2", std::nullopt)); // stale: not retried as a selector
    page.run(Bridge::clickScript("[[not a selector", std::nullopt));
    page.run(Bridge::inspectTargetScript("#nothing"));
    // The argument is larger than the longest delay, 1800, so that both delayed probes can still
    // deliver their entries.
    const json results = page.results(2000);
    ASSERT_TRUE(results.is_array()) << results;
    // Entries are ordered by when they arrive, not by when they were queued. The thirteen
    // immediate steps fill 0 to 12 and the two delayed probes come last, at 13 and 14.
    ASSERT_EQ(results.size(), 15u) << results;

    EXPECT_EQ(results[1], json({{"ok", true}, {"found", true}, {"tag", "button"}, {"label", "Victim"}}));
    EXPECT_EQ(results[2], results[1]); // the short ref is the same element
    EXPECT_EQ(results[3]["tag"], "a"); // the exact text wins over longer texts that contain it
    // The label joins the title, the test id and the visible text, yet the exact match on "Send"
    // still succeeded. The match is therefore not made on this joined label alone.
    EXPECT_EQ(results[3]["label"], "Link title lnk-id Send");
    EXPECT_EQ(results[4]["label"], "Send report now"); // the shortest containing candidate
    EXPECT_EQ(results[5], json({{"ok", true}, {"clicked", "Victim"}}));
    EXPECT_EQ(results[6], 1);
    // A click without a label of its own shows the label of the element it found on the ring.
    EXPECT_EQ(results[7], "AI · Victim");
    EXPECT_EQ(results[8], "2px solid rgb(56, 232, 255)");
    // An exception from the page's click comes back as an ordinary result carrying its message,
    // and does not stop the steps that follow.
    EXPECT_EQ(results[9], json({{"ok", false}, {"error", "boom"}}));
    EXPECT_EQ(results[10], json({{"ok", false}, {"error", "Target not found: @e2"}}));
    // querySelector throws on a malformed selector. The caller must see the same "not found" error
    // as for a missing element, not a syntax error.
    EXPECT_EQ(results[11], json({{"ok", false}, {"error", "Target not found: [[not a selector"}}));
    // Inspecting reports a missing target with found false and an empty label, where a click
    // reports an error text.
    EXPECT_EQ(results[12], json({{"ok", false}, {"found", false}, {"label", ""}}));
    EXPECT_EQ(results[13], "0");  // faded after 1.25 s
    EXPECT_EQ(results[14], true); // gone after 1.65 s
}

// Checks three kinds of editable target, and then that each difficult text arrives in the field
// unchanged and is never executed as code.
TEST(PageScriptsInBrowser, FillSetsFieldsFiresEventsAndSurvivesEveryHostileText) {
    // The texts hold characters that mean something to a JavaScript string, to the HTML parser's
    // script handling or to a template literal. Two of them set window.__injected if their content
    // ever runs.
    const std::vector<std::string> hostile = {
        R"(He said "hi" and 'bye')",
        "line one\nline two\r\nline three",
        "</script><script>window.__injected = 1;</script>",
        "<!--<script>window.__injected = 2;</script>",
        "before\u2028between\u2029after",
        R"(back\slash ${template} `tick`)",
    };
    // The listeners record the order of events, because pages that keep their own copy of a
    // field's value learn of a change only through them.
    HeadlessChromiumPage page(R"HTML(
<input id="field" type="text">
<div id="editor" contenteditable="true" role="textbox" style="min-height:20px"></div>
<span id="plain">x</span>
<textarea id="area"></textarea>
<script>
  window.__events = [];
  const field = document.getElementById('field');
  field.addEventListener('input', () => window.__events.push('input'));
  field.addEventListener('change', () => window.__events.push('change'));
</script>
)HTML");
    page.run(Bridge::fillScript("#field", "Ada", std::nullopt));
    page.probe("[document.getElementById('field').value, window.__events.join(',')]");
    page.probe("document.getElementById('__zorvAgentHighlightRing').firstChild.textContent");
    // No snapshot was taken in this page, so the ref cannot resolve. The text goes to the
    // contenteditable box even though the page has a textarea as well.
    page.run(Bridge::fillScript("@e99", "Merhaba", std::nullopt)); // no such ref: the first composer
    page.probe("document.getElementById('editor').textContent");
    // The fallback is for targets that are not found. This one exists but cannot be edited, so it
    // must give an error and not write into another field.
    page.run(Bridge::fillScript("#plain", "x", std::nullopt));
    // Each text adds five entries: a fill and its value, an inline fill and its value, and an
    // inspection with the text as target. Handing the script over in either way must leave the
    // same value in the field.
    for (const auto& text : hostile) {
        page.run(Bridge::fillScript("#area", text, "Note"));
        page.probe("document.getElementById('area').value");
        page.runInline(Bridge::fillScript("#area", text, "Note"));
        page.probe("document.getElementById('area').value");
        page.runInline(Bridge::inspectTargetScript(text));
    }
    page.probe("window.__injected === undefined");
    const json results = page.results();
    ASSERT_TRUE(results.is_array()) << results;
    // That is 6 entries before the loop, 6 times 5 from it, and the last probe, 37 in all.
    ASSERT_EQ(results.size(), 6 + hostile.size() * 5 + 1) << results;

    EXPECT_EQ(results[0], json({{"ok", true}, {"mode", "input"}, {"length", 3}}));
    EXPECT_EQ(results[1], json({"Ada", "input,change"}));
    EXPECT_EQ(results[2], "AI · Draft");
    EXPECT_EQ(results[3], json({{"ok", true}, {"mode", "contenteditable"}, {"length", 7}}));
    EXPECT_EQ(results[4], "Merhaba");
    EXPECT_EQ(results[5], json({{"ok", false}, {"error", "Target is not an editable field (span)"}}));
    for (std::size_t index = 0; index < hostile.size(); ++index) {
        // The third text, for example, starts at 6 + 2 * 5 = 16, with its two field values at 17
        // and 19 and the inspection at 20.
        const std::size_t at = 6 + index * 5;
        // A textarea's value holds line feeds only.
        std::string expected = hostile[index];
        // Only the carriage return is erased, so "\r\n" becomes "\n" and lone line feeds stay.
        // Each pass removes one pair, which ends the loop.
        for (auto cr = expected.find("\r\n"); cr != std::string::npos; cr = expected.find("\r\n")) {
            expected.erase(cr, 1);
        }
        EXPECT_EQ(results[at]["mode"], "textarea") << index;
        EXPECT_EQ(results[at + 1], expected) << index;
        EXPECT_EQ(results[at + 3], expected) << index;
        // As a target these texts match nothing, and several are not valid selectors. The script
        // must still answer with found false and not throw.
        EXPECT_EQ(results[at + 4]["found"], false) << index;
    }
    // The flag is read after all the texts, so one probe covers both ways of running the scripts.
    EXPECT_EQ(results.back(), true);
}

// Covers the last fallback for a fill, the clamped scroll amounts, the events of a key press and
// the cut of long text.
TEST(PageScriptsInBrowser, FillFallsBackToATextareaAndScrollKeysAndTextWork) {
    std::string lines;
    // Sixty paragraphs overflow the 200 pixel scroller and hold far more than 500 characters, so
    // both the scrolling and the text limit have something to work on.
    for (int index = 0; index < 60; ++index) {
        lines += "<p>Message number " + std::to_string(index) + " of the chat</p>";
    }
    HeadlessChromiumPage page(R"HTML(
<main id="scroller" style="height:200px;overflow:auto">)HTML" +
                              lines +
                              R"HTML(</main>
<textarea id="composer"></textarea>
<script>
  window.__keys = [];
  for (const type of ['keydown', 'keypress', 'keyup']) {
    document.addEventListener(type, (event) => window.__keys.push(type + ':' + event.key + ':' + event.code));
  }
</script>
)HTML");
    // The selector matches nothing and the page has no contenteditable element, so the textarea
    // takes the text.
    page.run(Bridge::fillScript("#missing", "hello", std::nullopt));
    page.run(Bridge::scrollScript("Bottom", 100));
    page.run(Bridge::scrollScript("UP", 10));
    // The position has to be read here, before the next scroll moves the box back to the top.
    page.probe("[document.getElementById('scroller').scrollTop, document.getElementById('scroller').scrollHeight,"
               " document.getElementById('scroller').clientHeight]");
    page.run(Bridge::scrollScript("top", 5000));
    page.run(Bridge::pressKeyScript("Enter"));
    page.probe("window.__keys");
    page.run(Bridge::extractTextScript(0));
    const json results = page.results();
    ASSERT_TRUE(results.is_array()) << results;
    ASSERT_EQ(results.size(), 8u) << results;

    EXPECT_EQ(results[0], json({{"ok", true}, {"mode", "textarea"}, {"length", 5}}));
    EXPECT_EQ(results[1], json({{"ok", true}, {"direction", "bottom"}, {"progressPercent", 100}}));
    EXPECT_EQ(results[2]["direction"], "up");
    // Scroll height less visible height is the largest scrollTop the box can reach, so progress is
    // measured against that and not against the full height.
    const double top = results[3][0], range = results[3][1].get<double>() - results[3][2].get<double>();
    EXPECT_EQ(top, range - 80); // up by the smallest amount, 80 pixels
    // With a range of 2000, for example, the box stands at 1920 and the script must report 96.
    // Taking the range from the page keeps the test independent of font metrics.
    EXPECT_EQ(results[2]["progressPercent"], std::lround(top / range * 100));
    EXPECT_EQ(results[4], json({{"ok", true}, {"direction", "top"}, {"progressPercent", 0}}));
    EXPECT_EQ(results[5], json({{"ok", true}, {"key", "Enter"}}));
    // The listeners sit on the document, so the events must bubble up to it, in the order of a
    // real key press.
    EXPECT_EQ(results[6], json({"keydown:Enter:Enter", "keypress:Enter:Enter", "keyup:Enter:Enter"}));
    const std::string text = results[7]["text"];
    // The size is counted in bytes, which equals characters here because the fixture is plain
    // ASCII.
    EXPECT_EQ(text.size(), 500u); // the newest 500 characters
    EXPECT_TRUE(text.ends_with("Message number 59 of the chat")) << text;
}
