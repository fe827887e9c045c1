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
    auto* text = box.findChild<QLabel*>(QStringLiteral("qt_msgbox_label"));
    if (text == nullptr) {
        return;
    }
    const int width = alertTextWidth(title, screenWidth);
    text->setWordWrap(true);
    // A box with a message under its main text sizes itself by the main text's label, so the label takes
    // the width. A box with its main text alone turns wrapping off to measure that text, and a label of a
    // set width then measures as that width, so a longer one-line text would stay unwrapped and be cut
    // at the label's edge: there the label's column takes the width instead.
    if (!box.informativeText().isEmpty()) {
        text->setMinimumWidth(width);
        return;
    }
    auto* grid = qobject_cast<QGridLayout*>(box.layout());
    const int index = grid != nullptr ? grid->indexOf(text) : -1;
    if (index < 0) {
        text->setMinimumWidth(width);
        return;
    }
    int row = 0;
    int column = 0;
    int rowSpan = 0;
    int columnSpan = 0;
    grid->getItemPosition(index, &row, &column, &rowSpan, &columnSpan);
    grid->setColumnMinimumWidth(column, width);
}

} // namespace zorv::app
