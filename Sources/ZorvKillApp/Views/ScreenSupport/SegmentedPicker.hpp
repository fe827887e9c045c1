#pragma once

#include <QWidget>
#include <functional>
#include <optional>
#include <vector>

namespace zorv::app::screen {

// A row of segments of which at most one shows as selected; a click on a segment reports its index
// through `onChoose` (the owner stores the choice and the screen redraws from it). Tab reaches it and
// the left and right arrows choose the segment beside the selected one.
class SegmentedPicker final : public QWidget {
public:
    SegmentedPicker(const std::vector<QString>& options, std::optional<std::size_t> selected, int width,
                    std::function<void(std::size_t)> onChoose, QWidget* parent = nullptr);
    std::optional<std::size_t> selected() const { return selected_; }
    void setSelected(std::optional<std::size_t> selected);
    // Acts as a click on the segment.
    void choose(std::size_t index);
    std::size_t count() const { return options_.size(); }

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    QRectF segment(std::size_t index) const;

    std::vector<QString> options_;
    std::optional<std::size_t> selected_;
    std::function<void(std::size_t)> onChoose_;
};

} // namespace zorv::app::screen
