#pragma once
// Image decoding through SDL_image; needs no display.
#include "engine/texture.h"

namespace eng {

/// Decodes PNG, JPEG, TIFF and the other formats SDL_image reads.
class SdlImageDecoder : public ImageDecoder {
public:
    /// Decodes the file at `path` into RGBA rows from the top; nullopt when it is missing or unreadable.
    std::optional<Image> decodeFile(const std::string& path) override;
    /// Decodes image bytes held in memory; nullopt when they are empty or unreadable.
    std::optional<Image> decodeMemory(const std::vector<uint8_t>& bytes) override;
    /// The size a PNG or JPEG file's header declares; nullopt for anything else.
    std::optional<std::pair<int, int>> readSize(const std::string& path) override;
    /// Decodes the file and premultiplies and trims its pixels in one pass.
    std::optional<Bitmap> decodeBitmap(const std::string& path) override;
};

} // namespace eng
