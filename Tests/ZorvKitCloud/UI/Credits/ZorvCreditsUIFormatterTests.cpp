/*
 * Checks the formatter that writes credit amounts and byte sizes, reads typed limits and writes
 * limits back for editing. The expectations sit in tables that one helper walks through, so the
 * same cases can run twice: once as the process starts and once under locales with a decimal
 * comma. Output may depend on the language passed in, but not on the C locale or Qt's default one.
 * A last test joins the writer and the reader to show which values survive the round trip.
 */
#include "ZorvKitCloud/UI/Credits/ZorvCreditsUIFormatter.hpp"

#include <QLocale>
#include <clocale>
#include <cmath>
#include <gtest/gtest.h>
#include <limits>
#include <string>
#include <vector>

using namespace zorv;
using Input = ZorvCreditsUIFormatter::LimitInput;

namespace {

struct CreditsCase {
    double amount;
    ZorvLanguage language;
    std::string expected;
};

// Small amounts keep up to two decimals with trailing zeros cut, as 12.003 becomes 12, while
// 150.75 is rounded to a whole 151. Negative, infinite and NaN amounts show as 0.
const std::vector<CreditsCase> creditsCases = {
    {1234.4, ZorvLanguage::en, "1,234"},
    {12, ZorvLanguage::en, "12"},
    {12.003, ZorvLanguage::en, "12"},
    {12.5, ZorvLanguage::en, "12.5"},
    {12.5, ZorvLanguage::tr, "12,5"},
    {0.25, ZorvLanguage::en, "0.25"},
    {99.999, ZorvLanguage::en, "100"},
    {150.75, ZorvLanguage::en, "151"},
    {-5, ZorvLanguage::en, "0"},
    {std::numeric_limits<double>::infinity(), ZorvLanguage::en, "0"},
    {std::nan(""), ZorvLanguage::en, "0"},
    // Exact binary ties round to even, at both digit counts.
    {0.125, ZorvLanguage::en, "0.12"},
    {150.5, ZorvLanguage::en, "150"},
    {1234567.8, ZorvLanguage::de, "1.234.568"},
};

struct LimitCase {
    std::string text;
    Input expected;
};

// The first field says whether the text is acceptable and the second holds the limit, so valid
// without a value means no limit, as for 0. A lone comma is a decimal mark and inner spaces are
// dropped, but 1,000.5 with both marks is refused. So are an inner tab, trailing letters and
// 1e999, which overflows a double.
const std::vector<LimitCase> limitCases = {
    {"", {true, std::nullopt}},
    {"   ", {true, std::nullopt}},
    {"0", {true, std::nullopt}},
    {"-0", {true, std::nullopt}},
    {"12,5", {true, 12.5}},
    {"1 000", {true, 1000}},
    {"1e3", {true, 1000}},
    {" 25\n", {true, 25}},
    {"+4", {true, 4}},
    {"1,000.5", {false, std::nullopt}},
    {"-3", {false, std::nullopt}},
    {"abc", {false, std::nullopt}},
    {"inf", {false, std::nullopt}},
    {"nan", {false, std::nullopt}},
    {"1e999", {false, std::nullopt}},
    {"1\t2", {false, std::nullopt}},
    {"12abc", {false, std::nullopt}},
};

struct EditableCase {
    std::optional<double> value;
    std::string expected;
};

// Whole results drop their decimals and others show two. 0.004 is above zero, so it is written
// out, yet it rounds to 0.
const std::vector<EditableCase> editableCases = {
    {std::nullopt, ""}, {0, ""},        {-2, ""},       {std::numeric_limits<double>::infinity(), ""},
    {25, "25"},         {25.004, "25"}, {24.996, "25"}, {12.5, "12.50"},
    {0.004, "0"},
};

void expectWholeTable() {
    for (const auto& c : creditsCases) {
        EXPECT_EQ(ZorvCreditsUIFormatter::formatCredits(c.amount, c.language), c.expected)
            << c.amount << " in " << c.language.rawValue();
    }
    EXPECT_EQ(ZorvCreditsUIFormatter::formatBytes(0), "");
    EXPECT_EQ(ZorvCreditsUIFormatter::formatBytes(-1), "");
    EXPECT_EQ(ZorvCreditsUIFormatter::formatBytes(1), "0 MB");
    EXPECT_EQ(ZorvCreditsUIFormatter::formatBytes(524'288'000), "500 MB");
    // One byte below 1024 MB still rounds to 1024 MB; the next byte switches to gigabytes with one
    // decimal.
    EXPECT_EQ(ZorvCreditsUIFormatter::formatBytes(1'073'741'823), "1024 MB");
    EXPECT_EQ(ZorvCreditsUIFormatter::formatBytes(1'073'741'824), "1.0 GB");
    EXPECT_EQ(ZorvCreditsUIFormatter::formatBytes(5'368'709'120), "5.0 GB");
    for (const auto& c : limitCases) {
        EXPECT_EQ(ZorvCreditsUIFormatter::parseLimitInput(c.text), c.expected) << "'" << c.text << "'";
    }
    for (const auto& c : editableCases) {
        EXPECT_EQ(ZorvCreditsUIFormatter::editableNumberText(c.value), c.expected) << c.value.value_or(-99);
    }
}

} // namespace

TEST(ZorvCreditsUIFormatter, FollowsTheTable) {
    expectWholeTable();
}

// The process's C locale and Qt's default locale use a decimal comma here: nothing may change.
TEST(ZorvCreditsUIFormatter, IsTheSameUnderADecimalCommaLocale) {
    // The name is copied because a later setlocale call may overwrite the buffer it points to.
    const std::string previous = std::setlocale(LC_ALL, nullptr);
    const QLocale previousDefault;
    // If the locale is missing, the test ends here with nothing changed yet, so there is nothing
    // to restore.
    ASSERT_NE(std::setlocale(LC_ALL, "tr_TR.utf8"), nullptr) << "the Turkish C locale is not installed";
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    char probe[16];
    std::snprintf(probe, sizeof(probe), "%.1f", 1.5);
    EXPECT_STREQ(probe, "1,5") << "the locale in force does not use a decimal comma";

    expectWholeTable();

    // Both locales belong to the whole process, so they are put back for the tests that follow.
    QLocale::setDefault(previousDefault);
    std::setlocale(LC_ALL, previous.c_str());
}

// Reading back what the editor writes gives the same value.
TEST(ZorvCreditsUIFormatter, EditableTextsReadBackAsTheirValue) {
    // These values need no more than two decimals, which is as many as the editor writes.
    for (double value : {25.0, 12.5, 0.75, 1e6}) {
        const auto read = ZorvCreditsUIFormatter::parseLimitInput(ZorvCreditsUIFormatter::editableNumberText(value));
        ASSERT_TRUE(read.valid);
        EXPECT_DOUBLE_EQ(read.value.value_or(-1), value);
    }
    // A tiny limit does not survive: 0.004 is written as 0, which reads back as no limit.
    EXPECT_EQ(ZorvCreditsUIFormatter::parseLimitInput(ZorvCreditsUIFormatter::editableNumberText(0.004)),
              (Input{true, std::nullopt}));
}
