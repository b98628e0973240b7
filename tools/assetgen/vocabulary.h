#pragma once
// The manifest's drawing vocabulary: the paints and shapes of an image's indented lines.
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/manifest.h"

namespace assetgen {

/// A colour, each channel 0..1.
struct Colour {
    double r = 0, g = 0, b = 0, a = 1;
    bool operator==(const Colour&) const = default;
};

/// One colour stop of a gradient; offset 0..1 along it.
struct GradientStop {
    double offset = 0;
    Colour colour;
};

/// What a shape or text is painted with; coordinates are canvas pixels (origin top-left).
struct Paint {
    enum class Type { None, Solid, Linear, Radial };
    Type type = Type::None;
    Colour colour;                ///< Solid
    double x1 = 0, y1 = 0;        ///< Linear start, Radial centre
    double x2 = 0, y2 = 0;        ///< Linear end
    double radius = 0;            ///< Radial
    std::vector<GradientStop> stops;
};

/// One drawing op of an image, already checked.
struct DrawOp {
    std::string name;             ///< "fill", "stroke", "origin", "background", "rect", "rrect", "circle", ...
    std::vector<double> numbers;  ///< the op's numbers in order (stroke: its width)
    Paint paint;                  ///< fill, stroke, background
    std::string text;             ///< emoji: the glyph; text: the label
    int line = 0;                 ///< line in the manifest file
};

/// A mistake in a manifest line: "what is wrong" and the line to blame.
struct Mistake {
    int line = 0;
    std::string message;
};

/// Reads the drawing lines of an image entry as ops, in order; each line that is not a valid op
/// is left out and added to `mistakes`.
std::vector<DrawOp> parseDrawing(const eng::ManifestEntry& image, std::vector<Mistake>& mistakes);

} // namespace assetgen
