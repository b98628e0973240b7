// Pictures to bytes: the encoding that costs fewest bytes for what a picture holds.
//
// A .png becomes a palette PNG (libimagequant, dithered) when 256 colours reach
// kPaletteQualityMin, else a true-colour PNG. A .jpg, and an opaque .png whose JPEG is smaller,
// becomes a baseline JPEG (one scan). The game's decoders read a picture by its content, not by
// its name, so a .png may hold a JPEG.
#include <algorithm>
#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <jpeglib.h>
#include <libimagequant.h>
#include <memory>
#include <optional>
#include <png.h>

#include "encode.h"

namespace assetgen {
namespace {

// libimagequant's quality (0..100, like JPEG's): a palette must reach the lower figure, and
// stops adding colours at the upper.
constexpr int kPaletteQualityMin = 80, kPaletteQualityMax = 96;

// JPEG quality per scale: at 2x a JPEG's ringing is half as wide on screen, so it may be lower,
// and its colour at half resolution is still one colour sample per point (see jpegBytes).
int jpegQuality(int scale) { return scale >= 2 ? 80 : 84; }

using Bytes = std::vector<unsigned char>;

// Straight (not premultiplied) R, G, B, A rows of a cairo ARGB32 surface.
Bytes straightRgba(cairo_surface_t* s) {
    const int w = cairo_image_surface_get_width(s), h = cairo_image_surface_get_height(s);
    const int stride = cairo_image_surface_get_stride(s);
    const unsigned char* data = cairo_image_surface_get_data(s);
    Bytes out(size_t(w) * h * 4);
    for (int y = 0; y < h; ++y) {
        const uint32_t* px = reinterpret_cast<const uint32_t*>(data + size_t(y) * stride);
        unsigned char* o = out.data() + size_t(y) * w * 4;
        for (int x = 0; x < w; ++x, o += 4) {
            const uint32_t p = px[x];
            const unsigned a = p >> 24;
            auto un = [a](unsigned c) { return a == 0 ? 0u : std::min(255u, (c * 255 + a / 2) / a); };
            o[0] = static_cast<unsigned char>(un((p >> 16) & 0xff));
            o[1] = static_cast<unsigned char>(un((p >> 8) & 0xff));
            o[2] = static_cast<unsigned char>(un(p & 0xff));
            o[3] = static_cast<unsigned char>(a);
        }
    }
    return out;
}

bool opaque(const Bytes& rgba) {
    for (size_t i = 3; i < rgba.size(); i += 4)
        if (rgba[i] != 255) return false;
    return true;
}

// A PNG of `rows` through libpng at its strongest compression: with a `palette`, rows of
// one-byte indices written at `depth` bits per pixel; without, rows of 8-bit RGBA.
Bytes pngBytes(int w, int h, const std::vector<const unsigned char*>& rows, const liq_palette* palette, int depth,
               int line) {
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    Bytes out;
    if (!info || setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        throw Failure(line, "cannot encode the PNG");
    }
    png_set_write_fn(
        png, &out,
        [](png_structp p, png_bytep data, png_size_t n) {
            auto* o = static_cast<Bytes*>(png_get_io_ptr(p));
            o->insert(o->end(), data, data + n);
        },
        nullptr);
    png_set_compression_level(png, 9);
    png_set_compression_mem_level(png, 9);
    if (palette) {
        png_set_IHDR(png, info, w, h, depth, PNG_COLOR_TYPE_PALETTE, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                     PNG_FILTER_TYPE_DEFAULT);
        png_color colours[256];
        png_byte alpha[256];
        int lastTranslucent = -1;
        for (unsigned i = 0; i < palette->count; ++i) {
            colours[i] = {palette->entries[i].r, palette->entries[i].g, palette->entries[i].b};
            alpha[i] = palette->entries[i].a;
            if (alpha[i] != 255) lastTranslucent = int(i);
        }
        png_set_PLTE(png, info, colours, int(palette->count));
        if (lastTranslucent >= 0) png_set_tRNS(png, info, alpha, lastTranslucent + 1, nullptr);
        png_set_filter(png, PNG_FILTER_TYPE_BASE, PNG_FILTER_NONE);  // filters rarely pay on palette rows
    } else {
        png_set_IHDR(png, info, w, h, 8, PNG_COLOR_TYPE_RGBA, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                     PNG_FILTER_TYPE_DEFAULT);
    }
    png_write_info(png, info);
    if (palette && depth < 8) png_set_packing(png);
    for (const unsigned char* row : rows) png_write_row(png, row);
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);
    return out;
}

Bytes truecolourPng(const Bytes& rgba, int w, int h, int line) {
    std::vector<const unsigned char*> rows(h);
    for (int y = 0; y < h; ++y) rows[y] = rgba.data() + size_t(y) * w * 4;
    return pngBytes(w, h, rows, nullptr, 8, line);
}

struct LiqDeleter {
    void operator()(liq_attr* a) const { liq_attr_destroy(a); }
    void operator()(liq_image* i) const { liq_image_destroy(i); }
    void operator()(liq_result* r) const { liq_result_destroy(r); }
};

// A palette PNG, or nothing when no palette of 256 colours reaches the quality asked for.
std::optional<Bytes> palettePng(const Bytes& rgba, int w, int h, int line) {
    std::unique_ptr<liq_attr, LiqDeleter> attr(liq_attr_create());
    liq_set_quality(attr.get(), kPaletteQualityMin, kPaletteQualityMax);
    liq_set_speed(attr.get(), 6);
    std::unique_ptr<liq_image, LiqDeleter> image(liq_image_create_rgba(attr.get(), rgba.data(), w, h, 0));
    if (!image) return std::nullopt;
    liq_result* raw = nullptr;
    if (liq_image_quantize(image.get(), attr.get(), &raw) != LIQ_OK) return std::nullopt;
    std::unique_ptr<liq_result, LiqDeleter> result(raw);
    liq_set_dithering_level(result.get(), 1.0f);
    Bytes indices(size_t(w) * h);
    if (liq_write_remapped_image(result.get(), image.get(), indices.data(), indices.size()) != LIQ_OK)
        return std::nullopt;
    const liq_palette* palette = liq_get_palette(result.get());
    const int depth = palette->count <= 2 ? 1 : palette->count <= 4 ? 2 : palette->count <= 16 ? 4 : 8;
    std::vector<const unsigned char*> rows(h);
    for (int y = 0; y < h; ++y) rows[y] = indices.data() + size_t(y) * w;
    return pngBytes(w, h, rows, palette, depth, line);
}

struct JpegError {
    jpeg_error_mgr mgr;
    std::jmp_buf jump;
};

// A baseline JPEG of the straight RGBA rows flattened onto white (a JPEG has no transparency);
// `fullChroma` keeps colour at full resolution, else at half each way (saturated edges fringe).
Bytes jpegBytes(const Bytes& rgba, int w, int h, int quality, bool fullChroma, int line) {
    Bytes row(size_t(w) * 3);
    jpeg_compress_struct cinfo{};
    JpegError err{};
    cinfo.err = jpeg_std_error(&err.mgr);
    err.mgr.error_exit = [](j_common_ptr c) { std::longjmp(reinterpret_cast<JpegError*>(c->err)->jump, 1); };
    unsigned char* out = nullptr;
    unsigned long outSize = 0;
    if (setjmp(err.jump)) {
        jpeg_destroy_compress(&cinfo);
        std::free(out);
        throw Failure(line, "cannot encode the JPEG");
    }
    jpeg_create_compress(&cinfo);
    jpeg_mem_dest(&cinfo, &out, &outSize);
    cinfo.image_width = w;
    cinfo.image_height = h;
    cinfo.input_components = 3;
    cinfo.in_color_space = JCS_RGB;
    jpeg_set_defaults(&cinfo);
    jpeg_set_quality(&cinfo, quality, TRUE);
    cinfo.optimize_coding = TRUE;
    if (fullChroma) cinfo.comp_info[0].h_samp_factor = cinfo.comp_info[0].v_samp_factor = 1;
    jpeg_start_compress(&cinfo, TRUE);
    for (int y = 0; y < h; ++y) {
        const unsigned char* p = rgba.data() + size_t(y) * w * 4;
        for (int x = 0; x < w; ++x, p += 4)
            for (int c = 0; c < 3; ++c) row[x * 3 + c] = static_cast<unsigned char>((p[c] * p[3] + 255 * (255 - p[3]) + 127) / 255);
        JSAMPROW rows[1] = {row.data()};
        jpeg_write_scanlines(&cinfo, rows, 1);
    }
    jpeg_finish_compress(&cinfo);
    jpeg_destroy_compress(&cinfo);
    Bytes bytes(out, out + outSize);
    std::free(out);
    return bytes;
}

} // namespace

std::vector<unsigned char> encodePicture(cairo_surface_t* surface, bool jpeg, int scale, int line) {
    cairo_surface_flush(surface);
    const int w = cairo_image_surface_get_width(surface), h = cairo_image_surface_get_height(surface);
    const Bytes rgba = straightRgba(surface);
    if (jpeg) return jpegBytes(rgba, w, h, jpegQuality(scale), scale == 1, line);
    Bytes png = palettePng(rgba, w, h, line).value_or(Bytes{});
    if (png.empty()) png = truecolourPng(rgba, w, h, line);
    if (opaque(rgba)) {
        Bytes j = jpegBytes(rgba, w, h, jpegQuality(scale), scale == 1, line);
        if (j.size() < png.size()) return j;
    }
    return png;
}

} // namespace assetgen
