#pragma once

#include "ZorvKitCloud/UI/AISettings/ZorvUnifiedModelRows.hpp"

#include <QScrollArea>
#include <cstddef>
#include <functional>
#include <string>
#include <unordered_map>
#include <vector>

class QVBoxLayout;

namespace zorv {

// The all-models list of the AI settings card. A catalog holds a thousand models and more, so a row is
// built only when it comes into view (the rows of two screens below the visible part are kept ready),
// and a built row is kept while its model is unchanged: opening the list, a new filter or a catalog
// update builds only what the screen shows and what changed. The list is as tall as its rows, up to
// `tallest`, and scrolls beyond that.
class ZorvModelRowList final : public QScrollArea {
    Q_OBJECT
public:
    using RowMaker = std::function<QWidget*(const ZorvUnifiedModelRowItem&)>;
    using RowTest = std::function<bool(const ZorvUnifiedModelRowItem&)>;

    static constexpr int tallest = 260;

    // `make` builds a row's widget; `isSelected` says whether the row shows the configured model.
    ZorvModelRowList(RowMaker make, RowTest isSelected, QWidget* parent = nullptr);
    ~ZorvModelRowList() override;

    // Every model of the catalog, in order. Built rows of unchanged models stay; the list keeps its place.
    void setRows(std::vector<ZorvUnifiedModelRowItem> rows);
    // The models shown from now on, from the top of the list.
    void setFilter(RowTest matches);
    // Builds anew the built rows whose selection changed.
    void refreshSelection();

    std::size_t matchingCount() const { return matching_.size(); }
    // The rows in the list now, in order (built as they came into view).
    std::vector<QWidget*> placedRows() const;
    // How many row widgets exist, placed or kept for later.
    std::size_t builtCount() const { return built_.size(); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct BuiltRow {
        ZorvUnifiedModelRowItem row;
        QWidget* widget = nullptr;
        bool selected = false;
    };

    void findMatching();
    // The widget of the `index`th matching row, built when it has none yet.
    QWidget* widgetFor(std::size_t index);
    // Places the first `count` matching rows, the list then holding only them.
    void placeFirst(std::size_t count);
    // Places further rows while the built part ends less than two screens below the visible one.
    void placeMore();
    int contentHeight() const;
    void fitHeight();

    RowMaker make_;
    RowTest isSelected_;
    RowTest matches_;
    std::vector<ZorvUnifiedModelRowItem> rows_;
    std::vector<std::size_t> matching_; // indices into rows_
    std::unordered_map<std::string, BuiltRow> built_;
    std::size_t placed_ = 0;
    QVBoxLayout* column_ = nullptr;
    int fittedWidth_ = -1;
};

} // namespace zorv
