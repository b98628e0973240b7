#include "pixman_renderer.h"

#include <png.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>

#include "engine/host.h"
#include "engine/texture.h"

namespace eng {

namespace {

// Multiplying by 257 maps both ends of the range exactly: 0 stays 0 and 255 becomes 65535.
uint16_t wide(int c) { return uint16_t(c * 257); }

// A colour premultiplied by `alpha` (0..255), in pixman's 16 bits a channel.
pixman_color_t premultiplied(Color c, int alpha) {
    // Adding 127 rounds to nearest: 200 at alpha 128 gives 25727 / 255 = 100. No channel can
    // exceed the alpha, as premultiplied colours require.
    return {wide((c.r * alpha + 127) / 255), wide((c.g * alpha + 127) / 255), wide((c.b * alpha + 127) / 255),
            wide(alpha)};
}

// Owns one reference to a pixman image and drops it at scope exit, so early returns leak nothing.
// Copying is forbidden because two owners would drop the same reference twice.
struct ImageRef {
    pixman_image_t* image = nullptr;
    explicit ImageRef(pixman_image_t* i) : image(i) {}
    ~ImageRef() { if (image) pixman_image_unref(image); }
    ImageRef(const ImageRef&) = delete;
    ImageRef& operator=(const ImageRef&) = delete;
};

// The tolerance absorbs float rounding from the transforms; it serves both for pixel positions and
// for matrix entries.
bool near(float a, float b) { return std::fabs(a - b) < 1e-3f; }

} // namespace

// Compares exactly, so even a tiny movement repaints. The generation catches new pixels behind an
// unchanged texture pointer; box is left out because it follows from the corners.
bool PixmanRenderer::Quad::operator==(const Quad& o) const {
    if (texture != o.texture || generation != o.generation || blend != o.blend) return false;
    for (int i = 0; i < 4; ++i) {
        const Vertex &a = v[i], &b = o.v[i];
        if (a.pos.x != b.pos.x || a.pos.y != b.pos.y || a.uv.x != b.uv.x || a.uv.y != b.uv.y ||
            !(a.color == b.color))
            return false;
    }
    return true;
}

PixmanRenderer::PixmanRenderer(int width, int height)
    : width_(std::max(1, width)), height_(std::max(1, height)),
      viewport_(fitSafeArea(width_, height_)),
      frame_(size_t(width_) * size_t(height_), 0xff000000u) {
    target_ = pixman_image_create_bits(PIXMAN_x8r8g8b8, width_, height_, frame_.data(), width_ * 4);
    pixman_region32_init(&damage_);
}

PixmanRenderer::~PixmanRenderer() {
    // These are C structs that own heap memory, which the vector would not free by itself.
    for (pixman_region32_t& r : visible_) pixman_region32_fini(&r);
    pixman_region32_fini(&damage_);
    pixman_image_unref(target_);
}

Color PixmanRenderer::pixel(int x, int y) const {
    if (x < 0 || y < 0 || x >= width_ || y >= height_) return {0, 0, 0, 0};
    uint32_t p = frame_[size_t(y) * size_t(width_) + size_t(x)];
    // The target format carries no alpha, so the top byte is ignored and the pixel is reported as
    // opaque.
    return {uint8_t(p >> 16), uint8_t(p >> 8), uint8_t(p), 255};
}

void PixmanRenderer::beginFrame(Color clear) {
    // shown_ stays as it is: endFrame needs it to find what changed.
    quads_.clear();
    clear_ = clear;
}

void PixmanRenderer::drawQuad(const Texture* texture, const Vertex (&corners)[4], Blend blend) {
    Quad q;
    q.texture = texture;
    q.blend = blend;
    const Color c = corners[0].color;
    bool opaque = blend == Blend::Alpha && c.a == 255 && (!texture || (c.r == 255 && c.g == 255 && c.b == 255));
    Vec2 solid0{0, 0}, solid1{1, 1};  // the opaque part, in the quad's coordinates 0..1
    if (texture) {
        const Bitmap& bitmap = texture->bitmap();
        if (!cropToBitmap(*texture, bitmap, corners, q.v)) return;  // nothing of it is visible
        q.generation = texture->generation();
        opaque = opaque && bitmap.solidWidth > 0;
        if (opaque) {
            solid0 = {float(bitmap.solidX) / float(bitmap.width), float(bitmap.solidY) / float(bitmap.height)};
            solid1 = {float(bitmap.solidX + bitmap.solidWidth) / float(bitmap.width),
                      float(bitmap.solidY + bitmap.solidHeight) / float(bitmap.height)};
        }
    } else {
        std::copy(std::begin(corners), std::end(corners), q.v);
    }
    if (q.v[0].color.a == 0) return;
    const bool backdrop = coversSafeArea(q.v);
    float x0 = 1e30f, y0 = 1e30f, x1 = -1e30f, y1 = -1e30f;
    for (Vertex& v : q.v) {
        v.pos = viewport_.toScreen(v.pos);
        x0 = std::min(x0, v.pos.x), x1 = std::max(x1, v.pos.x);
        y0 = std::min(y0, v.pos.y), y1 = std::max(y1, v.pos.y);
    }
    if (!(x1 > x0 && y1 > y0)) return;  // no area (or not a number)
    // One pixel of margin: filtered edges may reach half a pixel out.
    q.box = {int(std::max(0.0f, std::floor(x0) - 1)), int(std::max(0.0f, std::floor(y0) - 1)),
             int(std::min(float(width_), std::ceil(x1) + 1)), int(std::min(float(height_), std::ceil(y1) + 1))};
    if (q.box.x2 <= q.box.x1 || q.box.y2 <= q.box.y1) return;  // off the frame
    // A backdrop on a screen wider or taller than itself: its edge pixels go on to the frame's.
    q.extended = backdrop && (x0 > 0.5f || y0 > 0.5f || x1 < float(width_) - 0.5f || y1 < float(height_) - 0.5f);
    if (q.extended) q.box = {0, 0, width_, height_};
    // A quarter-turned picture covers only when all of it is opaque.
    const bool whole = solid0.x == 0 && solid0.y == 0 && solid1.x == 1 && solid1.y == 1;
    if (opaque && q.extended && whole) {
        q.cover = q.box;
    } else if (opaque && isUpright(q.v) && (whole || near(q.v[0].pos.y, q.v[1].pos.y))) {
        // Whole pixels whose centres lie inside the opaque part: sampled from it, never blended.
        // The quad is affine in its coordinates: corner 3 has (u0, v0), corner 1 (u1, v1).
        const Vertex &c1 = q.v[1], &c3 = q.v[3];
        auto at = [&](float u, float v) {
            const float fu = c1.uv.x == c3.uv.x ? 0 : (u - c3.uv.x) / (c1.uv.x - c3.uv.x);
            const float fv = c1.uv.y == c3.uv.y ? 0 : (v - c3.uv.y) / (c1.uv.y - c3.uv.y);
            return Vec2{c3.pos.x + (c1.pos.x - c3.pos.x) * fu, c3.pos.y + (c1.pos.y - c3.pos.y) * fv};
        };
        Vec2 a = at(std::max(solid0.x, std::min(c1.uv.x, c3.uv.x)), std::max(solid0.y, std::min(c1.uv.y, c3.uv.y)));
        Vec2 b = at(std::min(solid1.x, std::max(c1.uv.x, c3.uv.x)), std::min(solid1.y, std::max(c1.uv.y, c3.uv.y)));
        auto [sx0, sx1] = std::minmax(a.x, b.x);
        auto [sy0, sy1] = std::minmax(a.y, b.y);
        // One pixel in from each side: a picture at its own size is snapped by up to half a pixel.
        q.cover = {int(std::max(0.0f, std::ceil(sx0) + 1)), int(std::max(0.0f, std::ceil(sy0) + 1)),
                   int(std::min(float(width_), std::floor(sx1) - 1)),
                   int(std::min(float(height_), std::floor(sy1) - 1))};
    }
    quads_.push_back(q);
}

void PixmanRenderer::damage(const Quad& q) { changedBoxes_.push_back(q.box); }

void PixmanRenderer::endFrame() {
    changedBoxes_.clear();
    // The first frame, an invalidated one or a new clear colour needs a full repaint, because the
    // clear colour shows wherever no quad lies.
    if (!valid_ || !(clear_ == lastClear_)) {
        changedBoxes_.push_back({0, 0, width_, height_});
    } else {
        // Pixels outside every quad that differs keep the same quads over them, in the same order.
        size_t n = shown_.size(), m = quads_.size(), p = 0, s = 0;
        while (p < n && p < m && shown_[p] == quads_[p]) ++p;
        while (s < n - p && s < m - p && shown_[n - 1 - s] == quads_[m - 1 - s]) ++s;
        // p and s count the equal quads at the start and the end. A B C D against A X C D gives p
        // = 1 and s = 2, leaving only B and X. With equal counts the middle is compared pair by
        // pair, so unchanged quads between two moving ones add no damage.
        if (n == m) {
            for (size_t i = p; i < n - s; ++i)
                if (!(shown_[i] == quads_[i])) {
                    // The old box has to be restored and the new one painted.
                    damage(shown_[i]);
                    damage(quads_[i]);
                }
        } else {
            // With a quad added or removed the pairs no longer line up, so the whole middle of
            // both lists is damaged. A B C against A C still costs only B, because the end matches
            // C.
            for (size_t i = p; i < n - s; ++i) damage(shown_[i]);
            for (size_t i = p; i < m - s; ++i) damage(quads_[i]);
        }
    }
    // Many small changes (particles) cost more drawn through a clip of many rectangles, and more
    // to join, than drawn through the one box around them.
    pixman_region32_fini(&damage_);
    // The region joins overlapping boxes. With no boxes it is empty and the frame stays untouched.
    if (changedBoxes_.size() <= 8) {
        pixman_region32_init_rects(&damage_, changedBoxes_.data(), int(changedBoxes_.size()));
    } else {
        // More than eight boxes exist here, so the first is there to start from.
        pixman_box32_t all = changedBoxes_[0];
        for (const pixman_box32_t& b : changedBoxes_)
            all = {std::min(all.x1, b.x1), std::min(all.y1, b.y1), std::max(all.x2, b.x2), std::max(all.y2, b.y2)};
        pixman_region32_init_with_extents(&damage_, &all);
    }
    // Copied, not moved: quads drawn after this call are appended to quads_, and the next endFrame
    // compares the longer list with this one. The texture pointers in shown_ are only compared,
    // never followed.
    shown_ = quads_;
    lastClear_ = clear_;
    valid_ = true;
    const pixman_box32_t* e = pixman_region32_extents(&damage_);
    // The box around all damage: boxes (10, 10)-(20, 20) and (50, 10)-(60, 20) give 50 x 10 at
    // (10, 10).
    changed_ = pixman_region32_not_empty(&damage_) ? PixelRect{e->x1, e->y1, e->x2 - e->x1, e->y2 - e->y1} : PixelRect{};
    if (changed_.w <= 0) return;

    int boxes = 0;
    const pixman_box32_t* b = pixman_region32_rectangles(&damage_, &boxes);
    const pixman_color_t clear = premultiplied(clear_, 255);
    // The damage is wiped first, since translucent quads must blend onto the clear colour and not
    // onto the last frame.
    pixman_image_fill_boxes(PIXMAN_OP_SRC, target_, &clear, boxes, b);
    // Front to back, what each quad shows: the damage in its box that no opaque quad above it
    // covers. A quad under a full-screen picture costs nothing.
    if (visible_.size() < quads_.size()) {
        // The list only grows, so its regions are reused from frame to frame. New entries must be
        // initialised before pixman writes into them.
        size_t had = visible_.size();
        visible_.resize(quads_.size());
        for (size_t i = had; i < visible_.size(); ++i) pixman_region32_init(&visible_[i]);
    }
    pixman_region32_t covered;
    pixman_region32_init(&covered);
    // The last quad recorded is the topmost, so the walk starts there and gathers what is covered
    // on the way down.
    for (size_t i = quads_.size(); i-- > 0;) {
        const Quad& q = quads_[i];
        pixman_region32_t& v = visible_[i];
        pixman_region32_intersect_rect(&v, &damage_, q.box.x1, q.box.y1, unsigned(q.box.x2 - q.box.x1),
                                       unsigned(q.box.y2 - q.box.y1));
        if (pixman_region32_not_empty(&v) && pixman_region32_not_empty(&covered))
            pixman_region32_subtract(&v, &v, &covered);
        // Joined only after this quad's own visible part is known; earlier, the quad would hide
        // itself. The test also skips small quads whose inset cover came out inverted, which as an
        // unsigned size would be huge.
        if (q.cover.x2 > q.cover.x1 && q.cover.y2 > q.cover.y1)
            pixman_region32_union_rect(&covered, &covered, q.cover.x1, q.cover.y1, unsigned(q.cover.x2 - q.cover.x1),
                                       unsigned(q.cover.y2 - q.cover.y1));
    }
    pixman_region32_fini(&covered);
    // Painted in recording order, so each quad blends over those beneath it.
    for (size_t i = 0; i < quads_.size(); ++i) {
        if (!pixman_region32_not_empty(&visible_[i])) continue;
        // The clip lets the draw functions composite a quad's full box without touching pixels
        // outside the damage or under an opaque quad.
        pixman_image_set_clip_region32(target_, &visible_[i]);
        if (quads_[i].texture)
            drawImage(quads_[i]);
        else
            drawSolid(quads_[i]);
    }
    // Left in place, the last quad's clip would also cut the next frame's clear.
    pixman_image_set_clip_region32(target_, nullptr);
}

void PixmanRenderer::fillRect(const Quad& q, const pixman_color_t& colour, pixman_op_t op) {
    auto [xa, xb] = std::minmax({q.v[0].pos.x, q.v[2].pos.x});
    auto [ya, yb] = std::minmax({q.v[0].pos.y, q.v[2].pos.y});
    int x = int(std::lround(xa)), y = int(std::lround(ya));
    int w = int(std::lround(xb)) - x, h = int(std::lround(yb)) - y;
    if (q.extended) x = q.box.x1, y = q.box.y1, w = q.box.x2 - x, h = q.box.y2 - y;
    if (w <= 0 || h <= 0) return;
    ImageRef src(pixman_image_create_solid_fill(&colour));
    pixman_image_composite32(op, src.image, nullptr, target_, 0, 0, 0, 0, x, y, w, h);
}

void PixmanRenderer::drawSolid(const Quad& q) {
    const Color c = q.v[0].color;
    const pixman_color_t pc = premultiplied(c, c.a);
    const pixman_op_t op = q.blend == Blend::Additive ? PIXMAN_OP_ADD : PIXMAN_OP_OVER;
    if (isUpright(q.v)) {
        fillRect(q, pc, op);
        return;
    }
    ImageRef src(pixman_image_create_solid_fill(&pc));
    const Vec2 *v0 = &q.v[0].pos, *v1 = &q.v[1].pos, *v2 = &q.v[2].pos, *v3 = &q.v[3].pos;
    auto fixed = [](Vec2 p) { return pixman_point_fixed_t{pixman_double_to_fixed(p.x), pixman_double_to_fixed(p.y)}; };
    const pixman_triangle_t tris[2] = {{fixed(*v0), fixed(*v1), fixed(*v3)}, {fixed(*v1), fixed(*v2), fixed(*v3)}};
    pixman_composite_triangles(op, src.image, target_, PIXMAN_a8, 0, 0, 0, 0, 2, tris);
}

void PixmanRenderer::drawImage(const Quad& q) {
    const Bitmap& bm = q.texture->bitmap();
    if (bm.width <= 0 || bm.height <= 0) return;
    if (bm.uniform && isUpright(q.v)) {
        // One colour all over (a dimming layer): a fill, tinted and faded like the image.
        const Color c = q.v[0].color;
        const uint32_t p = bm.pixels[0];
        auto scale = [](uint32_t v, int by, int alpha) { return wide(int((v * uint32_t(by) * uint32_t(alpha) + 32512) / 65025)); };
        const pixman_color_t fill{scale(p >> 16 & 255, c.r, c.a), scale(p >> 8 & 255, c.g, c.a), scale(p & 255, c.b, c.a),
                                  scale(p >> 24, 255, c.a)};
        fillRect(q, fill, q.blend == Blend::Additive ? PIXMAN_OP_ADD : PIXMAN_OP_OVER);
        return;
    }
    // The part of the bitmap the quad's coordinates cover, in whole pixels.
    const Vertex &c0 = q.v[0], &c2 = q.v[2], &c3 = q.v[3];
    auto span = [](float a, float b, int size, int& lo, int& hi) {
        lo = std::clamp(int(std::lround(std::min(a, b) * float(size))), 0, size);
        hi = std::clamp(int(std::lround(std::max(a, b) * float(size))), 0, size);
    };
    int ix0, ix1, iy0, iy1;
    span(c3.uv.x, c2.uv.x, bm.width, ix0, ix1);
    span(c3.uv.y, c0.uv.y, bm.height, iy0, iy1);
    if (ix1 <= ix0 || iy1 <= iy0) return;
    uint32_t* bits = const_cast<uint32_t*>(bm.pixels.data()) + size_t(iy0) * size_t(bm.width) + size_t(ix0);
    const int sw = ix1 - ix0, sh = iy1 - iy0;
    ImageRef src(pixman_image_create_bits_no_clear(bm.opaque ? PIXMAN_x8r8g8b8 : PIXMAN_a8r8g8b8, sw, sh, bits,
                                                   bm.width * 4));
    if (!src.image) return;
    const Color c = q.v[0].color;
    const bool tinted = c.r != 255 || c.g != 255 || c.b != 255;
    if (tinted || q.blend == Blend::Additive) {
        // The colour scales each channel of the image: done once on the image's own pixels (a
        // particle's few hundred), so the transformed pass over the frame is a plain one.
        const pixman_color_t tint = premultiplied(c, c.a);
        ImageRef mask(pixman_image_create_solid_fill(&tint));
        pixman_image_set_component_alpha(mask.image, 1);
        scratch_.resize(size_t(sw) * size_t(sh));
        ImageRef tintedImage(pixman_image_create_bits_no_clear(PIXMAN_a8r8g8b8, sw, sh, scratch_.data(), sw * 4));
        pixman_image_composite32(PIXMAN_OP_SRC, src.image, mask.image, tintedImage.image, 0, 0, 0, 0, 0, 0, sw, sh);
        std::swap(src.image, tintedImage.image);
    }

    // Output = A * (sub-image pixel) + t.
    const float du = c2.uv.x - c3.uv.x, dv = c0.uv.y - c3.uv.y;
    if (du == 0 || dv == 0) return;
    const Vec2 eu = (c2.pos - c3.pos) * (1 / (du * float(bm.width)));
    const Vec2 ev = (c0.pos - c3.pos) * (1 / (dv * float(bm.height)));
    const double a00 = eu.x, a01 = ev.x, a10 = eu.y, a11 = ev.y;
    const Vec2 t = c3.pos + eu * (float(ix0) - c3.uv.x * float(bm.width)) + ev * (float(iy0) - c3.uv.y * float(bm.height));
    const double det = a00 * a11 - a01 * a10;
    if (std::fabs(det) < 1e-9) return;

    int srcX = 0, srcY = 0;
    const bool identity = near(float(a00), 1) && near(float(a11), 1) && near(float(a01), 0) && near(float(a10), 0);
    if (identity) {
        // Upright at its natural size: snapped to whole pixels, a straight copy or blend of rows.
        srcX = -int(std::lround(t.x));
        srcY = -int(std::lround(t.y));
    } else {
        // Scaled, mirrored or turned: bilinear sampling, smooth on dense screens. A picture the
        // game itself scales over more than a quarter of the frame (a close-up growing) is
        // sampled nearest: it is moving, and bilinear over that much costs a frame's budget.
        const double i00 = a11 / det, i01 = -a01 / det, i10 = -a10 / det, i11 = a00 / det;
        pixman_transform_t m = {{
            {pixman_double_to_fixed(i00), pixman_double_to_fixed(i01), pixman_double_to_fixed(-(i00 * t.x + i01 * t.y))},
            {pixman_double_to_fixed(i10), pixman_double_to_fixed(i11), pixman_double_to_fixed(-(i10 * t.x + i11 * t.y))},
            {0, 0, pixman_fixed_1},
        }};
        pixman_image_set_transform(src.image, &m);
        const float natural = viewport_.scale / float(bm.scale);  // screen pixels a bitmap pixel at its own size
        const bool ownSize = near(std::fabs(float(a00)), natural) && near(std::fabs(float(a11)), natural) &&
                             near(float(a01), 0) && near(float(a10), 0);
        const bool large = int64_t(q.box.x2 - q.box.x1) * (q.box.y2 - q.box.y1) * 4 > int64_t(width_) * height_;
        pixman_image_set_filter(src.image, large && !ownSize ? PIXMAN_FILTER_NEAREST : PIXMAN_FILTER_BILINEAR, nullptr, 0);
    }

    if (q.extended) pixman_image_set_repeat(src.image, PIXMAN_REPEAT_PAD);
    const int x = q.box.x1, y = q.box.y1, w = q.box.x2 - q.box.x1, h = q.box.y2 - q.box.y1;
    const pixman_op_t op = q.blend == Blend::Additive ? PIXMAN_OP_ADD : PIXMAN_OP_OVER;
    if (tinted || q.blend == Blend::Additive || c.a == 255) {
        pixman_image_composite32(op, src.image, nullptr, target_, x + srcX, y + srcY, 0, 0, x, y, w, h);
        return;
    }
    const pixman_color_t alpha{0, 0, 0, wide(c.a)};
    ImageRef mask(pixman_image_create_solid_fill(&alpha));
    pixman_image_composite32(op, src.image, mask.image, target_, x + srcX, y + srcY, 0, 0, x, y, w, h);
}

bool writePng(const std::string& path, const uint32_t* pixels, int width, int height, int stride) {
    // Closes the file on each return path, including those reached through setjmp.
    std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(std::fopen(path.c_str(), "wb"), std::fclose);
    if (!file) {
        std::fprintf(stderr, "%s: cannot write %s\n", kAppName, path.c_str());
        return false;
    }
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    // libpng reports errors by jumping back here, so a failure in the calls below also ends in
    // this branch. A null png leaves info null, which keeps setjmp from being reached without a
    // struct.
    if (!info || setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        std::fprintf(stderr, "%s: cannot write %s\n", kAppName, path.c_str());
        return false;
    }
    png_init_io(png, file.get());
    // Speed over size: a shot is written in the time of a few frames.
    png_set_compression_level(png, 1);
    // One fixed filter spares libpng from choosing among several for each row.
    png_set_filter(png, 0, PNG_FILTER_SUB);
    png_set_IHDR(png, info, png_uint_32(width), png_uint_32(height), 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    png_set_bgr(png);                          // little-endian words are B, G, R, X in memory
    png_set_filler(png, 0, PNG_FILLER_AFTER);  // and the X is dropped
    for (int y = 0; y < height; ++y)
        png_write_row(png, reinterpret_cast<png_const_bytep>(pixels + size_t(y) * size_t(stride)));
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    // Buffered bytes may fail to reach a full disk only now; the automatic close would discard
    // that error.
    if (std::fflush(file.get()) != 0) {
        std::fprintf(stderr, "%s: cannot write %s\n", kAppName, path.c_str());
        return false;
    }
    return true;
}

} // namespace eng
