/*
 * Draws a capsule button that sums up a credits account and toggles a popup window holding the
 * wallet view. Store changes and view-state changes both lead to refreshLook, which renews the
 * cached model_ that sizeHint and paintEvent read. Clicks go through presentPopover, which builds
 * the window on first use and then hides and shows the same one. An event filter on that window
 * reports its closing back into uiState_, so the next click knows whether to open or close.
 */
#include "ZorvKitCloud/UI/Credits/ZorvCreditsHeaderPill.hpp"

#include "ZorvKit/Design/ZorvFont.hpp"
#include "ZorvKit/Design/ZorvGlassShape.hpp"
#include "ZorvKit/Design/ZorvQtColor.hpp"
#include "ZorvKit/DesignData/ZorvGlassTokens.hpp"
#include "ZorvKit/UI/ZorvSuiteViewFonts.hpp"
#include "ZorvKit/UI/ZorvSymbolGlyph.hpp"
#include "ZorvKitCloud/UI/Credits/ZorvCreditsWalletPopover.hpp"
#include "ZorvKitCloud/UI/Credits/ZorvStoreChangeSignal.hpp"
#include "ZorvKitCloud/ZorvCreditsAccountStore.hpp"

#include <QEvent>
#include <QFontMetricsF>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>
#include <QTimer>
#include <cmath>

namespace zorv {

namespace {

constexpr qreal horizontalPadding = 9;
constexpr qreal verticalPadding = 4.5;
constexpr qreal dotSize = 7;
constexpr qreal triangleSize = 10;
constexpr qreal spacing = 5;

QFont labelFont() {
    return zorvMonospacedFont(11.5, QFont::DemiBold);
}

} // namespace

// Closing from presentPopover sets the flag first, and the Hide event that follows sets it again;
// the equality check keeps that second call from emitting changed twice.
void ZorvCreditsHeaderPillUIState::setPopoverPresented(bool presented) {
    if (isPopoverPresented_ == presented) {
        return;
    }
    isPopoverPresented_ = presented;
    emit changed();
}

ZorvCreditsHeaderPill::ZorvCreditsHeaderPill(std::shared_ptr<ZorvCreditsAccountStore> store, ZorvColor accentColor,
                                             std::optional<ZorvLanguage> language, QWidget* parent)
    : QAbstractButton(parent), store_(std::move(store)), accentColor_(accentColor), languageOverride_(language) {
    setFocusPolicy(Qt::NoFocus);
    setCursor(Qt::PointingHandCursor);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Preferred);
    // The click goes by the flag, not by the window's visibility, so a way of closing that left
    // the flag set would cost the user an extra click.
    connect(this, &QAbstractButton::clicked, this, [this] { presentPopover(!uiState_.isPopoverPresented()); });
    connect(&ZorvStoreChangeSignal::of(store_), &ZorvStoreChangeSignal::changed, this,
            &ZorvCreditsHeaderPill::refreshLook);
    connect(&uiState_, &ZorvLanguageAwareUIState::changed, this, &ZorvCreditsHeaderPill::refreshLook);
    refreshLook();
}

ZorvCreditsHeaderPill::~ZorvCreditsHeaderPill() {
    // The window has no parent to delete it. Deleting it here in the body leaves uiState_ alive
    // for events the window still sends to eventFilter.
    delete popover_.data();
}

ZorvLanguage ZorvCreditsHeaderPill::language() const {
    (void)uiState_.languageRevision();
    return languageOverride_.value_or(ZorvLanguage::current());
}

ZorvCreditsPillModel ZorvCreditsHeaderPill::model() const {
    return ZorvCreditsPillModel::make(ZorvCreditsAccountInputs::of(*store_), language());
}

// Null until the first opening; the window is kept when hidden, so afterwards this also finds the
// wallet of a closed popover.
ZorvCreditsWalletPopover* ZorvCreditsHeaderPill::popover() const {
    return popover_ ? popover_->findChild<ZorvCreditsWalletPopover*>() : nullptr;
}

// updateGeometry goes with the repaint because a new label, or a triangle that comes or goes,
// changes the width sizeHint returns.
void ZorvCreditsHeaderPill::refreshLook() {
    model_ = model();
    setToolTip(QString::fromStdString(model_.tooltip));
    updateGeometry();
    update();
}

// The width must add up the same parts as the x steps in paintEvent, or the label or triangle gets
// cut off. A label 50 wide gives 18 + 7 + 5 + 50 = 80, and 95 with the triangle's 5 + 10.
QSize ZorvCreditsHeaderPill::sizeHint() const {
    const QFontMetricsF metrics(labelFont());
    qreal width =
        horizontalPadding * 2 + dotSize + spacing + metrics.horizontalAdvance(QString::fromStdString(model_.label));
    if (model_.triangleColour) {
        width += spacing + triangleSize;
    }
    const qreal height = std::max(metrics.height(), triangleSize) + verticalPadding * 2;
    return {static_cast<int>(std::ceil(width)), static_cast<int>(std::ceil(height))};
}

void ZorvCreditsHeaderPill::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // Half a pixel in on each side keeps the 1 wide outline, which is centred on the path, inside
    // the widget.
    const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    const QPainterPath capsule = ZorvGlassShape::capsule(box);
    painter.fillPath(capsule, toQColor(ZorvGlassTokens::surface2));
    painter.setPen(QPen(toQColor(model_.borderColour), 1));
    painter.drawPath(capsule);

    qreal x = horizontalPadding;
    const qreal middle = height() / 2.0;
    painter.setPen(Qt::NoPen);
    painter.setBrush(toQColor(model_.dotColour));
    painter.drawEllipse(QRectF(x, middle - dotSize / 2, dotSize, dotSize));
    x += dotSize + spacing;
    painter.setFont(labelFont());
    painter.setPen(toQColor(ZorvGlassTokens::textPrimary));
    const QString label = QString::fromStdString(model_.label);
    const qreal labelWidth = QFontMetricsF(labelFont()).horizontalAdvance(label);
    painter.drawText(QRectF(x, 0, labelWidth + 1, height()), Qt::AlignLeft | Qt::AlignVCenter, label);
    x += labelWidth + spacing;
    if (model_.triangleColour) {
        QPainterPath triangle;
        const QRectF t(x, middle - triangleSize / 2, triangleSize, triangleSize);
        triangle.moveTo(t.center().x(), t.top());
        triangle.lineTo(t.right(), t.bottom());
        triangle.lineTo(t.left(), t.bottom());
        triangle.closeSubpath();
        QPainterPath mark;
        // The exclamation mark is cut out of the triangle, so the capsule's fill shows through. In
        // the 10 high triangle the bar runs from 3.8 to 6.8 below the top and the dot from 8 to
        // 9.4.
        mark.addRect(QRectF(t.center().x() - 0.7, t.top() + t.height() * 0.38, 1.4, t.height() * 0.3));
        mark.addRect(QRectF(t.center().x() - 0.7, t.bottom() - t.height() * 0.2, 1.4, 1.4));
        painter.setPen(Qt::NoPen);
        painter.setBrush(toQColor(*model_.triangleColour));
        painter.drawPath(triangle.subtracted(mark));
    }
}

void ZorvCreditsHeaderPill::showEvent(QShowEvent* event) {
    QAbstractButton::showEvent(event);
    store_->refreshIfStale(300);
}

void ZorvCreditsHeaderPill::presentPopover(bool presented) {
    uiState_.setPopoverPresented(presented);
    if (!presented) {
        if (popover_) {
            popover_->hide();
        }
        return;
    }
    if (!popover_) {
        // A popup window: a press outside closes it and is not replayed to the pill, and the pill acts
        // on a whole click only, so the click that closes it cannot open it again.
        auto* window = new QWidget(nullptr, Qt::Popup | Qt::FramelessWindowHint);
        window->setAttribute(Qt::WA_NoMouseReplay);
        // Without a language of its own the popover follows language changes like the pill.
        auto* wallet = new ZorvCreditsWalletPopover(store_, accentColor_, languageOverride_, window);
        wallet->move(0, 0);
        window->installEventFilter(this);
        popover_ = window;
        window->resize(wallet->sizeHint());
    }
    auto* wallet = popover();
    popover_->resize(wallet->sizeHint().expandedTo(QSize(ZorvCreditsWalletPopover::fixedWidth, 0)));
    // Centred under the pill with a gap of 6: a pill 100 wide and a popover 300 wide give an x
    // offset of 50 - 150 = -100.
    const QPoint below = mapToGlobal(QPoint(width() / 2 - popover_->width() / 2, height() + 6));
    popover_->move(below);
    popover_->show();
}

bool ZorvCreditsHeaderPill::eventFilter(QObject* watched, QEvent* event) {
    if (watched == popover_.data()) {
        if (event->type() == QEvent::Hide) {
            uiState_.setPopoverPresented(false);

        } else if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape) {
            // hide() brings the Hide event to this same filter, which clears the flag; returning
            // true stops the key from going further.
            popover_->hide();
            return true;
        } else if (event->type() == QEvent::LayoutRequest) {
            // The window has no layout of its own, so it is resized by hand when the wallet's size
            // hint changes.
            if (auto* wallet = popover()) {
                popover_->resize(wallet->sizeHint());
            }
        }
    }
    return QAbstractButton::eventFilter(watched, event);
}

} // namespace zorv
