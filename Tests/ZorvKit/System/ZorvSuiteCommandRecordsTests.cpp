/*
 * Holds the text contract of suite commands to fixed expectations: the catalogue of kinds with
 * their execution styles, the JSON form of an envelope, and equality between transports. The
 * envelope tests share two fixtures that describe the same command, sampleEnvelope() as a value
 * and validText as JSON, so a change to one needs the same change in the other. The decoding tests
 * edit a copy of the text and then either compare the result with the value or expect no envelope.
 * Those edits search for literal fragments, so the spelling and layout of validText matter too.
 */
#include "ZorvKit/System/ZorvSuiteCommandEnvelope.hpp"
#include "ZorvKit/System/ZorvSuiteCommandKind.hpp"
#include "ZorvKit/System/ZorvSuiteCommandResult.hpp"

#include <gtest/gtest.h>
#include <map>
#include <set>

using namespace zorv;

namespace {

// The text must be a valid timestamp, because the parse result is dereferenced without a check.
Date at(std::string_view text) {
    return *iso8601::parse(text);
}

// Leaves targetPID, targetName and payload unset, which the checks for absent keys in the
// round-trip test depend on.
ZorvSuiteCommandEnvelope sampleEnvelope() {
    ZorvSuiteCommandEnvelope envelope;
    envelope.id = *ZorvUUID::parse("6F1C2A4E-3B5D-4E6F-8A9B-0C1D2E3F4A5B");
    envelope.timestamp = at("2026-12-14T05:04:11Z");
    envelope.sourceApp = ZorvSuiteApp::zorvKill;
    envelope.targetApp = ZorvSuiteApp::zorvRAM;
    envelope.kind = ZorvSuiteCommandKind::ramFreezePID;
    return envelope;
}

// The closing brace must stay the last character, since one test inserts extra members just before
// it.
const char* validText = R"({"id":"6f1c2a4e-3b5d-4e6f-8a9b-0c1d2e3f4a5b","timestamp":"2026-12-14T05:04:11Z",)"
                        R"("sourceApp":"ZorvKill","targetApp":"ZorvRAM","kind":"ramFreezePID"})";

} // namespace

TEST(ZorvSuiteCommandKind, CatalogueOrderRawValuesAndStyles) {
    const auto& kinds = allSuiteCommandKinds();
    // Stops the test on a mismatch, so front() and back() are not reached with an empty catalogue.
    // The total is the sum of the three styles: 75 headless, 50 openUI and 14 overlay.
    ASSERT_EQ(kinds.size(), 139u);
    EXPECT_EQ(kinds.front(), ZorvSuiteCommandKind::ramSmartOffload);
    EXPECT_EQ(kinds.back(), ZorvSuiteCommandKind::taskOpenToday);

    // Both containers hold views, not copies, so the text behind a raw value has to outlive its
    // loop pass.
    std::set<std::string_view> rawValues;
    std::map<ZorvSuiteCommandExecutionStyle, std::vector<std::string_view>> byStyle;
    for (auto kind : kinds) {
        auto raw = rawValue(kind);
        rawValues.insert(raw);
        ZorvSuiteCommandKind parsed{};
        ASSERT_TRUE(fromRawValue(raw, parsed)) << raw;
        EXPECT_EQ(parsed, kind);
        byStyle[executionStyle(kind)].push_back(raw);
        EXPECT_EQ(isHeadlessFeature(kind), executionStyle(kind) == ZorvSuiteCommandExecutionStyle::headlessFeature);

        // The lower-case prefix names the app that serves the kind.
        auto prefixLength = raw.find_first_of("ABCDEFGHIJKLMNOPQRSTUVWXYZ");
        // For example, "ramSmartOffload" is cut before the "S", which leaves "ram" and gives the
        // stem "zorvram". Some app in allSuiteApps() must have that stem.
        std::string stem = "zorv" + std::string(raw.substr(0, prefixLength));
        bool served = false;
        for (auto app : allSuiteApps()) {
            served = served || suiteStem(app) == stem;
        }
        EXPECT_TRUE(served) << raw;
    }
    // A set drops duplicates, so reaching the full count shows that no two kinds share a raw
    // value.
    EXPECT_EQ(rawValues.size(), 139u);
    EXPECT_EQ(byStyle[ZorvSuiteCommandExecutionStyle::headlessFeature].size(), 75u);
    EXPECT_EQ(byStyle[ZorvSuiteCommandExecutionStyle::openUI].size(), 50u);
    // This compares order as well as content: the list was filled in catalogue order, so moving
    // one of these kinds past another in the catalogue fails here.
    EXPECT_EQ(byStyle[ZorvSuiteCommandExecutionStyle::overlayOrMiniUI],
              (std::vector<std::string_view>{"ramToggleHUD", "killOpenCrosshair", "killToggleQuickHUD",
                                             "pulseToggleHUD", "voiceToggleDictation", "notchToggleExpanded",
                                             "designToggleRuler", "mindToggleQuickBar", "finderToggleShelf",
                                             "focusStartTaskSession", "focusOpenMiniHUD", "focusToggleHUD",
                                             "taskOpenMiniCompanion", "taskDockFocusHUD"}));
    // The counts alone would not notice a headless kind and an openUI kind trading styles, so one
    // of each is checked by name.
    EXPECT_EQ(executionStyle(ZorvSuiteCommandKind::killAllFrozen), ZorvSuiteCommandExecutionStyle::headlessFeature);
    EXPECT_EQ(executionStyle(ZorvSuiteCommandKind::finderRevealPath), ZorvSuiteCommandExecutionStyle::openUI);
}

TEST(ZorvSuiteCommandKind, RawValuesMatchOnlyExactly) {
    ZorvSuiteCommandKind kind{};
    EXPECT_TRUE(fromRawValue("ramSmartOffload", kind));
    for (std::string_view text : {"RamSmartOffload", "ramsmartoffload", " ramSmartOffload", ""}) {
        // After a failed lookup only the return value is checked; what the output argument then
        // holds is left open.
        EXPECT_FALSE(fromRawValue(text, kind)) << text;
    }
    ZorvSuiteCommandExecutionStyle style{};
    EXPECT_TRUE(fromRawValue("overlayOrMiniUI", style));
    EXPECT_EQ(style, ZorvSuiteCommandExecutionStyle::overlayOrMiniUI);
    EXPECT_FALSE(fromRawValue("OpenUI", style));
}

TEST(ZorvSuiteCommandEnvelope, RoundTripsWithAndWithoutOptionalFields) {
    auto bare = sampleEnvelope();
    auto text = bare.encoded();
    ASSERT_TRUE(text);
    // No value in the bare envelope contains a space, so a space could only come from formatting
    // between the tokens.
    EXPECT_EQ(text->find(' '), std::string::npos);
    // Unset optionals must be left out altogether; the "null" entry catches an encoder that writes
    // the key with a null value.
    for (const char* key : {"targetPID", "targetName", "payload", "null"}) {
        EXPECT_EQ(text->find(key), std::string::npos) << key;
    }
    EXPECT_NE(text->find(R"("id":"6F1C2A4E-3B5D-4E6F-8A9B-0C1D2E3F4A5B")"), std::string::npos);
    EXPECT_NE(text->find(R"("timestamp":"2026-12-14T05:04:11Z")"), std::string::npos);
    EXPECT_EQ(ZorvSuiteCommandEnvelope::decode(*text), bare);

    auto full = bare;
    full.targetPID = 4242;
    full.targetName = "Safari Web Content";
    // The payload is itself JSON text carried as a string, so its quotes must be escaped on
    // writing and restored on reading.
    full.payload = R"({"path":"/tmp/a b.db","sql":"select 1"})";
    auto fullText = full.encoded();
    ASSERT_TRUE(fullText);
    EXPECT_EQ(ZorvSuiteCommandEnvelope::decode(*fullText), full);
}

TEST(ZorvSuiteCommandEnvelope, ReadsLeniencyThePeersRelyOn) {
    // Lower-case identifier, unknown keys, null optionals and a numeric zone all read.
    auto plain = ZorvSuiteCommandEnvelope::decode(validText);
    ASSERT_TRUE(plain);
    EXPECT_EQ(*plain, sampleEnvelope());

    std::string withExtras = validText;
    // The position size() - 1 is that of the closing brace, so the new members land inside the
    // object, after "kind".
    withExtras.insert(withExtras.size() - 1, R"(,"targetPID":null,"payload":null,"priority":"high")");
    EXPECT_EQ(ZorvSuiteCommandEnvelope::decode(withExtras), sampleEnvelope());

    std::string zoned = validText;
    // The 9 is the length of "05:04:11Z". 07:04:11 at two hours ahead of UTC is 05:04:11 UTC, the
    // same instant as in the sample.
    zoned.replace(zoned.find("05:04:11Z"), 9, "07:04:11+02:00");
    EXPECT_EQ(ZorvSuiteCommandEnvelope::decode(zoned), sampleEnvelope());
}

TEST(ZorvSuiteCommandEnvelope, RejectsWholeEnvelopeOnAnyFault) {
    // One edit to validText: the first occurrence of "from" is replaced by "to", and the result
    // must not decode. An empty "to" removes the fragment.
    struct Case {
        const char* what;
        std::string from;
        std::string to;
    };
    // Optional fields are covered as well: a bad targetPID or targetName rejects the envelope
    // instead of being dropped. The value 4294967296 is 2 to the power 32, one more than 32 bits
    // can hold.
    const std::vector<Case> cases{
        {"unknown kind", R"("ramFreezePID")", R"("ramFreezePid")"},
        {"fractional seconds", "05:04:11Z", "05:04:11.250Z"},
        {"time without zone", "05:04:11Z", "05:04:11"},
        {"app in lower case", R"("ZorvRAM")", R"("zorvram")"},
        {"missing required key", R"(,"kind":"ramFreezePID")", ""},
        {"bad identifier", "6f1c2a4e-3b5d", "6f1c2a4e3b5d"},
        {"PID as text", R"("kind":"ramFreezePID")", R"("kind":"ramFreezePID","targetPID":"4242")"},
        {"PID out of range", R"("kind":"ramFreezePID")", R"("kind":"ramFreezePID","targetPID":4294967296)"},
        {"name as number", R"("kind":"ramFreezePID")", R"("kind":"ramFreezePID","targetName":7)"},
        {"source app null", R"("ZorvKill")", "null"},
    };
    for (const auto& testCase : cases) {
        std::string text = validText;
        auto at = text.find(testCase.from);
        // Guards against a stale case: if the fixture changes and the fragment is gone, the test
        // stops with the case's name before replace() is given an invalid position.
        ASSERT_NE(at, std::string::npos) << testCase.what;
        text.replace(at, testCase.from.size(), testCase.to);
        EXPECT_FALSE(ZorvSuiteCommandEnvelope::decode(text)) << testCase.what << ": " << text;
    }
    EXPECT_FALSE(ZorvSuiteCommandEnvelope::decode("[]"));
    // The first 40 characters end inside the identifier, so the JSON is cut off in the middle of a
    // string.
    EXPECT_FALSE(ZorvSuiteCommandEnvelope::decode(std::string(validText).substr(0, 40)));
}

TEST(ZorvSuiteCommandTransport, CliCarriesItsBinaryNameInEquality) {
    EXPECT_EQ(ZorvSuiteCommandTransport::cli("zorvram"), ZorvSuiteCommandTransport::cli("zorvram"));
    // Both sides are cli transports, so equality that looked only at the sort of transport would
    // fail here.
    EXPECT_NE(ZorvSuiteCommandTransport::cli("zorvram"), ZorvSuiteCommandTransport::cli("zorvram-cli"));
    for (const auto& other : {ZorvSuiteCommandTransport::liveDaemonSilentIPC(), ZorvSuiteCommandTransport::guiLaunch(),
                              ZorvSuiteCommandTransport::unavailable()}) {
        EXPECT_NE(ZorvSuiteCommandTransport::cli(""), other);
    }
    EXPECT_NE(ZorvSuiteCommandTransport::guiLaunch(), ZorvSuiteCommandTransport::unavailable());
}
