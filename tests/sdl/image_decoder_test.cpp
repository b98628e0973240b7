// Decoding image files and bytes through SDL_image, and what a JPEG will cost before it is.
#include <gtest/gtest.h>

#include <SDL.h>
#include <SDL_image.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "engine/jpeg_scans.h"
#include "engine/sdl/sdl_image_decoder.h"
#include "tests/support/jpeg_scan_bomb.h"
#include "tests/support/temp_dir.h"

using namespace eng;

namespace {

// Files of this test process, apart from those of tests running beside it.
const TempDir scratch;

// A 3 x 2 PNG with a different colour in every pixel, one of them half transparent.
const uint8_t kPixels[2][3][4] = {
    {{255, 0, 0, 255}, {0, 255, 0, 255}, {0, 0, 255, 255}},
    {{10, 20, 30, 128}, {255, 255, 255, 255}, {0, 0, 0, 0}},
};

std::string writePng() {
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, 3, 2, 32, SDL_PIXELFORMAT_RGBA32);
    // Rows are copied one by one because the surface's pitch may be longer than the 12 bytes of a
    // row.
    for (int y = 0; y < 2; ++y)
        std::memcpy(static_cast<uint8_t*>(s->pixels) + y * s->pitch, kPixels[y], sizeof kPixels[y]);
    std::string path = scratch.file("decoder-3x2.png");
    EXPECT_EQ(IMG_SavePNG(s, path.c_str()), 0) << SDL_GetError();
    SDL_FreeSurface(s);
    return path;
}

std::string writeFile(const std::string& name, const std::string& bytes) {
    std::string path = scratch.file(name);
    // The unnamed stream closes at the end of this statement, so the whole file is on disk before
    // the path is returned.
    std::ofstream(path, std::ios::binary) << bytes;
    return path;
}

std::vector<uint8_t> readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

void expectPixels(const std::optional<Image>& img) {
    ASSERT_TRUE(img.has_value());
    EXPECT_EQ(img->width, 3);
    EXPECT_EQ(img->height, 2);
    // The size, 3 * 2 * 4 = 24 bytes, is asserted before the comparison, which would otherwise
    // read past a shorter buffer. A failed assertion leaves only this helper, not the calling
    // test.
    ASSERT_EQ(img->rgba.size(), 24u);
    EXPECT_EQ(0, std::memcmp(img->rgba.data(), kPixels, 24));  // RGBA, rows from the top
}

TEST(SdlImageDecoder, DecodesAPngFileAndItsBytesToRgbaRowsFromTheTop) {
    SdlImageDecoder decoder;
    std::string path = writePng();
    expectPixels(decoder.decodeFile(path));
    expectPixels(decoder.decodeMemory(readFile(path)));
}

TEST(SdlImageDecoder, MissingOrGarbageInputGivesNothing) {
    SdlImageDecoder decoder;
    EXPECT_FALSE(decoder.decodeFile(scratch.file("no-such-image.png")));
    EXPECT_FALSE(decoder.decodeFile(writeFile("garbage.png", "this is not an image at all")));
    EXPECT_FALSE(decoder.decodeFile(writeFile("empty.png", "")));
    EXPECT_FALSE(decoder.decodeMemory({}));
    // A GIF signature with almost nothing behind it: recognising the format must not count as
    // decoding it.
    EXPECT_FALSE(decoder.decodeMemory({'G', 'I', 'F', '8', '9', 'a', 0, 0}));
    std::vector<uint8_t> truncated = readFile(writePng());
    // Half of a real PNG still begins like one, so the failure has to be noticed while reading on.
    truncated.resize(truncated.size() / 2);
    EXPECT_FALSE(decoder.decodeMemory(truncated));
}

int scans(const std::string& bytes) {
    return jpegScanCount(std::span(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()));
}

TEST(JpegScanCount, CountsStartOfScanMarkersWithoutDecoding) {
    // A real baseline JPEG written by SDL_image: one scan.
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, 40, 24, 32, SDL_PIXELFORMAT_RGBA32);
    SDL_FillRect(s, nullptr, 0xff336699);
    std::string baseline = scratch.file("baseline.jpg");
    ASSERT_EQ(IMG_SaveJPG(s, baseline.c_str(), 90), 0) << SDL_GetError();
    SDL_FreeSurface(s);
    std::vector<uint8_t> bytes = readFile(baseline);
    EXPECT_EQ(jpegScanCount(bytes), 1);

    const std::string bomb = jpegScanBomb(256, 256, 10000);
    // Scan data with a stuffed 0xff, a restart marker and fill bytes before the next marker.
    const std::string sos("\xff\xda\x00\x08\x01\x01\x00\x00\x3f\x00", 10);
    // After the first scan header come a stuffed ff 00, a restart marker ff d0 and two fill bytes
    // ff ff. None may end or add a scan, and the fill must not hide the ff da that follows, so the
    // count is 2.
    const std::string tricky = "\xff\xd8" + sos + std::string("\x12\xff\x00\x34\xff\xd0\x56\xff\xff", 9) + sos +
                               "\x01\x02" + "\xff\xd9";
    // Two cases depend on exact bytes. Cutting 4 bytes off the end leaves the last scan's header
    // whole, so it still counts. A segment length of 1 is less than the 2 bytes of the length
    // field itself, so counting stops at 0 despite the good header after it.
    struct Case {
        const char* what;
        std::string bytes;
        int scans;
    } cases[] = {
        {"not a JPEG", "\x89PNG\r\n\x1a\n", 0},
        {"empty", "", 0},
        {"a start-of-image alone", "\xff\xd8", 0},
        {"a progressive file of 64 scans", jpegScanBomb(256, 256, 64), 64},
        {"10,000 scans", bomb, 10000},
        {"cut inside its last scan's data", bomb.substr(0, bomb.size() - 4), 10000},
        {"stuffing, restarts and fill bytes", tricky, 2},
        {"nothing counted past the end of the image", tricky + sos + sos, 2},
        {"a segment shorter than its length field", std::string("\xff\xd8\xff\xda\x00\x01", 6) + sos, 0},
    };
    for (const Case& c : cases) EXPECT_EQ(scans(c.bytes), c.scans) << c.what;
}

TEST(SdlImageDecoder, AJpegOfTooManyScansOrAHugeFileIsRefusedUndecodedWithOneLine) {
    SdlImageDecoder decoder;
    // The limit is inclusive: a file of exactly 64 scans decodes both from disk and from memory,
    // and the next one, of 65, is refused.
    const std::string fine = writeFile("scans-64.jpg", jpegScanBomb(256, 128, kMaxJpegScans));
    std::optional<Bitmap> b = decoder.decodeBitmap(fine);
    ASSERT_TRUE(b);
    EXPECT_EQ(b->width, 256);
    EXPECT_TRUE(decoder.decodeMemory(readFile(fine)));

    const std::string bomb = writeFile("scans-65.jpg", jpegScanBomb(256, 128, kMaxJpegScans + 1));
    const std::string huge = writeFile("huge.png", "");
    // One byte past the limit is enough. The file has no picture in it, so the size has to be
    // checked before the content for the message below to come out.
    std::filesystem::resize_file(huge, PictureFiles::kMaxFileBytes + 1);  // sparse: costs nothing to make
    for (const std::string& path : {bomb, huge}) {
        testing::internal::CaptureStderr();
        b = decoder.decodeBitmap(path);
        std::string err = testing::internal::GetCapturedStderr();
        ASSERT_TRUE(b) << path;  // drawn as nothing, not reported again as undecodable
        EXPECT_EQ(b->width, 0);
        // The whole of stderr is compared, so a second line or any change to the wording fails the
        // test.
        EXPECT_EQ(err, "tidyhome: " + path + ": refused undecoded, " +
                           (path == bomb ? "a JPEG of 65 scans (at most 64)" : "the file is larger than 64 MiB") +
                           "; it shows nothing\n");
        testing::internal::CaptureStderr();
        EXPECT_TRUE(decoder.decodeBitmap(path));  // said once, not read again
        // A refused file gives the two calls different results: decodeBitmap returns a bitmap of
        // width 0, decodeFile returns nothing. Neither prints again, since the path was already
        // reported.
        EXPECT_FALSE(decoder.decodeFile(path));
        EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    }
    EXPECT_FALSE(decoder.decodeMemory(readFile(bomb)));  // the caller says why
}

} // namespace
