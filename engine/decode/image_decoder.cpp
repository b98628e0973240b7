#include "image_decoder.h"

// jpeglib.h needs size_t and FILE declared before it.
#include <bit>
#include <csetjmp>
#include <cstdio>
#include <cstring>

#include <jpeglib.h>
#include <png.h>

#include "engine/manifest.h"
#include "engine/picture_file.h"

namespace eng {

namespace {

bool sideFits(long long w, long long h) {
    return w > 0 && h > 0 && w <= TextureCache::kMaxSide && h <= TextureCache::kMaxSide;
}

bool isPng(const std::vector<uint8_t>& b) { return b.size() >= 8 && png_sig_cmp(b.data(), 0, 8) == 0; }
bool isJpeg(const std::vector<uint8_t>& b) { return b.size() >= 3 && b[0] == 0xff && b[1] == 0xd8 && b[2] == 0xff; }

// libpng's simplified reading: the header first, then the whole image as straight RGBA rows.
std::optional<Image> decodePng(const std::vector<uint8_t>& bytes) {
    png_image png{};
    png.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_memory(&png, bytes.data(), bytes.size())) return std::nullopt;
    if (!sideFits(png.width, png.height)) {
        png_image_free(&png);
        return std::nullopt;
    }
    png.format = PNG_FORMAT_RGBA;
    Image image;
    image.width = int(png.width);
    image.height = int(png.height);
    image.rgba.resize(PNG_IMAGE_SIZE(png));
    if (!png_image_finish_read(&png, nullptr, image.rgba.data(), 0, nullptr)) {
        png_image_free(&png);
        return std::nullopt;
    }
    return image;
}

// libjpeg reports errors by calling error_exit, which must not return: it jumps back here.
struct JpegErrors {
    jpeg_error_mgr mgr;
    std::jmp_buf jump;
};

// Decodes a JPEG into 4-byte pixels in libjpeg-turbo's order `space` (RGBA or BGRA; it fills the
// alpha byte with 255), row after row into the buffer that `into(width, height)` returns.
template <typename Into>
bool decodeJpeg(const std::vector<uint8_t>& bytes, J_COLOR_SPACE space, Into into) {
    if (tooDearToDecode(bytes)) return false;  // too many scans: refused before libjpeg reads them
    jpeg_decompress_struct jpeg{};
    JpegErrors errors{};
    jpeg.err = jpeg_std_error(&errors.mgr);
    errors.mgr.error_exit = [](j_common_ptr c) { std::longjmp(reinterpret_cast<JpegErrors*>(c->err)->jump, 1); };
    errors.mgr.output_message = [](j_common_ptr) {};  // the caller names a picture it cannot use
    // Nothing with a destructor lives between setjmp and a longjmp back to it.
    if (setjmp(errors.jump)) {
        jpeg_destroy_decompress(&jpeg);
        return false;
    }
    jpeg_create_decompress(&jpeg);
    jpeg_mem_src(&jpeg, bytes.data(), static_cast<unsigned long>(bytes.size()));
    if (jpeg_read_header(&jpeg, TRUE) != JPEG_HEADER_OK || !sideFits(jpeg.image_width, jpeg.image_height)) {
        jpeg_destroy_decompress(&jpeg);
        return false;
    }
    jpeg.out_color_space = space;
    jpeg_start_decompress(&jpeg);
    uint8_t* rows = into(int(jpeg.output_width), int(jpeg.output_height));
    const size_t stride = size_t(jpeg.output_width) * 4;
    while (jpeg.output_scanline < jpeg.output_height) {
        JSAMPROW row = rows + stride * jpeg.output_scanline;
        jpeg_read_scanlines(&jpeg, &row, 1);
    }
    jpeg_finish_decompress(&jpeg);
    jpeg_destroy_decompress(&jpeg);
    return true;
}

std::optional<Image> decodeJpegImage(const std::vector<uint8_t>& bytes) {
    Image image;
    auto into = [&image](int w, int h) {
        image.width = w;
        image.height = h;
        image.rgba.resize(size_t(w) * size_t(h) * 4);
        return image.rgba.data();
    };
    if (!decodeJpeg(bytes, JCS_EXT_RGBA, into)) return std::nullopt;
    return image;
}

// A JPEG is opaque with nothing to trim: its BGRA bytes are the bitmap's ARGB words as they lie
// in a little-endian memory.
static_assert(std::endian::native == std::endian::little);
std::optional<Bitmap> decodeJpegBitmap(const std::vector<uint8_t>& bytes) {
    Bitmap b;
    b.opaque = true;
    auto into = [&b](int w, int h) {
        b.width = w;
        b.height = h;
        b.pixels.resize(size_t(w) * size_t(h));
        return reinterpret_cast<uint8_t*>(b.pixels.data());
    };
    if (!decodeJpeg(bytes, JCS_EXT_BGRA, into)) return std::nullopt;
    return b;
}

} // namespace

std::optional<Image> PngJpegDecoder::decodeFile(const std::string& path) {
    auto bytes = files_.read(path);
    if (!bytes) return std::nullopt;
    return decodeMemory(*bytes);
}

std::optional<Image> PngJpegDecoder::decodeMemory(const std::vector<uint8_t>& bytes) {
    if (isPng(bytes)) return decodePng(bytes);
    if (isJpeg(bytes)) return decodeJpegImage(bytes);
    return std::nullopt;
}

std::optional<std::pair<int, int>> PngJpegDecoder::readSize(const std::string& path) {
    return imageFileSize(path);
}

std::optional<Bitmap> PngJpegDecoder::decodeBitmap(const std::string& path) {
    auto bytes = files_.read(path);
    if (!bytes) return files_.refused(path) ? std::optional<Bitmap>(Bitmap{}) : std::nullopt;
    if (isJpeg(*bytes)) return decodeJpegBitmap(*bytes);
    auto image = decodeMemory(*bytes);
    if (!image) return std::nullopt;
    return makeBitmap(image->rgba.data(), image->width, image->height, size_t(image->width) * 4);
}

} // namespace eng
