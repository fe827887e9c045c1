/*
 * Checks how text is broken into lines at blanks, and inside a word only when that word is wider
 * than the line. wrapAtBlanks is first tried as a plain function with a made-up letter width, on
 * chosen cases and then over a range of widths; the last test shows a real label with real font
 * metrics. Each break at a blank takes out exactly one blank, so joining the lines with single
 * blanks gives the text back.
 */
#include "Support/QtTestApplication.hpp"
#include "ZorvKillApp/Views/ScreenSupport/SpaceWrappedLabel.hpp"

#include <QFontMetricsF>
#include <gtest/gtest.h>
#include <vector>

using zorv::app::SpaceWrappedLabel;
using zorv::app::wrapAtBlanks;

namespace {

// Every letter 10 points wide, so the cases read in letters.
qreal tenPerLetter(const QString& text) {
    return 10.0 * static_cast<qreal>(text.size());
}

const QString commands =
    QString::fromUtf8("~/bin/zorvkill  (status \u2022 kill-frozen \u2022 kill-tree \u2022 startup [--json])");

struct WrapCase {
    const char* name;
    QString text;
    qreal width;
    QStringList lines;
};

} // namespace

TEST(SpaceWrappedLabel, BreaksOnlyBetweenWordsAndKeepsBulletsAndBlankRunsWithTheWordBefore) {
    const std::vector<WrapCase> cases = {
        {"all on one line", QStringLiteral("kill-tree top"), 200, {QStringLiteral("kill-tree top")}},
        // Qt's own wrapping may end a line after "[--"; here the word moves whole.
        {"a hyphenated word moves whole",
         QStringLiteral("startup [--json]"),
         110,
         {QStringLiteral("startup"), QStringLiteral("[--json]")}},
        {"a bullet never starts a line",
         QString::fromUtf8("status \u2022 frozen"),
         80,
         {QString::fromUtf8("status \u2022"), QStringLiteral("frozen")}},
        {"the second blank of a run stays on the line before",
         QStringLiteral("zorvkill  (status"),
         100,
         {QStringLiteral("zorvkill "), QStringLiteral("(status")}},
        {"a word wider than the line breaks between letters",
         QStringLiteral("ab /usr/local/bin/zorvkill"),
         80,
         {QStringLiteral("ab"), QStringLiteral("/usr/loc"), QStringLiteral("al/bin/z"), QStringLiteral("orvkill")}},
    };
    for (const WrapCase& c : cases) {
        EXPECT_EQ(wrapAtBlanks(c.text, tenPerLetter, c.width), c.lines) << c.name;
    }
}

TEST(SpaceWrappedLabel, AtEveryWidthTheLinesGiveTheTextAgainAndNoneEndsInsideAWord) {
    // From the widest word ("~/bin/zorvkill " with its second blank) up: no word is broken between letters.
    for (qreal width = 150; width <= 800; width += 10) {
        const QStringList lines = wrapAtBlanks(commands, tenPerLetter, width);
        EXPECT_EQ(lines.join(QLatin1Char(' ')), commands) << width;
        for (const QString& line : lines) {
            EXPECT_LE(tenPerLetter(line), width) << line.toStdString();
            // The hyphens in this text all stand inside words, so a line ending in one would show
            // a break within a word.
            EXPECT_FALSE(line.endsWith(QLatin1Char('-')) || line.startsWith(QChar(0x2022))) << line.toStdString();
        }
    }
}

TEST(SpaceWrappedLabel, ShowsItsLinesAtItsWidthAndAsksForTheirHeight) {
    zorv::testing::qtTestApplication();
    SpaceWrappedLabel label(commands);
    const QFontMetricsF metrics(label.font());
    // The cast drops the fraction of the measured width; the 4 added more than makes up for it, so
    // the measured piece still fits on one line.
    const int width =
        static_cast<int>(metrics.horizontalAdvance(QStringLiteral("(status \u2022 kill-frozen \u2022")) + 4);
    label.resize(width, label.heightForWidth(width));
    label.show();
    const QStringList shown = label.text().split(QLatin1Char('\n'));
    EXPECT_GT(shown.size(), 2);
    EXPECT_EQ(shown.join(QLatin1Char(' ')), commands);
    // Whether "startup" shares the line depends on the font; either way "[--json])" stays in one
    // piece.
    EXPECT_TRUE(shown.contains(QStringLiteral("startup [--json])")) || shown.contains(QStringLiteral("[--json])")));
    // Line spacing includes the leading, which is needed only between lines: three lines take
    // three font heights and two leadings, hence one leading less.
    EXPECT_EQ(label.heightForWidth(width),
              static_cast<int>(shown.size()) * label.fontMetrics().lineSpacing() - label.fontMetrics().leading());
    EXPECT_EQ(label.wholeText(), commands);
}
