#include "ZorvKillApp/Views/ScreenSupport/ScreenParts.hpp"

#include "ZorvKit/Design/ZorvFont.hpp"
#include "ZorvKit/Design/ZorvGlassCard.hpp"
#include "ZorvKit/Design/ZorvGlassShape.hpp"
#include "ZorvKit/Design/ZorvQtColor.hpp"
#include "ZorvKit/DesignData/ZorvGlassTokens.hpp"
#include "ZorvKit/UI/ZorvPlainLabel.hpp"
#include "ZorvKit/UI/ZorvSuiteViewFonts.hpp"
#include "ZorvKit/UI/ZorvSymbolGlyph.hpp"

#include <QFontMetricsF>
#include <QListView>
#include <QMenu>
#include <QPainter>
#include <QScrollArea>
#include <cmath>

namespace zorv::app::screen {

QLabel* label(const std::string& text, const QFont& font, const ZorvColor& colour, QWidget* parent) {
    return makePlainLabel(text, font, colour, parent);
}

ElidedLabel::ElidedLabel(const std::string& text, const QFont& font, const ZorvColor& colour, Qt::TextElideMode mode,
                         QWidget* parent)
    : QWidget(parent), text_(QString::fromStdString(text)), colour_(colour), mode_(mode) {
    setFont(font);
    setToolTip(plainToolTip(text_));
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
}

QSize ElidedLabel::sizeHint() const {
    const QFontMetricsF metrics(font());
    return {static_cast<int>(std::ceil(metrics.horizontalAdvance(text_))),
            static_cast<int>(std::ceil(metrics.height()))};
}

QSize ElidedLabel::minimumSizeHint() const {
    return {0, sizeHint().height()};
}

void ElidedLabel::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setPen(toQColor(colour_));
    painter.setFont(font());
    painter.drawText(rect(), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                     QFontMetricsF(font()).elidedText(text_, mode_, width()));
}

FilledBox::FilledBox(const ZorvColor& fill, qreal cornerRadius, std::optional<ZorvColor> border, QWidget* parent)
    : QWidget(parent), fill_(fill), cornerRadius_(cornerRadius), border_(border) {}

void FilledBox::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF bounds(rect());
    const qreal radius = cornerRadius_ < 0 ? bounds.height() / 2 : cornerRadius_;
    ZorvGlassShape::fillAndStrokeBorder(painter, bounds, radius, toQColor(fill_),
                                        border_ ? std::optional<QColor>(toQColor(*border_)) : std::nullopt);
}

QWidget* pill(const std::string& text, const QFont& font, const ZorvColor& ink, const ZorvColor& fill,
              qreal horizontalPadding, qreal verticalPadding, std::optional<qreal> cornerRadius, QWidget* parent) {
    auto* box = new FilledBox(fill, cornerRadius.value_or(-1), std::nullopt, parent);
    auto* layout = new QHBoxLayout(box);
    layout->setContentsMargins(qRound(horizontalPadding), qRound(verticalPadding), qRound(horizontalPadding),
                               qRound(verticalPadding));
    QLabel* inner = label(text, font, ink, box);
    inner->setAlignment(Qt::AlignCenter);
    layout->addWidget(inner);
    box->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    return box;
}

ZorvColor faded(ZorvColor colour, double factor) {
    colour.opacity *= factor;
    return colour;
}

QWidget* divider(const ZorvColor& colour, QWidget* parent) {
    auto* line = new FilledBox(colour, 0, std::nullopt, parent);
    line->setFixedHeight(1);
    line->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    return line;
}

GlassPopUpPicker::GlassPopUpPicker(QWidget* parent) : QComboBox(parent) {
    setFont(subheadline());
    // Tab reaches it; the arrows change the choice and Space opens the list.
    setFocusPolicy(Qt::TabFocus);
}

void GlassPopUpPicker::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF bounds = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    ZorvGlassShape::fillAndStrokeBorder(painter, bounds, 6, toQColor(ZorvGlassTokens::surface2),
                                        toQColor(ZorvGlassTokens::borderSubtle));
    const qreal chevron = 8;
    const QRectF textBox = bounds.adjusted(8, 0, -(chevron + 14), 0);
    painter.setPen(toQColor(ZorvGlassTokens::textPrimary));
    painter.setFont(font());
    painter.drawText(textBox, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                     QFontMetricsF(font()).elidedText(currentText(), Qt::ElideRight, textBox.width()));
    const QPointF tip(bounds.right() - 8 - chevron / 2, bounds.center().y() + chevron / 4);
    QPen pen(toQColor(ZorvGlassTokens::textSecondary), 1.5);
    pen.setCapStyle(Qt::RoundCap);
    painter.setPen(pen);
    painter.drawPolyline(
        QPolygonF{tip + QPointF(-chevron / 2, -chevron / 2), tip, tip + QPointF(chevron / 2, -chevron / 2)});
    if (hasFocus()) {
        ZorvGlassShape::strokeFocusRing(painter, bounds, 6);
    }
}

QWidget* row(int spacing, QHBoxLayout*& layout, QWidget* parent) {
    auto* widget = new QWidget(parent);
    layout = new QHBoxLayout(widget);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(spacing);
    return widget;
}

QWidget* column(int spacing, QVBoxLayout*& layout, QWidget* parent) {
    auto* widget = new QWidget(parent);
    layout = new QVBoxLayout(widget);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(spacing);
    return widget;
}

QWidget* glassCard(qreal padding, qreal cornerRadius, int spacing, const std::function<void(QVBoxLayout&)>& fill,
                   QWidget* parent) {
    return new ZorvGlassCard(
        padding, cornerRadius,
        [&] {
            QVBoxLayout* layout = nullptr;
            QWidget* content = column(spacing, layout);
            layout->setAlignment(Qt::AlignTop);
            fill(*layout);
            return content;
        },
        parent);
}

namespace {

QFont buttonFont(const ZorvButtonAppearance& look) {
    return zorvSystemFont(look.fontSize,
                          look.fontWeight == ZorvButtonAppearance::Weight::semibold ? QFont::DemiBold : QFont::Medium);
}

} // namespace

SymbolButton::SymbolButton(std::string symbol, const QString& text, ZorvButtonStyle style, QWidget* parent)
    : QAbstractButton(parent), symbol_(std::move(symbol)), style_(style) {
    setText(text);
    setFocusPolicy(Qt::TabFocus);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

void SymbolButton::setSymbolColour(const ZorvColor& colour) {
    symbolColour_ = colour;
    update();
}

QSize SymbolButton::sizeHint() const {
    const ZorvButtonAppearance look = makeBody(style_, false);
    const QFontMetricsF metrics(buttonFont(look));
    qreal width = text().isEmpty() ? 0 : metrics.horizontalAdvance(text());
    if (!symbol_.empty()) {
        width += metrics.height() + (text().isEmpty() ? 0 : 5);
    }
    return {static_cast<int>(std::ceil(width + 2 * look.horizontalPadding)),
            static_cast<int>(std::ceil(metrics.height() + 2 * look.verticalPadding))};
}

void SymbolButton::paintEvent(QPaintEvent*) {
    const ZorvButtonAppearance look = makeBody(style_, isDown());
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setOpacity(look.opacity * (isEnabled() ? 1.0 : 0.45));
    const QRectF bounds(rect());
    ZorvGlassShape::fillAndStrokeBorder(painter, bounds, look.cornerRadius, toQColor(look.fill),
                                        look.border ? std::optional<QColor>(toQColor(*look.border)) : std::nullopt);
    const QFont font = buttonFont(look);
    const QFontMetricsF metrics(font);
    const qreal glyph = symbol_.empty() ? 0 : metrics.height() * 0.9;
    const qreal gap = symbol_.empty() || text().isEmpty() ? 0 : 5;
    const qreal textWidth = text().isEmpty() ? 0 : metrics.horizontalAdvance(text());
    const qreal width = glyph + gap + textWidth;
    qreal x = bounds.center().x() - width / 2;
    if (!symbol_.empty()) {
        paintSymbolGlyph(painter, QRectF(x, bounds.center().y() - glyph / 2, glyph, glyph), symbol_,
                         toQColor(symbolColour_.value_or(look.textColour)));
        x += glyph + gap;
    }
    painter.setFont(font);
    painter.setPen(toQColor(look.textColour));
    painter.drawText(QRectF(x, bounds.top(), bounds.right() - x, bounds.height()),
                     Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, text());
    if (hasFocus()) {
        painter.setOpacity(1);
        ZorvGlassShape::strokeFocusRing(painter, bounds, look.cornerRadius);
    }
}

SymbolButton* button(const std::string& text, const ZorvButtonStyle& style, const std::string& symbol,
                     QWidget* parent) {
    return new SymbolButton(symbol, QString::fromStdString(text), style, parent);
}

namespace {

// A symbol alone that acts as a button: the plain button style.
class PlainIconButton final : public QAbstractButton {
public:
    PlainIconButton(std::string symbol, const ZorvColor& colour, int size, QWidget* parent)
        : QAbstractButton(parent), symbol_(std::move(symbol)), colour_(colour) {
        setFixedSize(size, size);
        setFocusPolicy(Qt::TabFocus);
        setCursor(Qt::PointingHandCursor);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setOpacity(isDown() ? 0.6 : 1.0);
        paintSymbolGlyph(painter, QRectF(rect()), symbol_, toQColor(colour_));
        if (hasFocus()) {
            painter.setOpacity(1);
            ZorvGlassShape::strokeFocusRing(painter, QRectF(rect()), width() / 2.0);
        }
    }

private:
    std::string symbol_;
    ZorvColor colour_;
};

} // namespace

QAbstractButton* iconButton(const std::string& symbol, const ZorvColor& colour, int size, QWidget* parent) {
    return new PlainIconButton(symbol, colour, size, parent);
}

RebuildingSection::RebuildingSection(std::function<QWidget*()> build, QWidget* parent)
    : QWidget(parent), build_(std::move(build)) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    rebuild();
}

void RebuildingSection::rebuild() {
    if (current_ != nullptr) {
        current_->hide();
        layout()->removeWidget(current_);
        // Out of the tree at once, so nothing finds the old controls; deleted once its click is over.
        current_->setParent(nullptr);
        current_->deleteLater();
        current_ = nullptr;
    }
    current_ = build_();
    if (current_ != nullptr) {
        current_->setParent(this);
        layout()->addWidget(current_);
        current_->show();
    }
    // Hidden while it holds nothing; shown again only if it was this section that hid itself, so a
    // section not yet placed in a window never shows up as a window of its own.
    if (current_ == nullptr) {
        hide();
        hiddenWhileEmpty_ = true;
    } else if (hiddenWhileEmpty_) {
        show();
        hiddenWhileEmpty_ = false;
    }
}

QWidget* scrollingColumn(QWidget* content, QWidget* parent) {
    auto* scroll = new QScrollArea(parent);
    // No Tab stop of its own: it scrolls to whatever inside takes the focus.
    scroll->setFocusPolicy(Qt::NoFocus);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setAutoFillBackground(false);
    scroll->viewport()->setAutoFillBackground(false);
    scroll->setWidget(content);
    // The scroll area gives its widget a filled background; the ground must show through.
    content->setAutoFillBackground(false);
    return scroll;
}

QListView* cardList(const char* name, QAbstractItemModel* model, QAbstractItemDelegate* delegate, QObject* rowEvents,
                    QWidget* parent) {
    auto* list = new QListView(parent);
    setUpCardList(*list, name, model, delegate, rowEvents);
    return list;
}

void setUpCardList(QListView& view, const char* name, QAbstractItemModel* model, QAbstractItemDelegate* delegate,
                   QObject* rowEvents) {
    QListView* list = &view;
    list->setObjectName(name);
    list->setModel(model);
    list->setItemDelegate(delegate);
    list->setFrameShape(QFrame::NoFrame);
    list->setSelectionMode(QAbstractItemView::NoSelection);
    list->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    list->setAttribute(Qt::WA_TranslucentBackground);
    list->viewport()->setAutoFillBackground(false);
    list->setAutoFillBackground(false);
    if (rowEvents != nullptr) {
        list->viewport()->installEventFilter(rowEvents);
    }
}

void popUpRowMenu(QMenu* menu, const QListView& list, const QPoint& position) {
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->popup(list.viewport()->mapToGlobal(position));
}

} // namespace zorv::app::screen
