#pragma once

#include "ZorvKit/Design/ZorvButton.hpp"

#include <string>

namespace zorv::app {

// A kit button whose label is a symbol followed by its title, both in the style's text colour. When
// the button is too narrow for both, the title keeps the room and the symbol is left out. A disabled
// button is drawn dimmed, so the grid shows which actions the process does not allow.
class ProcessSymbolButton final : public ZorvButton {
    Q_OBJECT
public:
    ProcessSymbolButton(const QString& title, std::string symbol, ZorvButtonStyle style, QWidget* parent = nullptr);

    const QString& title() const { return title_; }
    const std::string& symbol() const { return symbol_; }
    void setTitle(const QString& title);
    void setSymbol(std::string symbol);
    bool showsSymbol() const { return showsSymbol_; }

    // The size with the symbol, whether or not it is shown now.
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    qreal symbolSize() const;
    void applyLabel();
    void followEnabledState();

    QString title_;
    std::string symbol_;
    QString withSymbol_;
    bool showsSymbol_ = true;
};

} // namespace zorv::app
