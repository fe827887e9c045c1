#pragma once

#include "ZorvKillApp/Views/ScreenSupport/ScreenFonts.hpp"
#include "ZorvKillApp/Views/ScreenSupport/ScreenSymbols.hpp"
#include "ZorvKit/Design/ZorvButton.hpp"
#include "ZorvKit/Design/ZorvButtonStyle.hpp"
#include "ZorvKit/Design/ZorvIconButton.hpp"
#include "ZorvKit/DesignData/ZorvColor.hpp"
#include "ZorvKit/UI/ZorvHorizontalScrollArea.hpp"

#include <QAbstractButton>
#include <QBoxLayout>
#include <QComboBox>
#include <QFont>
#include <QLabel>
#include <QPoint>
#include <QWidget>
#include <functional>
#include <optional>
#include <string>

class QAbstractItemDelegate;
class QAbstractItemModel;
class QListView;
class QMenu;

// The small pieces screens are built from: plain labels, painted boxes, pills, glass cards, buttons
// with symbols, pickers, and a section that rebuilds itself (fonts and symbols come with them).
namespace zorv::app::screen {

// A label of plain text; outside text never turns into rich text.
QLabel* label(const std::string& text, const QFont& font, const ZorvColor& colour, QWidget* parent = nullptr);

// A box that paints a rounded (or capsule) fill, optionally with a border inside its edge, behind
// its layout.
class FilledBox final : public QWidget {
public:
    // A negative radius draws a capsule.
    FilledBox(const ZorvColor& fill, qreal cornerRadius, std::optional<ZorvColor> border = std::nullopt,
              QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    ZorvColor fill_;
    qreal cornerRadius_;
    std::optional<ZorvColor> border_;
};

// A one-line text on a filled capsule or rounded rectangle, at its natural size.
QWidget* pill(const std::string& text, const QFont& font, const ZorvColor& ink, const ZorvColor& fill,
              qreal horizontalPadding, qreal verticalPadding, std::optional<qreal> cornerRadius = std::nullopt,
              QWidget* parent = nullptr);

// `colour` with its own opacity scaled by `factor`: the tint of a fill behind a text in that colour.
ZorvColor faded(ZorvColor colour, double factor);

// A thin line in a colour.
QWidget* divider(const ZorvColor& colour, QWidget* parent = nullptr);

// A pop-up picker drawn in the glass look (the current choice and a chevron on a translucent rounded
// field); its list is the standard one.
class GlassPopUpPicker final : public QComboBox {
public:
    explicit GlassPopUpPicker(QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;
};

// Layout helpers: a widget with a box layout of the given spacing and margins.
QWidget* row(int spacing, QHBoxLayout*& layout, QWidget* parent = nullptr);
QWidget* column(int spacing, QVBoxLayout*& layout, QWidget* parent = nullptr);

// A glass card whose content is a vertical stack, leading-aligned, filled by `fill`.
QWidget* glassCard(qreal padding, qreal cornerRadius, int spacing, const std::function<void(QVBoxLayout&)>& fill,
                   QWidget* parent = nullptr);

// A button in one of the kit's styles with an optional symbol drawn before its text (or alone).
ZorvButton* button(const std::string& text, const ZorvButtonStyle& style, const std::string& symbol = {},
                   QWidget* parent = nullptr);
// A plain icon button: the symbol alone, no background.
// `inset` is room around the glyph, where the focus ring of a small glyph is drawn clear of it.
ZorvIconButton* iconButton(const std::string& symbol, const ZorvColor& colour, int size, QWidget* parent = nullptr,
                           int inset = 0);

// Holds one widget built by a function and builds it again on `rebuild()`. The old widget is hidden
// at once and deleted later, so a button may rebuild the section it sits in from its own click.
class RebuildingSection final : public QWidget {
public:
    explicit RebuildingSection(std::function<QWidget*()> build, QWidget* parent = nullptr);
    void rebuild();
    QWidget* current() const { return current_; }

private:
    std::function<QWidget*()> build_;
    QWidget* current_ = nullptr;
    bool hiddenWhileEmpty_ = false;
};

// A list of painted cards: no frame, no selection, scrolled by the pixel, and transparent so the
// ground shows through. Its viewport's events (presses, tooltips) go to `rowEvents`' event filter, where
// one is given (a `PaintedCardList` installs its own).
QListView* cardList(const char* name, QAbstractItemModel* model, QAbstractItemDelegate* delegate, QObject* rowEvents,
                    QWidget* parent);
// The same for a list made elsewhere (a list class of a screen's own).
void setUpCardList(QListView& list, const char* name, QAbstractItemModel* model, QAbstractItemDelegate* delegate,
                   QObject* rowEvents);

// Opens a row's context menu where the list was pressed; the menu deletes itself once closed.
void popUpRowMenu(QMenu* menu, const QListView& list, const QPoint& position);

// A vertical scroll area over the screen's column, transparent so the ground shows through.
QWidget* scrollingColumn(QWidget* content, QWidget* parent = nullptr);

// A strip of chips as tall as its row, named `name`: it scrolls sideways by the wheel and by a drag
// when the chips do not fit, and a chip that takes the keyboard's focus is scrolled into view.
ZorvHorizontalScrollArea* chipBar(QWidget* chipRow, const char* name, QWidget* parent = nullptr);

} // namespace zorv::app::screen
