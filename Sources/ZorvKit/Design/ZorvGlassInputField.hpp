#pragma once

class QLineEdit;

namespace zorv {

// Gives a text field (or a password field) the glass look: no bezel, the 12.5-point system font in
// `ZorvGlassTokens.textPrimary`, the given padding, on a rounded rectangle filled with `surface2` and
// outlined inside its edge, 1 point wide, with `borderSubtle`. Fill and border stay the same whether the
// field is focused, disabled or not: there is no state look of its own. Applying it again replaces the
// earlier look.
void zorvGlassInputField(QLineEdit& field, double cornerRadius, double horizontalPadding, double verticalPadding);

} // namespace zorv
