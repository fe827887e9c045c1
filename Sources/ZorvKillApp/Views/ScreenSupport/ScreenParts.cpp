#include "ZorvKillApp/Views/ScreenSupport/ScreenParts.hpp"

#include "ZorvKit/Design/ZorvButton.hpp"
#include "ZorvKit/Design/ZorvFont.hpp"
#include "ZorvKit/Design/ZorvGlassCard.hpp"
#include "ZorvKit/Design/ZorvGlassShape.hpp"
#include "ZorvKit/Design/ZorvIconButton.hpp"
#include "ZorvKit/Design/ZorvQtColor.hpp"
#include "ZorvKit/DesignData/ZorvGlassTokens.hpp"
#include "ZorvKit/UI/ZorvHorizontalScrollArea.hpp"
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

ZorvButton* button(const std::string& text, const ZorvButtonStyle& style, const std::string& symbol, QWidget* parent) {
    auto* made = new ZorvButton(symbol, QString::fromStdString(text), style, parent);
    // Screens lay their buttons out at the size they ask for.
    made->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    return made;
}

ZorvIconButton* iconButton(const std::string& symbol, const ZorvColor& colour, int size, QWidget* parent, int inset) {
    return new ZorvIconButton(symbol, toQColor(colour), size, inset, parent);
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

ZorvHorizontalScrollArea* chipBar(QWidget* chipRow, const char* name, QWidget* parent) {
    auto* bar = new ZorvHorizontalScrollArea(parent);
    bar->setObjectName(name);
    bar->setWidget(chipRow);
    chipRow->setAutoFillBackground(false);
    bar->setFixedHeight(chipRow->sizeHint().height());
    return bar;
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
    if (menu == nullptr) {
        return;
    }
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->popup(list.viewport()->mapToGlobal(position));
}

} // namespace zorv::app::screen
