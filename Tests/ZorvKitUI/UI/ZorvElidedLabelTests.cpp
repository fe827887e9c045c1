#include "Support/QtTestApplication.hpp"
#include "ZorvKit/UI/ZorvElidedLabel.hpp"

#include <QFontMetricsF>
#include <cmath>
#include <gtest/gtest.h>

using namespace zorv;

namespace {

const QString kSentence = QStringLiteral("Hung windows are found by asking each of them to answer within a few "
                                         "seconds, which needs an X display of this session.");

} // namespace

// A wrapping label squeezed below the height of its lines shows the lines that fit and ends the last
// of them with "…", instead of having its lines cut through; given the room, it shows everything.
TEST(ZorvElidedLabel, ShowsTheLinesItsHeightHoldsAndEndsTheLastWithAnEllipsis) {
    zorv::testing::qtTestApplication();
    ZorvElidedLabel label(kSentence, Qt::ElideRight, 12);
    label.show(); // a shown label hears of each resize at once
    const qreal lineHeight = QFontMetricsF(label.font()).lineSpacing();
    const int width = 160;
    const int whole = label.heightForWidth(width);
    const auto wrapped = label.shownLines(width).size();
    ASSERT_GE(wrapped, 3); // the sentence wraps at this width

    struct Case {
        int height;
        qsizetype lines;
        bool elided;
    };
    const Case cases[] = {
        {whole, wrapped, false},
        {static_cast<int>(std::ceil(2 * lineHeight)), 2, true},
        {static_cast<int>(std::ceil(lineHeight)), 1, true},
        {2, 1, true}, // never less than one line, however short
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.height);
        label.resize(width, c.height);
        const QStringList lines = label.visibleLines();
        EXPECT_EQ(lines.size(), c.lines);
        EXPECT_EQ(label.isElided(), c.elided);
        EXPECT_EQ(lines.last().endsWith(QChar(0x2026)), c.elided);
        // The whole text is the tooltip exactly while part of it is hidden.
        EXPECT_EQ(label.toolTip(), c.elided ? kSentence : QString());
    }
}

// A line limit lower than the lines the height holds still applies.
TEST(ZorvElidedLabel, KeepsItsLineLimitWhateverItsHeight) {
    zorv::testing::qtTestApplication();
    ZorvElidedLabel label(kSentence, Qt::ElideRight, 2);
    label.resize(160, 400);
    const QStringList lines = label.visibleLines();
    ASSERT_EQ(lines.size(), 2);
    EXPECT_TRUE(lines.last().endsWith(QChar(0x2026)));
    EXPECT_EQ(label.heightForWidth(160), static_cast<int>(std::ceil(2 * QFontMetricsF(label.font()).lineSpacing())));
}

// A label whose text changes at a fixed size (a figure updated at each refresh) keeps its tooltip in
// step with what it shows once it is painted again.
TEST(ZorvElidedLabel, ANewTextAtTheSameSizeBringsItsTooltipUpToDate) {
    zorv::testing::qtTestApplication();
    ZorvElidedLabel label(QStringLiteral("short"), Qt::ElideRight);
    label.show();
    label.resize(120, 20);
    EXPECT_TRUE(label.toolTip().isEmpty());
    const struct {
        QString text;
        bool elided;
    } steps[] = {{kSentence, true}, {QStringLiteral("62°C"), false}, {kSentence + "!", true}};
    for (const auto& step : steps) {
        SCOPED_TRACE(step.text.toStdString());
        label.setText(step.text);
        label.grab(); // paints
        EXPECT_EQ(label.isElided(), step.elided);
        EXPECT_EQ(label.toolTip(), step.elided ? step.text : QString());
    }
}
