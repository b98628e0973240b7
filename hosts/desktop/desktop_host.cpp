#include "desktop_host.h"

#include <SDL.h>

#include <chrono>
#include <cstdio>
#include <iostream>
#include <memory>
#include <ostream>
#include <random>
#include <string_view>
#include <thread>

#include "desktop_links.h"
#include "engine/frame_loop.h"
#include "engine/sdl/sdl_image_decoder.h"
#include "engine/soft/pixman_renderer.h"
#include "hosts/shell/desktop_loop.h"
#include "hosts/shell/grownup_gate.h"
#include "hosts/shell/interstitial_card.h"
#include "late_audio.h"

namespace eng {

namespace {

struct SdlVideo {
    bool ok = SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) == 0;
    ~SdlVideo() { if (ok) SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS); }
};
struct DestroyWindow { void operator()(SDL_Window* w) const { SDL_DestroyWindow(w); } };

int fail(const char* what) {
    std::fprintf(stderr, "%s: %s: %s\n", kAppName, what, SDL_GetError());
    return kDesktopFailed;
}

// The window, its renderer and the game's lifecycle as SDL reports them.
class DesktopLoop {
public:
    DesktopLoop(Host& host, Application& app, SDL_Window* window, LateAudio& audio, DesktopLinkOpener& links,
                GrownUpGate& gate, bool adCard)
        : host_(host), window_(window), audio_(audio), links_(links), gate_(gate), loop_(host.engine(), app),
          router_(host.engine().director, {&gate_, &card_}) {
        // The desktop has no ad network: a shown interstitial covers nothing unless the stand-in
        // card was asked for.
        if (adCard) host.engine().ads.onShow = [this](const std::string&) { card_.open(); };
    }
    ~DesktopLoop() { host_.engine().ads.onShow = nullptr; }

    void run() {
        using Clock = std::chrono::steady_clock;
        Clock::time_point last = Clock::now();
        FramePacer pacer(last);
        while (!quit_) {
            SDL_Event e;
            if (loop_.inBackground()) {
                // Nothing steps or draws in the background: sleep until the window's next event,
                // and do not catch up the time spent away.
                if (SDL_WaitEvent(&e)) handle(e);
                last = Clock::now();
                pacer.restart(last);
            }
            while (!quit_ && SDL_PollEvent(&e)) handle(e);
            Clock::time_point now = Clock::now();
            loop_.frame(std::chrono::duration<double>(now - last).count());
            last = now;
            links_.reap();
            if (loop_.inBackground()) continue;
            present();
            audio_.open();  // the first frame is on screen: now the sound may take its time
            // A window surface has no vsync: the loop sleeps until the next frame's start.
            std::this_thread::sleep_until(pacer.next(Clock::now()));
        }
    }

private:
    // Draws the frame with the software renderer and puts on the window only what changed: no
    // OpenGL to start (slow on a software rasteriser), and nothing presented when nothing moved.
    void present() {
        SDL_Surface* surface = SDL_GetWindowSurface(window_);
        if (!surface) return;
        if (!renderer_ || renderer_->width() != surface->w || renderer_->height() != surface->h) {
            renderer_ = std::make_unique<PixmanRenderer>(surface->w, surface->h);
            // Pictures as sharp as the window's pixels: 2x ones once a point takes more than one.
            host_.engine().textures.setPixelScale(renderer_->viewport().pixelScale());
            exposed_ = true;
        }
        // Until the scene's pictures are decoded (off this thread) the last frame stays up.
        if (!host_.engine().textures.ready()) return;
        drawFrame(host_.engine().director, *renderer_, {&card_, &gate_});
        PixelRect r = exposed_ ? PixelRect{0, 0, renderer_->width(), renderer_->height()} : renderer_->changedRect();
        if (r.w <= 0 || r.h <= 0) return;
        exposed_ = false;
        if (SDL_MUSTLOCK(surface)) SDL_LockSurface(surface);
        const int stride = renderer_->width() * 4;
        SDL_ConvertPixels(r.w, r.h, SDL_PIXELFORMAT_ARGB8888,
                          renderer_->pixels() + size_t(r.y) * size_t(renderer_->width()) + size_t(r.x), stride,
                          surface->format->format,
                          static_cast<uint8_t*>(surface->pixels) + size_t(r.y) * size_t(surface->pitch) +
                              size_t(r.x) * surface->format->BytesPerPixel,
                          surface->pitch);
        if (SDL_MUSTLOCK(surface)) SDL_UnlockSurface(surface);
        SDL_Rect rect{r.x, r.y, r.w, r.h};
        SDL_UpdateWindowSurfaceRects(window_, &rect, 1);
    }

    Vec2 design(int x, int y) const {
        int w = 0, h = 0;
        SDL_GetWindowSize(window_, &w, &h);
        return windowToDesign(float(x), float(y), w, h);
    }

    void setBackground(bool background) {
        if (background) {
            router_.cancel();
            loop_.enterBackground();
        } else {
            loop_.enterForeground();
        }
    }

    void handle(const SDL_Event& e) {
        switch (e.type) {
        case SDL_QUIT:
            quit_ = true;
            break;
        case SDL_WINDOWEVENT:
            switch (e.window.event) {
            case SDL_WINDOWEVENT_EXPOSED: exposed_ = true; break;
            // The window's state now, not the event's: setting up the renderer hides and shows
            // the window once, and those events are still queued when the loop starts.
            case SDL_WINDOWEVENT_MINIMIZED:
            case SDL_WINDOWEVENT_HIDDEN:
            case SDL_WINDOWEVENT_RESTORED:
            case SDL_WINDOWEVENT_SHOWN:
                setBackground(SDL_GetWindowFlags(window_) & (SDL_WINDOW_HIDDEN | SDL_WINDOW_MINIMIZED));
                break;
            case SDL_WINDOWEVENT_FOCUS_LOST: router_.cancel(); break;
            }
            break;
        case SDL_MOUSEBUTTONDOWN:
            if (e.button.button == SDL_BUTTON_LEFT) router_.down(design(e.button.x, e.button.y));
            break;
        case SDL_MOUSEMOTION:
            if (e.motion.state & SDL_BUTTON_LMASK) router_.move(design(e.motion.x, e.motion.y));
            break;
        case SDL_MOUSEBUTTONUP:
            if (e.button.button == SDL_BUTTON_LEFT) router_.up(design(e.button.x, e.button.y));
            break;
        case SDL_KEYDOWN:
            if (e.key.repeat) break;
            if (e.key.keysym.sym == SDLK_ESCAPE || e.key.keysym.sym == SDLK_BACKSPACE || e.key.keysym.sym == SDLK_AC_BACK)
                router_.backKey();
            else
                router_.switchPressed();  // any other key, a switch-access device among them
            break;
        }
    }

    Host& host_;
    SDL_Window* window_;
    LateAudio& audio_;
    DesktopLinkOpener& links_;
    GrownUpGate& gate_;
    FrameLoop loop_;
    std::unique_ptr<PixmanRenderer> renderer_;  // made at the window's size, again when it changes
    bool exposed_ = true;                       // the window needs the whole frame
    InterstitialCard card_;
    TouchRouter router_;
    bool quit_ = false;
};

} // namespace

std::optional<DesktopOptions> parseDesktopArgs(int argc, const char* const* argv, std::ostream& err) {
    DesktopOptions options;
    for (int i = 0; i < argc; ++i) {
        if (std::string_view(argv[i]) == "--ad-card") {
            options.adCard = true;
            continue;
        }
        switch (parseHostOption(argc, argv, i, options.host, err)) {
        case OptionRead::Taken: break;
        case OptionRead::Bad: return std::nullopt;
        case OptionRead::NotMine:
            err << "command line:" << i + 1 << ": unknown option '" << argv[i] << "'\n";
            return std::nullopt;
        }
    }
    return options;
}

int runDesktop(const DesktopOptions& options, const std::function<Application*()>& boot) {
    if (!packReadable(options.host, std::cerr)) return kDesktopFailed;
    SdlVideo video;
    if (!video.ok) return fail("cannot start the display");
    SdlImageDecoder decoder;
    LateAudio audio;
    DesktopLinkOpener links;
    // Every link asks a grown-up first; the questions differ from run to run.
    auto gate = std::make_unique<GrownUpGate>(links, std::random_device{}());
    GrownUpGate& gateRef = *gate;
    Host host(options.host, {.decoder = decoder, .audio = audio, .links = std::move(gate)});
    // The parents' corner asks the same card.
    installGrownUpCheck(&gateRef);
    struct Uninstall { ~Uninstall() { installGrownUpCheck(nullptr); } } uninstall;

    // The window's own framebuffer (shared memory on X11), not one emulated through OpenGL.
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    std::unique_ptr<SDL_Window, DestroyWindow> window(SDL_CreateWindow(
        kAppName, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, int(kDesignSize.width),
        int(kDesignSize.height), SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI));
    if (!window) return fail("cannot open a window");

    Application* app = boot();
    if (!app) {
        std::fprintf(stderr, "%s: the game did not start\n", kAppName);
        return kDesktopFailed;
    }
    DesktopLoop loop(host, *app, window.get(), audio, links, gateRef, options.adCard);
    app->start();
    loop.run();
    return kDesktopOk;
}

} // namespace eng
