/*
 * Builds small widgets that list panels share, each laid out once in its constructor with its
 * children owned through Qt parents. Afterwards the owner changes them through accessors, or
 * passes new state in through follow and setSpinning. The filter field paints its plate on the
 * outer widget, and the line edit above it has its own background cleared so the plate shows
 * through.
 */
#include "ZorvKillApp/Views/ScreenSupport/ListPanelParts.hpp"

#include "ZorvKillApp/Views/ScreenSupport/ScreenPainting.hpp"
#include "ZorvKillApp/Views/ScreenSupport/ScreenParts.hpp"
#include "ZorvKit/Design/ZorvFocusRing.hpp"
#include "ZorvKit/Design/ZorvFont.hpp"
#include "ZorvKit/Design/ZorvGlassStyle.hpp"
#include "ZorvKit/DesignData/ZorvGlassTokens.hpp"
#include "ZorvKit/UI/ZorvSpinner.hpp"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPainter>
#include <QVBoxLayout>

namespace zorv::app::screen {

namespace sp = screenpaint;

FilterField::FilterField(const FilterFieldLook& look, const char* name, QWidget* parent)
    : QWidget(parent), cornerRadius_(look.cornerRadius) {
    row_ = new QHBoxLayout(this);
    row_->setContentsMargins(look.horizontalPadding, look.verticalPadding, look.horizontalPadding,
                             look.verticalPadding);
    row_->setSpacing(look.spacing);
    row_->addWidget(makeSymbolLabel("magnifyingglass", 12, ZorvGlassTokens::textMuted, this));
    edit_ = new QLineEdit(this);
    edit_->setObjectName(name);
    edit_->setFrame(false);
    zorvClearBackground(*edit_);
    edit_->setFont(zorvSystemFont(13));
    sp::setInk(edit_, ZorvGlassTokens::textPrimary);
    // The text takes all spare width, so a widget added to the row later sits at the right end.
    row_->addWidget(edit_, 1);
    zorvShowFocusRingAround(*this, *edit_, cornerRadius_);
}

void FilterField::follow(const std::string& query, const std::string& placeholder) {
    edit_->setPlaceholderText(qText(placeholder));
    // Setting the text moves the cursor to the end and clears the selection and undo history, so
    // it is done only when the two differ. It also emits textChanged, and the comparison keeps an
    // owner that feeds edits back into the query from going round in circles.
    if (edit_->text().toStdString() != query) {
        edit_->setText(qText(query));
    }
}

void FilterField::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    sp::card(painter, QRectF(rect()), cornerRadius_, ZorvGlassTokens::surface2, ZorvGlassTokens::borderSubtle);
}

RescanButton::RescanButton(const char* name, QWidget* parent)
    : ZorvButton(QString(), ZorvGlassButtonStyle{false}, parent) {
    setObjectName(name);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    // The symbol comes before the minimum size is taken, so that the size hint already counts it.
    setSymbol("arrow.clockwise");
    // The spinner takes the symbol's place; the button keeps its size.
    setMinimumSize(sizeHint());
    spinner_ = new ZorvSpinner(12, ZorvGlassTokens::textPrimary, this);
    spinner_->hide();
}

void RescanButton::setSpinning(bool spinning) {
    setSymbol(spinning ? std::string() : std::string("arrow.clockwise"));
    spinner_->setVisible(spinning);
    centreSpinner();
}

void RescanButton::resizeEvent(QResizeEvent* event) {
    ZorvButton::resizeEvent(event);
    centreSpinner();
}

// The spinner is in no layout, so it is placed by hand after each resize and each switch: a button
// 30 wide with a spinner 12 wide puts it at x = 9.
void RescanButton::centreSpinner() {
    spinner_->move((width() - spinner_->width()) / 2, (height() - spinner_->height()) / 2);
}

QWidget* paddedListPage(QListView* list, int padding, QWidget* parent) {
    auto* page = new QWidget(parent);
    auto* column = new QVBoxLayout(page);
    column->setContentsMargins(0, padding, 0, padding);
    // Adding the list to the layout makes the page its parent, so the list is deleted with the
    // page.
    column->addWidget(list);
    return page;
}

EmptyStatePage::EmptyStatePage(const std::string& symbol, qreal symbolSize, bool withDetail, QWidget* parent)
    : QWidget(parent) {
    auto* column = new QVBoxLayout(this);
    column->setSpacing(10);
    // This stretch and the equal one at the end share the spare height, which keeps the block in
    // the middle with or without the detail line.
    column->addStretch(1);
    column->addWidget(makeSymbolLabel(symbol, symbolSize, ZorvGlassTokens::textMuted, this), 0, Qt::AlignHCenter);
    title_ = new QLabel(this);
    // Plain text keeps Qt from reading a title that contains markup characters as rich text.
    title_->setTextFormat(Qt::PlainText);
    title_->setFont(headline(QFont::DemiBold));
    title_->setAlignment(Qt::AlignCenter);
    sp::setInk(title_, ZorvGlassTokens::textPrimary);
    column->addWidget(title_);
    if (withDetail) {
        detail_ = new QLabel(this);
        detail_->setTextFormat(Qt::PlainText);
        detail_->setFont(caption());
        detail_->setAlignment(Qt::AlignCenter);
        detail_->setWordWrap(true);
        sp::setInk(detail_, ZorvGlassTokens::textSecondary);
        column->addWidget(detail_);
    }
    column->addStretch(1);
}

} // namespace zorv::app::screen
