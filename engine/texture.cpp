/*
 * Maps image names to textures whose size is known at once and whose pixels come later, and
 * decides when pixels are decoded, replaced and freed. A lookup chooses a file through findSource;
 * its pixels then arrive either during a draw, through Texture::bitmap and decode, or ahead of it,
 * through ready, which hands out work and takes results back. Both routes put decoded pixels in
 * place with install, which stamps a new generation. The worker thread sees only job paths and
 * bitmaps, passed under its own lock, while a second mutex keeps decodes one at a time. Sweeps
 * over the running scenes drop pixels, so a bitmap reference must not be held across them.
 */
#include "texture.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <deque>
#include <filesystem>
#ifdef __GLIBC__
#include <malloc.h>
#endif
#include <iostream>
#include <iterator>
#include <sstream>
#include <utility>
#if !defined(__EMSCRIPTEN__) || defined(__EMSCRIPTEN_PTHREADS__)
#include <thread>
// Selects the threaded paths: the worker loop in ready, its join in the destructor and the handing
// over of freed pixels in keepOnly. Without it, ready decodes in slices bounded by kDecodeSlice.
#define TIDYHOME_DECODE_THREAD 1
#else
namespace {
// Without threads, the most decoding a display frame starts once one picture is done.
constexpr std::chrono::milliseconds kDecodeSlice{6};
} // namespace
#endif

#include "assets.h"
#include "director.h"
#include "host.h"
#include "manifest.h"

namespace eng {

namespace {
// Pixel generations are unique in the process, so a renderer's copy never matches other pixels.
uint64_t nextGeneration() {
    // The first number given out is 1, so a texture's initial generation of 0 never equals that of
    // real pixels.
    static std::atomic<uint64_t> last{0};
    return ++last;
}
} // namespace

// Finds an opaque rectangle inside a picture that is opaque but for its edges (a rounded panel):
// the opaque spans through its middle row and column, narrowed until every pixel inside is opaque.
void findSolid(Bitmap& b) {
    if (b.opaque) {
        b.solidWidth = b.width, b.solidHeight = b.height;
        return;
    }
    auto opaqueAt = [&b](int x, int y) { return b.pixels[size_t(y) * size_t(b.width) + size_t(x)] >> 24 == 255; };
    const int cx = b.width / 2, cy = b.height / 2;
    // The size test comes first, so an empty bitmap returns before opaqueAt could read a pixel
    // that does not exist. Returning here leaves the solid rectangle at 0 x 0, meaning none was
    // found.
    if (b.width < 16 || b.height < 16 || !opaqueAt(cx, cy)) return;
    // Both spans are half-open and start as the single centre pixel; x1 and y1 are one past the
    // last opaque pixel.
    int x0 = cx, x1 = cx + 1, y0 = cy, y1 = cy + 1;
    while (x0 > 0 && opaqueAt(x0 - 1, cy)) --x0;
    while (x1 < b.width && opaqueAt(x1, cy)) ++x1;
    while (y0 > 0 && opaqueAt(cx, y0 - 1)) --y0;
    while (y1 < b.height && opaqueAt(cx, y1)) ++y1;
    // The middle row and column say nothing about the corners, so the whole rectangle is checked
    // before it is accepted. After four failures, or once a side is under 8 pixels, the bitmap
    // goes without a solid rectangle.
    for (int tries = 0; tries < 4 && x1 - x0 >= 8 && y1 - y0 >= 8; ++tries) {
        bool all = true;
        for (int y = y0; y < y1 && all; ++y)
            for (int x = x0; x < x1 && all; ++x) all = opaqueAt(x, y);
        if (all) {
            b.solidX = x0, b.solidY = y0, b.solidWidth = x1 - x0, b.solidHeight = y1 - y0;
            return;
        }
        // The added 1 makes every try shrink, even at 8 pixels, where the tenth rounds to 0. A
        // span of 100 loses 11 a side and becomes 78, then 62, then 48.
        const int dx = (x1 - x0) / 10 + 1, dy = (y1 - y0) / 10 + 1;  // a tenth in from each side
        x0 += dx, x1 -= dx, y0 += dy, y1 -= dy;
    }
}

// Works in two passes: the first finds the box of visible pixels, the second premultiplies only
// that box. The caller must supply h rows of at least w * 4 readable bytes, as nothing here checks
// the buffer's length.
Bitmap makeBitmap(const uint8_t* rgba, int w, int h, size_t stride) {
    // The box of the pixels that are not fully transparent.
    int left = w, right = -1, top = h, bottom = -1;
    for (int y = 0; y < h; ++y) {
        const uint8_t* row = rgba + stride * size_t(y);
        int first = -1, last = -1;
        for (int x = 0; x < w; ++x)
            if (row[x * 4 + 3]) { first = x; break; }
        if (first < 0) continue;
        // The scan from the right needs no test for failure: it stops at `first` at the latest,
        // which is known to be visible.
        for (int x = w - 1; x >= first; --x)
            if (row[x * 4 + 3]) { last = x; break; }
        left = std::min(left, first);
        right = std::max(right, last);
        // `top` still equal to h means no earlier row had a visible pixel, so only the first such
        // row sets it.
        if (top == h) top = y;
        bottom = y;
    }
    Bitmap b;
    // An image with no visible pixel returns an empty bitmap here, before the box is used for a
    // size and before pixels[0] is read below.
    if (right < 0) return b;
    b.x = left;
    b.y = top;
    b.width = right - left + 1;
    b.height = bottom - top + 1;
    b.pixels.resize(size_t(b.width) * size_t(b.height));
    // Stays 255 only if every alpha has all eight bits set; a single 254 leaves 254 and the bitmap
    // is not opaque.
    uint8_t all = 255;
    uint32_t* out = b.pixels.data();
    for (int y = top; y <= bottom; ++y) {
        const uint8_t* p = rgba + stride * size_t(y) + size_t(left) * 4;
        for (int x = 0; x < b.width; ++x, p += 4) {
            const uint32_t a = p[3];
            all &= p[3];
            // Adding 127 rounds to the nearest value: colour 200 at alpha 128 gives (25600 + 127)
            // / 255 = 100. A colour of 255 gives exactly the alpha, so no channel ends up above
            // it.
            auto pm = [a](uint32_t c) { return (c * a + 127) / 255; };
            *out++ = a << 24 | pm(p[0]) << 16 | pm(p[1]) << 8 | pm(p[2]);
        }
    }
    b.opaque = all == 255;
    b.uniform = std::all_of(b.pixels.begin(), b.pixels.end(), [&b](uint32_t p) { return p == b.pixels[0]; });
    // Must come last, since it reads the pixels, the size and the opaque flag set above.
    findSolid(b);
    return b;
}

// Costs a full decode for two numbers, and findSource asks for each candidate file, so a decoder
// that can read headers gains by overriding it.
std::optional<std::pair<int, int>> ImageDecoder::readSize(const std::string& path) {
    auto img = decodeFile(path);
    if (!img) return std::nullopt;
    return std::pair{img->width, img->height};
}

std::optional<Bitmap> ImageDecoder::decodeBitmap(const std::string& path) {
    auto img = decodeFile(path);
    // makeBitmap trusts its size arguments, so a buffer shorter than width * height * 4 bytes is
    // turned away here.
    if (!img || img->rgba.size() < size_t(img->width) * size_t(img->height) * 4) return std::nullopt;
    return makeBitmap(img->rgba.data(), img->width, img->height, size_t(img->width) * 4);
}

bool ImageDecoder::startDecode(const std::string&, int, int) { return false; }

std::vector<std::pair<std::string, std::optional<Bitmap>>> ImageDecoder::takeDecoded() { return {}; }

const Bitmap& Texture::bitmap() const {
    // The sweep runs before bitmap_ is tested because it may free this very texture's pixels; the
    // test then sees that and decodes them again.
    cache_->keepRunningScenes();
    if (bitmap_) return *bitmap_;
    return cache_->decode(*this);
}

const Texture* TextureCache::get(const std::string& file) {
    auto it = textures_.find(file);
    // A refused file is stored as a null entry and returned from here as nullptr, so it is not
    // searched for again.
    if (it != textures_.end()) return it->second.get();
    std::unique_ptr<Texture> tex;
    if (auto source = findSource(file)) {
        tex = std::make_unique<Texture>();
        tex->name = file;
        tex->cache_ = this;
        tex->path_ = source->path;
        tex->scale_ = source->scale;
        tex->width_ = source->width;
        tex->height_ = source->height;
        tex->arriving_ = source->arriving;
        tex->sharper_ = source->sharper;
    }
    // Taken before the move. The texture lives on the heap, so the pointer stays good when the map
    // rehashes.
    const Texture* raw = tex.get();
    textures_.emplace(file, std::move(tex));
    return raw;
}

// Tries the current pixel scale first and then each smaller one, so at scale 3 the order is
// 3x/NAME, 2x/NAME, NAME. The first file that is present, readable and within its limits wins; a
// bad one is reported and the next scale is tried.
std::optional<TextureCache::Source> TextureCache::findSource(const std::string& file) {
    // Always holds a value: packLimit answers with kMaxSide both ways for a file the manifest does
    // not list.
    const auto points = packLimit(file);  // the manifest's size, in points
    auto refuse = [this](const std::string& shown, const std::string& why) {
        if (reported_.insert(shown).second) std::fprintf(stderr, "%s: %s: %s\n", kAppName, shown.c_str(), why.c_str());
    };
    bool arriving = false;  // a file of the pack not here yet
    for (int scale = pixelScale_; scale >= 1; --scale) {
        const std::string shown = scale == 1 ? file : std::to_string(scale) + "x/" + file;
        std::optional<std::string> path;
        // Only the 1x lookup leaves the onMissing callback in place.
        if (scale == 1) {
            path = assets_.resolve(file);
        } else {
            // A pack without this scale is no missing file: the next scale down is taken.
            auto report = std::exchange(assets_.onMissing, nullptr);
            path = assets_.resolve(shown);
            assets_.onMissing = std::move(report);
        }
        if (!path) continue;
        std::error_code ec;
        // A resolved path with no regular file behind it counts as on its way, but only when the
        // assets say files may still arrive. A smaller scale may serve meanwhile.
        if (assets_.arriving && !std::filesystem::is_regular_file(*path, ec)) {
            arriving = true;
            continue;
        }
        auto size = decoder_.readSize(*path);
        if (!size || size->first <= 0 || size->second <= 0) {
            refuse(shown, "not a readable PNG or JPEG image");
            continue;
        }
        // The division drops any remainder, which the multiplication below exposes: 101 pixels at
        // 2x give 50 points, and 50 * 2 is not 101, so the file is refused.
        const int w = size->first / scale, h = size->second / scale;
        // A manifest width of 100 points allows 300 pixels at 3x, while 2000 points at 3x is
        // capped at kMaxSide.
        const int maxW = std::min(points->first * scale, kMaxSide), maxH = std::min(points->second * scale, kMaxSide);
        if (w * scale != size->first || h * scale != size->second) {
            refuse(shown, "refused, its " + std::to_string(size->first) + "x" + std::to_string(size->second) +
                              " pixels are not " + std::to_string(scale) + " times a size in points");
        } else if (size->first > maxW || size->second > maxH) {
            refuse(shown, "refused, it declares " + std::to_string(size->first) + "x" + std::to_string(size->second) +
                              " pixels (at most " + std::to_string(maxW) + "x" + std::to_string(maxH) + ")");
        } else {
            // The last value sets `sharper` when a larger scale was passed over because its file
            // is not here yet; ready then keeps looking for it.
            return Source{*path, scale, w, h, false, arriving};
        }
    }
    // A placeholder needs a size before its file exists, so only a file the manifest lists can
    // have one. Its path stays empty until settle finds the file.
    if (arriving && manifestSizes_->count(file)) return Source{"", pixelScale_, points->first, points->second, true};
    return std::nullopt;
}

// Ends the wait of a texture that get made from the manifest alone. It leaves the texture
// arriving, marks it refused with an empty bitmap, or gives it a path that can be decoded.
void TextureCache::settle(const Texture& texture) {
    auto source = findSource(texture.name);
    if (source && source->arriving) return;  // still to arrive
    texture.arriving_ = false;
    // The manifest's size was already handed out as the texture's size, so a picture of another
    // size cannot be taken in now.
    if (source && (source->width != texture.width_ || source->height != texture.height_)) {
        std::fprintf(stderr, "%s: %s: refused, its picture is %dx%d points, not the manifest's %dx%d\n", kAppName,
                     texture.name.c_str(), source->width, source->height, texture.width_, texture.height_);
        source.reset();
    }
    if (!source) {  // refused (said above or by findSource): it shows nothing
        // An empty bitmap counts as resident, so ready does not ask for it, and with no path
        // keepOnly does not free it: the refusal lasts.
        texture.bitmap_ = std::make_unique<Bitmap>();
        texture.generation_ = nextGeneration();
        return;
    }
    // The caller holds a const texture and the path is not mutable, so the cache goes through its
    // own entry, which is keyed by the same name.
    Texture& tex = *textures_.at(texture.name);
    tex.path_ = source->path;
    tex.scale_ = source->scale;
    tex.sharper_ = source->sharper;
}

void TextureCache::sharpen(const Texture& texture) {
    // Cheap while the sharper file is still on its way: one look for it.
    const std::string sharp = std::to_string(pixelScale_) + "x/" + texture.name;
    auto report = std::exchange(assets_.onMissing, nullptr);
    const auto path = assets_.resolve(sharp);
    assets_.onMissing = std::move(report);
    std::error_code ec;
    if (path && !std::filesystem::is_regular_file(*path, ec)) return;
    Texture& tex = *textures_.at(texture.name);
    // Cleared before the search, so the full lookup is not repeated on each frame whatever it
    // finds.
    tex.sharper_ = false;
    auto source = findSource(texture.name);
    // The lookup may fall back to the file already in use, in which case there is nothing to
    // decode again.
    if (!source || source->arriving || source->path == tex.path_) return;  // what shows stays
    if (source->width != tex.width_ || source->height != tex.height_) {
        std::fprintf(stderr, "%s: %s: its %dx picture is %dx%d points, not %dx%d: kept at %dx\n", kAppName,
                     tex.name.c_str(), source->scale, source->width, source->height, tex.width_, tex.height_, tex.scale_);
        return;
    }
    tex.path_ = source->path;
    tex.scale_ = source->scale;
    // With the bitmap gone the texture is no longer resident, so the check that follows in ready
    // queues the new path in the same pass.
    tex.bitmap_.reset();  // decoded again, sharper; the last frame stays up meanwhile
}

void TextureCache::setPixelScale(int scale) {
    scale = std::clamp(scale, 1, kMaxPixelScale);
    if (scale == pixelScale_) return;
    pixelScale_ = scale;
    for (auto& [file, tex] : textures_) {
        // Refused entries, in-memory images and textures still arriving have no file to exchange.
        // An arriving one needs no help here, since settle searches at the scale in force by then.
        if (!tex || tex->path_.empty()) continue;
        auto source = findSource(file);
        // Going from scale 1 to 3 with only a 1x file finds the same path, so the decoded pixels
        // are kept.
        if (!source || source->path == tex->path_) continue;
        if (source->width != tex->width_ || source->height != tex->height_) {
            if (reported_.insert(source->path).second)
                std::fprintf(stderr, "%s: %s: its %dx picture is %dx%d points, not %dx%d: kept at %dx\n", kAppName,
                             file.c_str(), source->scale, source->width, source->height, tex->width_, tex->height_,
                             tex->scale_);
            continue;
        }
        tex->path_ = source->path;
        tex->scale_ = source->scale;
        tex->bitmap_.reset();
    }
}

// A refused file and a name never asked for both give nullptr.
const Texture* TextureCache::find(const std::string& key) const {
    auto it = textures_.find(key);
    return it == textures_.end() ? nullptr : it->second.get();
}

const Texture* TextureCache::add(const std::string& key, const Image& image) {
    auto it = textures_.find(key);
    // The first image added under a key wins; a later one is ignored. A null entry does not count
    // as present and is replaced below.
    if (it != textures_.end() && it->second) return it->second.get();
    auto tex = std::make_unique<Texture>();
    tex->name = key;
    tex->cache_ = this;
    tex->width_ = image.width;
    tex->height_ = image.height;
    // An image with no size or too few bytes keeps this empty bitmap and draws nothing. path_
    // stays empty, which keeps keepOnly from freeing pixels that no file could bring back.
    tex->bitmap_ = std::make_unique<Bitmap>();
    tex->generation_ = nextGeneration();
    if (image.width > 0 && image.height > 0 && image.rgba.size() >= size_t(image.width) * size_t(image.height) * 4)
        *tex->bitmap_ = makeBitmap(image.rgba.data(), image.width, image.height, size_t(image.width) * 4);
    const Texture* raw = tex.get();
    // Assignment is needed here, as emplace would leave an existing null entry in place.
    textures_[key] = std::move(tex);
    return raw;
}

std::optional<Size> TextureCache::manifestSize(const std::string& file) {
    packLimit(file);  // reads the manifest's sizes, once
    auto it = manifestSizes_->find(file);
    if (it == manifestSizes_->end()) return std::nullopt;
    return Size{float(it->second.first), float(it->second.second)};
}

std::optional<std::pair<int, int>> TextureCache::packLimit(const std::string& file) {
    if (!manifestSizes_) {
        // Filled in before the manifest is looked for, so a pack without one leaves an empty table
        // and the search is not repeated.
        manifestSizes_.emplace();
        std::filesystem::path list = std::filesystem::path(assets_.dir().empty() ? "." : assets_.dir()) / "manifest.txt";
        std::error_code ec;
        if (std::filesystem::is_regular_file(list, ec))
            for (const ManifestEntry& e : loadPackManifest(list.string(), std::cerr))  // a bad line drops only itself
                if (e.kind == ManifestEntry::Kind::Image) (*manifestSizes_)[e.file] = {e.width, e.height};
    }
    auto it = manifestSizes_->find(file);
    if (it == manifestSizes_->end()) return std::pair{kMaxSide, kMaxSide};
    return it->second;
}

// The worker thread: decodes the files it is given, in order, and hands the bitmaps back.
struct TextureCache::Worker {
    // `texture` only tells the main thread whose pixels these are; the worker reads the path and
    // writes the bitmap.
    struct Job {
        const Texture* texture;
        std::string path;
        std::optional<Bitmap> bitmap;
    };
    std::mutex lock;
    std::condition_variable wake;
    std::deque<Job> todo;    // front first
    std::vector<Job> done;   // decoded, for the main thread to take
    std::vector<Job> elsewhere;  // started by a decoder that decodes elsewhere (main thread only)
    std::vector<std::unique_ptr<Bitmap>> freed;  // pixels no scene shows, to be given back
    bool quit = false;
#ifdef TIDYHOME_DECODE_THREAD
    std::thread thread;
#endif
};

TextureCache::TextureCache(Assets& assets, ImageDecoder& decoder) : assets_(assets), decoder_(decoder) {}

TextureCache::~TextureCache() {
    if (!worker_) return;
    {
        // Setting quit under the lock means the worker cannot miss it between testing its
        // condition and going to sleep. Jobs still waiting are dropped.
        std::lock_guard<std::mutex> g(worker_->lock);
        worker_->quit = true;
        worker_->todo.clear();
    }
    worker_->wake.notify_one();
#ifdef TIDYHOME_DECODE_THREAD
    // The thread uses this cache's decoder and decoding mutex, so it must have ended before the
    // members are destroyed.
    worker_->thread.join();
#endif
}

std::optional<Bitmap> TextureCache::decodeFile(const std::string& path) {
    // A draw that needs pixels at once waits here for the decode the worker has in hand.
    std::lock_guard<std::mutex> g(decoding_);
    return decoder_.decodeBitmap(path);
}

std::optional<Image> TextureCache::decodeMemory(const std::vector<uint8_t>& bytes) {
    std::lock_guard<std::mutex> g(decoding_);
    return decoder_.decodeMemory(bytes);
}

// Takes in a decoded bitmap, or nullopt for a failed decode, and always leaves the texture
// resident, so a bad file is not decoded again each frame.
void TextureCache::install(const Texture& texture, std::optional<Bitmap> b) {
    // The trimmed box must lie within the full picture: for a texture 50 points wide at scale 2,
    // its right edge may be at most 100.
    const bool fits = b && b->x >= 0 && b->y >= 0 && b->x + b->width <= texture.width_ * texture.scale_ &&
                      b->y + b->height <= texture.height_ * texture.scale_;
    if (!fits) {
        if (reported_.insert(texture.name).second)
            std::fprintf(stderr, "%s: %s: cannot decode the image, it shows nothing\n", kAppName, texture.name.c_str());
        b.emplace();
    }
    b->scale = texture.scale_;
    texture.bitmap_ = std::make_unique<Bitmap>(std::move(*b));
    texture.generation_ = nextGeneration();
}

const Bitmap& TextureCache::decode(const Texture& texture) {
    if (texture.arriving_) settle(texture);
    if (texture.arriving_) {
        // Nothing is stored in the texture, so the next draw asks again whether the file has come.
        static const Bitmap none;  // nothing to show yet
        return none;
    }
    install(texture, texture.path_.empty() ? std::nullopt : decodeFile(texture.path_));
    return *texture.bitmap_;
}

namespace {

// Visibility is not looked at, so pictures of hidden nodes also survive a sweep.
void collectShown(const Node& n, std::vector<const Texture*>& out) {
    n.addTextures(out);
    for (const auto& child : n.children()) collectShown(*child, out);
}

// What the visible nodes of a tree show into `visible`, what its hidden ones show into `hidden`.
void collectBySight(const Node& n, bool shown, std::vector<const Texture*>& visible,
                    std::vector<const Texture*>& hidden) {
    // The flag is passed down, so everything below a hidden node counts as hidden, whatever its
    // own setting.
    shown = shown && n.isVisible();
    n.addTextures(shown ? visible : hidden);
    for (const auto& child : n.children()) collectBySight(*child, shown, visible, hidden);
}

} // namespace

namespace {

void release(std::vector<std::unique_ptr<Bitmap>>& freed) {
    if (freed.empty()) return;
    freed.clear();
#ifdef __GLIBC__
    // glibc keeps freed pictures' memory for the next ones; give it back to the system.
    malloc_trim(0);
#endif
}

} // namespace

void TextureCache::keepOnly(const std::vector<const Node*>& roots) {
    std::vector<const Texture*> list;
    for (const Node* root : roots)
        if (root) collectShown(*root, list);
    const std::unordered_set<const Texture*> shown(list.begin(), list.end());
    std::vector<std::unique_ptr<Bitmap>> freed;
    // Moving the bitmap out leaves a null pointer, which is what makes the texture non-resident
    // and decoded again when next needed. Only textures with a path qualify.
    for (auto& [name, tex] : textures_)
        if (tex && tex->bitmap_ && !tex->path_.empty() && !shown.count(tex.get())) freed.push_back(std::move(tex->bitmap_));
#ifdef TIDYHOME_DECODE_THREAD
    if (worker_ && !freed.empty()) {
        // Giving megabytes back to the system takes milliseconds: the worker does it.
        {
            std::lock_guard<std::mutex> g(worker_->lock);
            std::move(freed.begin(), freed.end(), std::back_inserter(worker_->freed));
        }
        worker_->wake.notify_one();
        return;
    }
#endif
    release(freed);
}

bool TextureCache::ready() {
    // With no director or no running scene there is nothing to wait for.
    if (!director_ || !director_->runningScene()) return true;
    keepRunningScenes();
    if (!worker_) {
        worker_ = std::make_unique<Worker>();
#ifdef TIDYHOME_DECODE_THREAD
        worker_->thread = std::thread([w = worker_.get(), this] {
            std::unique_lock<std::mutex> g(w->lock);
            for (;;) {
                // The wait releases the lock while asleep and holds it again on return, so the
                // loop always tests its state under the lock.
                w->wake.wait(g, [w] { return w->quit || !w->todo.empty() || !w->freed.empty(); });
                if (w->quit) return;
                if (!w->freed.empty()) {
                    std::vector<std::unique_ptr<Bitmap>> freed;
                    // The list is swapped out under the lock and destroyed without it, so the main
                    // thread is not held up by the freeing. The loop then starts over and sees a
                    // quit set meanwhile.
                    freed.swap(w->freed);
                    g.unlock();
                    release(freed);
                    g.lock();
                    continue;
                }
                // The job is taken out of the queue before unlocking, because the main thread may
                // insert at the front during the decode.
                Worker::Job job = std::move(w->todo.front());
                w->todo.pop_front();
                g.unlock();
                job.bitmap = decodeFile(job.path);
                g.lock();
                w->done.push_back(std::move(job));
            }
        });
#endif
    }
    // What the scene drawn now shows, then what the running scenes hold for later.
    std::vector<const Texture*> now, visible, hidden;
    const Scene* shown = director_->shownScene();
    // Hidden nodes of the shown scene share the last list, behind the visible nodes of the other
    // scenes.
    collectBySight(*shown, true, now, hidden);
    for (const Scene* s : {director_->runningScene(), director_->enteringScene()})
        if (s && s != shown) collectBySight(*s, true, visible, hidden);
    // The check at the end dereferences each entry of this list; the other two are tested for null
    // as they are read.
    std::erase(now, nullptr);

    // A decoder that decodes elsewhere takes each picture as it is asked for; the worker the rest.
    std::vector<Worker::Job> jobs;
    // The order of the lists is the order of decoding.
    for (const auto* list : {&now, &visible, &hidden})
        for (const Texture* t : *list) {
            if (t && t->arriving_) settle(*t);
            if (t && t->sharper_) sharpen(*t);
            // The insert comes last, so only a texture that really needs decoding is marked as
            // asked. It also stops a picture shown by several nodes, or asked for on an earlier
            // frame, from being queued twice.
            if (t && !t->resident() && !t->path_.empty() && asked_.insert(t).second) {
                Worker::Job job{t, t->path_, std::nullopt};
                if (decoder_.startDecode(job.path, t->width_ * t->scale_, t->height_ * t->scale_))
                    worker_->elsewhere.push_back(std::move(job));
                else
                    jobs.push_back(std::move(job));
            }
        }
    std::vector<Worker::Job> done;
    for (auto& decoded : decoder_.takeDecoded()) {
        auto it = std::find_if(worker_->elsewhere.begin(), worker_->elsewhere.end(),
                               [&decoded](const Worker::Job& j) { return j.path == decoded.first; });
        // A result that matches no outstanding job is dropped.
        if (it == worker_->elsewhere.end()) continue;
        it->bitmap = std::move(decoded.second);
        done.push_back(std::move(*it));
        worker_->elsewhere.erase(it);
    }
    {
        std::lock_guard<std::mutex> g(worker_->lock);
        // The pictures asked for now go before whatever still waits.
        worker_->todo.insert(worker_->todo.begin(), std::make_move_iterator(jobs.begin()),
                             std::make_move_iterator(jobs.end()));
#ifndef TIDYHOME_DECODE_THREAD
        // No threads: pictures decoded here, a few milliseconds' worth a display frame (the
        // first one always), so that no single task holds the page.
        const auto start = std::chrono::steady_clock::now();
        // The time is checked between pictures, so one may overrun the slice. With pictures of 4
        // ms each, the second starts at 4 ms, ends at 8 ms and is the last of this call.
        while (!worker_->todo.empty() && (worker_->done.empty() || std::chrono::steady_clock::now() - start < kDecodeSlice)) {
            Worker::Job job = std::move(worker_->todo.front());
            worker_->todo.pop_front();
            job.bitmap = decodeFile(job.path);
            worker_->done.push_back(std::move(job));
        }
#endif
        std::move(worker_->done.begin(), worker_->done.end(), std::back_inserter(done));
        worker_->done.clear();
    }
    // The jobs were moved from but the vector keeps its length, so this still tells whether any
    // were queued.
    if (!jobs.empty()) worker_->wake.notify_one();
    // A picture decoded for a path it no longer has (the pixel scale changed) is asked again.
    for (Worker::Job& job : done) {
        // The mark goes even when the result is thrown away, which lets the next call ask again. A
        // result is also unwanted when a draw has decoded the picture in the meantime.
        asked_.erase(job.texture);
        if (!job.texture->resident() && job.path == job.texture->path_) install(*job.texture, std::move(job.bitmap));
    }
    // A picture still arriving cannot hold the frame: it draws nothing until it is here (the
    // home screen's pressed buttons, which touches wait for).
    return std::all_of(now.begin(), now.end(), [](const Texture* t) { return t->resident() || t->arriving_; });
}

void TextureCache::keepRunningScenes() {
    // A sweep each time the oldest running scene is gone: what only it showed is freed.
    if (!director_ || !sweptScene_.expired()) return;
    const Director& d = *director_;
    if (!d.runningScene()) return;
    // The entering scene counts as well, or the pictures already loaded for it would be freed.
    keepOnly({d.runningScene(), d.enteringScene()});
    // Only a weak reference is kept, so the sweep does not prolong the scene's life. Before the
    // first sweep it is empty and counts as expired, so the first call with a running scene sweeps
    // too.
    sweptScene_ = d.runningScene()->lifeToken();
}

// Counts trimmed pixels at 4 bytes each, so a kept box of 100 x 50 adds 20000. Bitmaps still held
// by the worker are not included.
size_t TextureCache::residentBytes() const {
    size_t bytes = 0;
    for (const auto& [name, tex] : textures_)
        if (tex && tex->bitmap_) bytes += tex->bitmap_->pixels.size() * 4;
    return bytes;
}

} // namespace eng
