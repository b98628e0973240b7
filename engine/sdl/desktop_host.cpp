/*
 * Runs the game in an SDL window. runDesktop sets up the display, decoder, sound, links, host and
 * window, boots the application and hands over to DesktopLoop, which runs until a quit event. Each
 * pass handles the queued events, steps the game by the time elapsed and, unless in the
 * background, draws the scene, then the card, then the gate on top. The locals of runDesktop are
 * destroyed in reverse order, so the renderer and window are released before SDL's video is shut
 * down.
 */
#include "desktop_host.h"

#include <SDL.h>

#include <chrono>
#include <cstdio>
#include <memory>
#include <ostream>
#include <random>
#include <string_view>
#include <thread>

#include "engine/frame_loop.h"
#include "desktop_links.h"
#include "desktop_loop.h"
#include "grownup_gate.h"
#include "interstitial_card.h"
#include "sdl_audio.h"
#include "sdl_image_decoder.h"
#include "sdl_renderer.h"

namespace eng {

namespace {

// Holds SDL's video and event subsystems for its scope. SDL counts the starts of a subsystem, so
// only a successful one is paired with a quit.
struct SdlVideo {
    bool ok = SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) == 0;
    ~SdlVideo() { if (ok) SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS); }
};
struct DestroyWindow { void operator()(SDL_Window* w) const { SDL_DestroyWindow(w); } };
struct DestroyRenderer { void operator()(SDL_Renderer* r) const { SDL_DestroyRenderer(r); } };

// Prints SDL's latest error, so it belongs right after the call that failed, before another SDL
// call can replace the message. The result is the exit status to return.
int fail(const char* what) {
    std::fprintf(stderr, "%s: %s: %s\n", kAppName, what, SDL_GetError());
    return kDesktopFailed;
}

// The window, its renderer and the game's lifecycle as SDL reports them.
class DesktopLoop {
public:
    DesktopLoop(Host& host, Application& app, SDL_Window* window, SDL_Renderer* sdl, DesktopLinkOpener& links,
                GrownUpGate& gate, bool adCard)
        : host_(host), window_(window), sdl_(sdl), links_(links), gate_(gate), loop_(host.engine(), app),
          renderer_(sdl, outputWidth(), outputHeight()), router_(host.engine().director, {&gate_, &card_}) {
        // The desktop has no ad network: a shown interstitial covers nothing unless the stand-in
        // card was asked for.
        if (adCard) host.engine().ads.onShow = [this](const std::string&) { card_.open(); };
    }
    // The ad callback captures this loop, so it is cleared before the loop goes away. The host
    // must outlive the loop.
    ~DesktopLoop() { host_.engine().ads.onShow = nullptr; }

    void run() {
        using Clock = std::chrono::steady_clock;
        // last is where the previous step's time was taken; next is the planned start of the
        // coming frame.
        Clock::time_point last = Clock::now(), next = last;
        while (!quit_) {
            SDL_Event e;
            if (loop_.inBackground()) {
                // Nothing steps or draws in the background: sleep until the window's next event,
                // and do not catch up the time spent away.
                if (SDL_WaitEvent(&e)) handle(e);
                last = next = Clock::now();
            }
            while (!quit_ && SDL_PollEvent(&e)) handle(e);
            Clock::time_point now = Clock::now();
            loop_.frame(std::chrono::duration<double>(now - last).count());
            last = now;
            links_.reap();
            // The events just handled may have put the loop in the background. Drawing and pacing
            // are then skipped, and the next pass waits for an event.
            if (loop_.inBackground()) continue;
            host_.engine().director.draw(renderer_);
            card_.draw(renderer_);
            gate_.draw(renderer_);
            renderer_.endFrame();
            SDL_RenderPresent(sdl_);
            // Vsync does not always block (software GL, drivers set to ignore it), so the loop
            // also waits for the next frame's start on a fixed 1/60 s schedule; a loop that fell
            // far behind restarts the schedule instead of rushing.
            next += std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(kFrameSeconds));
            now = Clock::now();
            // A schedule 130 ms behind is moved up to now. One 40 ms behind is kept, and the next
            // frames start without sleeping until it has caught up.
            if (next < now - std::chrono::milliseconds(100)) next = now;
            std::this_thread::sleep_until(next);
        }
    }

private:
    int outputWidth() const { int w = 0, h = 0; SDL_GetRendererOutputSize(sdl_, &w, &h); return w; }
    int outputHeight() const { int w = 0, h = 0; SDL_GetRendererOutputSize(sdl_, &w, &h); return h; }

    // Mouse events use window coordinates, which can differ from output pixels on a high-DPI
    // display, so this measures the window and not the renderer's output.
    Vec2 design(int x, int y) const {
        int w = 0, h = 0;
        SDL_GetWindowSize(window_, &w, &h);
        return windowToDesign(float(x), float(y), w, h);
    }

    // The open touch is ended before the loop enters the background, so its receiver hears of the
    // end first. One change of the window can arrive as several events, so this may be called
    // again with the same value.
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
            case SDL_WINDOWEVENT_SIZE_CHANGED: renderer_.setOutputSize(outputWidth(), outputHeight()); break;
            // The window's state now, not the event's: setting up the renderer hides and shows
            // the window once, and those events are still queued when the loop starts.
            case SDL_WINDOWEVENT_MINIMIZED:
            case SDL_WINDOWEVENT_HIDDEN:
            case SDL_WINDOWEVENT_RESTORED:
            case SDL_WINDOWEVENT_SHOWN:
                setBackground(SDL_GetWindowFlags(window_) & (SDL_WINDOW_HIDDEN | SDL_WINDOW_MINIMIZED));
                break;
            // The button may be released where this window does not see it, so the touch is ended
            // now instead of staying open.
            case SDL_WINDOWEVENT_FOCUS_LOST: router_.cancel(); break;
            }
            break;
        case SDL_MOUSEBUTTONDOWN:
            if (e.button.button == SDL_BUTTON_LEFT) router_.down(design(e.button.x, e.button.y));
            break;
        case SDL_MOUSEMOTION:
            // Motion without the left button held is dropped, so hovering does not reach the
            // router.
            if (e.motion.state & SDL_BUTTON_LMASK) router_.move(design(e.motion.x, e.motion.y));
            break;
        case SDL_MOUSEBUTTONUP:
            if (e.button.button == SDL_BUTTON_LEFT) router_.up(design(e.button.x, e.button.y));
            break;
        case SDL_KEYDOWN:
            // Repeats are ignored so that holding the key goes back one step, not many.
            if (!e.key.repeat && (e.key.keysym.sym == SDLK_ESCAPE || e.key.keysym.sym == SDLK_BACKSPACE ||
                                  e.key.keysym.sym == SDLK_AC_BACK))
                router_.backKey();
            break;
        }
    }

    // The references and raw pointers are not owned; runDesktop keeps what they refer to alive.
    // sdl_ must stay declared before renderer_, whose initialiser reads the output size through
    // it.
    Host& host_;
    SDL_Window* window_;
    SDL_Renderer* sdl_;
    DesktopLinkOpener& links_;
    GrownUpGate& gate_;
    FrameLoop loop_;
    SdlRenderer renderer_;
    InterstitialCard card_;
    TouchRouter router_;
    bool quit_ = false;
};

} // namespace

// Reading starts at index 0, so argv must begin with the first option and not the program's name.
// The first bad or unknown option ends the parse with nullopt.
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
            // Positions are counted from 1: an unknown argv[2] is reported as "command line:3".
            err << "command line:" << i + 1 << ": unknown option '" << argv[i] << "'\n";
            return std::nullopt;
        }
    }
    return options;
}

// Returns kDesktopFailed when the display, window, renderer or application cannot be had,
// otherwise kDesktopOk once the loop ends. Missing sound is no failure here: the audio backend
// reports it and the game runs silent.
int runDesktop(const DesktopOptions& options, const std::function<Application*()>& boot) {
    SdlVideo video;
    if (!video.ok) return fail("cannot start the display");
    SdlImageDecoder decoder;
    SdlAudioBackend audio;
    DesktopLinkOpener links;
    // Every link asks a grown-up first; the questions differ from run to run.
    auto gate = std::make_unique<GrownUpGate>(links, std::random_device{}());
    // The host takes the gate over in the next statement, so the loop's reference to it is taken
    // before the move.
    GrownUpGate& gateRef = *gate;
    Host host(options.host, decoder, audio, std::move(gate), /*memoryStoreByDefault=*/false);

    std::unique_ptr<SDL_Window, DestroyWindow> window(SDL_CreateWindow(
        kAppName, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, int(kDesignSize.width),
        int(kDesignSize.height), SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI));
    if (!window) return fail("cannot open a window");
    std::unique_ptr<SDL_Renderer, DestroyRenderer> sdl(
        SDL_CreateRenderer(window.get(), -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_PRESENTVSYNC));
    // The fallback asks for no vsync; the loop's own schedule then sets the pace.
    if (!sdl) sdl.reset(SDL_CreateRenderer(window.get(), -1, SDL_RENDERER_SOFTWARE));
    if (!sdl) return fail("cannot draw in the window");

    Application* app = boot();
    if (!app) {
        std::fprintf(stderr, "%s: the game did not start\n", kAppName);
        return kDesktopFailed;
    }
    // Built before start(), so that with adCard set, an interstitial shown while the game starts
    // already finds the card's callback.
    DesktopLoop loop(host, *app, window.get(), sdl.get(), links, gateRef, options.adCard);
    app->start();
    loop.run();
    return kDesktopOk;
}

} // namespace eng
