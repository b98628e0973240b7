#pragma once
// Images by file name: their size read from the file's header, their pixels decoded when first
// drawn, trimmed to what is not transparent, and freed when no running scene shows them.
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include "math.h"

namespace eng {

class Assets;
class Director;
class Node;
class TextureCache;

/// RGBA pixels, 8 bits a channel, not premultiplied, rows from the top.
struct Image {
    int width = 0, height = 0;  ///< pixels
    std::vector<uint8_t> rgba;  ///< width * height * 4 bytes
};

/// The part of an image that is not fully transparent, as premultiplied ARGB words
/// (a << 24 | r << 16 | g << 8 | b), rows from the top.
struct Bitmap {
    int x = 0, y = 0;           ///< where the kept rectangle starts in the full image, pixels from the top-left
    int width = 0, height = 0;  ///< the kept rectangle, in pixels; 0 x 0 when every pixel is transparent
    int scale = 1;              ///< pixels per point of the picture it was decoded from (1, 2 or 3)
    bool opaque = false;        ///< every kept pixel has alpha 255
    bool uniform = false;       ///< every kept pixel is the same (a tint layer): drawn as a fill
    /// A rectangle of the kept pixels, in their own coordinates, where every pixel is opaque (a
    /// panel's inside); empty when none was found. What lies under it cannot show.
    int solidX = 0, solidY = 0, solidWidth = 0, solidHeight = 0;
    std::vector<uint32_t> pixels;  ///< width * height words, rows from the top
};

/// Premultiplies and trims straight RGBA rows (`stride` bytes apart) of a w x h image.
Bitmap makeBitmap(const uint8_t* rgba, int w, int h, size_t stride);
/// Sets the solid rectangle of a bitmap whose pixels, size and opaque flag are set (makeBitmap
/// does it itself; a decoder that premultiplies and trims elsewhere calls it).
void findSolid(Bitmap& b);

/// Turns file bytes into pixels; one implementation per host (SDL_image, or a test fake).
/// The texture cache makes one decodeFile, decodeMemory or decodeBitmap call at a time, some on
/// its worker thread; readSize, startDecode and takeDecoded come from the main thread meanwhile.
class ImageDecoder {
public:
    virtual ~ImageDecoder() = default;
    /// Decodes an image file; nullopt when it is missing or unreadable.
    virtual std::optional<Image> decodeFile(const std::string& path) = 0;
    /// Decodes image bytes held in memory (PNG, JPEG, TIFF); nullopt when unreadable.
    virtual std::optional<Image> decodeMemory(const std::vector<uint8_t>& bytes) = 0;
    /// The size in pixels an image file declares, read without decoding it (by default it is
    /// decoded); nullopt when unreadable.
    virtual std::optional<std::pair<int, int>> readSize(const std::string& path);
    /// Decodes an image file straight into a trimmed bitmap (by default through decodeFile).
    virtual std::optional<Bitmap> decodeBitmap(const std::string& path);
    /// Starts decoding an image file elsewhere (the browser's own decoder, off the page's thread),
    /// whose header declares `width` x `height` pixels; false when this decoder only decodes in
    /// decodeBitmap (the default).
    virtual bool startDecode(const std::string& path, int width, int height);
    /// What was started and is decoded since the last call: each file's path and trimmed bitmap
    /// (an empty one when the file was refused for its cost), nullopt when it could not be decoded.
    virtual std::vector<std::pair<std::string, std::optional<Bitmap>>> takeDecoded();
};

/// An image of the game, with its size in points; its pixels (at the cache's pixel scale) are
/// decoded on first use and may be freed and decoded again later, so hold the texture, not its
/// bitmap.
struct Texture {
public:
    std::string name;  ///< the file name the game asked for, or a made-up key for in-memory images
    /// The full image's width in points (its 1x picture's pixels).
    int width() const { return width_; }
    /// The full image's height in points (its 1x picture's pixels).
    int height() const { return height_; }
    /// The pixels, decoding them now if needed; an empty bitmap when they cannot be had. Once the
    /// oldest running scene is gone, asking first frees what no running scene shows, so another
    /// texture's bitmap held from before may be gone: use one at a time.
    const Bitmap& bitmap() const;
    /// True while the pixels are in memory.
    bool resident() const { return bitmap_ != nullptr; }
    /// Changes whenever the pixels are decoded again (renderers key their copies on it).
    uint64_t generation() const { return generation_; }

private:
    friend class TextureCache;
    TextureCache* cache_ = nullptr;
    std::string path_;  // "" for an in-memory image, which is never freed, or one still arriving
    int scale_ = 1;     // pixels per point of the file at path_
    int width_ = 0, height_ = 0;
    mutable bool arriving_ = false;  // its file was still to arrive: path_ is found once it has
    mutable bool sharper_ = false;   // loaded from a smaller scale while its own file arrives
    mutable std::unique_ptr<Bitmap> bitmap_;
    mutable uint64_t generation_ = 0;
};

/// Loads each image file once (its header only) and keeps its pixels while a scene shows it.
/// At pixel scale N a picture is read from `<pack>/Nx/NAME` (the same drawing at N times the
/// pixels each side), falling back to a smaller scale and at last to `<pack>/NAME`, the 1x one.
class TextureCache {
public:
    /// The largest width and height any image file may declare, in pixels, at any scale.
    static constexpr int kMaxSide = 4096;
    /// The largest pixel scale pictures are looked for at.
    static constexpr int kMaxPixelScale = 3;

    /// Finds files through `assets` and decodes them with `decoder` (neither owned).
    TextureCache(Assets& assets, ImageDecoder& decoder);
    /// Stops the worker thread, if one was started, once its picture in hand is decoded.
    ~TextureCache();
    TextureCache(const TextureCache&) = delete;
    TextureCache& operator=(const TextureCache&) = delete;
    /// The texture of an image file of the pack; nullptr when missing, unreadable or larger than
    /// the pack allows (its manifest's size, and kMaxSide), with one line on stderr per file. A
    /// file the manifest lists that is still arriving (Assets::arriving) gets its manifest's size
    /// now and is checked and decoded once it is here; until then it draws nothing. One whose
    /// file at the pixel scale is still arriving is loaded from a smaller scale meanwhile and
    /// decoded again from the sharper file once ready() finds it here.
    const Texture* get(const std::string& file);
    /// The texture cached under `key`, or nullptr; never loads anything.
    const Texture* find(const std::string& key) const;
    /// Adds (or finds) an image that was decoded from memory under a key of the caller's choosing.
    const Texture* add(const std::string& key, const Image& image);
    /// Decodes image bytes held in memory with the cache's decoder (never beside a decode of its
    /// worker); nullopt when unreadable.
    std::optional<Image> decodeMemory(const std::vector<uint8_t>& bytes);
    /// Loads pictures at `scale` pixels per point from now on (clamped to 1..kMaxPixelScale): a
    /// host passes its screen's Viewport::pixelScale(). Pictures loaded before are decoded again
    /// at the new scale when next drawn; their sizes in points stay.
    void setPixelScale(int scale);
    /// The pixel scale pictures are loaded at.
    int pixelScale() const { return pixelScale_; }
    /// Called by a host before each display frame: true when every picture the watched
    /// director's shown scene shows is in memory, so the frame draws without decoding; false
    /// means keep the last frame on screen. Each call takes in what was decoded since the last
    /// one and asks for what the running scenes hold and is not in memory, the shown scene's
    /// visible pictures first: by a decoder that decodes elsewhere (ImageDecoder::startDecode),
    /// else on a worker thread (started by the first call), or where there are no threads a few
    /// milliseconds' worth within this call. A host that never calls it (headless)
    /// decodes each picture when first drawn.
    bool ready();
    /// Keeps the pictures of `director`'s scenes (not owned): once the oldest running scene is gone,
    /// what none of its running scenes shows is freed. Without one nothing is freed on its own.
    void watch(const Director& director) { director_ = &director; }
    /// Frees the pixels of every file image that no node under `roots` shows.
    void keepOnly(const std::vector<const Node*>& roots);
    /// Bytes of pixels held in memory.
    size_t residentBytes() const;
    /// The size in points that the pack's manifest gives image `file`; nullopt when the manifest
    /// lists no such image (or the pack has no readable manifest).
    std::optional<Size> manifestSize(const std::string& file);

private:
    friend struct Texture;
    struct Worker;
    const Bitmap& decode(const Texture& texture);
    std::optional<Bitmap> decodeFile(const std::string& path);
    void install(const Texture& texture, std::optional<Bitmap> b);
    void keepRunningScenes();
    std::optional<std::pair<int, int>> packLimit(const std::string& file);
    struct Source {
        std::string path;
        int scale = 1;
        int width = 0, height = 0;
        bool arriving = false;  // no file here yet
        bool sharper = false;   // a file of a larger scale is still to arrive
    };
    std::optional<Source> findSource(const std::string& file);
    void settle(const Texture& texture);
    void sharpen(const Texture& texture);

    Assets& assets_;
    ImageDecoder& decoder_;
    const Director* director_ = nullptr;
    std::unordered_map<std::string, std::unique_ptr<Texture>> textures_;  // nullptr marks a refused file
    std::mutex decoding_;  // one decode at a time: the worker's, or one the main thread needs now
    std::unique_ptr<Worker> worker_;  // decodes what ready() asks for; null until then
    std::unordered_set<const Texture*> asked_;  // given to the worker, not yet taken back
    int pixelScale_ = 1;
    std::weak_ptr<int> sweptScene_;  // the oldest scene running at the last sweep
    std::optional<std::unordered_map<std::string, std::pair<int, int>>> manifestSizes_;
    std::unordered_set<std::string> reported_;
};

} // namespace eng
