// Picture decoding through libpng and libjpeg: any bytes give a picture whose pixels fill its
// size, or nothing; never a crash, a read past the bytes or a picture beyond the side limit.
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "engine/decode/image_decoder.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static eng::PngJpegDecoder decoder;
    auto image = decoder.decodeMemory(std::vector<uint8_t>(data, data + size));
    if (image && (image->width <= 0 || image->height <= 0 || image->width > eng::TextureCache::kMaxSide ||
                  image->height > eng::TextureCache::kMaxSide ||
                  image->rgba.size() != size_t(image->width) * size_t(image->height) * 4))
        std::abort();
    return 0;
}
