#include "Renders/ColourCheck.hpp"

#include <QAbstractButton>
#include <QAbstractSpinBox>
#include <QComboBox>
#include <QDialog>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextEdit>
#include <QWidget>
#include <algorithm>
#include <cmath>
#include <map>

namespace zorv::testing {

namespace {

// Below this a text is hard to make out even for good eyes; muted texts of the design reach about 3.5.
constexpr double minimumTextContrast = 2.0;
// A field's ground above this luminance is a light box among the dark glass.
constexpr double maximumFieldLuminance = 0.35;

double channel(int value) {
    const double c = value / 255.0;
    return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
}

double luminance(QRgb rgb) {
    return 0.2126 * channel(qRed(rgb)) + 0.7152 * channel(qGreen(rgb)) + 0.0722 * channel(qBlue(rgb));
}

double contrast(double a, double b) {
    return (std::max(a, b) + 0.05) / (std::min(a, b) + 0.05);
}

// The colour most pixels of `box` have, to the nearest 8 levels per channel: the ground a text sits on.
QRgb groundOf(const QImage& picture, const QRect& box) {
    std::map<QRgb, int> counts;
    for (int y = box.top(); y <= box.bottom(); ++y) {
        for (int x = box.left(); x <= box.right(); ++x) {
            const QRgb pixel = picture.pixel(x, y);
            ++counts[qRgb(qRed(pixel) & ~7, qGreen(pixel) & ~7, qBlue(pixel) & ~7)];
        }
    }
    return std::max_element(counts.begin(), counts.end(), [](auto& a, auto& b) { return a.second < b.second; })->first;
}

double strongestContrast(const QImage& picture, const QRect& box, double ground) {
    double best = 1;
    for (int y = box.top(); y <= box.bottom(); ++y) {
        for (int x = box.left(); x <= box.right(); ++x) {
            best = std::max(best, contrast(ground, luminance(picture.pixel(x, y))));
        }
    }
    return best;
}

bool isField(const QWidget& widget) {
    if (const auto* combo = qobject_cast<const QComboBox*>(&widget)) {
        return combo->isEditable();
    }
    return qobject_cast<const QLineEdit*>(&widget) != nullptr ||
           qobject_cast<const QPlainTextEdit*>(&widget) != nullptr ||
           qobject_cast<const QTextEdit*>(&widget) != nullptr ||
           qobject_cast<const QAbstractSpinBox*>(&widget) != nullptr;
}

// Whether the widget shows a text of its own (a label's, a field's with its placeholder, a button's).
bool showsText(const QWidget& widget) {
    if (const auto* label = qobject_cast<const QLabel*>(&widget)) {
        return !label->text().trimmed().isEmpty();
    }
    if (const auto* line = qobject_cast<const QLineEdit*>(&widget)) {
        return !line->text().isEmpty() || !line->placeholderText().isEmpty();
    }
    if (const auto* plain = qobject_cast<const QPlainTextEdit*>(&widget)) {
        return !plain->toPlainText().trimmed().isEmpty();
    }
    if (const auto* rich = qobject_cast<const QTextEdit*>(&widget)) {
        return !rich->toPlainText().trimmed().isEmpty();
    }
    if (const auto* button = qobject_cast<const QAbstractButton*>(&widget)) {
        return !button->text().trimmed().isEmpty() && widget.isEnabled();
    }
    return false;
}

// The part of `widget` shown in the picture of `root`, or an empty rectangle when none is, or when a
// window lies between them.
QRect shownBox(const QWidget& widget, const QWidget& root) {
    QRect box = widget.rect();
    const QWidget* at = &widget;
    while (at != &root) {
        if (at->isWindow() || !at->isVisibleTo(&root)) {
            return {};
        }
        box.translate(at->pos());
        at = at->parentWidget();
        if (at == nullptr) {
            return {};
        }
        box &= at->rect();
    }
    return box;
}

QString nameOf(const QWidget& widget) {
    QString name = QString::fromLatin1(widget.metaObject()->className());
    if (!widget.objectName().isEmpty()) {
        name += QLatin1Char('#') + widget.objectName();
    }
    if (const auto* label = qobject_cast<const QLabel*>(&widget)) {
        name += QStringLiteral(" \"%1\"").arg(label->text().left(40));
    }
    return name;
}

} // namespace

std::vector<std::string> colourFaults(const QWidget& root, const QImage& image) {
    const QImage picture = image.convertToFormat(QImage::Format_RGB32);
    // The picture holds device pixels; widgets measure logical ones.
    const qreal ratio = image.devicePixelRatio();
    std::vector<std::string> faults;
    for (const QWidget* widget : root.findChildren<QWidget*>()) {
        const bool field = isField(*widget);
        const bool text = showsText(*widget);
        if (!field && !text) {
            continue;
        }
        const QRect logical = shownBox(*widget, root);
        const QRect box =
            QRect(QPoint(qFloor(logical.left() * ratio), qFloor(logical.top() * ratio)), logical.size() * ratio) &
            picture.rect();
        if (box.width() < 4 || box.height() < 4) {
            continue;
        }
        const double ground = luminance(groundOf(picture, box.adjusted(1, 1, -1, -1)));
        if (field && ground > maximumFieldLuminance) {
            faults.push_back(nameOf(*widget).toStdString() + ": a light field on the dark screen (luminance " +
                             std::to_string(ground) + ")");
        }
        // A widget cut by the edge of what scrolls may show none of its text: only one shown whole is judged.
        if (text && logical.size() == widget->size()) {
            const double best = strongestContrast(picture, box, ground);
            if (best < minimumTextContrast) {
                faults.push_back(nameOf(*widget).toStdString() + ": text hardly stands out from its ground (contrast " +
                                 std::to_string(best) + ")");
            }
        }
    }
    return faults;
}

std::vector<std::string> colourFaultsWithSheets(QWidget& root, const QImage& picture) {
    std::vector<std::string> faults = colourFaults(root, picture);
    for (QDialog* sheet : root.findChildren<QDialog*>()) {
        sheet->ensurePolished();
        if (QLayout* layout = sheet->layout()) {
            layout->activate();
        }
        for (const std::string& fault : colourFaults(*sheet, sheet->grab().toImage())) {
            faults.push_back(nameOf(*sheet).toStdString() + " > " + fault);
        }
    }
    return faults;
}

} // namespace zorv::testing
