#pragma once
// Image decoding through SDL_image; needs no display.
#include <string>

#include "engine/picture_file.h"
#include "engine/texture.h"

namespace eng {

/// Decodes PNG, JPEG, TIFF and the other formats SDL_image reads. A file is read whole before it
/// is decoded and refused, with one line on stderr per file, when it would cost too much
/// (PictureFiles).
class SdlImageDecoder : public ImageDecoder {
public:
    /// Decodes the file at `path` into RGBA rows from the top; nullopt when it is missing,
    /// unreadable or refused.
    std::optional<Image> decodeFile(const std::string& path) override;
    /// Decodes image bytes held in memory; nullopt when they are empty, unreadable or a JPEG of
    /// more than kMaxJpegScans scans (the caller says so).
    std::optional<Image> decodeMemory(const std::vector<uint8_t>& bytes) override;
    /// The size a PNG or JPEG file's header declares; nullopt for anything else.
    std::optional<std::pair<int, int>> readSize(const std::string& path) override;
    /// Decodes the file and premultiplies and trims its pixels in one pass; a refused file gives
    /// an empty bitmap (it draws nothing) and is not read again.
    std::optional<Bitmap> decodeBitmap(const std::string& path) override;

private:
    PictureFiles files_;
};

} // namespace eng
