// The browser host: the game on SDL's emscripten backend (WebGL, Web Audio, touch), stepped from
// the browser's animation frames and drawn only when a frame changed. The page around it
// (page/index.html, page.js.in) brings the code and the pack and turns the history's back into
// the back key; the grown-up gate is the desktop's, drawn in the canvas.
#include <emscripten.h>
#include <emscripten/html5.h>
#include <SDL.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <type_traits>
#include <unordered_map>
#include <utility>
#include <vector>

#include "engine/director.h"
#include "engine/frame_loop.h"
#include "engine/host.h"
#include "engine/manifest.h"
#include "hosts/shell/grownup_gate.h"
#include "hosts/shell/overlay.h"
#include "hosts/desktop/late_audio.h"
#include "engine/sdl/sdl_image_decoder.h"
#include "engine/sdl/sdl_renderer.h"
#include "engine/store.h"
#include "engine/viewport.h"
#include "game/app/entry.h"
#include "hosts/shell/desktop_loop.h"
#include "hosts/shell/links.h"

namespace {

// --- the page's side ---------------------------------------------------------------------------

// The value kept in localStorage under `key` (malloc'd), or null when there is none (or storage
// is off). A value longer than `limit` characters is not read: the game starts from defaults.
EM_JS(char*, storageGet, (const char* key, int limit), {
    let v = null;
    try { v = localStorage.getItem(UTF8ToString(key)); } catch (e) {}
    if (v === null || v.length > limit) return 0;
    return allocateUTF8(v);
});
// Writes `value` under `key`; false when the browser refuses (storage full or turned off).
EM_JS(bool, storageSet, (const char* key, const char* value), {
    try { localStorage.setItem(UTF8ToString(key), UTF8ToString(value)); return true; } catch (e) { return false; }
});
// Copies the value under `key` to the first free "<key>.corrupt", "<key>.corrupt.2", ... (never
// over an earlier copy), then removes the original; false, with the original kept, when the
// browser refuses the copy.
EM_JS(bool, storageSetAside, (const char* key), {
    const k = UTF8ToString(key);
    try {
        const v = localStorage.getItem(k);
        if (v === null) return true;
        let aside = k + '.corrupt';
        for (let n = 2; localStorage.getItem(aside) !== null; ++n) aside = k + '.corrupt.' + n;
        localStorage.setItem(aside, v);
        if (localStorage.getItem(aside) !== v) return false;
        localStorage.removeItem(k);
        return true;
    } catch (e) { return false; }
});
// True when a value is stored under `key` that is longer than `limit` characters.
EM_JS(bool, storageOverlong, (const char* key, int limit), {
    try { const v = localStorage.getItem(UTF8ToString(key)); return v !== null && v.length > limit; } catch (e) { return false; }
});
// The frames stepped per display frame when the address asks for them (`?speed=N`, 1..60, for
// tests that play faster than real time), else 0: the real clock paces the game.
EM_JS(int, speedAsked, (), {
    const n = parseInt(new URLSearchParams(location.search).get('speed'), 10);
    return n > 0 ? Math.min(n, 60) : 0;
});
// True when the address asks for the trace (`?trace`).
EM_JS(bool, traceAsked, (), { return new URLSearchParams(location.search).has('trace'); });
// Opens `url` in a new tab that does not know the game's page.
EM_JS(void, pageOpenTab, (const char* url), { window.open(UTF8ToString(url), '_blank', 'noopener'); });
// True when the device asks for less motion (the page's prefers-reduced-motion): calm motion.
EM_JS(bool, pageAsksCalmMotion, (), { return !!(window.matchMedia && matchMedia('(prefers-reduced-motion: reduce)').matches); });
// The page's languages, most wanted first, colon-separated (malloc'd). Asks for the device's
// voices too, which the browser lists only a while after the first asking.
EM_JS(char*, pageLanguages, (), {
    if (window.speechSynthesis) speechSynthesis.getVoices();
    return allocateUTF8((navigator.languages || [navigator.language]).join(":"));
});
// Speaks `words` with the device's own voice for `language` (a two-letter code) at `volume`
// (0..1); false, saying nothing, when the device has no local voice for it.
EM_JS(bool, pageSpeak, (const char* words, const char* language, float volume), {
    if (!window.speechSynthesis) return false;
    const code = UTF8ToString(language);
    const voice = speechSynthesis.getVoices().find((v) => v.localService && v.lang.toLowerCase().split(/[-_]/)[0] === code);
    if (!voice) return false;
    const line = new SpeechSynthesisUtterance(UTF8ToString(words));
    line.voice = voice;
    line.lang = voice.lang;
    line.volume = volume;
    line.pitch = 1.3;  // brighter and a little slower, as the packed lines are
    line.rate = 0.9;
    speechSynthesis.cancel();
    speechSynthesis.speak(line);
    return true;
});
EM_JS(void, pageHush, (), { if (window.speechSynthesis) speechSynthesis.cancel(); });
// Tells the page that a frame is drawn (the first hides the loading picture).
EM_JS(void, pageFrameDrawn, (), { tidyhomePage.frameDrawn(); });
// How much of the pack's bundle `group` (and of what it needs) has arrived, 0..1.
EM_JS(float, pageArrived, (const char* group), { return tidyhomePage.arrived(UTF8ToString(group)); });
// True while the turn-me picture covers the canvas (the phone held upright).
EM_JS(bool, pageCovered, (), { return tidyhomePage.covered(); });
// The art's pixel scale the page downloads (1 or 2), the one the texture cache is to load.
EM_JS(int, pagePixelScale, (), { return tidyhomePage.pixelScale; });
// Hands picture file bytes to the page's decoders (Web Workers running the browser's own image
// decoder) as picture `id`, declared `width` x `height` pixels; false when the page has none.
EM_JS(bool, pageDecode, (int id, const uint8_t* bytes, int size, int width, int height), {
    return tidyhomePage.decode(id, HEAPU8.slice(bytes, bytes + size), width, height);
});
// The next decoded picture, if any: its id, whether it decoded, and its trimmed box and flags
// into `info` (id, ok, x, y, width, height, opaque, uniform); false when none is waiting.
EM_JS(bool, pageNextDecoded, (int* info), {
    const d = tidyhomePage.decoded[0];
    if (!d) return false;
    HEAP32.set([d.id, d.ok ? 1 : 0, d.x, d.y, d.width, d.height, d.opaque ? 1 : 0, d.uniform ? 1 : 0], info >> 2);
    return true;
});
// Copies the next decoded picture's pixels (width x height words) to `words` and drops it.
EM_JS(void, pageTakeDecoded, (uint32_t* words), {
    const d = tidyhomePage.decoded.shift();
    if (d.ok) HEAPU32.set(d.pixels, words >> 2);
});

// --- services ----------------------------------------------------------------------------------

constexpr const char* kStoreKey = "tidyhome.prefs";
constexpr const char* kScreensBundle = "menus";  // the room list and the loading screen
constexpr const char* kWholePack = "";            // every bundle
constexpr int kStoreMaxChars = 64 * 1024;  // far more than the few keys the game keeps

/// The key-value store in the browser's localStorage, in the desktop file's text form. A corrupt
/// or overlong value reads as defaults and is kept aside as "<key>.corrupt", ".corrupt.2", ...;
/// until its copy is stored nothing is written over it. A save the browser refuses (storage
/// full) leaves the values in memory and is tried again at the next save and when the page hides.
class WebStore : public eng::Store {
public:
    WebStore() {
        if (storageOverlong(kStoreKey, kStoreMaxChars)) {
            std::fprintf(stderr, "%s: the saved preferences are over %d characters long; starting from defaults\n",
                         eng::kAppName, kStoreMaxChars);
            setAside();
            return;
        }
        char* raw = storageGet(kStoreKey, kStoreMaxChars);
        if (!raw) return;
        std::string text(raw);
        std::free(raw);
        std::string why;
        if (auto values = eng::parsePreferences(text, why)) {
            values_ = std::move(*values);
            return;
        }
        std::fprintf(stderr, "%s: the saved preferences are corrupt (%s); starting from defaults\n", eng::kAppName,
                     why.c_str());
        setAside();
    }

    /// Writes the values again if the last save was refused.
    void retry() {
        if (unsaved_) persist();
    }

protected:
    void persist() override {
        unsaved_ = true;
        if (corrupt_ && !setAside()) return;
        if (!storageSet(kStoreKey, eng::storeText(values_).c_str())) {
            if (!refused_) std::fprintf(stderr, "%s: the browser refused to save the preferences (storage full?); "
                                        "they are kept until the next save\n", eng::kAppName);
            refused_ = true;
            return;
        }
        unsaved_ = refused_ = false;
    }

private:
    // Moves the stored corrupt value aside; false while the browser refuses its copy.
    bool setAside() {
        corrupt_ = !storageSetAside(kStoreKey);
        if (corrupt_ && !refused_) {
            std::fprintf(stderr, "%s: the browser refused to keep a copy of the corrupt preferences; "
                         "saves wait until it does\n", eng::kAppName);
            refused_ = true;
        }
        return !corrupt_;
    }

    bool corrupt_ = false;   // a corrupt value is stored whose copy is not made yet
    bool unsaved_ = false;   // the values in memory are not all stored
    bool refused_ = false;   // the refusal has been reported
};

/// Opens links in a new tab, store links as the store's web page (the grown-up gate asks first).
class WebLinkOpener : public eng::LinkOpener {
protected:
    void openUrl(const std::string& url) override {
        const std::string target = eng::desktopUrl(url);
        // Only web pages: anything else (a javascript: link) would run inside the game's page.
        if (!target.starts_with("https://") && !target.starts_with("http://")) {
            std::fprintf(stderr, "%s: not a web link: '%s'\n", eng::kAppName, target.c_str());
            return;
        }
        pageOpenTab(target.c_str());
    }
};

/// The sound device, for a pack that is still arriving: a file not here yet plays nothing, and
/// music asked for before its file arrived starts when it does (the home screen's tune follows
/// the first frame). A praise line in a language other than English is spoken by the device's
/// own voice for that language where it has a local one; the packed line plays where it has none
/// (and offline, where the browser offers only local voices anyway). Sound opens after the first
/// frame (open()): Web Audio takes a long task to start.
class ArrivingAudio : public eng::AudioBackend {
public:
    /// Opens the sound device; the music asked for before starts (once its file is here).
    void open() { sdl_.open(); }
    /// Learns the words of each spoken line of the pack in `dir` from its manifest.
    void learnLines(const std::string& dir) {
        std::ostringstream ignored;  // the texture cache reports the manifest's bad lines
        for (const eng::ManifestEntry& e : eng::loadPackManifest(dir + "/manifest.txt", ignored)) {
            if (e.kind != eng::ManifestEntry::Kind::Sound || e.args[0] != "speak") continue;
            const std::string code = eng::languageOfFile(e.file);
            if (code != "en") lines_[dir + "/" + e.file] = {e.args[1].substr(0, e.args[1].rfind(" [")), code};
        }
    }
    void playEffect(const std::string& path) override {
        auto line = lines_.find(path);
        if (line != lines_.end() && pageSpeak(line->second.words.c_str(), line->second.code.c_str(), volume_)) return;
        if (here(path)) sdl_.playEffect(path);
    }
    void stopAllEffects() override {
        pageHush();
        sdl_.stopAllEffects();
    }
    void playMusic(const std::string& path, bool loop) override {
        waiting_.reset();
        if (here(path)) sdl_.playMusic(path, loop);
        else waiting_ = {path, loop};
    }
    void stopMusic() override {
        waiting_.reset();
        sdl_.stopMusic();
    }
    void setMusicVolume(float v) override { sdl_.setMusicVolume(v); }
    void setEffectsVolume(float v) override {
        volume_ = std::clamp(v, 0.0f, 1.0f);
        sdl_.setEffectsVolume(v);
    }
    /// Hands on the music that waits for its file once the file is here.
    void poll() {
        if (waiting_ && here(waiting_->path)) {
            sdl_.playMusic(waiting_->path, waiting_->loop);
            waiting_.reset();
        }
    }

private:
    static bool here(const std::string& path) {
        std::error_code ec;
        return std::filesystem::is_regular_file(path, ec);
    }
    struct Music { std::string path; bool loop; };
    struct Line { std::string words, code; };
    eng::LateAudio sdl_;  // the desktop's: what is asked before it opens waits for it
    std::optional<Music> waiting_;
    std::map<std::string, Line> lines_;  // by path in the pack
    float volume_ = 1;
};

/// Pictures decoded by the browser's own image decoder, off the page's thread: the file is read
/// and bounded here (its size and JPEG scans, as SDL_image's path does; its declared size the
/// texture cache checked), the page's workers decode, premultiply and trim it, and the pixels
/// come back as the cache keeps them. Where the page has no workers, SDL_image decodes.
class BrowserImageDecoder : public eng::SdlImageDecoder {
public:
    bool startDecode(const std::string& path, int width, int height) override {
        std::optional<std::vector<uint8_t>> bytes = files_.read(path);
        if (!bytes) {
            // Refused for its cost (said once by PictureFiles): it shows nothing; else unreadable.
            finished_.emplace_back(path, files_.refused(path) ? std::optional<eng::Bitmap>(eng::Bitmap{}) : std::nullopt);
            return true;
        }
        if (!pageDecode(next_, bytes->data(), int(bytes->size()), width, height)) return false;
        started_[next_++] = path;
        return true;
    }

    std::vector<std::pair<std::string, std::optional<eng::Bitmap>>> takeDecoded() override {
        auto out = std::exchange(finished_, {});
        // A picture comes in two steps, its memory made and then its pixels copied in: for the
        // largest each takes milliseconds, so a step past the budget waits for the next display
        // frame.
        const double start = emscripten_get_now();
        while (emscripten_get_now() - start < kTakeMs) {
            if (!coming_) {
                int info[8];
                if (!pageNextDecoded(info)) break;
                coming_.emplace();
                coming_->id = info[0];
                if (info[1]) {
                    eng::Bitmap& b = coming_->bitmap.emplace();
                    b.x = info[2], b.y = info[3], b.width = info[4], b.height = info[5];
                    b.opaque = info[6], b.uniform = info[7];
                    b.pixels.resize(size_t(b.width) * size_t(b.height));
                    continue;
                }
            }
            pageTakeDecoded(coming_->bitmap ? coming_->bitmap->pixels.data() : nullptr);
            if (coming_->bitmap) eng::findSolid(*coming_->bitmap);
            auto it = started_.find(coming_->id);
            if (it != started_.end()) {
                out.emplace_back(it->second, std::move(coming_->bitmap));
                started_.erase(it);
            }
            coming_.reset();
        }
        return out;
    }

private:
    static constexpr double kTakeMs = 4;  // copying decoded pictures a call may start, in milliseconds
    eng::PictureFiles files_;
    std::map<int, std::string> started_;  // path by picture id, until it is taken
    std::vector<std::pair<std::string, std::optional<eng::Bitmap>>> finished_;  // refused before decoding
    struct Coming { int id; std::optional<eng::Bitmap> bitmap; };
    std::optional<Coming> coming_;  // the decoded picture being brought in
    int next_ = 1;
};

// --- the loop ----------------------------------------------------------------------------------

/// Keeps a frame's quads and hands them to `inner` only when they differ from the last frame's
/// (the same clear colour, quads, textures and pixels draw nothing), so an unchanged frame costs
/// the page nothing, as the desktop's software renderer skips an unchanged frame. Pictures seen
/// for the first time are decoded, and then copied to the GPU, a few milliseconds' worth a
/// display frame, the last frame staying on screen meanwhile, so no single task holds the page
/// (a new scene's first frame).
class ChangedFramesOnly : public eng::Renderer {
public:
    /// Draws changed frames on `inner` (not owned), which draws through `sdl`.
    ChangedFramesOnly(eng::Renderer& inner, SDL_Renderer* sdl) : inner_(inner), sdl_(sdl) {}
    ~ChangedFramesOnly() override {
        if (scratch_) SDL_DestroyTexture(scratch_);
    }
    ChangedFramesOnly(const ChangedFramesOnly&) = delete;
    ChangedFramesOnly& operator=(const ChangedFramesOnly&) = delete;
    void beginFrame(eng::Color clear) override {
        clear_ = clear;
        quads_.clear();
    }
    void drawQuad(const eng::Texture* texture, const eng::Vertex (&corners)[4], eng::Blend blend) override {
        Quad q{texture, texture ? texture->generation() : 0, blend, {}};
        std::memcpy(q.corners, corners, sizeof q.corners);
        quads_.push_back(q);
    }
    // Quads drawn after it still join the frame (the overlays); draw() ends it.
    void endFrame() override {}
    /// Draws the frame on the inner renderer if it changed and its pictures are decoded; true
    /// when it did.
    bool draw() {
        if (valid_ && clear_ == lastClear_ && same(quads_, last_)) return false;
        const double start = emscripten_get_now();
        for (Quad& q : quads_) {
            if (!q.texture || q.texture->resident()) continue;
            if (emscripten_get_now() - start > kDecodeMs) return false;  // the rest next display frame
            q.texture->bitmap();
        }
        for (Quad& q : quads_)
            if (q.texture) q.generation = q.texture->generation();
        if (!upload(start)) return false;
        inner_.beginFrame(clear_);
        for (const Quad& q : quads_) inner_.drawQuad(q.texture, q.corners, q.blend);
        inner_.endFrame();
        std::swap(quads_, last_);
        lastClear_ = clear_;
        valid_ = true;
        return true;
    }
    /// Draws the next frame whole (the canvas lost its pixels or changed size).
    void invalidate() { valid_ = false; }

private:
    struct Quad {
        const eng::Texture* texture;
        uint64_t generation;  // of the texture's pixels when drawn
        eng::Blend blend;
        eng::Vertex corners[4];
    };
    static_assert(std::is_trivially_copyable_v<eng::Vertex>);
    static constexpr double kDecodeMs = 6;  // decoding a display frame may start, in milliseconds
    static constexpr double kUploadMs = 12;  // copying pictures to the GPU a display frame may start, ms

    // Copies the frame's pictures that the GPU does not have yet to it, off screen (a scratch
    // target, so the page's canvas keeps its last frame), while the display frame that began at
    // `start` has time (one at least); true once every picture of the frame is there.
    bool upload(double start) {
        bool first = true;
        for (const Quad& q : quads_) {
            if (!q.texture) continue;
            auto [it, fresh] = uploaded_.try_emplace(q.texture, 0);
            if (!fresh && it->second == q.generation) continue;
            if (!first && emscripten_get_now() - start > kUploadMs) return false;  // the rest next display frame
            if (!scratch_) scratch_ = SDL_CreateTexture(sdl_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET, 1, 1);
            if (!scratch_ || SDL_SetRenderTarget(sdl_, scratch_) != 0) return true;  // drawn with the frame instead
            inner_.beginFrame({});
            inner_.drawQuad(q.texture, q.corners, q.blend);
            inner_.endFrame();
            SDL_SetRenderTarget(sdl_, nullptr);
            it->second = q.generation;
            first = false;
        }
        return true;
    }
    static bool same(const std::vector<Quad>& a, const std::vector<Quad>& b) {
        if (a.size() != b.size()) return false;
        for (size_t i = 0; i < a.size(); ++i)
            if (a[i].texture != b[i].texture || a[i].generation != b[i].generation || a[i].blend != b[i].blend ||
                std::memcmp(a[i].corners, b[i].corners, sizeof a[i].corners) != 0)
                return false;
        return true;
    }

    eng::Renderer& inner_;
    SDL_Renderer* sdl_;
    SDL_Texture* scratch_ = nullptr;  // the off-screen target pictures are first drawn on
    std::unordered_map<const eng::Texture*, uint64_t> uploaded_;  // the pixel generation the GPU has
    eng::Color clear_, lastClear_;
    std::vector<Quad> quads_, last_;
    bool valid_ = false;
};

// A finger's browser identifier; the mouse is -1.
constexpr int kMouse = -1;
int touchId(SDL_FingerID finger) { return int(finger & 0xffff); }

/// The browser's loop: the game drawn through WebGL at the canvas's pixels, only frames that
/// changed, the grown-up gate over it, one touch at a time through the router.
class WebHost {
public:
    WebHost(SDL_Renderer* sdl, const eng::HostOptions& options, uint32_t gateSeed)
        : sdl_(sdl), store_(new WebStore), gate_(new eng::GrownUpGate(links_, gateSeed)),
          host_(options, {.decoder = decoder_, .audio = audio_, .links = std::unique_ptr<eng::LinkOpener>(gate_),
                          .store = std::unique_ptr<eng::Store>(store_), .memoryStoreByDefault = true}),
          router_(host_.engine().director, {gate_}), renderer_(sdl, outputSize().w, outputSize().h) {
        host_.engine().assets.arrival = [](const std::string& group) { return pageArrived(group.c_str()); };
        host_.engine().assets.arriving = [](const std::string&) { return pageArrived(kWholePack) < 1; };
        host_.engine().textures.setPixelScale(pagePixelScale());  // the scale of the bundles the page fetches
        eng::installGrownUpCheck(gate_);  // the parents' corner asks the same card
        char* languages = pageLanguages();  // read as a desktop's LANGUAGE list
        host_.engine().assets.setDeviceLanguages(eng::localeLanguages(languages, nullptr, nullptr, nullptr));
        std::free(languages);
    }

    // The game's application has started: frames step it from now on.
    void start(eng::Application& app) { loop_.emplace(host_.engine(), app); }

    // One display frame: input, the fixed steps the real time asks for, then a drawing.
    void frame() {
        if (!loop_) return;
        // Touches wait in SDL's queue until the screens the home screen leads to have arrived.
        SDL_Event e;
        if (host_.engine().assets.arrived(kScreensBundle) >= 1)
            while (SDL_PollEvent(&e)) handle(e);
        double now = emscripten_get_now() / 1000.0;
        if (speed_ > 0)
            for (int i = 0; i < speed_; ++i) loop_->frame(eng::kFrameSeconds);
        else
            loop_->frame(last_ < 0 ? 0 : now - last_);
        last_ = now;
        audio_.poll();
        if (background()) return;
        present();
        afterFirstFrame();
    }

    void backKey() {
        if (!background()) router_.backKey();
    }

    // The browser took the touch away (touchcancel: a system gesture, an alert): it ends where it
    // last was.
    void touchCancel() {
        router_.cancel();
        touch_.reset();
    }

    void traceEvent(const std::string& text) { host_.traceEvent(text); }
    double time() { return host_.engine().director.time(); }
    const char* language() { return host_.engine().assets.language().c_str(); }
    int gateAnswer() const { return gate_->isOpen() ? gate_->question().answer() : 0; }

    // The page went hidden or came back: called straight from the browser's event, since
    // animation frames (and with them frame()) stop while the page is hidden.
    void setBackground(bool background) {
        if (!loop_) return;
        if (background) {
            touchCancel();
            store_->retry();
            loop_->enterBackground();
        } else {
            loop_->enterForeground();
            last_ = -1;  // the time away is not caught up
            frames_.invalidate();
        }
    }

private:
    bool background() const { return loop_ && loop_->inBackground(); }

    // Draws the frame, and presents it only when it changed.
    void present() {
        // Until the scene's pictures are decoded (a few a display frame) the last frame stays up.
        if (!host_.engine().textures.ready()) return;
        if (pageCovered()) return;  // nothing to draw for under the turn-me picture
        eng::drawFrame(host_.engine().director, frames_, {gate_});
        if (!frames_.draw()) return;
        SDL_RenderPresent(sdl_);
        drawn_ = true;
        pageFrameDrawn();
    }

    // What waits until the first frame is up, each in a display frame of its own after it: the
    // sound device, the music (poll()), the praise lines' words (for the device's voices).
    void afterFirstFrame() {
        if (!drawn_ || later_ > 2) return;
        switch (later_++) {
        case 0: audio_.open(); break;
        case 2: audio_.learnLines(host_.engine().assets.dir()); break;
        }
    }

    struct OutputSize { int w = 0, h = 0; };
    OutputSize outputSize() const {
        OutputSize s;
        SDL_GetRendererOutputSize(sdl_, &s.w, &s.h);
        return s;
    }

    // A point in the canvas (0..1 across it each way) in design space, through the viewport the
    // game is drawn at: past the safe area it lies outside 0..1096 x 0..640.
    eng::Vec2 design(float fx, float fy) const {
        const OutputSize s = outputSize();
        return eng::fitSafeArea(s.w, s.h).toDesign({fx * float(s.w), fy * float(s.h)});
    }
    eng::Vec2 designFromWindow(int x, int y) const {
        double w = 0, h = 0;
        emscripten_get_element_css_size("#canvas", &w, &h);
        return design(w > 0 ? float(x / w) : 0, h > 0 ? float(y / h) : 0);
    }

    // One touch at a time, from a finger or the mouse, never both: SDL also reports every finger
    // as a mouse it made up (SDL_TOUCH_MOUSEID), and that copy is dropped.
    void began(int id, eng::Vec2 p) {
        if (touch_ || background()) return;
        touch_ = id;
        router_.down(p);
    }
    void moved(int id, eng::Vec2 p) {
        if (touch_ == id) router_.move(p);
    }
    void ended(int id, eng::Vec2 p) {
        if (touch_ != id) return;
        touch_.reset();
        router_.up(p);
    }

    void handle(const SDL_Event& e) {
        switch (e.type) {
        case SDL_WINDOWEVENT:
            if (e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) {
                renderer_.setOutputSize(outputSize().w, outputSize().h);
                frames_.invalidate();
            }
            break;
        case SDL_FINGERDOWN: began(touchId(e.tfinger.fingerId), design(e.tfinger.x, e.tfinger.y)); break;
        case SDL_FINGERMOTION: moved(touchId(e.tfinger.fingerId), design(e.tfinger.x, e.tfinger.y)); break;
        case SDL_FINGERUP: ended(touchId(e.tfinger.fingerId), design(e.tfinger.x, e.tfinger.y)); break;
        case SDL_MOUSEBUTTONDOWN:
            if (e.button.which != SDL_TOUCH_MOUSEID && e.button.button == SDL_BUTTON_LEFT)
                began(kMouse, designFromWindow(e.button.x, e.button.y));
            break;
        case SDL_MOUSEMOTION:
            if (e.motion.which != SDL_TOUCH_MOUSEID && (e.motion.state & SDL_BUTTON_LMASK))
                moved(kMouse, designFromWindow(e.motion.x, e.motion.y));
            break;
        case SDL_MOUSEBUTTONUP:
            if (e.button.which != SDL_TOUCH_MOUSEID && e.button.button == SDL_BUTTON_LEFT)
                ended(kMouse, designFromWindow(e.button.x, e.button.y));
            break;
        case SDL_KEYDOWN:
            if (e.key.repeat || background()) break;
            if (e.key.keysym.sym == SDLK_ESCAPE || e.key.keysym.sym == SDLK_BACKSPACE)
                router_.backKey();
            else
                router_.switchPressed();  // any other key, a switch-access device among them
            break;
        }
    }

    SDL_Renderer* sdl_;
    BrowserImageDecoder decoder_;
    ArrivingAudio audio_;
    WebLinkOpener links_;
    WebStore* store_;         // owned by host_
    eng::GrownUpGate* gate_;  // owned by host_
    eng::Host host_;
    eng::TouchRouter router_;
    eng::SdlRenderer renderer_;
    ChangedFramesOnly frames_{renderer_, sdl_};
    std::optional<eng::FrameLoop> loop_;  // made once the application exists
    double last_ = -1;                    // the time of the last display frame, in seconds; -1 = none yet
    std::optional<int> touch_;            // the finger (or kMouse) being followed
    bool drawn_ = false;
    int later_ = 0;  // the steps of afterFirstFrame() done
    const int speed_ = speedAsked();
};

WebHost* web = nullptr;

} // namespace

// Called by the page.
extern "C" {
EMSCRIPTEN_KEEPALIVE void tidyhome_back() { if (web) web->backKey(); }
EMSCRIPTEN_KEEPALIVE void tidyhome_touch_cancel() { if (web) web->touchCancel(); }
EMSCRIPTEN_KEEPALIVE void tidyhome_trace(const char* text) { if (web) web->traceEvent(text); }
// The game's time in seconds (frames / 60), the clock of the trace.
EMSCRIPTEN_KEEPALIVE double tidyhome_time() { return web ? web->time() : 0; }
// The language the praise lines are heard in ("en", "de", ...).
EMSCRIPTEN_KEEPALIVE const char* tidyhome_language() { return web ? web->language() : "en"; }
// The number the grown-up gate's card asks for, 0 while it is down (the browser tests answer it).
EMSCRIPTEN_KEEPALIVE int tidyhome_gate_answer() { return web ? web->gateAnswer() : 0; }
}

namespace {

// Stops the page's loop with `what` went wrong.
void fail(const char* what) {
    std::fprintf(stderr, "%s: %s\n", eng::kAppName, what);
    emscripten_cancel_main_loop();
}

SDL_Window* window = nullptr;
SDL_Renderer* sdl = nullptr;

// The start-up, one step a display frame so that no single task holds the page: the canvas's
// renderer, then the host (sound, store), then the game's first scene. False once it is done.
bool startUp() {
    static int done = 0;
    switch (done++) {
    case 0:
        sdl = SDL_CreateRenderer(window, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_PRESENTVSYNC);
        if (!sdl) fail((std::string("cannot draw in the page: ") + SDL_GetError()).c_str());
        return true;
    case 1: {
        eng::HostOptions options;
        options.assetsDir = "/assets";
        // A traced run is reproducible (seed 1, as the headless runner, and the gate's
        // questions); play picks its praise and questions freely.
        const bool traced = traceAsked();
        if (traced) options.traceFile = "-";
        else options.seed = uint32_t(emscripten_get_now());
        web = new WebHost(sdl, options, traced ? 1 : uint32_t(emscripten_get_now() * 1000));  // lives as long as the page
        return true;
    }
    case 2: {
        eng::setDeviceAsksForCalmMotion(pageAsksCalmMotion());
        nativeInit();
        eng::Application* app = application();
        if (!app) {
            fail("the game did not start");
            return true;
        }
        app->start();
        web->start(*app);
        emscripten_set_visibilitychange_callback(nullptr, false, [](int, const EmscriptenVisibilityChangeEvent* e, void*) -> EM_BOOL {
            web->setBackground(e->hidden);
            return false;
        });
        return true;
    }
    }
    return false;
}

} // namespace

int main() {
    if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
        std::fprintf(stderr, "%s: cannot start the display: %s\n", eng::kAppName, SDL_GetError());
        return 1;
    }
    // The window is the page's canvas, its backing store the screen's pixels (CSS size x
    // devicePixelRatio, at most 2: see sdl_helpers.js).
    window = SDL_CreateWindow("tidyhome", SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED, int(eng::kDesignSize.width),
                              int(eng::kDesignSize.height), SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
    if (!window) {
        std::fprintf(stderr, "%s: cannot open the canvas: %s\n", eng::kAppName, SDL_GetError());
        return 1;
    }
    emscripten_set_main_loop([] {
        if (!startUp()) web->frame();
    }, 0, false);
    return 0;
}
