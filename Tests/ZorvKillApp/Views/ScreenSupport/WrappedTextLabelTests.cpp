#include "Support/QtTestApplication.hpp"
#include "ZorvKillApp/Views/ScreenSupport/WrappedTextLabel.hpp"

#include <QFont>
#include <gtest/gtest.h>
#include <vector>

using zorv::app::WrappedTextLabel;

namespace {

const QString deepPath = QStringLiteral("/home/ada/Documents/Finance and Operations/Quarterly Reports 2026/Board "
                                        "Meeting Drafts/consolidated-statement-of-cash-flows-final-reviewed.ods");
const QChar ellipsis(0x2026);

} // namespace

// A text needing more lines than the label shows ends in "…" (at its end, or in its middle so that a
// path keeps its file name), shows whole on hover, and never runs past its lines; one that fits is
// shown as it is, with no hover text.
TEST(WrappedTextLabel, ShortensWhatGoesPastItsLinesWithAnEllipsisAndShowsTheWholeOnHover) {
    zorv::testing::qtTestApplication();
    struct Case {
        const char* name;
        QString text;
        Qt::TextElideMode mode;
        int width;
        bool shortened;
    };
    const std::vector<Case> cases = {
        {"a deep path in a narrow inspector", deepPath, Qt::ElideMiddle, 300, true},
        {"a deep path in a wide inspector", deepPath, Qt::ElideMiddle, 2000, false},
        {"a long command line", QString(deepPath).replace(QLatin1Char('/'), QLatin1Char(' ')), Qt::ElideRight, 220,
         true},
        {"a short path", QStringLiteral("/usr/bin/editor"), Qt::ElideMiddle, 220, false},
        // A file name of 70 characters, without a break, is longer than a line.
        {"a deep path ending in a long file name",
         QStringLiteral("/tmp/work/load/Programs/Background Services Folder/Vendor Supplied Tools/release-2026.12/"
                        "org.example.CompressionBenchmarkWorkerThatNeverStopsWritingOutputs1234"),
         Qt::ElideMiddle, 300, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        WrappedTextLabel label(c.text, 3, c.mode);
        label.setFont(QFont(QStringLiteral("Monospace"), 10));
        label.show();
        label.resize(c.width, label.heightForWidth(c.width));
        const QStringList lines = label.linesAt(c.width);
        EXPECT_LE(lines.size(), 3);
        EXPECT_EQ(label.text(), lines.join(QLatin1Char('\n')));
        EXPECT_EQ(label.isShortened(), c.shortened);
        if (!c.shortened) {
            EXPECT_EQ(lines.join(QString()), c.text);
            EXPECT_TRUE(label.toolTip().isEmpty());
            continue;
        }
        EXPECT_TRUE(label.toolTip().contains(c.text)) << label.toolTip().toStdString();
        EXPECT_TRUE(c.text.startsWith(lines.front())) << lines.front().toStdString();
        if (c.mode == Qt::ElideMiddle) {
            // The first line from the start, the last lines the end with the file's whole name.
            EXPECT_TRUE(lines[1].startsWith(ellipsis)) << lines[1].toStdString();
            EXPECT_GT(lines[1].size(), 1) << "\"…\" alone on a line wastes it";
            QString tail = lines.mid(1).join(QString());
            tail.remove(ellipsis);
            EXPECT_TRUE(c.text.endsWith(tail)) << tail.toStdString();
            EXPECT_TRUE(tail.endsWith(c.text.mid(c.text.lastIndexOf(QLatin1Char('/')) + 1)));
        } else {
            EXPECT_TRUE(lines.back().endsWith(ellipsis)) << lines.back().toStdString();
        }
    }
}
