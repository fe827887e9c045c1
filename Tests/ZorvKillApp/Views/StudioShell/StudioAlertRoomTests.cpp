#include "Support/QtTestApplication.hpp"
#include "ZorvKillApp/Views/StudioShell/StudioAlertRoom.hpp"

#include <QApplication>
#include <QFontMetrics>
#include <QLabel>
#include <QMessageBox>
#include <gtest/gtest.h>

namespace zorv::app {
namespace {

// Whether the label shows all of its text: on one line within its width, or wrapped within its height.
bool showsWhole(const QLabel& label) {
    if (!label.wordWrap()) {
        return label.fontMetrics().horizontalAdvance(label.text()) <= label.contentsRect().width();
    }
    return label.heightForWidth(label.width()) <= label.height();
}

// A confirmation given room is never cut: a message a little longer than the room wraps, and a name with
// no space in it shows whole too, whatever its length.
TEST(StudioAlertRoom, AConfirmationShowsItsWholeMessage) {
    zorv::testing::qtTestApplication();
    const QString title = "Force Kill App";
    for (const QString& names : {QString("editor.desktop"), QString("org.example.AVeryLongApplicationName.desktop"),
                                 QString("org.example.Editor.desktop, org.example.Terminal.desktop"),
                                 QString("a").repeated(160) + ".desktop"}) {
        QMessageBox box(QMessageBox::Warning, title, QString());
        box.setTextFormat(Qt::PlainText);
        giveAlertRoom(box, title);
        box.setText("Force kill every running process of " + names + "? Unsaved changes in that app may be lost.");
        box.addButton("Cancel", QMessageBox::RejectRole);
        box.show();
        QApplication::processEvents();
        const auto* label = box.findChild<QLabel*>("qt_msgbox_label");
        ASSERT_NE(label, nullptr);
        EXPECT_TRUE(showsWhole(*label)) << names.toStdString() << ": " << label->width() << 'x' << label->height();
        // The room still widens a short message's column beyond the narrow one the box would choose.
        EXPECT_GE(label->width(), alertTextWidth(title, 100000) - 1) << names.toStdString();
        box.hide();
    }
}

} // namespace
} // namespace zorv::app
