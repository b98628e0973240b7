#pragma once
// Decoded images and the cache that loads each file once.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

namespace eng {

class Assets;

/// RGBA pixels, 8 bits a channel, rows from the top.
struct Image {
    int width = 0, height = 0;
    std::vector<uint8_t> rgba;
};

/// Turns file bytes into pixels; one implementation per host (SDL_image, or a test fake).
class ImageDecoder {
public:
    virtual ~ImageDecoder() = default;
    /// Decodes an image file; nullopt when it is missing or unreadable.
    virtual std::optional<Image> decodeFile(const std::string& path) = 0;
    /// Decodes image bytes held in memory (PNG, JPEG, TIFF); nullopt when unreadable.
    virtual std::optional<Image> decodeMemory(const std::vector<uint8_t>& bytes) = 0;
};

/// A loaded image; its size in points is its size in pixels.
struct Texture {
    std::string name;  ///< the file name the game asked for, or a made-up key for in-memory images
    Image image;
    int width() const { return image.width; }
    int height() const { return image.height; }
};

/// Loads each image file once and keeps it for the process.
class TextureCache {
public:
    TextureCache(Assets& assets, ImageDecoder& decoder) : assets_(assets), decoder_(decoder) {}
    /// The texture of an image file of the pack; nullptr when missing or unreadable.
    const Texture* get(const std::string& file);
    /// The texture cached under `key`, or nullptr; never loads anything.
    const Texture* find(const std::string& key) const;
    /// Adds (or finds) an image that was decoded from memory under a key of the caller's choosing.
    const Texture* add(const std::string& key, Image image);
    ImageDecoder& decoder() { return decoder_; }
    void clear() { textures_.clear(); }

private:
    Assets& assets_;
    ImageDecoder& decoder_;
    std::unordered_map<std::string, std::unique_ptr<Texture>> textures_;  // nullptr marks a known-missing file
};

} // namespace eng
