#include "ZorvKit/UI/ZorvPlainLabel.hpp"

#include "ZorvKit/Design/ZorvQtColor.hpp"

#include <QMessageBox>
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

void setPlainMessageTexts(QMessageBox& box, const QString& title, const QString& text, const QString& informative) {
    box.setTextFormat(Qt::PlainText);
    box.setWindowTitle(title);
    box.setText(text);
    box.setInformativeText(informative);
    // The box makes its informative label on first use with the automatic format and open links;
    // every label of it shows plain text instead.
    for (QLabel* label : box.findChildren<QLabel*>()) {
        label->setTextFormat(Qt::PlainText);
        label->setOpenExternalLinks(false);
    }
}

QString plainToolTip(const QString& text) {
    if (text.isEmpty()) {
        return text;
    }
    // "<qt>" makes the tooltip rich text for sure; the escaped text inside then shows as written.
    QString escaped = text.toHtmlEscaped();
    escaped.replace(QLatin1Char('\n'), QStringLiteral("<br>"));
    return QStringLiteral("<qt>") + escaped + QStringLiteral("</qt>");
}

} // namespace zorv
