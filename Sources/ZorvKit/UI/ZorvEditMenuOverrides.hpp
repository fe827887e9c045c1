#pragma once

#include "ZorvKit/UI/ZorvMenuElement.hpp"

namespace zorv {

// The app's own undo, clipboard and selection, for the Edit menu. An override that is given takes its
// command, except while the user types in a text field, where the field handles it as usual.
// Duplicate appears in the menu only when given.
struct ZorvEditMenuOverrides {
    ZorvMenuAction undo;
    ZorvMenuCondition canUndo;
    ZorvMenuAction redo;
    ZorvMenuCondition canRedo;
    ZorvMenuAction cut;
    ZorvMenuAction copy;
    ZorvMenuAction paste;
    ZorvMenuAction duplicate;
    ZorvMenuAction selectAll;
};

} // namespace zorv
