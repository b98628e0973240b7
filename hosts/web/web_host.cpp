// The browser host: the game on SDL's emscripten backend (WebGL, Web Audio, touch), stepped from
// the browser's animation frames. The page around it (page/index.html, page.js.in) loads the
// code and the pack, shows the grown-up gate and turns the history's back into the back key.
#include <emscripten.h>
#include <emscripten/html5.h>
#include <SDL.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <optional>
#include <sstream>
#include <string>

#include "engine/director.h"
#include "engine/frame_loop.h"
#include "engine/host.h"
#include "engine/manifest.h"
#include "engine/sdl/desktop_links.h"
#include "engine/sdl/desktop_loop.h"
#include "engine/sdl/sdl_audio.h"
#include "engine/sdl/sdl_image_decoder.h"
#include "engine/sdl/sdl_renderer.h"
#include "engine/store.h"
#include "game/app/entry.h"

namespace {

// --- the page's side ---------------------------------------------------------------------------

// The value kept in localStorage under `key` (malloc'd), or null when there is none (or storage
// is off). A value longer than `limit` characters is not read: it is kept aside under
// "<key>.corrupt", as a corrupt one is.
EM_JS(char*, storageGet, (const char* key, int limit), {
    const k = UTF8ToString(key);
    let v = null;
    try { v = localStorage.getItem(k); } catch (e) {}
    if (v === null) return 0;
    if (v.length > limit) {
        console.warn('tidyhome: the saved preferences are ' + v.length + ' characters long; starting from defaults');
        try { localStorage.setItem(k + '.corrupt', v); localStorage.removeItem(k); } catch (e) {}
        return 0;
    }
    return allocateUTF8(v);
});
// Writes `value` under `key`; false when the browser refuses (storage full or turned off).
EM_JS(bool, storageSet, (const char* key, const char* value), {
    try { localStorage.setItem(UTF8ToString(key), UTF8ToString(value)); return true; } catch (e) { return false; }
});
EM_JS(void, storageRemove, (const char* key), {
    try { localStorage.removeItem(UTF8ToString(key)); } catch (e) {}
});
// True when the address asks for the trace (`?trace`).
EM_JS(bool, traceAsked, (), { return new URLSearchParams(location.search).has('trace'); });
// Hands a link to the page, which shows the grown-up gate first when `gate` is set.
EM_JS(void, pageOpenLink, (const char* url, bool gate), { tidyhomePage.openLink(UTF8ToString(url), gate); });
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
// Tells the page that the first frame is drawn (it hides the loading bar).
EM_JS(void, pageFirstFrame, (), { tidyhomePage.firstFrame(); });

// --- services ----------------------------------------------------------------------------------

constexpr const char* kStoreKey = "tidyhome.prefs";
constexpr int kStoreMaxChars = 64 * 1024;  // far more than the few keys the game keeps

/// The key-value store in the browser's localStorage, in the desktop file's text form; a corrupt
/// value reads as defaults and is kept aside under "<key>.corrupt".
class WebStore : public eng::Store {
public:
    WebStore() {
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
        storageSet((std::string(kStoreKey) + ".corrupt").c_str(), text.c_str());
        storageRemove(kStoreKey);
    }

protected:
    void persist() override {
        if (!storageSet(kStoreKey, eng::storeText(values_).c_str()))
            std::fprintf(stderr, "%s: the browser refused to save the preferences\n", eng::kAppName);
    }
};

/// SDL's audio, except that a praise line in a language other than English is spoken by the
/// device's own voice for that language where it has a local one; the packed line plays where it
/// has none (and offline, where the browser offers only local voices anyway).
class WebAudio : public eng::SdlAudioBackend {
public:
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
        if (line == lines_.end() || !pageSpeak(line->second.words.c_str(), line->second.code.c_str(), volume_))
            SdlAudioBackend::playEffect(path);
    }
    void stopAllEffects() override {
        pageHush();
        SdlAudioBackend::stopAllEffects();
    }
    void setEffectsVolume(float v) override {
        volume_ = std::clamp(v, 0.0f, 1.0f);
        SdlAudioBackend::setEffectsVolume(v);
    }

private:
    struct Line {
        std::string words, code;
    };
    std::map<std::string, Line> lines_;  // by path in the pack
    float volume_ = 1;
};

/// Links open in a new tab, store links as the store's web page, behind the grown-up gate.
class WebLinkOpener : public eng::LinkOpener {
public:
    explicit WebLinkOpener(eng::Store& store) : store_(store) {}

protected:
    void openUrl(const std::string& url) override {
        const std::string target = eng::desktopUrl(url);
        // Only web pages: anything else (a javascript: link) would run inside the game's page.
        if (!target.starts_with("https://") && !target.starts_with("http://")) {
            std::fprintf(stderr, "%s: not a web link: '%s'\n", eng::kAppName, target.c_str());
            return;
        }
        pageOpenLink(target.c_str(), store_.getInt("grownUpGate", 1) != 0);
    }

private:
    eng::Store& store_;
};

// --- the loop ----------------------------------------------------------------------------------

// Mouse is touch 0; a finger is its browser identifier + 1.
int touchId(SDL_FingerID finger) { return int(finger & 0xffff) + 1; }

class WebHost {
public:
    WebHost(SDL_Window* window, SDL_Renderer* sdl, const eng::HostOptions& options)
        : window_(window), sdl_(sdl), store_(new WebStore), links_(new WebLinkOpener(*store_)),
          host_(options, decoder_, audio_, std::unique_ptr<eng::LinkOpener>(links_),
                /*memoryStoreByDefault=*/true, std::unique_ptr<eng::Store>(store_)),
          renderer_(sdl, outputSize().w, outputSize().h) {
        char* languages = pageLanguages();  // read as a desktop's LANGUAGE list
        host_.engine().assets.setDeviceLanguages(eng::localeLanguages(languages, nullptr, nullptr, nullptr));
        std::free(languages);
        audio_.learnLines(host_.engine().assets.dir());
    }

    // The game's application has started: frames step it from now on.
    void start(eng::Application& app) { loop_.emplace(host_.engine(), app); }

    // One display frame: input, the fixed steps the real time asks for, then a drawing.
    void frame() {
        if (!loop_) return;
        SDL_Event e;
        while (SDL_PollEvent(&e)) handle(e);
        double now = emscripten_get_now() / 1000.0;
        loop_->frame(last_ < 0 ? 0 : now - last_);
        last_ = now;
        if (background()) return;
        host_.engine().director.draw(renderer_);
        renderer_.endFrame();
        SDL_RenderPresent(sdl_);
        if (!drawn_) {
            drawn_ = true;
            pageFirstFrame();
        }
    }

    void backKey() {
        if (!background()) host_.engine().director.backKey();
    }

    void traceEvent(const std::string& text) { host_.traceEvent(text); }
    double time() { return host_.engine().director.time(); }
    const char* language() { return host_.engine().assets.language().c_str(); }

    // The page went hidden or came back: called straight from the browser's event, since
    // animation frames (and with them frame()) stop while the page is hidden.
    void setBackground(bool background) {
        if (!loop_) return;
        if (background) {
            if (touch_ >= 0) host_.engine().director.touchEnded(touch_, last_touch_);
            touch_ = -1;
            loop_->enterBackground();
        } else {
            loop_->enterForeground();
            last_ = -1;  // the time away is not caught up
        }
    }

private:
    bool background() const { return loop_ && loop_->inBackground(); }

    struct OutputSize { int w = 0, h = 0; };
    OutputSize outputSize() const {
        OutputSize s;
        SDL_GetRendererOutputSize(sdl_, &s.w, &s.h);
        return s;
    }
    eng::Vec2 design(float fx, float fy) const { return {fx * eng::kDesignSize.width, (1 - fy) * eng::kDesignSize.height}; }
    eng::Vec2 designFromWindow(int x, int y) const {
        int w = 0, h = 0;
        SDL_GetWindowSize(window_, &w, &h);
        return eng::windowToDesign(float(x), float(y), w, h);
    }

    // One touch at a time, from a finger or the mouse, never both: SDL also reports every finger
    // as a mouse it made up (SDL_TOUCH_MOUSEID), and that copy is dropped.
    void began(int id, eng::Vec2 p) {
        if (touch_ >= 0 || background()) return;
        touch_ = id;
        last_touch_ = p;
        host_.engine().director.touchBegan(id, p);
    }
    void moved(int id, eng::Vec2 p) {
        if (id != touch_) return;
        last_touch_ = p;
        host_.engine().director.touchMoved(id, p);
    }
    void ended(int id, eng::Vec2 p) {
        if (id != touch_) return;
        touch_ = -1;
        host_.engine().director.touchEnded(id, p);
    }

    void handle(const SDL_Event& e) {
        switch (e.type) {
        case SDL_WINDOWEVENT:
            if (e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) renderer_.setOutputSize(outputSize().w, outputSize().h);
            break;
        case SDL_FINGERDOWN: began(touchId(e.tfinger.fingerId), design(e.tfinger.x, e.tfinger.y)); break;
        case SDL_FINGERMOTION: moved(touchId(e.tfinger.fingerId), design(e.tfinger.x, e.tfinger.y)); break;
        case SDL_FINGERUP: ended(touchId(e.tfinger.fingerId), design(e.tfinger.x, e.tfinger.y)); break;
        case SDL_MOUSEBUTTONDOWN:
            if (e.button.which != SDL_TOUCH_MOUSEID && e.button.button == SDL_BUTTON_LEFT)
                began(0, designFromWindow(e.button.x, e.button.y));
            break;
        case SDL_MOUSEMOTION:
            if (e.motion.which != SDL_TOUCH_MOUSEID && (e.motion.state & SDL_BUTTON_LMASK))
                moved(0, designFromWindow(e.motion.x, e.motion.y));
            break;
        case SDL_MOUSEBUTTONUP:
            if (e.button.which != SDL_TOUCH_MOUSEID && e.button.button == SDL_BUTTON_LEFT)
                ended(0, designFromWindow(e.button.x, e.button.y));
            break;
        case SDL_KEYDOWN:
            if (!e.key.repeat && (e.key.keysym.sym == SDLK_ESCAPE || e.key.keysym.sym == SDLK_BACKSPACE)) backKey();
            break;
        }
    }

    SDL_Window* window_;
    SDL_Renderer* sdl_;
    eng::SdlImageDecoder decoder_;
    WebAudio audio_;
    WebStore* store_;         // owned by host_
    WebLinkOpener* links_;    // owned by host_
    eng::Host host_;
    eng::SdlRenderer renderer_;
    std::optional<eng::FrameLoop> loop_;  // made once the application exists
    double last_ = -1;        // the time of the last display frame, in seconds; -1 = none yet
    int touch_ = -1;          // the touch being followed, -1 for none
    eng::Vec2 last_touch_;
    bool drawn_ = false;
};

WebHost* web = nullptr;

} // namespace

// Called by the page.
extern "C" {
EMSCRIPTEN_KEEPALIVE void tidyhome_back() { if (web) web->backKey(); }
EMSCRIPTEN_KEEPALIVE void tidyhome_trace(const char* text) { if (web) web->traceEvent(text); }
// The game's time in seconds (frames / 60), the clock of the trace.
EMSCRIPTEN_KEEPALIVE double tidyhome_time() { return web ? web->time() : 0; }
// The language the praise lines are heard in ("en", "de", ...).
EMSCRIPTEN_KEEPALIVE const char* tidyhome_language() { return web ? web->language() : "en"; }
}

int main() {
    if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
        std::fprintf(stderr, "%s: cannot start the display: %s\n", eng::kAppName, SDL_GetError());
        return 1;
    }
    SDL_Window* window = SDL_CreateWindow("tidyhome", SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED,
                                          int(eng::kDesignSize.width), int(eng::kDesignSize.height),
                                          SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
    SDL_Renderer* sdl = window ? SDL_CreateRenderer(window, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_PRESENTVSYNC) : nullptr;
    if (!sdl) {
        std::fprintf(stderr, "%s: cannot draw in the page: %s\n", eng::kAppName, SDL_GetError());
        return 1;
    }
    eng::HostOptions options;
    options.assetsDir = "/assets";
    // A traced run is reproducible (seed 1, as the headless runner); play picks its praise freely.
    if (traceAsked()) options.traceFile = "-";
    else options.seed = uint32_t(emscripten_get_now());
    web = new WebHost(window, sdl, options);  // lives as long as the page
    nativeInit();
    eng::Application* app = application();
    if (!app) {
        std::fprintf(stderr, "%s: the game did not start\n", eng::kAppName);
        return 1;
    }
    app->start();
    web->start(*app);
    emscripten_set_visibilitychange_callback(nullptr, false, [](int, const EmscriptenVisibilityChangeEvent* e, void*) -> EM_BOOL {
        web->setBackground(e->hidden);
        return false;
    });
    emscripten_set_main_loop([] { web->frame(); }, 0, false);
    return 0;
}
