#pragma once
// The asset manifest: every file the game loads, and the check of a directory against it.
#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

namespace eng {

/// A colour of the manifest, each channel 0..1.
struct ManifestColour {
    double r = 0, g = 0, b = 0, a = 1;
    bool operator==(const ManifestColour&) const = default;
};

/// One colour stop of a gradient; offset 0..1 along it.
struct GradientStop {
    double offset = 0;
    ManifestColour colour;
};

/// What a shape or text is painted with; coordinates are canvas pixels (origin top-left).
struct Paint {
    enum class Type { None, Solid, Linear, Radial };
    Type type = Type::None;
    ManifestColour colour;        ///< Solid
    double x1 = 0, y1 = 0;        ///< Linear start, Radial centre
    double x2 = 0, y2 = 0;        ///< Linear end
    double radius = 0;            ///< Radial
    std::vector<GradientStop> stops;
};

/// One drawing op below an image line, already checked.
struct DrawOp {
    std::string name;             ///< "fill", "stroke", "background", "rect", "rrect", "circle", ...
    std::vector<double> numbers;  ///< the op's numbers in order (stroke: its width)
    Paint paint;                  ///< fill, stroke, background
    std::string text;             ///< emoji: the glyph; text: the label
    int line = 0;                 ///< line in the manifest file
};

/// One file of the pack as the manifest lists it.
struct ManifestEntry {
    enum class Kind { Image, Sound, Particles };
    Kind kind = Kind::Image;
    std::string file;               ///< its name in the pack
    std::string source;             ///< the manifest file it is listed in
    int line = 0;                   ///< its line there
    int width = 0, height = 0;      ///< Image: size in pixels
    std::vector<DrawOp> ops;        ///< Image: what to draw, in order
    std::vector<std::string> args;  ///< Sound: KIND and its argument; Particles: PRESET, then KEY=VALUE fields
};

/// Parses manifest text; `source` names it in messages. Every mistake is written to `errors`
/// as "SOURCE:LINE: message"; nullopt when there was any.
std::optional<std::vector<ManifestEntry>> parseManifest(std::string_view text, const std::string& source,
                                                        std::ostream& errors);
/// Reads one manifest file (e.g. the pack's manifest.txt); nullopt, with messages, when it is
/// unreadable or has mistakes.
std::optional<std::vector<ManifestEntry>> loadManifest(const std::string& path, std::ostream& errors);
/// Reads every *.txt of a manifest directory in name order, as one manifest (a file listed twice
/// across them is a mistake).
std::optional<std::vector<ManifestEntry>> loadManifestDir(const std::string& dir, std::ostream& errors);

/// Lists on `out`, one a line, each manifest file that `dir` lacks or holds empty, and each image
/// that is unreadable or not of the manifest's pixel size. Returns 0 when nothing is wrong, else 1.
int checkAssets(const std::string& dir, const std::vector<ManifestEntry>& manifest, std::ostream& out);

/// The pixel size of a PNG or JPEG file read from its header; nullopt when it is neither.
std::optional<std::pair<int, int>> imageFileSize(const std::string& path);

} // namespace eng
