/*
 * Holds the corner coordinates of the mark as compile-time constants, without any drawing code. A
 * user divides the canvas size by viewBoxSize to get the scale and takes the pieces from allPieces
 * by index. The first corner is not repeated at the end, so whoever draws a piece must close it.
 */
#pragma once

#include <array>

namespace zorv {

// The outline of the maker's suite mark: three closed eight-cornered pieces in a 64 by 64 box, x to
// the right, y downwards, origin at the top-left corner.
struct ZorvBrandMarkGeometry {
    struct Point {
        double x = 0;
        double y = 0;
        bool operator==(const Point&) const = default;
    };
    using Piece = std::array<Point, 8>;

    // The corners are measured against this side: on a canvas of 128 the scale is 2. Together the
    // pieces span x 1.81 to 62.19 and y 3.93 to 60.07, which leaves equal margins left and right,
    // and above and below.
    static constexpr double viewBoxSize = 64;

    // The corners follow the outline, so changing their order would make edges cross.
    static constexpr Piece topRightPiece = {{{31.95, 3.93},
                                             {46.21, 12.70},
                                             {46.21, 28.72},
                                             {60.73, 37.39},
                                             {49.34, 43.59},
                                             {34.02, 34.57},
                                             {34.07, 18.85},
                                             {20.96, 10.63}}};
    static constexpr Piece leftPiece = {{{17.69, 12.39},
                                         {29.83, 19.80},
                                         {29.83, 34.67},
                                         {13.65, 44.25},
                                         {13.71, 59.01},
                                         {1.81, 51.66},
                                         {1.86, 38.05},
                                         {17.69, 28.47}}};
    static constexpr Piece bottomRightPiece = {{{31.95, 38.10},
                                                {48.48, 47.98},
                                                {62.19, 40.27},
                                                {62.19, 51.66},
                                                {48.08, 60.07},
                                                {31.90, 50.80},
                                                {16.28, 59.62},
                                                {16.33, 47.27}}};

    // In drawing order: top right, left, bottom right.
    static constexpr std::array<Piece, 3> allPieces = {topRightPiece, leftPiece, bottomRightPiece};
};

} // namespace zorv
