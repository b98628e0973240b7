// Images: the manifest's drawing ops on a cairo canvas, text and emoji through pango.
#include <algorithm>
#include <cairo.h>
#include <cmath>
#include <cstdio>
#include <memory>
#include <numbers>
#include <pango/pangocairo.h>

#include "assetgen.h"
#include "encode.h"

namespace assetgen {
namespace {

// Each destroy call drops one reference. A context holds its own reference to the source set on
// it, so a Pattern may go out of scope while it is still the current source.
struct CairoDeleter {
    void operator()(cairo_t* c) const { cairo_destroy(c); }
    void operator()(cairo_surface_t* s) const { cairo_surface_destroy(s); }
    void operator()(cairo_pattern_t* p) const { cairo_pattern_destroy(p); }
};
using Canvas = std::unique_ptr<cairo_t, CairoDeleter>;
using Surface = std::unique_ptr<cairo_surface_t, CairoDeleter>;
using Pattern = std::unique_ptr<cairo_pattern_t, CairoDeleter>;

struct GObjectDeleter {
    void operator()(void* p) const { g_object_unref(p); }
};
using Layout = std::unique_ptr<PangoLayout, GObjectDeleter>;

// Returns null for a paint of type None, which callers test to skip the fill or stroke altogether.
// Only the gradient types reach the colour stops below.
Pattern makePattern(const Paint& p) {
    cairo_pattern_t* pat = nullptr;
    switch (p.type) {
    case Paint::Type::None: return nullptr;
    case Paint::Type::Solid: return Pattern(cairo_pattern_create_rgba(p.colour.r, p.colour.g, p.colour.b, p.colour.a));
    case Paint::Type::Linear: pat = cairo_pattern_create_linear(p.x1, p.y1, p.x2, p.y2); break;
    // Both circles share one centre and the inner one has radius 0, so offset 0 is the centre and
    // offset 1 is the rim.
    case Paint::Type::Radial: pat = cairo_pattern_create_radial(p.x1, p.y1, 0, p.x1, p.y1, p.radius); break;
    }
    for (const auto& s : p.stops)
        cairo_pattern_add_color_stop_rgba(pat, s.offset, s.colour.r, s.colour.g, s.colour.b, s.colour.a);
    return Pattern(pat);
}

Paint solid(double r, double g, double b) {
    Paint p;
    p.type = Paint::Type::Solid;
    p.colour = {r, g, b, 1};
    return p;
}

// What the state ops set; the shape ops read it.
struct Pen {
    // Until an op says otherwise shapes are filled black with no outline, so a lone rect comes out
    // solid black.
    Paint fill = solid(0, 0, 0);
    Paint stroke;                    // none
    double width = 1;
};

// Fills then strokes the current path with the pen, and clears the path.
void paintPath(cairo_t* cr, const Pen& pen, bool fill = true) {
    if (auto f = makePattern(pen.fill); f && fill) {
        cairo_set_source(cr, f.get());
        cairo_fill_preserve(cr);
    }
    if (auto s = makePattern(pen.stroke)) {
        cairo_set_source(cr, s.get());
        cairo_set_line_width(cr, pen.width);
        cairo_stroke_preserve(cr);
    }
    // The fill and the stroke both preserve the path, so without this the next op would paint this
    // shape again.
    cairo_new_path(cr);
}

void roundedRect(cairo_t* cr, double x, double y, double w, double h, double r) {
    // A corner can't be larger than half the shorter side: 100 x 20 with r = 15 gets r = 10, which
    // gives fully round ends.
    r = std::min({r, w / 2, h / 2});
    const double q = std::numbers::pi / 2;
    cairo_new_sub_path(cr);
    // With y growing downwards, angles turn clockwise on screen. This is the top right corner,
    // from straight up to straight right; cairo joins each following arc to the last with a line,
    // which draws the sides.
    cairo_arc(cr, x + w - r, y + r, r, -q, 0);
    cairo_arc(cr, x + w - r, y + h - r, r, 0, q);
    cairo_arc(cr, x + r, y + h - r, r, q, 2 * q);
    cairo_arc(cr, x + r, y + r, r, 2 * q, 3 * q);
    cairo_close_path(cr);
}

double rad(double degrees) { return degrees * std::numbers::pi / 180; }

// A one-line pango layout of `text` in `font` at `px` pixels; throws when a glyph is missing.
Layout makeLayout(cairo_t* cr, const std::string& text, const char* font, double px, int line) {
    Layout layout(pango_cairo_create_layout(cr));
    PangoFontDescription* desc = pango_font_description_from_string(font);
    // An absolute size is in pixels rather than points, and pango counts in 1/PANGO_SCALE units.
    // The floor of 1 keeps a tiny or zero size from reaching pango.
    pango_font_description_set_absolute_size(desc, std::max(px, 1.0) * PANGO_SCALE);
    pango_layout_set_font_description(layout.get(), desc);
    pango_font_description_free(desc);
    pango_layout_set_text(layout.get(), text.c_str(), -1);
    // Pango would otherwise draw a box in place of the missing glyph, so a lacking font has to be
    // caught here.
    if (pango_layout_get_unknown_glyphs_count(layout.get()) > 0)
        throw Failure(line, "no font has a glyph for '" + text + "'");
    return layout;
}

void drawEmoji(cairo_t* cr, const DrawOp& op) {
    double cx = op.numbers[0], cy = op.numbers[1], size = op.numbers[2];
    Layout layout = makeLayout(cr, op.text, "Noto Color Emoji", size, op.line);
    // Fit the glyph's ink into a size x size square centred on (cx, cy).
    PangoRectangle ink;
    pango_layout_get_extents(layout.get(), &ink, nullptr);
    double w = ink.width / double(PANGO_SCALE), h = ink.height / double(PANGO_SCALE);
    if (w <= 0 || h <= 0) throw Failure(op.line, "'" + op.text + "' draws nothing");
    // The longer side decides, so the proportions hold: ink of 60 x 50 with size 48 gives k = 0.8
    // and is drawn 48 x 40.
    double k = size / std::max(w, h);
    cairo_save(cr);
    cairo_translate(cr, cx, cy);
    cairo_scale(cr, k, k);
    // Transforms apply to the drawing in reverse order of these calls: the ink's centre moves to
    // the origin, is scaled there, and then goes to (cx, cy). The ink's own offset must be taken
    // off too, as it need not start at 0.
    cairo_translate(cr, -(ink.x / double(PANGO_SCALE) + w / 2), -(ink.y / double(PANGO_SCALE) + h / 2));
    pango_cairo_show_layout(cr, layout.get());
    cairo_restore(cr);
}

// Text centred on (cx, cy): the outline (if any) under the fill, so it does not thin the letters.
void drawText(cairo_t* cr, const Pen& pen, const std::string& text, double cx, double cy, double px, int line) {
    Layout layout = makeLayout(cr, text, "Sans Bold", px, line);
    PangoRectangle ink, logical;
    pango_layout_get_extents(layout.get(), &ink, &logical);
    // Across, the logical box counts, with the spacing around the letters; down, the ink counts,
    // so the visible letters sit in the middle. A logical box starting at 0 and 40 pixels wide,
    // centred on cx = 100, starts at x = 80.
    double x = cx - (logical.x + logical.width / 2.0) / PANGO_SCALE;
    double y = cy - (ink.y + ink.height / 2.0) / PANGO_SCALE;
    cairo_move_to(cr, x, y);
    pango_cairo_layout_path(cr, layout.get());
    if (auto s = makePattern(pen.stroke)) {
        cairo_set_source(cr, s.get());
        cairo_set_line_width(cr, pen.width * 2);  // half of it hides under the fill
        cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
        cairo_stroke_preserve(cr);
    }
    if (auto f = makePattern(pen.fill)) {
        cairo_set_source(cr, f.get());
        cairo_fill_preserve(cr);
    }
    cairo_new_path(cr);
}

// Runs one op: state ops change the pen or the origin for the ops after them, and shape ops build
// a path and hand it to paintPath. Numbers are read by position, so an op must come with at least
// as many as its branch uses.
void drawOp(cairo_t* cr, Pen& pen, const DrawOp& op) {
    const auto& n = op.numbers;
    const std::string& name = op.name;
    if (name == "fill") {
        pen.fill = op.paint;
    } else if (name == "stroke") {
        pen.stroke = op.paint;
        // A stroke op without a number changes only the paint and keeps the width set before.
        if (!n.empty()) pen.width = n[0];
    } else if (name == "origin") {
        // Moves add up and last for the rest of the image: origin 10 0 given twice puts later
        // shapes 20 to the right. Gradient coordinates move along, as they are read in the space
        // current when the source is set.
        cairo_translate(cr, n[0], n[1]);
    } else if (name == "background") {
        if (auto p = makePattern(op.paint)) {
            cairo_set_source(cr, p.get());
            // Covers the whole canvas wherever the origin is.
            cairo_paint(cr);
        }
    } else if (name == "rect") {
        cairo_rectangle(cr, n[0], n[1], n[2], n[3]);
        paintPath(cr, pen);
    } else if (name == "rrect") {
        roundedRect(cr, n[0], n[1], n[2], n[3], n[4]);
        paintPath(cr, pen);
    } else if (name == "circle") {
        cairo_new_sub_path(cr);
        cairo_arc(cr, n[0], n[1], n[2], 0, 2 * std::numbers::pi);
        cairo_close_path(cr);
        paintPath(cr, pen);
    } else if (name == "ellipse") {
        // A zero scale can't be inverted and would put the context into a lasting error state, so
        // an ellipse without area is skipped.
        if (n[2] <= 0 || n[3] <= 0) return;
        cairo_save(cr);
        cairo_translate(cr, n[0], n[1]);
        cairo_scale(cr, n[2], n[3]);
        cairo_new_sub_path(cr);
        cairo_arc(cr, 0, 0, 1, 0, 2 * std::numbers::pi);
        cairo_close_path(cr);
        cairo_restore(cr);  // the path keeps its shape; the stroke width stays in pixels
        paintPath(cr, pen);
    } else if (name == "poly" || name == "line") {
        cairo_move_to(cr, n[0], n[1]);
        // The first pair is the starting point, so six numbers make one move and two lines. A
        // leftover single number is not read.
        for (size_t k = 2; k + 1 < n.size(); k += 2) cairo_line_to(cr, n[k], n[k + 1]);
        if (name == "poly") {
            cairo_close_path(cr);
            paintPath(cr, pen);
        } else {
            paintPath(cr, pen, false);
        }
    } else if (name == "arc") {
        // The fill covers the part cut off by the chord; the outline follows the curve only.
        cairo_new_sub_path(cr);
        // Angles are in degrees, with 0 pointing right and growing clockwise on screen. Cairo
        // raises an end below the start by full turns, so 270 to 90 runs from the top through the
        // right to the bottom.
        cairo_arc(cr, n[0], n[1], n[2], rad(n[3]), rad(n[4]));
        cairo_close_path(cr);
        paintPath(cr, Pen{pen.fill, Paint{}, pen.width});
        cairo_new_sub_path(cr);
        // The path is built again because paintPath cleared it, and this time it stays open so
        // that the chord gets no outline.
        cairo_arc(cr, n[0], n[1], n[2], rad(n[3]), rad(n[4]));
        paintPath(cr, pen, false);
    } else if (name == "emoji") {
        drawEmoji(cr, op);
    } else if (name == "text") {
        drawText(cr, pen, op.text, n[0], n[1], n[2], op.line);
    } else {
        throw Failure(op.line, "the generator cannot draw '" + name + "'");
    }
    // An error stays on the context and turns later drawing into nothing, so checking after each
    // op blames the line that caused it.
    if (cairo_status(cr) != CAIRO_STATUS_SUCCESS)
        throw Failure(op.line, std::string("drawing failed: ") + cairo_status_to_string(cairo_status(cr)));
}

// A card that says which file belongs here: a rounded rectangle in a colour of the name.
void drawPlaceholder(cairo_t* cr, const eng::ManifestEntry& e) {
    uint32_t h = 2166136261u;
    // The colour depends only on the file name, so a placeholder looks the same on every run. The
    // unsigned arithmetic wraps around by design.
    for (unsigned char c : e.file) h = (h ^ c) * 16777619u;
    // Hue to RGB in six sectors: h % 360 = 90 gives hue 1.5, x = 0.5 and the row {x, 1, 0}. The
    // pastel step then lifts that to 0.725, 0.9, 0.55, light enough for the dark label.
    double hue = (h % 360) / 60.0, x = 1 - std::abs(std::fmod(hue, 2) - 1);
    double rgb[6][3] = {{1, x, 0}, {x, 1, 0}, {0, 1, x}, {0, x, 1}, {x, 0, 1}, {1, 0, x}};
    const double* c = rgb[static_cast<int>(hue) % 6];
    auto pastel = [](double v) { return 0.55 + 0.35 * v; };
    // The inset leaves room for the outer half of the outline, which would otherwise be cut off at
    // the canvas edge.
    double w = e.width, ht = e.height, inset = std::max(1.0, std::min(w, ht) * 0.04);
    roundedRect(cr, inset, inset, w - 2 * inset, ht - 2 * inset, std::min(w, ht) * 0.15);
    cairo_set_source_rgb(cr, pastel(c[0]), pastel(c[1]), pastel(c[2]));
    cairo_fill_preserve(cr);
    cairo_set_source_rgba(cr, 0, 0, 0, 0.45);
    cairo_set_line_width(cr, std::max(1.0, inset / 2));
    cairo_stroke(cr);

    Pen pen{solid(0.12, 0.12, 0.16), Paint{}, 1};
    std::string label = e.file, size = std::to_string(e.width) + "x" + std::to_string(e.height);
    // The name as large as fits across 90 % of the card, then the size under it.
    double px = std::min(ht * 0.22, 48.0);
    Layout probe = makeLayout(cr, label, "Sans Bold", px, e.line);
    int lw = 0, lh = 0;
    pango_layout_get_pixel_size(probe.get(), &lw, &lh);
    // Text width grows roughly in step with its size, so one measurement is enough. On a 200 x 100
    // card px starts at 22; a label measured 300 wide brings it to 22 * 180 / 300 = 13.2, while a
    // short one keeps 22.
    if (lw > 0) px = std::min(px, px * w * 0.9 / lw);
    drawText(cr, pen, label, w / 2, ht / 2 - px * 0.45, px, e.line);
    drawText(cr, pen, size, w / 2, ht / 2 + px * 0.75, px * 0.7, e.line);
}

// Compares the extension without regard to case, so "A.JPG" counts as a JPEG and a name without a
// dot does not.
bool isJpeg(const std::string& file) {
    auto dot = file.rfind('.');
    std::string ext = dot == std::string::npos ? "" : file.substr(dot);
    for (char& c : ext) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return ext == ".jpg" || ext == ".jpeg";
}

} // namespace

void makeImage(const eng::ManifestEntry& e, const std::vector<DrawOp>& ops, int scale, const std::string& path) {
    // The same ops at every scale: the canvas has `scale` pixels per manifest pixel.
    Surface surface(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, e.width * scale, e.height * scale));
    // Cairo reports failure through an error surface instead of a null pointer, so the status has
    // to be asked.
    if (cairo_surface_status(surface.get()) != CAIRO_STATUS_SUCCESS) throw Failure(e.line, "cannot make the canvas");
    {
        Canvas cr(cairo_create(surface.get()));
        // Ops keep working in manifest pixels: at scale 2 a 120 x 80 entry has a 240 x 160 canvas,
        // and a stroke of width 3 covers 6 pixels.
        cairo_scale(cr.get(), scale, scale);
        cairo_set_line_cap(cr.get(), CAIRO_LINE_CAP_ROUND);
        cairo_set_line_join(cr.get(), CAIRO_LINE_JOIN_ROUND);
        if (ops.empty()) {
            drawPlaceholder(cr.get(), e);
        } else {
            // One pen serves the whole list, so the order of ops matters: a fill or stroke holds
            // until the next one replaces it.
            Pen pen;
            for (const DrawOp& op : ops) drawOp(cr.get(), pen, op);
        }
    }
    // The context is gone by now, so drawing is finished before the pixels are read. The format
    // follows the entry's file name, not the output path.
    std::vector<unsigned char> bytes = encodePicture(surface.get(), isJpeg(e.file), scale, e.line);
    writeFileAtomic(path, bytes.data(), bytes.size());
}

// Draws in white on a transparent square; a shape other than "star" or "bar" becomes the soft dot.
std::vector<unsigned char> particleTexturePng(const std::string& shape, int size) {
    Surface surface(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, size, size));
    {
        Canvas cr(cairo_create(surface.get()));
        double c = size / 2.0;
        if (shape == "star") {
            // A four-pointed twinkle with a soft glow behind it.
            Pattern glow(cairo_pattern_create_radial(c, c, 0, c, c, c));
            cairo_pattern_add_color_stop_rgba(glow.get(), 0, 1, 1, 1, 0.8);
            cairo_pattern_add_color_stop_rgba(glow.get(), 1, 1, 1, 1, 0);
            cairo_set_source(cr.get(), glow.get());
            cairo_paint(cr.get());
            double r = c, k = size * 0.09;
            cairo_move_to(cr.get(), c, c - r);
            // Both control points lie at the same spot near the centre, which pulls each side
            // inwards between two tips. The four curves go from the top tip clockwise and back to
            // it.
            cairo_curve_to(cr.get(), c + k, c - k, c + k, c - k, c + r, c);
            cairo_curve_to(cr.get(), c + k, c + k, c + k, c + k, c, c + r);
            cairo_curve_to(cr.get(), c - k, c + k, c - k, c + k, c - r, c);
            cairo_curve_to(cr.get(), c - k, c - k, c - k, c - k, c, c - r);
            cairo_set_source_rgb(cr.get(), 1, 1, 1);
            cairo_fill(cr.get());
        } else if (shape == "bar") {
            // At size 100 the bar spans the full width from y = 30 to y = 70 with corners of
            // radius 8.
            roundedRect(cr.get(), 0, size * 0.3, size, size * 0.4, size * 0.08);
            cairo_set_source_rgb(cr.get(), 1, 1, 1);
            cairo_fill(cr.get());
        } else {
            Pattern dot(cairo_pattern_create_radial(c, c, 0, c, c, c));
            cairo_pattern_add_color_stop_rgba(dot.get(), 0, 1, 1, 1, 1);
            cairo_pattern_add_color_stop_rgba(dot.get(), 0.5, 1, 1, 1, 0.6);
            // A gradient's last stop carries on beyond its circle, so ending at alpha 0 also
            // leaves the corners of the square transparent.
            cairo_pattern_add_color_stop_rgba(dot.get(), 1, 1, 1, 1, 0);
            cairo_set_source(cr.get(), dot.get());
            cairo_paint(cr.get());
        }
    }
    std::vector<unsigned char> bytes;
    // Cairo hands over the PNG in pieces, which are appended in order. The lambda captures nothing
    // so that it converts to a plain C callback; the vector travels through the closure pointer.
    auto sink = [](void* closure, const unsigned char* data, unsigned int length) {
        auto* out = static_cast<std::vector<unsigned char>*>(closure);
        out->insert(out->end(), data, data + length);
        return CAIRO_STATUS_SUCCESS;
    };
    cairo_surface_write_to_png_stream(surface.get(), sink, &bytes);
    return bytes;
}

} // namespace assetgen
