#include "ZorvKit/Design/ZorvGlassInputField.hpp"

#include "ZorvKit/Design/ZorvFont.hpp"
#include "ZorvKit/Design/ZorvGlassShape.hpp"
#include "ZorvKit/Design/ZorvQtColor.hpp"
#include "ZorvKit/DesignData/ZorvGlassTokens.hpp"

#include <QEvent>
#include <QLineEdit>
#include <QPainter>

namespace zorv {

namespace {

constexpr const char* backgroundName = "zorvGlassInputBackground";

// Paints the glass behind the field: it sees the field's paint event first, draws, and lets the field
// draw its text and cursor on top.
class GlassInputBackground : public QObject {
public:
    GlassInputBackground(QLineEdit& field, double cornerRadius) : QObject(&field), cornerRadius_(cornerRadius) {
        setObjectName(backgroundName);
    }

    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Paint) {
            auto* field = static_cast<QWidget*>(watched);
            QPainter painter(field);
            ZorvGlassShape::fillAndStrokeBorder(painter, QRectF(field->rect()), cornerRadius_,
                                                toQColor(ZorvGlassTokens::surface2),
                                                toQColor(ZorvGlassTokens::borderSubtle));
            // A caret alone is easy to miss: the field that takes the keys wears the focus ring.
            if (field->hasFocus()) {
                ZorvGlassShape::strokeFocusRing(painter, QRectF(field->rect()), cornerRadius_);
            }
        }
        return false;
    }

private:
    double cornerRadius_;
};

} // namespace

void zorvGlassInputField(QLineEdit& field, double cornerRadius, double horizontalPadding, double verticalPadding) {
    field.setFrame(false);
    field.setFont(zorvSystemFont(12.5));
    QPalette palette = field.palette();
    for (const auto group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
        palette.setColor(group, QPalette::Base, Qt::transparent);
        palette.setColor(group, QPalette::Text, toQColor(ZorvGlassTokens::textPrimary));
        // Not the toolkit's grey, which vanishes on the dark glass.
        palette.setColor(group, QPalette::PlaceholderText, toQColor(ZorvGlassTokens::textMuted));
    }
    field.setPalette(palette);
    const int h = qRound(horizontalPadding), v = qRound(verticalPadding);
    field.setTextMargins(h, v, h, v);
    delete field.findChild<QObject*>(backgroundName, Qt::FindDirectChildrenOnly);
    field.installEventFilter(new GlassInputBackground(field, cornerRadius));
}

} // namespace zorv
