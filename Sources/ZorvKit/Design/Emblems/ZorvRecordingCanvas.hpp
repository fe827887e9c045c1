#pragma once

#include "ZorvKit/Design/Emblems/ZorvEmblemCanvas.hpp"

#include <cstddef>
#include <optional>
#include <vector>

namespace zorv {

// A canvas that draws nothing and keeps every shape with the state it was painted in, so the structure
// of an emblem (its shapes, their paints and order, the balance of saves and restores) can be checked
// without looking at pixels.
class ZorvRecordingCanvas : public ZorvEmblemCanvas {
public:
    // An affine map from the artwork space to the canvas: x' = a x + c y + tx, y' = b x + d y + ty.
    struct Transform {
        double a = 1, b = 0, c = 0, d = 1, tx = 0, ty = 0;
        ZorvEmblemPoint map(ZorvEmblemPoint point) const;
        bool operator==(const Transform&) const = default;
    };

    struct State {
        Transform transform;
        std::optional<ZorvEmblemRect> clip;
        ZorvEmblemBlendMode blendMode = ZorvEmblemBlendMode::normal;
        ZorvColor fillColor{0, 0, 0, 1};
        ZorvColor strokeColor{0, 0, 0, 1};
        double lineWidth = 1;
        bool operator==(const State&) const = default;
    };

    enum class ShapeKind { fill, stroke };

    struct Shape {
        ShapeKind kind = ShapeKind::fill;
        ZorvEmblemPath path;
        State state;
        // Saved states open when the shape was painted.
        std::size_t depth = 0;

        bool isCutout() const { return state.blendMode == ZorvEmblemBlendMode::destinationOut; }
        // The colour the shape is painted in (black at the cut-out's strength for a cut-out).
        const ZorvColor& colour() const { return kind == ShapeKind::fill ? state.fillColor : state.strokeColor; }
    };

    void saveState() override;
    void restoreState() override;
    void translate(double dx, double dy) override;
    void rotate(double degrees) override;
    void clipToRect(const ZorvEmblemRect& rect) override;
    void setBlendMode(ZorvEmblemBlendMode mode) override;
    void setFillColor(const ZorvColor& colour) override;
    void setStrokeColor(const ZorvColor& colour) override;
    void setLineWidth(double width) override;
    void fillPath(const ZorvEmblemPath& path) override;
    void strokePath(const ZorvEmblemPath& path) override;

    const std::vector<Shape>& shapes() const { return shapes_; }
    const State& state() const { return state_; }
    std::size_t saveCount() const { return saveCount_; }
    std::size_t restoreCount() const { return restoreCount_; }
    // Saved states not yet restored.
    std::size_t openSaves() const { return stack_.size(); }
    // Restores that found nothing saved.
    std::size_t unmatchedRestores() const { return unmatchedRestores_; }
    // Calls that changed the state or drew outside any saved state (the caller's state was touched).
    std::size_t callsOutsideSave() const { return callsOutsideSave_; }

private:
    void noteStateChange();

    State state_;
    std::vector<State> stack_;
    std::vector<Shape> shapes_;
    std::size_t saveCount_ = 0;
    std::size_t restoreCount_ = 0;
    std::size_t unmatchedRestores_ = 0;
    std::size_t callsOutsideSave_ = 0;
};

} // namespace zorv
