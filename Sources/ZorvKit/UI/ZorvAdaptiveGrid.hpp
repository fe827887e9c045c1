#pragma once

#include <QWidget>
#include <vector>

namespace zorv {

// A grid whose column count follows its width: as many columns of at least `minimumColumn` as fit
// with `columnSpacing` between them, each stretched to an equal share of the width; items fill rows
// in order and every row is as high as its tallest item.
class ZorvAdaptiveGrid : public QWidget {
    Q_OBJECT
public:
    ZorvAdaptiveGrid(qreal minimumColumn, qreal columnSpacing, qreal rowSpacing, QWidget* parent = nullptr);

    // The grid takes ownership of `item`.
    void addItem(QWidget* item);
    int columnCount() const;

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    int columnsFor(int width) const;
    int heightFor(int width, bool place);

    qreal minimumColumn_;
    qreal columnSpacing_;
    qreal rowSpacing_;
    std::vector<QWidget*> items_;
};

} // namespace zorv
