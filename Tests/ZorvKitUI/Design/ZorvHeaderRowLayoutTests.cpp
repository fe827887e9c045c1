#include "Support/QtTestApplication.hpp"
#include "ZorvKit/Design/ZorvHeaderRowLayout.hpp"

#include <QWidget>
#include <gtest/gtest.h>
#include <vector>

using zorv::ZorvHeaderRowLayout;

namespace {

// A part of a fixed ideal size that may be laid out narrower, as an elidable title may.
class Part : public QWidget {
public:
    Part(QSize ideal, QWidget* parent) : QWidget(parent), ideal_(ideal) {
        setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Fixed);
    }
    QSize sizeHint() const override { return ideal_; }
    QSize minimumSizeHint() const override { return {20, ideal_.height()}; }

private:
    QSize ideal_;
};

struct Header {
    QWidget host;
    ZorvHeaderRowLayout* layout = new ZorvHeaderRowLayout(8, 10, &host);
    Part* title = new Part({200, 24}, &host);
    Part* controls = new Part({300, 30}, &host);

    Header() {
        layout->addWidget(title);
        layout->addWidget(controls);
    }
    void layOut(int width) { layout->setGeometry(QRect(0, 0, width, layout->heightForWidth(width))); }
};

struct WidthCase {
    const char* name;
    int width;
    QRect title;
    QRect controls;
    int height;
};

} // namespace

TEST(ZorvHeaderRowLayout, PutsTheControlsBelowTheTitleWhenOneLineCannotHoldBothWhole) {
    zorv::testing::qtTestApplication();
    const std::vector<WidthCase> cases = {
        // One line: the title at the leading edge, the controls at the trailing edge, both centred.
        {"room to spare", 700, {0, 3, 200, 24}, {400, 0, 300, 30}, 30},
        {"exactly both and the gap", 508, {0, 3, 200, 24}, {208, 0, 300, 30}, 30},
        // A point less: the title keeps its whole width on a line of its own.
        {"a point short", 507, {0, 0, 200, 24}, {0, 34, 300, 30}, 64},
        {"narrower than the controls", 250, {0, 0, 200, 24}, {0, 34, 250, 30}, 64},
        {"narrower than the title", 150, {0, 0, 150, 24}, {0, 34, 150, 30}, 64},
    };
    for (const WidthCase& c : cases) {
        Header header;
        header.layOut(c.width);
        EXPECT_EQ(header.layout->heightForWidth(c.width), c.height) << c.name;
        EXPECT_EQ(header.title->geometry(), c.title) << c.name;
        EXPECT_EQ(header.controls->geometry(), c.controls) << c.name;
    }
}

TEST(ZorvHeaderRowLayout, AsksForBothSideBySideButGivesWayToTheWiderPart) {
    zorv::testing::qtTestApplication();
    Header header;
    EXPECT_EQ(header.layout->sizeHint(), QSize(508, 30));
    // Stacked, the least width is that of the wider part's least width, not of both together.
    EXPECT_EQ(header.layout->minimumSize(), QSize(20, 30));
    EXPECT_TRUE(header.layout->hasHeightForWidth());

    // A hidden part takes no room: the title alone fits on one line at its own width.
    header.controls->hide();
    EXPECT_TRUE(header.layout->fitsOneLine(200));
    EXPECT_EQ(header.layout->heightForWidth(200), 24);
}
