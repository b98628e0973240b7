/*
 * Turns the text fields of drawing lines into checked ops. Control runs from parseDrawing through
 * parseOp, which picks the rules by op name, to parsePaint for colours and gradients, with number
 * and colour converting single fields. The helpers between report failure as a returned message,
 * where an empty string means success, and parseDrawing attaches the line number. An op may be
 * half filled when a check fails, so its contents count only after an empty message.
 */
#include "vocabulary.h"

#include <charconv>
#include <cmath>
#include <optional>

namespace assetgen {
namespace {

// The whole field must be one finite number: "12px" stops before the end, an empty field fails to
// convert, and "inf" or "nan" converts but is turned away by isfinite.
std::optional<double> number(const std::string& s) {
    double v = 0;
    const char* end = s.data() + s.size();
    auto [p, ec] = std::from_chars(s.data(), end, v);
    if (ec != std::errc{} || p != end || !std::isfinite(v)) return std::nullopt;
    return v;
}

std::optional<Colour> colour(const std::string& s) {
    if (s.size() != 7 && s.size() != 9) return std::nullopt;
    if (s[0] != '#') return std::nullopt;
    // Alpha starts at 1, so a six-digit colour is opaque: "#FF8000" gives 1, 128/255, 0 and 1.
    double ch[4] = {0, 0, 0, 1};
    for (size_t k = 0; k * 2 + 1 < s.size(); ++k) {
        unsigned v = 0;
        const char* first = s.data() + 1 + k * 2;
        // Both digits must be consumed; otherwise "1G" would pass as 1.
        auto [p, ec] = std::from_chars(first, first + 2, v, 16);
        if (ec != std::errc{} || p != first + 2) return std::nullopt;
        ch[k] = v / 255.0;
    }
    return Colour{ch[0], ch[1], ch[2], ch[3]};
}

// Reads a PAINT from fields[i..]; it always runs to the end of the line.
std::string parsePaint(const std::vector<std::string>& f, size_t i, Paint& paint) {
    if (i >= f.size()) return "missing paint (a colour, linear, radial or none)";
    const std::string& kind = f[i];
    if (kind == "none" || kind[0] == '#') {
        if (f.size() != i + 1) return "unexpected field after the colour: '" + f[i + 1] + "'";
        if (kind == "none") { paint.type = Paint::Type::None; return {}; }
        auto c = colour(kind);
        if (!c) return "bad colour '" + kind + "' (want #RRGGBB or #RRGGBBAA)";
        paint.type = Paint::Type::Solid;
        paint.colour = *c;
        return {};
    }
    // The coordinate count also fixes where the stops begin. A linear fill has i = 1, so it needs
    // at least 1 + 1 + 4 + 2 = 8 fields.
    size_t coords;
    if (kind == "linear") { paint.type = Paint::Type::Linear; coords = 4; }
    else if (kind == "radial") { paint.type = Paint::Type::Radial; coords = 3; }
    else return "unknown paint '" + kind + "' (a colour, linear, radial or none)";
    if (f.size() < i + 1 + coords + 2) return kind + " needs " + std::to_string(coords) + " numbers and at least two stops";
    double v[4] = {};
    for (size_t k = 0; k < coords; ++k) {
        auto n = number(f[i + 1 + k]);
        if (!n) return "bad number '" + f[i + 1 + k] + "'";
        v[k] = *n;
    }
    if (paint.type == Paint::Type::Linear) {
        paint.x1 = v[0]; paint.y1 = v[1]; paint.x2 = v[2]; paint.y2 = v[3];
    } else {
        paint.x1 = v[0]; paint.y1 = v[1]; paint.radius = v[2];
        if (paint.radius <= 0) return "a radial gradient needs a radius above 0";
    }
    for (size_t k = i + 1 + coords; k < f.size(); ++k) {
        auto colon = f[k].find(':');
        // "0.5:#FF0000" splits at its first colon into offset and colour; without a colon both
        // stay empty and the stop is refused.
        auto off = colon == std::string::npos ? std::nullopt : number(f[k].substr(0, colon));
        auto col = colon == std::string::npos ? std::nullopt : colour(f[k].substr(colon + 1));
        if (!off || !col || *off < 0 || *off > 1)
            return "bad gradient stop '" + f[k] + "' (want OFFSET:#RRGGBB, OFFSET 0 to 1)";
        paint.stops.push_back({*off, *col});
    }
    return {};
}

struct OpShape {
    const char* name;
    int numbers;    // fixed count, or -1 for a point list
    int minPoints;  // point lists: at least this many (x, y) pairs
    bool text;      // a text field follows the numbers
};

// Ops that take a paint are handled before this table is searched. A new shape needs a row here
// and its name in parseOp's unknown-op message.
constexpr OpShape kShapes[] = {
    {"rect", 4, 0, false},   {"rrect", 5, 0, false}, {"circle", 3, 0, false}, {"ellipse", 4, 0, false},
    {"arc", 5, 0, false},    {"poly", -1, 3, false}, {"line", -1, 2, false},  {"emoji", 3, 0, true},
    {"text", 3, 0, true},    {"origin", 2, 0, false},
};

// Expects at least the op name in f.
std::string parseOp(const std::vector<std::string>& f, DrawOp& op) {
    op.name = f[0];
    if (op.name == "fill" || op.name == "background") return parsePaint(f, 1, op.paint);
    if (op.name == "stroke") {
        // "stroke none" leaves numbers empty and the paint at its default None, so a stroke's
        // width may be absent.
        if (f.size() == 2 && f[1] == "none") return {};
        if (f.size() < 3) return "stroke needs a width and a paint, or none";
        auto w = number(f[1]);
        if (!w || *w <= 0) return "bad stroke width '" + f[1] + "' (a number above 0)";
        op.numbers.push_back(*w);
        return parsePaint(f, 2, op.paint);
    }
    const OpShape* shape = nullptr;
    for (const OpShape& s : kShapes)
        if (op.name == s.name) shape = &s;
    if (!shape)
        return "unknown drawing op '" + op.name +
               "' (fill, stroke, origin, background, rect, rrect, circle, ellipse, arc, poly, line, emoji, text)";
    // A text op with no fields after its name wraps this count around, but the exact field check
    // below returns before it is used.
    size_t count = f.size() - 1 - (shape->text ? 1 : 0);
    if (shape->numbers >= 0 && (f.size() - 1 != static_cast<size_t>(shape->numbers) + (shape->text ? 1 : 0)))
        return op.name + " needs " + std::to_string(shape->numbers) + " numbers" + (shape->text ? " and a text" : "");
    // "poly 0 0 10 0 10 10" has count 6: even, and just enough for three points.
    if (shape->numbers < 0 && (count % 2 != 0 || count < static_cast<size_t>(shape->minPoints) * 2))
        return op.name + " needs at least " + std::to_string(shape->minPoints) + " points (x y pairs)";
    for (size_t k = 1; k <= count; ++k) {
        auto n = number(f[k]);
        if (!n) return "bad number '" + f[k] + "'";
        op.numbers.push_back(*n);
    }
    if (shape->text) {
        op.text = f.back();
        if (op.text.empty()) return op.name + " needs a non-empty text";
        // Index 2 exists because both text ops take exactly three numbers.
        if (op.numbers[2] <= 0) return op.name + " size must be above 0";
    }
    // The count checks above make these indexes valid. Zero sizes are accepted here, unlike a text
    // size or stroke width.
    const auto& n = op.numbers;
    if ((op.name == "rect" || op.name == "rrect") && (n[2] < 0 || n[3] < 0)) return "width and height must not be negative";
    if (op.name == "rrect" && n[4] < 0) return "corner radius must not be negative";
    if ((op.name == "circle" || op.name == "arc") && n[2] < 0) return "radius must not be negative";
    if (op.name == "ellipse" && (n[2] < 0 || n[3] < 0)) return "radii must not be negative";
    return {};
}

} // namespace

// Mistakes are appended to what the list already holds, and reading goes on after a bad line, so
// one pass reports them all.
std::vector<DrawOp> parseDrawing(const eng::ManifestEntry& image, std::vector<Mistake>& mistakes) {
    std::vector<DrawOp> ops;
    for (const eng::ManifestLine& l : image.drawing) {
        DrawOp op;
        op.line = l.line;
        if (auto e = parseOp(l.fields, op); !e.empty()) mistakes.push_back({l.line, e});
        else ops.push_back(std::move(op));
    }
    return ops;
}

} // namespace assetgen
