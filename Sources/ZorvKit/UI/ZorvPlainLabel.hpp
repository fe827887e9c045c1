#pragma once

#include "ZorvKit/DesignData/ZorvColor.hpp"

#include <QFont>
#include <QLabel>
#include <string>

namespace zorv {

// A label of plain text (never rich text: the texts may come from outside) in a font and colour.
QLabel* makePlainLabel(const std::string& text, const QFont& font, const ZorvColor& colour, QWidget* parent = nullptr);

// The same as a label the user can select and copy text from.
QLabel* makeSelectableLabel(const std::string& text, const QFont& font, const ZorvColor& colour,
                            QWidget* parent = nullptr);

} // namespace zorv
