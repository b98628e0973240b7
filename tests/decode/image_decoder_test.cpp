// Decoding pictures through libpng and libjpeg: the same pixels as SDL_image gives the desktop,
// and every picture bounded by its header before it is decoded.
#include <gtest/gtest.h>
#include <png.h>
#include <zlib.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "engine/decode/image_decoder.h"
#include "engine/sdl/sdl_image_decoder.h"
#include "tests/support/temp_dir.h"

using namespace eng;

namespace {

const TempDir scratch;

std::vector<uint8_t> readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

std::string writeFile(const std::string& name, const std::vector<uint8_t>& bytes) {
    std::string path = scratch.file(name);
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    return path;
}

// A w x h RGBA PNG whose pixel (x, y) is (x, y, x + y, 255 - x), written by libpng.
std::vector<uint8_t> pngBytes(int w, int h) {
    std::vector<uint8_t> rgba(size_t(w) * size_t(h) * 4);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            uint8_t* p = &rgba[(size_t(y) * size_t(w) + size_t(x)) * 4];
            p[0] = uint8_t(x), p[1] = uint8_t(y), p[2] = uint8_t(x + y), p[3] = uint8_t(255 - x);
        }
    png_image png{};
    png.version = PNG_IMAGE_VERSION;
    png.width = png_uint_32(w);
    png.height = png_uint_32(h);
    png.format = PNG_FORMAT_RGBA;
    png_alloc_size_t size = 0;
    EXPECT_TRUE(png_image_write_to_memory(&png, nullptr, &size, 0, rgba.data(), 0, nullptr));
    std::vector<uint8_t> out(size);
    EXPECT_TRUE(png_image_write_to_memory(&png, out.data(), &size, 0, rgba.data(), 0, nullptr));
    out.resize(size);
    return out;
}

// The PNG with its header changed to declare w x h (its checksum made right, its pixels not).
std::vector<uint8_t> pngDeclaring(std::vector<uint8_t> png, uint32_t w, uint32_t h) {
    auto be32 = [&png](size_t at, uint32_t v) {
        for (int i = 0; i < 4; ++i) png[at + size_t(i)] = uint8_t(v >> (24 - 8 * i));
    };
    be32(16, w);  // IHDR's data starts after the signature, its length and its type
    be32(20, h);
    be32(29, uint32_t(crc32(0, png.data() + 12, 17)));
    return png;
}

// The pack's pictures: PNGs from the generator and JPEG backdrops.
std::vector<std::string> packPictures() {
    std::vector<std::string> files;
    for (const auto& e : std::filesystem::recursive_directory_iterator(ASSET_PACK_DIR)) {
        std::string ext = e.path().extension().string();
        if (e.path().string().find(".assetgen-cache") == std::string::npos && (ext == ".png" || ext == ".jpg"))
            files.push_back(e.path().string());
    }
    std::sort(files.begin(), files.end());
    return files;
}

std::vector<uint8_t> jpegBytes() {
    for (const std::string& f : packPictures())
        if (f.ends_with(".jpg")) return readFile(f);
    ADD_FAILURE() << "the pack has no JPEG";
    return {};
}

TEST(PngJpegDecoder, DecodesFilesAndBytesToRgbaRowsFromTheTop) {
    PngJpegDecoder decoder;
    const std::vector<uint8_t> png = pngBytes(5, 3);
    for (const auto& image : {decoder.decodeMemory(png), decoder.decodeFile(writeFile("5x3.png", png))}) {
        ASSERT_TRUE(image);
        ASSERT_EQ(image->width, 5);
        ASSERT_EQ(image->height, 3);
        ASSERT_EQ(image->rgba.size(), 60u);
        const uint8_t* p = &image->rgba[(2 * 5 + 4) * 4];  // x 4, y 2
        EXPECT_EQ(std::vector<uint8_t>(p, p + 4), (std::vector<uint8_t>{4, 2, 6, 251}));
    }
    auto size = decoder.readSize(writeFile("5x3.png", png));
    EXPECT_EQ(size, (std::pair{5, 3}));
}

// What the headless runner shoots is what the desktop shows: every picture of the pack decodes
// as SDL_image decodes it, PNGs exactly, JPEGs (the same libjpeg, maybe another IDCT) within 2.
TEST(PngJpegDecoder, EveryPictureOfThePackDecodesAsSdlImageDecodesIt) {
    PngJpegDecoder ours;
    SdlImageDecoder sdl;
    const std::vector<std::string> files = packPictures();
    ASSERT_GT(files.size(), 100u);
    for (const std::string& f : files) {
        SCOPED_TRACE(f);
        auto a = ours.decodeBitmap(f), b = sdl.decodeBitmap(f);
        ASSERT_TRUE(a);
        ASSERT_TRUE(b);
        EXPECT_EQ(ours.readSize(f), sdl.readSize(f));
        ASSERT_EQ(std::tie(a->x, a->y, a->width, a->height, a->opaque, a->uniform),
                  std::tie(b->x, b->y, b->width, b->height, b->opaque, b->uniform));
        ASSERT_EQ(a->pixels.size(), b->pixels.size());
        const int tolerance = f.ends_with(".jpg") ? 2 : 0;
        int worst = 0;
        for (size_t i = 0; i < a->pixels.size(); ++i)
            for (int shift = 0; shift < 32; shift += 8)
                worst = std::max(worst, std::abs(int(a->pixels[i] >> shift & 255) - int(b->pixels[i] >> shift & 255)));
        EXPECT_LE(worst, tolerance);
    }
}

TEST(PngJpegDecoder, AJpegDecodesToOpaqueRgbaAsItsBitmapDoes) {
    PngJpegDecoder decoder;
    const std::vector<uint8_t> jpeg = jpegBytes();
    auto image = decoder.decodeMemory(jpeg);
    auto bitmap = decoder.decodeBitmap(writeFile("backdrop.jpg", jpeg));
    ASSERT_TRUE(image);
    ASSERT_TRUE(bitmap);
    ASSERT_EQ(bitmap->pixels.size(), size_t(image->width) * size_t(image->height));
    EXPECT_TRUE(bitmap->opaque);
    for (size_t i = 0; i < bitmap->pixels.size(); i += 997) {
        const uint8_t* p = &image->rgba[i * 4];
        EXPECT_EQ(bitmap->pixels[i], 0xff000000u | uint32_t(p[0]) << 16 | uint32_t(p[1]) << 8 | p[2]);
        EXPECT_EQ(p[3], 255);
    }
}

TEST(PngJpegDecoder, BadOrOversizedPicturesGiveNothing) {
    PngJpegDecoder decoder;
    std::vector<uint8_t> truncated = pngBytes(64, 64);
    truncated.resize(truncated.size() / 2);
    std::vector<uint8_t> jpegTruncated = jpegBytes();
    jpegTruncated.resize(200);
    // A JPEG's frame header with its height and width made 20000: refused before its scans are read.
    std::vector<uint8_t> jpegHuge = jpegBytes();
    for (size_t i = 2; i + 9 < jpegHuge.size(); ++i)
        if (jpegHuge[i] == 0xff && (jpegHuge[i + 1] == 0xc0 || jpegHuge[i + 1] == 0xc2)) {
            jpegHuge[i + 5] = 20000 >> 8, jpegHuge[i + 6] = 20000 & 255;
            jpegHuge[i + 7] = 20000 >> 8, jpegHuge[i + 8] = 20000 & 255;
            break;
        }
    const std::vector<uint8_t> small = pngBytes(2, 2);
    struct Case { const char* what; std::vector<uint8_t> bytes; };
    const Case cases[] = {
        {"empty", {}},
        {"text", {'n', 'o', 't', ' ', 'a', 'n', ' ', 'i', 'm', 'a', 'g', 'e'}},
        {"a GIF", {'G', 'I', 'F', '8', '9', 'a', 1, 0, 1, 0, 0, 0, 0}},
        {"a truncated PNG", truncated},
        {"a truncated JPEG", jpegTruncated},
        {"a PNG declaring 20000 x 20000", pngDeclaring(small, 20000, 20000)},
        {"a PNG one pixel wider than the limit", pngDeclaring(small, TextureCache::kMaxSide + 1, 2)},
        {"a JPEG declaring 20000 x 20000", jpegHuge},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_FALSE(decoder.decodeMemory(c.bytes));
        std::string path = writeFile("bad", c.bytes);
        EXPECT_FALSE(decoder.decodeFile(path));
        EXPECT_FALSE(decoder.decodeBitmap(path));
    }
    EXPECT_FALSE(decoder.decodeFile(scratch.file("no-such-picture.png")));
    EXPECT_FALSE(decoder.decodeBitmap(scratch.file("no-such-picture.png")));
    // The limit itself is allowed.
    auto wide = decoder.decodeMemory(pngBytes(TextureCache::kMaxSide, 1));
    ASSERT_TRUE(wide);
    EXPECT_EQ(wide->width, TextureCache::kMaxSide);
}

} // namespace
