#include "Renders/StudioShellSheets.hpp"
#include "Support/QtTestApplication.hpp"
#include "ZorvKillApp/ViewModels/KillStudioEnums.hpp"
#include "ZorvKit/Localization/ZorvLanguage.hpp"
#include "ZorvKit/UI/ZorvSymbolTheme.hpp"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAbstractSlider>
#include <QApplication>
#include <QComboBox>
#include <QImage>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTextEdit>
#include <QWidget>
#include <cctype>
#include <gtest/gtest.h>
#include <set>
#include <string>
#include <vector>

// Walks every tab of the studio window with the Tab key alone, as a keyboard user does: every control
// on the screen must be among the stops, and every stop must show where the keyboard is.
namespace {

using zorv::app::KillSidebarTab;

void settle() {
    for (int turn = 0; turn < 3; ++turn) {
        QApplication::processEvents();
    }
}

// A control a user would want to reach: the toolkit's controls and any custom widget that answers
// clicks (those show the pointing hand). The menu bar is reached with Alt, a scroll bar with the
// arrows of what it scrolls; the parts of a combo box, list or field (its clear button) are reached
// through it.
bool isControl(const QWidget& widget) {
    if (qobject_cast<const QScrollBar*>(&widget) != nullptr || qobject_cast<const QMenuBar*>(&widget) != nullptr) {
        return false;
    }
    for (const QWidget* up = widget.parentWidget(); up != nullptr; up = up->parentWidget()) {
        if (qobject_cast<const QComboBox*>(up) != nullptr || qobject_cast<const QAbstractItemView*>(up) != nullptr ||
            qobject_cast<const QMenuBar*>(up) != nullptr || qobject_cast<const QLineEdit*>(up) != nullptr) {
            return false;
        }
    }
    if (qobject_cast<const QAbstractButton*>(&widget) != nullptr ||
        qobject_cast<const QComboBox*>(&widget) != nullptr || qobject_cast<const QLineEdit*>(&widget) != nullptr ||
        qobject_cast<const QAbstractSlider*>(&widget) != nullptr ||
        qobject_cast<const QAbstractItemView*>(&widget) != nullptr ||
        qobject_cast<const QPlainTextEdit*>(&widget) != nullptr || qobject_cast<const QTextEdit*>(&widget) != nullptr) {
        return true;
    }
    return widget.testAttribute(Qt::WA_SetCursor) && widget.cursor().shape() == Qt::PointingHandCursor;
}

// The part of `widget` that shows inside `window`, in the window's coordinates.
QRect shownBox(const QWidget& widget, const QWidget& window) {
    if (!widget.isVisible()) {
        return {};
    }
    QRect box = widget.rect();
    const QWidget* at = &widget;
    while (at != &window && at != nullptr) {
        box.translate(at->pos());
        at = at->parentWidget();
        if (at != nullptr) {
            box &= at->rect();
        }
    }
    return at == &window ? box : QRect();
}

QString describe(const QWidget& widget) {
    QString name = QString::fromLatin1(widget.metaObject()->className());
    if (!widget.objectName().isEmpty()) {
        name += QLatin1Char('#') + widget.objectName();
    }
    if (const auto* button = qobject_cast<const QAbstractButton*>(&widget); button && !button->text().isEmpty()) {
        name += QStringLiteral(" \"%1\"").arg(button->text());
    }
    if (!widget.accessibleName().isEmpty()) {
        name += QStringLiteral(" [%1]").arg(widget.accessibleName());
    }
    return name;
}

// Whether the widget draws differently with the keyboard on it: its own area and a small margin,
// where a ring would go, compared with and without the focus.
bool focusShows(QWidget& widget, QWidget& window) {
    const QRect box = shownBox(widget, window).adjusted(-3, -3, 3, 3) & window.rect();
    const QImage focused = window.grab(box).toImage();
    widget.clearFocus();
    settle();
    const QImage unfocused = window.grab(box).toImage();
    widget.setFocus(Qt::TabFocusReason);
    settle();
    return focused != unfocused;
}

class KeyboardWalk : public testing::TestWithParam<KillSidebarTab> {};

} // namespace

TEST_P(KeyboardWalk, TabReachesEveryControlAndEveryStopShowsTheFocus) {
    zorv::testing::qtTestApplication();
    zorv::zorvUseSymbolIconTheme();
    zorv::ZorvLanguage::setCurrent(zorv::ZorvLanguage::en);
    auto window = zorv::testing::makeStudioWindowScreen(GetParam());
    window->show();
    QApplication::setActiveWindow(window.get());
    settle();

    std::vector<QWidget*> stops;
    std::set<QWidget*> seen;
    std::vector<std::string> faults;
    for (int press = 0; press < 400; ++press) {
        QWidget* target = QApplication::focusWidget() != nullptr ? QApplication::focusWidget() : window.get();
        QKeyEvent tab(QEvent::KeyPress, Qt::Key_Tab, Qt::NoModifier);
        QApplication::sendEvent(target, &tab);
        settle();
        QWidget* now = QApplication::focusWidget();
        if (now == nullptr) {
            faults.push_back("Tab leaves the window without a focus");
            break;
        }
        if (now == target && press > 0) {
            faults.push_back("Tab stays in " + describe(*now).toStdString());
            break;
        }
        if (!seen.insert(now).second) {
            break; // once round
        }
        stops.push_back(now);
        if (shownBox(*now, *window).isEmpty()) {
            faults.push_back("an invisible stop: " + describe(*now).toStdString());
        } else if (!focusShows(*now, *window)) {
            faults.push_back("a stop that does not show the focus: " + describe(*now).toStdString());
        }
    }

    for (QWidget* widget : window->findChildren<QWidget*>()) {
        // Below the fold counts too: a scroll area brings what takes the focus into view.
        if (!isControl(*widget) || !widget->isEnabled() || !widget->isVisible() || widget->size().isEmpty()) {
            continue;
        }
        QWidget* stop = widget->focusProxy() != nullptr ? widget->focusProxy() : widget;
        if (seen.count(stop) == 0) {
            faults.push_back("Tab never reaches " + describe(*widget).toStdString());
        }
    }
    std::string order;
    for (QWidget* stop : stops) {
        order += "\n  " + describe(*stop).toStdString();
    }
    EXPECT_EQ(faults, std::vector<std::string>{})
        << stops.size() << " stops on " << zorv::app::rawValue(GetParam()) << ", in this order:" << order;
}

INSTANTIATE_TEST_SUITE_P(EveryTab, KeyboardWalk, testing::ValuesIn(zorv::app::allKillSidebarTabs),
                         [](const testing::TestParamInfo<KillSidebarTab>& info) {
                             std::string name(zorv::app::rawValue(info.param));
                             for (char& c : name) {
                                 if (!std::isalnum(static_cast<unsigned char>(c))) {
                                     c = '_';
                                 }
                             }
                             return name;
                         });
