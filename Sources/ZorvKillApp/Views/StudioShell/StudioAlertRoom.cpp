#include "ZorvKillApp/Views/StudioShell/StudioAlertRoom.hpp"

#include <QApplication>
#include <QFontMetricsF>
#include <QGridLayout>
#include <QLabel>
#include <QMessageBox>
#include <QScreen>
#include <algorithm>
#include <cmath>

namespace zorv::app {

namespace {

// A message line reads well at about this width; shorter ones wrap a two-line question into four.
constexpr int comfortableTextWidth = 380;
// What a title bar keeps beside the title (window icon, minimise, maximise and close buttons, their
// margins), and the box's own icon column and margins beside its text column.
constexpr int titleBarDecorations = 150;
constexpr int boxChrome = 90;

} // namespace

int alertTextWidth(const QString& title, int screenWidth) {
    // Window managers set titles in a bold face a little larger than the application's font.
    QFont titleFont = QApplication::font();
    titleFont.setBold(true);
    titleFont.setPointSizeF(titleFont.pointSizeF() * 1.15);
    const int titleWidth = static_cast<int>(std::ceil(QFontMetricsF(titleFont).horizontalAdvance(title)));
    const int wanted = std::max(comfortableTextWidth, titleWidth + titleBarDecorations - boxChrome);
    return std::clamp(wanted, 0, std::max(0, screenWidth * 4 / 5 - boxChrome));
}

void giveAlertRoom(QMessageBox& box, const QString& title) {
    const QScreen* screen = box.screen() != nullptr ? box.screen() : QApplication::primaryScreen();
    const int screenWidth = screen != nullptr ? screen->availableGeometry().width() : 1024;
    // The column of the box's main text gets the width its message wraps in. Not the label itself: the box
    // turns wrapping off to measure its text, and a label of a set width then measures as that width, so a
    // longer one-line message was kept unwrapped and cut at the label's edge.
    auto* text = box.findChild<QLabel*>(QStringLiteral("qt_msgbox_label"));
    auto* grid = qobject_cast<QGridLayout*>(box.layout());
    const int index = text != nullptr && grid != nullptr ? grid->indexOf(text) : -1;
    if (index < 0) {
        return;
    }
    int row = 0;
    int column = 0;
    int rowSpan = 0;
    int columnSpan = 0;
    grid->getItemPosition(index, &row, &column, &rowSpan, &columnSpan);
    grid->setColumnMinimumWidth(column, alertTextWidth(title, screenWidth));
    text->setWordWrap(true);
}

} // namespace zorv::app
