#include "ZorvKit/UI/ZorvPlainLabel.hpp"

#include "ZorvKit/Design/ZorvQtColor.hpp"

#include <QPalette>

namespace zorv {

QLabel* makePlainLabel(const std::string& text, const QFont& font, const ZorvColor& colour, QWidget* parent) {
    auto* label = new QLabel(QString::fromStdString(text), parent);
    label->setTextFormat(Qt::PlainText);
    label->setFont(font);
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, toQColor(colour));
    palette.setColor(QPalette::Text, toQColor(colour));
    label->setPalette(palette);
    return label;
}

QLabel* makeSelectableLabel(const std::string& text, const QFont& font, const ZorvColor& colour, QWidget* parent) {
    QLabel* label = makePlainLabel(text, font, colour, parent);
    label->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    return label;
}

} // namespace zorv
