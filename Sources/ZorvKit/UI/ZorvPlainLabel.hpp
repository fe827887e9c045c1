#pragma once

#include "ZorvKit/DesignData/ZorvColor.hpp"

#include <QFont>
#include <QLabel>
#include <QString>
#include <string>

class QMessageBox;

namespace zorv {

// A label of plain text (never rich text: the texts may come from outside) in a font and colour.
QLabel* makePlainLabel(const std::string& text, const QFont& font, const ZorvColor& colour, QWidget* parent = nullptr);

// The same as a label the user can select and copy text from.
QLabel* makeSelectableLabel(const std::string& text, const QFont& font, const ZorvColor& colour,
                            QWidget* parent = nullptr);

// Sets a message box's title, text and informative text, all shown as plain text: a box reads its
// informative text as rich text (with live links) whenever it looks like markup, and alerts name
// processes, users and paths from outside.
void setPlainMessageTexts(QMessageBox& box, const QString& title, const QString& text, const QString& informative);

// A tooltip that shows `text` exactly as written: tooltips are read as rich text whenever they look
// like markup, so outside text goes in escaped (line breaks kept).
QString plainToolTip(const QString& text);

} // namespace zorv
