#pragma once

#include "ZorvKit/Design/ZorvButtonStyle.hpp"
#include "ZorvKit/DesignData/ZorvColor.hpp"

#include <QAbstractButton>
#include <QBoxLayout>
#include <QComboBox>
#include <QFont>
#include <QLabel>
#include <QWidget>
#include <functional>
#include <optional>
#include <string>

// The small pieces the automation, history and settings screens are built from: fonts of the text
// styles, plain labels, painted symbols and boxes, glass cards, and a section that rebuilds itself.
namespace zorv::app::screen {

QFont headline();
QFont callout(QFont::Weight weight = QFont::Normal);
QFont caption(QFont::Weight weight = QFont::Normal);
QFont caption2(QFont::Weight weight = QFont::Normal);
QFont monospaced(qreal points, QFont::Weight weight = QFont::Normal);

// A label of plain text; outside text never turns into rich text.
QLabel* label(const std::string& text, const QFont& font, const ZorvColor& colour, QWidget* parent = nullptr);

// One line of plain text that gives up width first and then shortens itself with an ellipsis where
// `mode` says (at the end, or in the middle for file names).
class ElidedLabel final : public QWidget {
public:
    ElidedLabel(const std::string& text, const QFont& font, const ZorvColor& colour, Qt::TextElideMode mode,
                QWidget* parent = nullptr);
    QString text() const { return text_; }
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString text_;
    ZorvColor colour_;
    Qt::TextElideMode mode_;
};

// A painted symbol of the given size.
class SymbolIcon final : public QWidget {
public:
    SymbolIcon(std::string symbol, const ZorvColor& colour, int size, QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    std::string symbol_;
    ZorvColor colour_;
};

// A symbol before a title, the way the cards' headers show it.
QWidget* titledSymbol(const std::string& symbol, const std::string& title, const QFont& font, const ZorvColor& colour,
                      QWidget* parent = nullptr);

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
class SymbolButton final : public QAbstractButton {
public:
    SymbolButton(std::string symbol, const QString& text, ZorvButtonStyle style, QWidget* parent = nullptr);
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }
    const ZorvButtonStyle& buttonStyle() const { return style_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    std::string symbol_;
    ZorvButtonStyle style_;
};
SymbolButton* button(const std::string& text, const ZorvButtonStyle& style, const std::string& symbol = {},
                     QWidget* parent = nullptr);
// A plain icon button: the symbol alone, no background.
QAbstractButton* iconButton(const std::string& symbol, const ZorvColor& colour, int size, QWidget* parent = nullptr);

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

// A vertical scroll area over the screen's column, transparent so the ground shows through.
QWidget* scrollingColumn(QWidget* content, QWidget* parent = nullptr);

} // namespace zorv::app::screen
