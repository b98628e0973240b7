#pragma once
// Image decoding through SDL_image; needs no display.
#include "engine/texture.h"

namespace eng {

/// Decodes PNG, JPEG, TIFF and the other formats SDL_image reads into RGBA rows from the top.
class SdlImageDecoder : public ImageDecoder {
public:
    /// Decodes the file at `path`; nullopt when it is missing or unreadable.
    std::optional<Image> decodeFile(const std::string& path) override;
    /// Decodes image bytes held in memory; nullopt when they are empty or unreadable.
    std::optional<Image> decodeMemory(const std::vector<uint8_t>& bytes) override;
};

} // namespace eng
