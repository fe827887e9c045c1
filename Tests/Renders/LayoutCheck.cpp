#include "Renders/LayoutCheck.hpp"

#include "ZorvKillApp/Views/PortsAndLocksView/LockOwnerRowDelegate.hpp"
#include "ZorvKillApp/Views/ProcessListView/ProcessRowCardDelegate.hpp"
#include "ZorvKillApp/Views/ResourceAnalyticsView/AnalyticsAppBreakdown.hpp"
#include "ZorvKillApp/Views/ScreenSupport/WrappedTextLabel.hpp"
#include "ZorvKillApp/Views/StudioShell/QuickProcessRow.hpp"
#include "ZorvKit/Design/ZorvButton.hpp"
#include "ZorvKit/Design/ZorvQtText.hpp"
#include "ZorvKit/UI/ZorvCapsuleLabel.hpp"
#include "ZorvKit/UI/ZorvElidedLabel.hpp"
#include "ZorvKit/UI/ZorvHorizontalScrollArea.hpp"

#include <QAbstractButton>
#include <QAbstractScrollArea>
#include <QDialog>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QListView>
#include <QTextDocumentFragment>
#include <QWidget>
#include <tuple>

namespace zorv::testing {

namespace {

// Rounding of fractional layouts: a pixel either way is not a fault.
constexpr int slack = 1;
const QChar ellipsis(0x2026);

QString nameOf(const QWidget& widget) {
    QString name = QString::fromLatin1(widget.metaObject()->className());
    if (!widget.objectName().isEmpty()) {
        name += QLatin1Char('#') + widget.objectName();
    }
    if (const auto* label = qobject_cast<const QLabel*>(&widget)) {
        name += QStringLiteral(" \"%1\"").arg(label->text().left(40));
    } else if (const auto* button = qobject_cast<const QAbstractButton*>(&widget)) {
        name += QStringLiteral(" [%1]").arg(button->text().left(40));
    }
    return name;
}

std::string fault(const QWidget& widget, const QString& what) {
    return (nameOf(widget) + QStringLiteral(": ") + what).toStdString();
}

// Whether the widget is part of the picture of `root`: shown, and in no window of its own between them.
bool drawnIn(const QWidget& widget, const QWidget& root) {
    if (!widget.isVisibleTo(&root)) {
        return false;
    }
    for (const QWidget* at = &widget; at != &root && at != nullptr; at = at->parentWidget()) {
        if (at->isWindow()) {
            return false;
        }
    }
    return true;
}

// The scroll area whose viewport `parent` is, if it is one.
const QAbstractScrollArea* scrollAreaOf(const QWidget& parent) {
    const auto* area = qobject_cast<const QAbstractScrollArea*>(parent.parentWidget());
    return area != nullptr && area->viewport() == &parent ? area : nullptr;
}

// Whether a scroll area moves its content along one direction: a strip of chips scrolls sideways
// without bars; any other area scrolls where its scroll bar may show.
bool scrollsAcross(const QAbstractScrollArea& area) {
    return qobject_cast<const ZorvHorizontalScrollArea*>(&area) != nullptr ||
           area.horizontalScrollBarPolicy() != Qt::ScrollBarAlwaysOff;
}
bool scrollsDown(const QAbstractScrollArea& area) {
    return area.verticalScrollBarPolicy() != Qt::ScrollBarAlwaysOff;
}

// Qt's own parts of its widgets (scroll bar holders, a field's clear button) are Qt's to lay out.
bool isQtPart(const QWidget& widget) {
    return widget.objectName().startsWith(QLatin1String("qt_")) ||
           qobject_cast<const QLineEdit*>(widget.parentWidget()) != nullptr;
}

QString plainOf(const QString& text) {
    return Qt::mightBeRichText(text) ? QTextDocumentFragment::fromHtml(text).toPlainText() : text;
}

QString simplified(const QString& text) {
    return plainOf(text).simplified();
}

bool tooltipHolds(const QWidget& widget, const QString& whole) {
    return simplified(widget.toolTip()).contains(simplified(whole));
}

bool onlyEllipsis(const QString& shown) {
    const QString text = shown.simplified();
    return !text.isEmpty() && text.count(ellipsis) == text.size();
}

void checkPlace(const QWidget& widget, std::vector<std::string>& faults) {
    const QWidget* parent = widget.parentWidget();
    if (parent == nullptr || widget.isWindow() || widget.width() == 0 || widget.height() == 0) {
        return;
    }
    QRect inside = parent->rect().adjusted(-slack, -slack, slack, slack);
    // What a scroll area holds may lie anywhere it scrolls to, and nowhere it does not.
    if (const QAbstractScrollArea* area = scrollAreaOf(*parent)) {
        constexpr int anywhere = 1 << 24;
        if (scrollsAcross(*area)) {
            inside.setLeft(-anywhere);
            inside.setRight(anywhere);
        }
        if (scrollsDown(*area)) {
            inside.setTop(-anywhere);
            inside.setBottom(anywhere);
        }
    }
    if (!inside.contains(widget.geometry())) {
        const QRect box = widget.geometry();
        faults.push_back(fault(widget, QStringLiteral("reaches past its parent %1 (%2,%3 %4×%5 in %6×%7)")
                                           .arg(nameOf(*parent))
                                           .arg(box.x())
                                           .arg(box.y())
                                           .arg(box.width())
                                           .arg(box.height())
                                           .arg(parent->width())
                                           .arg(parent->height())));
    }
}

// A scroll area asks for room for its bars, not for what it holds: its height gives way by scrolling.
bool holdsScrollArea(const QLayout& layout) {
    for (int i = 0; i < layout.count(); ++i) {
        if (qobject_cast<const QAbstractScrollArea*>(layout.itemAt(i)->widget()) != nullptr) {
            return true;
        }
    }
    return false;
}

void checkRoom(const QWidget& widget, std::vector<std::string>& faults) {
    if (widget.width() == 0 || widget.height() == 0) {
        return;
    }
    // A widget laid out smaller than its own layout's least size has its children run into each other.
    if (const QLayout* layout = widget.layout()) {
        const QSize least = layout->totalMinimumSize();
        // Wrapped texts need a height that follows the width: the least size, taken at the least width,
        // says nothing of the height at this width.
        const int leastHeight = layout->hasHeightForWidth() || holdsScrollArea(*layout) ? 0 : least.height();
        if (widget.width() + slack < least.width() || widget.height() + slack < leastHeight) {
            faults.push_back(fault(widget, QStringLiteral("squeezed to %1×%2, its content needs %3×%4")
                                               .arg(widget.width())
                                               .arg(widget.height())
                                               .arg(least.width())
                                               .arg(leastHeight)));
        }
    }
}

void checkLabel(const QLabel& label, std::vector<std::string>& faults) {
    if (label.text().trimmed().isEmpty() || label.width() == 0) {
        return;
    }
    if (const auto* elided = qobject_cast<const ZorvElidedLabel*>(&label)) {
        const QString shown = elided->visibleLines().join(QLatin1Char(' '));
        if (onlyEllipsis(shown) && !onlyEllipsis(label.text())) {
            faults.push_back(fault(label, QStringLiteral("shows \"…\" alone")));
        } else if (elided->isElided() && !tooltipHolds(label, label.text())) {
            faults.push_back(fault(label, QStringLiteral("shortened without its whole text on hover")));
        }
        return;
    }
    // A label that keeps its whole text apart from the lines it shows is judged by the whole.
    if (const auto* wrapped = qobject_cast<const app::WrappedTextLabel*>(&label)) {
        QString shown = wrapped->text();
        shown.remove(QLatin1Char('\n'));
        QString whole = wrapped->wholeText();
        whole.remove(QLatin1Char('\n'));
        if (onlyEllipsis(shown) && !onlyEllipsis(whole)) {
            faults.push_back(fault(label, QStringLiteral("shows \"…\" alone")));
        } else if (shown != whole && shown.count(ellipsis) <= whole.count(ellipsis)) {
            faults.push_back(fault(label, QStringLiteral("cut off without \"…\": it shows %1 of its %2 characters")
                                              .arg(shown.size())
                                              .arg(whole.size())));
        } else if (shown != whole && !tooltipHolds(label, wrapped->wholeText())) {
            faults.push_back(fault(label, QStringLiteral("shortened without its whole text on hover")));
        }
        return;
    }
    if (onlyEllipsis(label.text())) {
        faults.push_back(fault(label, QStringLiteral("shows \"…\" alone")));
        return;
    }
    const QRect room = label.contentsRect();
    if (label.wordWrap()) {
        const int needed = label.heightForWidth(label.width());
        if (needed > label.height() + slack) {
            faults.push_back(
                fault(label, QStringLiteral("cut off without \"…\": its lines need %1 points high, it has %2")
                                 .arg(needed)
                                 .arg(label.height())));
        }
        return;
    }
    const int needed = label.sizeHint().width();
    if (needed > label.width() + slack) {
        faults.push_back(fault(label, QStringLiteral("cut off without \"…\": its text needs %1 points wide, it has %2")
                                          .arg(needed)
                                          .arg(room.width())));
    }
}

void checkButton(const QAbstractButton& button, std::vector<std::string>& faults) {
    const auto* zorvButton = qobject_cast<const ZorvButton*>(&button);
    if (zorvButton != nullptr && zorvButton->fitsTitle()) {
        if (zorvButton->title().trimmed().isEmpty()) {
            return;
        }
        // A mark after the title stays whole; what stands before it must be more than "…".
        if (zorvButton->shownTitle().trimmed().startsWith(ellipsis)) {
            faults.push_back(fault(button, QStringLiteral("its title shows as \"…\" alone")));
        } else if (zorvButton->isTitleShortened() && !tooltipHolds(button, zorvButton->title())) {
            faults.push_back(fault(button, QStringLiteral("title shortened without its whole on hover")));
        }
        return;
    }
    if (button.text().trimmed().isEmpty()) {
        // A symbol alone names what it does on hover.
        const bool symbol = !button.icon().isNull() || (zorvButton != nullptr && !zorvButton->symbol().empty());
        if (symbol && button.toolTip().trimmed().isEmpty() && button.accessibleName().trimmed().isEmpty()) {
            faults.push_back(fault(button, QStringLiteral("a symbol with no label on hover")));
        }
        return;
    }
    // A kit button that left its symbol out to keep the room for its label is judged by the label alone:
    // whole, or shortened with "…" and whole on hover.
    if (zorvButton != nullptr && !zorvButton->symbol().empty() && !zorvButton->showsSymbol()) {
        if (zorvButton->isLabelShortened() && !tooltipHolds(button, button.text())) {
            faults.push_back(fault(button, QStringLiteral("dropped its symbol and still cuts its label, which is not "
                                                          "whole on hover")));
        }
        return;
    }
    const int needed = button.sizeHint().width();
    if (needed > button.width() + slack) {
        faults.push_back(fault(
            button,
            QStringLiteral("its label needs %1 points wide, it has %2 and cuts it").arg(needed).arg(button.width())));
    }
}

// A capsule (a title, a chip) that gives way keeps more than "…", names its whole on hover, and of a
// title of several words keeps at least the first whole: "U…" of a heading says nothing.
void checkCapsule(const ZorvCapsuleLabel& capsule, std::vector<std::string>& faults) {
    if (!capsule.isShortened()) {
        return;
    }
    const QString whole = capsule.text().simplified();
    const QString shown = capsule.shownText().simplified();
    const QString name = QStringLiteral("ZorvCapsuleLabel \"%1\"").arg(whole.left(40));
    if (onlyEllipsis(shown)) {
        faults.push_back((name + QStringLiteral(": shows \"…\" alone")).toStdString());
        return;
    }
    const qsizetype firstBreak = whole.indexOf(QLatin1Char(' '));
    if (firstBreak > 0 && !shown.startsWith(whole.left(firstBreak))) {
        faults.push_back(
            (name + QStringLiteral(": shortened to \"%1\", not even its first word whole").arg(shown)).toStdString());
    }
}

void checkPaintedRows(const app::AnalyticsAppList& list, std::vector<std::string>& faults) {
    for (int row = 0; row < static_cast<int>(list.rows().size()); ++row) {
        const QRectF box = list.rowRect(row);
        const QList<QRectF> parts = list.rowPartRects(row);
        for (qsizetype i = 0; i < parts.size(); ++i) {
            if (parts[i].isEmpty()) {
                continue;
            }
            if (!box.adjusted(-slack, -slack, slack, slack).contains(parts[i])) {
                faults.push_back(fault(list, QStringLiteral("row %1: part %2 reaches past the row").arg(row).arg(i)));
            }
            for (qsizetype j = i + 1; j < parts.size(); ++j) {
                if (!parts[j].isEmpty() && parts[i].adjusted(slack, slack, -slack, -slack).intersects(parts[j])) {
                    faults.push_back(fault(
                        list,
                        QStringLiteral("row %1: parts %2 and %3 are drawn over each other").arg(row).arg(i).arg(j)));
                }
            }
        }
    }
}

// Whether a hover text names `whole`: as written, or, for a path shown from the home folder ("~/…"),
// as the whole path.
bool hoverHolds(const QString& tooltip, const QString& whole) {
    const QString tip = simplified(tooltip);
    const QString text = simplified(whole);
    return tip.contains(text) || (text.startsWith(QLatin1Char('~')) && tip.endsWith(text.mid(1)));
}

// A text a widget paints itself: shortened only with "…", to more than "…", and whole on hover.
void checkPaintedText(const QWidget& widget, const QString& what, const app::PaintedText& text, const QString& tooltip,
                      std::vector<std::string>& faults) {
    if (!text.isShortened()) {
        return;
    }
    const QString name = QStringLiteral("%1 \"%2\"").arg(what, text.whole.left(40));
    if (onlyEllipsis(text.shown) && !onlyEllipsis(text.whole)) {
        faults.push_back(fault(widget, name + QStringLiteral(": shows \"…\" alone")));
    } else if (text.shown.count(ellipsis) <= text.whole.count(ellipsis)) {
        faults.push_back(fault(widget, name + QStringLiteral(": cut off without \"…\" (\"%1\")").arg(text.shown)));
    } else if (!hoverHolds(tooltip, text.whole)) {
        faults.push_back(fault(widget, name + QStringLiteral(": shortened without its whole text on hover")));
    }
}

// A line of figures shortened keeps whole figures before its "…": "…6 KB / 110.6 KB" shows a number
// that is not there.
void checkFigures(const QWidget& widget, const QString& what, const app::PaintedText& text,
                  std::vector<std::string>& faults) {
    if (!text.isShortened() || onlyEllipsis(text.shown)) {
        return;
    }
    QString kept = text.shown;
    kept.remove(ellipsis);
    kept = kept.trimmed();
    const bool wholeFigures =
        text.whole.startsWith(kept) &&
        (text.whole.mid(kept.size()).startsWith(QLatin1Char(' ')) || text.whole.size() == kept.size());
    if (!wholeFigures) {
        faults.push_back(
            fault(widget, QStringLiteral("%1 \"%2\": a figure cut short (\"%3\")").arg(what, text.whole, text.shown)));
    }
}

void checkAnalyticsTexts(const app::AnalyticsAppList& list, std::vector<std::string>& faults) {
    for (int row = 0; row < static_cast<int>(list.rows().size()); ++row) {
        const QList<app::PaintedText> texts = list.rowTexts(row);
        for (qsizetype i = 0; i < texts.size(); ++i) {
            const QString what = QStringLiteral("row %1 text %2").arg(row).arg(i);
            checkPaintedText(list, what, texts[i], list.tooltipAt(texts[i].box.center()), faults);
            // After the name (and path), the columns' figure lines.
            if (i >= texts.size() - 6) {
                checkFigures(list, what, texts[i], faults);
            }
        }
    }
}

void checkQuickRow(const app::QuickProcessRow& row, std::vector<std::string>& faults) {
    for (const app::PaintedText& text : row.shownTexts()) {
        checkPaintedText(row, QStringLiteral("text"), text, row.tooltipAt(text.box.center()), faults);
    }
}

// A painted list of cards: the process cards and the unlocker's owner rows.
void checkCardList(const QListView& list, std::vector<std::string>& faults) {
    const QAbstractItemModel* model = list.model();
    if (model == nullptr) {
        return;
    }
    const QRect sight = list.viewport()->rect();
    for (int row = 0; row < model->rowCount(); ++row) {
        const QRect box = list.visualRect(model->index(row, 0));
        if (!box.intersects(sight)) {
            continue;
        }
        if (const auto* cards = qobject_cast<const app::ProcessRowCardDelegate*>(list.itemDelegate())) {
            const app::ProcessRowCardModel card = cards->cardAt(row, false);
            const app::ProcessRowCardGeometry geometry = app::processRowCardGeometry(QRectF(box), card);
            const QString name = QStringLiteral("card %1 \"%2\"").arg(row).arg(qText(card.name).left(40));
            // A state badge narrower than this shows its dot and next to no word.
            constexpr qreal readableBadge = 40;
            if (card.statusBadge != app::ProcessRowCardModel::StatusBadge::none &&
                geometry.statusBadge.width() < readableBadge) {
                faults.push_back(fault(list, name + QStringLiteral(": its state badge is %1 points wide, no word of "
                                                                   "it shows")
                                                        .arg(geometry.statusBadge.width())));
            }
            if (geometry.nameIsCut && geometry.tooltipAt(geometry.name.center(), card) != card.name) {
                faults.push_back(fault(list, name + QStringLiteral(": shortened without its whole name on hover")));
            }
        } else if (const auto* owners = qobject_cast<const app::LockOwnerRowDelegate*>(list.itemDelegate())) {
            const app::LockRowDisplay display = owners->rowAt(row);
            const app::LockOwnerRowGeometry geometry = app::lockOwnerRowGeometry(QRectF(box), display);
            const QString name = QStringLiteral("owner %1 \"%2\"").arg(row).arg(qText(display.processName).left(40));
            const std::vector<std::tuple<bool, QRectF, std::string, const char*>> parts = {
                {geometry.nameIsCut, geometry.name, display.processName, "name"},
                {geometry.descriptorIsCut, geometry.descriptor, display.fdText, "descriptor"},
                {geometry.pathIsCut, geometry.path, display.pathTooltip, "path"}};
            for (const auto& [cut, part, whole, what] : parts) {
                if (cut && !hoverHolds(qText(geometry.tooltipAt(part.center(), display)), qText(whole))) {
                    faults.push_back(fault(list, name + QStringLiteral(": its %1 is shortened without its whole on "
                                                                       "hover")
                                                            .arg(QLatin1String(what))));
                }
            }
            if (!display.fdText.empty() && geometry.descriptor.isEmpty()) {
                faults.push_back(fault(list, name + QStringLiteral(": its descriptor is left out")));
            }
        }
    }
}

} // namespace

std::vector<std::string> layoutFaults(const QWidget& root) {
    std::vector<std::string> faults;
    for (const QWidget* widget : root.findChildren<QWidget*>()) {
        if (!drawnIn(*widget, root) || isQtPart(*widget)) {
            continue;
        }
        checkPlace(*widget, faults);
        checkRoom(*widget, faults);
        if (const auto* label = qobject_cast<const QLabel*>(widget)) {
            checkLabel(*label, faults);
        } else if (const auto* button = qobject_cast<const QAbstractButton*>(widget)) {
            checkButton(*button, faults);
        } else if (const auto* capsule = qobject_cast<const ZorvCapsuleLabel*>(widget)) {
            checkCapsule(*capsule, faults);
        } else if (const auto* list = qobject_cast<const app::AnalyticsAppList*>(widget)) {
            checkPaintedRows(*list, faults);
            checkAnalyticsTexts(*list, faults);
        } else if (const auto* quickRow = qobject_cast<const app::QuickProcessRow*>(widget)) {
            checkQuickRow(*quickRow, faults);
        } else if (const auto* cards = qobject_cast<const QListView*>(widget)) {
            checkCardList(*cards, faults);
        }
    }
    return faults;
}

std::vector<std::string> layoutFaultsWithSheets(QWidget& root) {
    std::vector<std::string> faults = layoutFaults(root);
    for (QDialog* sheet : root.findChildren<QDialog*>()) {
        sheet->ensurePolished();
        if (QLayout* layout = sheet->layout()) {
            layout->activate();
        }
        // Drawing it once settles what its layout left for later, as it does for the colour check.
        sheet->grab();
        for (const std::string& found : layoutFaults(*sheet)) {
            faults.push_back(nameOf(*sheet).toStdString() + " > " + found);
        }
    }
    return faults;
}

} // namespace zorv::testing
