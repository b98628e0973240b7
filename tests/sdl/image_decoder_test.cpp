// Decoding image files and bytes through SDL_image.
#include <gtest/gtest.h>

#include <SDL.h>
#include <SDL_image.h>

#include <cstring>
#include <fstream>
#include <iterator>

#include "engine/sdl/sdl_image_decoder.h"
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

// Saves kPixels under a fixed name, so a later call overwrites the same file. PNG is lossless,
// which lets the decoded bytes be compared exactly.
std::string writePng() {
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, 3, 2, 32, SDL_PIXELFORMAT_RGBA32);
    // Rows start s->pitch bytes apart, which may be more than the 12 bytes of three pixels, so
    // each row is copied separately.
    for (int y = 0; y < 2; ++y)
        std::memcpy(static_cast<uint8_t*>(s->pixels) + y * s->pitch, kPixels[y], sizeof kPixels[y]);
    std::string path = scratch.file("decoder-3x2.png");
    // ASSERT_EQ would not compile in a function that returns a value.
    EXPECT_EQ(IMG_SavePNG(s, path.c_str()), 0) << SDL_GetError();
    SDL_FreeSurface(s);
    return path;
}

std::string writeFile(const std::string& name, const std::string& bytes) {
    std::string path = scratch.file(name);
    // The temporary stream closes at the end of this statement, so the bytes are on file before
    // the path is returned.
    std::ofstream(path, std::ios::binary) << bytes;
    return path;
}

std::vector<uint8_t> readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    // Stream buffer iterators keep whitespace bytes, which formatted reading would skip.
    return {std::istreambuf_iterator<char>(in), {}};
}

void expectPixels(const std::optional<Image>& img) {
    ASSERT_TRUE(img.has_value());
    EXPECT_EQ(img->width, 3);
    EXPECT_EQ(img->height, 2);
    // Must stop here on a mismatch, since memcmp below reads 3 * 2 * 4 = 24 bytes.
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
    // A valid GIF signature, but the header ends after two more bytes.
    EXPECT_FALSE(decoder.decodeMemory({'G', 'I', 'F', '8', '9', 'a', 0, 0}));
    std::vector<uint8_t> truncated = readFile(writePng());
    // The PNG signature survives the cut, so decoding has to fail on the lost remainder.
    truncated.resize(truncated.size() / 2);
    EXPECT_FALSE(decoder.decodeMemory(truncated));
}

} // namespace
