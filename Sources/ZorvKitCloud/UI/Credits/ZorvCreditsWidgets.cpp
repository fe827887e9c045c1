/*
 * Paints the small controls of the credits views by hand and builds rows, dividers and banners
 * from them. The widgets draw from values fixed at construction, so a changed look means a new
 * widget. The redraw helpers work in a set order: a ZorvFieldFocusKeeper is made first,
 * clearLayout empties the block, new controls are added, showAddedChildren shows them, and the
 * keeper goes last. That order matters because the keeper's destructor skips controls that are
 * still hidden.
 */
#include "ZorvKitCloud/UI/Credits/ZorvCreditsWidgets.hpp"

#include "ZorvKit/Design/ZorvFont.hpp"
#include "ZorvKit/Design/ZorvGlassShape.hpp"
#include "ZorvKit/Design/ZorvQtColor.hpp"
#include "ZorvKit/DesignData/ZorvGlassTokens.hpp"
#include "ZorvKit/UI/ZorvPlainLabel.hpp"
#include "ZorvKit/UI/ZorvSymbolGlyph.hpp"

#include <QApplication>
#include <QBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>
#include <cmath>

namespace zorv {

ZorvSymbolView::ZorvSymbolView(std::string symbol, qreal size, ZorvColor colour, QWidget* parent)
    : QWidget(parent), symbol_(std::move(symbol)), size_(size), colour_(colour) {
    // Fixed in both directions, so a layout gives the symbol its hint and does not stretch it.
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

QSize ZorvSymbolView::sizeHint() const {
    // The box is a fifth larger than the symbol size and rounded up to whole pixels: size 11 gives
    // 13.2, so a side of 14.
    const int side = static_cast<int>(std::ceil(size_ * 1.2));
    return {side, side};
}

// Works in the largest centred square, so a widget that is not square does not distort the symbol.
// Two chevrons and two warning shapes are drawn as paths here and return early; any other name
// falls through to paintSymbolGlyph.
void ZorvSymbolView::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QColor colour = toQColor(colour_);
    const qreal side = std::min(width(), height());
    const QRectF box((width() - side) / 2, (height() - side) / 2, side, side);
    const bool chevronDown = symbol_ == "chevron.down";
    const bool chevronRight = symbol_ == "chevron.right";
    if (chevronDown || chevronRight) {
        QPainterPath path;
        // On a side of 100 the inner box runs from 28 to 72. The down chevron then has its arms
        // starting at y 39 and its tip at y 63.2, and the right chevron is the same figure turned
        // on its side.
        const QRectF inner = box.adjusted(side * 0.28, side * 0.28, -side * 0.28, -side * 0.28);
        if (chevronDown) {
            path.moveTo(inner.left(), inner.top() + inner.height() * 0.25);
            path.lineTo(inner.center().x(), inner.bottom() - inner.height() * 0.2);
            path.lineTo(inner.right(), inner.top() + inner.height() * 0.25);
        } else {
            path.moveTo(inner.left() + inner.width() * 0.25, inner.top());
            path.lineTo(inner.right() - inner.width() * 0.2, inner.center().y());
            path.lineTo(inner.left() + inner.width() * 0.25, inner.bottom());
        }
        // The line grows with the symbol but never gets thinner than 1.4, a floor that takes over
        // at sides below about 10.8.
        painter.setPen(QPen(colour, std::max<qreal>(1.4, side * 0.13), Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        painter.drawPath(path);
        return;
    }
    if (symbol_ == "exclamationmark.triangle.fill" || symbol_ == "exclamationmark.octagon.fill") {
        QPainterPath shape;
        const QRectF inner = box.adjusted(side * 0.06, side * 0.08, -side * 0.06, -side * 0.06);
        if (symbol_ == "exclamationmark.triangle.fill") {
            shape.moveTo(inner.center().x(), inner.top());
            shape.lineTo(inner.right(), inner.bottom());
            shape.lineTo(inner.left(), inner.bottom());
            shape.closeSubpath();
        } else {
            for (int i = 0; i < 8; ++i) {
                // Starting at 22.5 degrees rather than 0 puts flat edges at the top, bottom and
                // sides of the octagon instead of corners.
                const double angle = M_PI / 8 + i * M_PI / 4;
                const QPointF point(inner.center().x() + std::cos(angle) * inner.width() / 2,
                                    inner.center().y() + std::sin(angle) * inner.height() / 2);
                // The first corner has to open the subpath; a lineTo there would draw an edge from
                // the origin.
                i == 0 ? shape.moveTo(point) : shape.lineTo(point);
            }
            shape.closeSubpath();
        }
        QPainterPath mark;
        const qreal barWidth = side * 0.12;
        // The triangle is narrow near its tip, so its bar starts lower: it covers 0.35 to 0.67 of
        // the height, against 0.22 to 0.54 in the octagon. The dot below is centred at 0.84 in
        // both.
        const qreal top = symbol_ == "exclamationmark.triangle.fill" ? inner.top() + inner.height() * 0.35
                                                                     : inner.top() + inner.height() * 0.22;
        mark.addRoundedRect(QRectF(inner.center().x() - barWidth / 2, top, barWidth, inner.height() * 0.32),
                            barWidth / 2, barWidth / 2);
        mark.addEllipse(QPointF(inner.center().x(), inner.bottom() - inner.height() * 0.16), barWidth * 0.6,
                        barWidth * 0.6);
        painter.setPen(Qt::NoPen);
        painter.setBrush(colour);
        // The mark is cut out of the shape rather than painted over it, so whatever lies behind
        // the widget shows through and no second colour is needed.
        painter.drawPath(shape.subtracted(mark));
        return;
    }
    paintSymbolGlyph(painter, box, symbol_, colour);
}

ZorvDotView::ZorvDotView(qreal diameter, ZorvColor colour, QWidget* parent)
    : QWidget(parent), diameter_(diameter), colour_(colour) {
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

QSize ZorvDotView::sizeHint() const {
    const int side = static_cast<int>(std::ceil(diameter_));
    return {side, side};
}

void ZorvDotView::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(toQColor(colour_));
    // Uses the exact diameter, not the rounded widget side: a dot of 6.5 in a 7 pixel widget keeps
    // a margin of 0.25 all round.
    const QRectF box((width() - diameter_) / 2, (height() - diameter_) / 2, diameter_, diameter_);
    painter.drawEllipse(box);
}

ZorvRoundedPanel::ZorvRoundedPanel(std::optional<qreal> cornerRadius, ZorvColor fill, std::optional<ZorvColor> border,
                                   QWidget* parent)
    : QWidget(parent), cornerRadius_(cornerRadius), fill_(fill), border_(border) {}

void ZorvRoundedPanel::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF box = QRectF(rect());
    // Only a missing radius means a capsule, which takes half the shorter side. A radius of 0.0 is
    // a real value and gives square corners, as makeDivider relies on.
    const qreal radius = cornerRadius_.value_or(std::min(box.width(), box.height()) / 2);
    std::optional<QColor> border;
    if (border_) {
        border = toQColor(*border_);
    }
    ZorvGlassShape::fillAndStrokeBorder(painter, box, radius, toQColor(fill_), border);
}

ZorvPlainRowButton::ZorvPlainRowButton(QWidget* parent) : QAbstractButton(parent) {
    // Labels inside take the window text colour their own palette gives, not the button text one.
    setBackgroundRole(QPalette::Window);
    setForegroundRole(QPalette::WindowText);
    // Reached by Tab like the kit's buttons; a click does not take the focus.
    setFocusPolicy(Qt::TabFocus);
    setCursor(Qt::PointingHandCursor);
}

void ZorvPlainRowButton::keyPressEvent(QKeyEvent* event) {
    // Return and Enter press a focused row too, as Space does.
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && event->modifiers() == Qt::NoModifier &&
        isEnabled()) {
        event->accept();
        click();
        return;
    }
    // Space reaches the base class this way, which handles its press and release itself; so does
    // every key while the row is disabled.
    QAbstractButton::keyPressEvent(event);
}

void ZorvPlainRowButton::paintFocusRing(QPainter& painter, qreal cornerRadius) const {
    if (hasFocus()) {
        ZorvGlassShape::strokeFocusRing(painter, QRectF(rect()), cornerRadius);
    }
}

// The row is as large as the layout of its content asks for. Without a layout it asks for no room
// at all, so content has to be added before it can be seen or hit.
QSize ZorvPlainRowButton::sizeHint() const {
    return layout() ? layout()->sizeHint() : QSize(0, 0);
}

QSize ZorvPlainRowButton::minimumSizeHint() const {
    return layout() ? layout()->minimumSize() : QSize(0, 0);
}

// QAbstractButton leaves painting to its subclasses, so this must exist even though the content
// paints itself. Only the focus ring is drawn here.
void ZorvPlainRowButton::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    paintFocusRing(painter, 6);
}

ZorvTileButton::ZorvTileButton(qreal cornerRadius, ZorvColor fill, ZorvColor border, QWidget* parent)
    : ZorvPlainRowButton(parent), cornerRadius_(cornerRadius), fill_(fill), border_(border) {}

void ZorvTileButton::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    ZorvGlassShape::fillAndStrokeBorder(painter, QRectF(rect()), cornerRadius_, toQColor(fill_), toQColor(border_));
    // Drawn after the fill, which would otherwise cover the ring.
    paintFocusRing(painter, cornerRadius_);
}

QWidget* makeDivider(QWidget* parent) {
    auto* line = new ZorvRoundedPanel(0.0, ZorvGlassTokens::borderSubtle, std::nullopt, parent);
    line->setFixedHeight(1);
    line->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    return line;
}

QLabel* makeWrappingLabel(const std::string& text, const QFont& font, const ZorvColor& colour, QWidget* parent) {
    QLabel* label = makePlainLabel(text, font, colour, parent);
    label->setWordWrap(true);
    // The height follows the width it is given: a policy without height-for-width would make the layout
    // reserve the lines the label guessed for a narrower width, a gap below a one-line text.
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Minimum);
    policy.setHeightForWidth(true);
    label->setSizePolicy(policy);
    return label;
}

void showAddedChildren(QWidget* parent) {
    // Nothing to do under a hidden parent: Qt shows such children together with it.
    if (parent == nullptr || !parent->isVisible()) {
        return;
    }
    for (QWidget* child : parent->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        // Qt sets this attribute once show or hide has been called on a widget, so only untouched
        // new children pass, and a second call leaves them alone. Direct children are enough, as
        // showing one brings up its own descendants.
        if (!child->testAttribute(Qt::WA_WState_ExplicitShowHide) && !child->isWindow()) {
            child->show();
        }
    }
}

void clearLayout(QLayout* layout) {
    if (layout == nullptr) {
        return;
    }
    // Taking an item moves the later ones down, so index 0 is the next one until the layout is
    // empty.
    while (QLayoutItem* item = layout->takeAt(0)) {
        if (QWidget* widget = item->widget()) {
            // Deletion waits for the event loop, so that a widget whose own handler led to this
            // redraw stays valid until that handler returns. Hiding it now keeps it from showing
            // beside its replacement in the meantime.
            widget->hide();
            widget->deleteLater();
        } else if (QLayout* child = item->layout()) {
            clearLayout(child);
        }
        // Deleting a widget's item does not delete the widget, which is why that is scheduled
        // above. For a nested layout the item is the layout itself, so it must be emptied first.
        delete item;
    }
}

// The expanded flag only picks the chevron. The row does not toggle itself: the caller connects
// the click and builds a new row for the other state.
ZorvPlainRowButton* makeDisclosureRow(bool expanded, const std::string& title, qreal chevronSize,
                                      ZorvColor chevronColour, const QFont& titleFont, ZorvColor titleColour,
                                      int spacing, QWidget* parent) {
    auto* button = new ZorvPlainRowButton(parent);
    auto* row = new QHBoxLayout(button);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(spacing);
    row->addWidget(new ZorvSymbolView(expanded ? "chevron.down" : "chevron.right", chevronSize, chevronColour));
    row->addWidget(makePlainLabel(title, titleFont, titleColour));
    row->addStretch(1);
    return button;
}

QWidget* makeErrorBanner(const std::string& text, qreal fontSize, qreal padding, QWidget* parent) {
    auto* banner = new ZorvRoundedPanel(8.0, ZorvGlassTokens::danger.withOpacity(0.16), std::nullopt, parent);
    auto* row = new QHBoxLayout(banner);
    // The fraction is dropped, so a padding of 7.5 becomes 7.
    const int inset = static_cast<int>(padding);
    row->setContentsMargins(inset, inset, inset, inset);
    row->setSpacing(6);
    auto* symbol = new ZorvSymbolView("exclamationmark.triangle.fill", 11, ZorvGlassTokens::warning);
    // Keeps the triangle beside the first line when the text wraps.
    row->addWidget(symbol, 0, Qt::AlignTop);
    row->addWidget(makeWrappingLabel(text, zorvSystemFont(fontSize), ZorvGlassTokens::textPrimary), 1);
    return banner;
}

// With no focus, a focus outside the container or a control without an object name, name_ stays
// empty and the destructor does nothing. The container is held as a bare pointer and must outlive
// the keeper.
ZorvFieldFocusKeeper::ZorvFieldFocusKeeper(QWidget* container) : container_(container) {
    QWidget* focused = QApplication::focusWidget();
    if (focused == nullptr || focused->objectName().isEmpty() || !container->isAncestorOf(focused)) {
        return;
    }
    focused_ = focused;
    name_ = focused->objectName();
    if (auto* field = qobject_cast<QLineEdit*>(focused)) {
        cursor_ = field->cursorPosition();
        if (field->hasSelectedText()) {
            // A start of -1 means that there was no selection, so it is only set here.
            selectionStart_ = field->selectionStart();
            selectionLength_ = static_cast<int>(field->selectedText().size());
        }
    }
}

ZorvFieldFocusKeeper::~ZorvFieldFocusKeeper() {
    if (name_.isEmpty()) {
        return;
    }
    // A control the redraw made anew, else the same control when the redraw only moved it.
    QWidget* target = nullptr;
    // A control removed by clearLayout can still be found under the same name until the event loop
    // deletes it. Skipping the old control and hidden ones keeps the focus from going to a widget
    // about to vanish.
    for (auto* control : container_->findChildren<QWidget*>(name_)) {
        if (control != focused_ && control->isVisibleTo(container_)) {
            target = control;
            break;
        }
    }
    if (target == nullptr && focused_ && focused_->isVisibleTo(container_)) {
        target = focused_;
    }
    if (target == nullptr) {
        return;
    }
    if (target != QApplication::focusWidget()) {
        // This reason does not make a line edit select all its text, as a Tab focus would; the
        // cursor and selection are put back afterwards.
        target->setFocus(Qt::OtherFocusReason);
    }
    auto* field = qobject_cast<QLineEdit*>(target);
    if (field == nullptr) {
        return;
    }
    if (selectionStart_ >= 0) {
        // The cursor stays at the end the selection was made towards.
        const bool cursorAtStart = cursor_ == selectionStart_;
        // A negative length selects backwards. With start 2, length 3 and the cursor at 2, the
        // call is (5, -3) and the cursor ends at 2; with the cursor at 5 it is (2, 3).
        field->setSelection(cursorAtStart ? selectionStart_ + selectionLength_ : selectionStart_,
                            cursorAtStart ? -selectionLength_ : selectionLength_);
    } else {
        field->setCursorPosition(cursor_);
    }
}

} // namespace zorv
