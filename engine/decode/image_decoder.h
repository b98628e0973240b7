#pragma once
// Image decoding through libpng and libjpeg: what the headless runner reads pictures with, no SDL.
#include "engine/picture_file.h"
#include "engine/texture.h"

namespace eng {

/// Decodes PNG (libpng) and JPEG (libjpeg) files and bytes. A picture whose header declares more
/// than TextureCache::kMaxSide pixels a side is refused before anything is decoded, and so is a
/// file that would cost too much (PictureFiles: its size, a JPEG's scans), with one line.
class PngJpegDecoder : public ImageDecoder {
public:
    /// Decodes the PNG or JPEG file at `path` into RGBA rows from the top; nullopt when it is
    /// missing, unreadable, too large or another format.
    std::optional<Image> decodeFile(const std::string& path) override;
    /// Decodes PNG or JPEG bytes held in memory; nullopt when they are empty or unreadable.
    std::optional<Image> decodeMemory(const std::vector<uint8_t>& bytes) override;
    /// The size in pixels a PNG or JPEG file's header declares, read without decoding it.
    std::optional<std::pair<int, int>> readSize(const std::string& path) override;
    /// Decodes a file into a trimmed bitmap; a JPEG goes straight into an opaque one.
    std::optional<Bitmap> decodeBitmap(const std::string& path) override;

private:
    PictureFiles files_;
};

} // namespace eng
