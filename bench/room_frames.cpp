// Every room's scripted playthrough, drawn frame by frame: what our software renderer costs on
// the game's real frames against SDL's own software renderer, and what memory the rooms take.
//
//   room_frames [--memory] [ASSET_DIR [SCRIPT_DIR]]     (default: the build's pack and scripts)
//
// Each playthrough starts on the home screen and ends with the back key home; all six play in one
// process. Every frame is drawn as the desktop draws it (only what changed). Every 4th frame and
// the one before it are kept and drawn again, best of 5: the frame after the one before (what
// changed), the frame whole, and the frame whole through SDL_RenderGeometry on SDL's software
// renderer. Frames that decoded images are counted apart: decoding is not drawing. As on the
// desktop, a frame is drawn only when the texture cache is ready (pictures are decoded on its
// worker thread); a frame it holds back waits a display frame of wall time, so the worker has
// the time it would have. Every frame's step and draw (with the readiness check) are timed too.
// Times are the thread's CPU time. A pack that is missing, or lacks a file the rooms ask for,
// stops the run with a message.
// With --memory nothing is kept or drawn by SDL: the resident and peak memory after each room and
// home again, so the figure after the last is the memory after all six.
#include <SDL.h>
#include <sys/resource.h>
#include <time.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "engine/audio.h"
#include "engine/frame_loop.h"
#include "engine/headless/script.h"
#include "engine/host.h"
#include "engine/sdl/sdl_image_decoder.h"
#include "engine/sdl/sdl_renderer.h"
#include "engine/soft/pixman_renderer.h"
#include "game/app/entry.h"

namespace {

using namespace eng;
// Every frame here is drawn at the design size, one pixel a point.
constexpr int kWidth = int(kDesignSize.width), kHeight = int(kDesignSize.height);

// The CPU time of this thread: a busy machine's other work does not count, so the figures are
// those of one core of our own.
struct Clock {
    using duration = std::chrono::nanoseconds;
    using time_point = std::chrono::time_point<Clock, duration>;
    static time_point now() {
        timespec t{};
        clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
        return time_point(duration(int64_t(t.tv_sec) * 1000000000 + t.tv_nsec));
    }
};

double ms(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

struct Percentiles {
    double p50 = 0, p90 = 0, max = 0;
    size_t n = 0;
};

Percentiles percentiles(std::vector<double> v) {
    if (v.empty()) return {};
    std::sort(v.begin(), v.end());
    auto at = [&](double q) { return v[std::min(v.size() - 1, size_t(q * double(v.size())))]; };
    return {at(0.5), at(0.9), v.back(), v.size()};
}

// Forwards to a renderer and keeps a copy of the quads of the frames it is asked to keep.
class Tap : public Renderer {
public:
    struct Quad {
        const Texture* texture;
        Vertex v[4];
        Blend blend;
    };
    explicit Tap(Renderer& to) : to_(to) {}
    bool keep = false;
    std::vector<std::vector<Quad>> frames;
    void beginFrame(Color c) override {
        if (keep) frames.emplace_back();
        to_.beginFrame(c);
    }
    void drawQuad(const Texture* t, const Vertex (&q)[4], Blend b) override {
        if (keep) frames.back().push_back({t, {q[0], q[1], q[2], q[3]}, b});
        to_.drawQuad(t, q, b);
    }
    void endFrame() override { to_.endFrame(); }

private:
    Renderer& to_;
};

void replay(Renderer& r, const std::vector<Tap::Quad>& frame) {
    r.beginFrame({0, 0, 0, 255});
    for (const Tap::Quad& q : frame) r.drawQuad(q.texture, q.v, q.blend);
    r.endFrame();
}

long rssKb() {
    std::ifstream in("/proc/self/statm");
    long pages = 0, resident = 0;
    in >> pages >> resident;
    return resident * 4;
}

long peakKb() {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return u.ru_maxrss;
}

std::string readText(const std::string& path) {
    std::ifstream in(path);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// Plays a script as the headless runner does, drawing after every frame.
class Player {
public:
    Player(Host& host, FrameLoop& loop, PixmanRenderer& pixman, Tap& tap)
        : host_(host), loop_(loop), pixman_(pixman), tap_(tap) {}
    std::vector<double> drawn;  // ms a frame, frames that decoded nothing
    std::vector<double> decoding;
    std::vector<double> steps;  // ms a frame step
    std::vector<double> held;   // ms of the readiness check of a frame held back
    long frames = 0, drawnFrames = 0;

    void frame() {
        auto t0 = Clock::now();
        loop_.frame(kFrameSeconds);
        steps.push_back(ms(Clock::now() - t0));
        ++frames;
        const size_t before = host_.engine().textures.residentBytes();
        t0 = Clock::now();
        if (!host_.engine().textures.ready()) {
            held.push_back(ms(Clock::now() - t0));
            std::this_thread::sleep_for(std::chrono::microseconds(16667));
            return;
        }
        tap_.keep = keep && ++drawnFrames % 4 >= 2;  // drawn frames 2 and 3 of every 4: a pair
        host_.engine().director.draw(tap_);
        const double t = ms(Clock::now() - t0);
        (host_.engine().textures.residentBytes() > before ? decoding : drawn).push_back(t);
    }
    bool keep = true;
    void frames_(long n) { for (long i = 0; i < n; ++i) frame(); }

    void play(const std::vector<headless::Command>& script) {
        using K = headless::Command::Kind;
        Director& d = host_.engine().director;
        for (const auto& c : script) {
            switch (c.kind) {
            case K::Wait: frames_(std::lround(c.seconds * kFramesPerSecond)); break;
            case K::Down: last_ = c.point; d.touchBegan(0, c.point); break;
            case K::Move: last_ = c.point; d.touchMoved(0, c.point); break;
            case K::Up: last_ = c.point; d.touchEnded(0, c.point); break;
            case K::Switch: d.switchPressed(); break;
            case K::Tap: last_ = c.point; d.touchBegan(0, c.point); frame(); d.touchEnded(0, c.point); frame(); break;
            case K::MoveTo: {
                Vec2 from = last_;
                for (int i = 1; i <= c.count; ++i) {
                    d.touchMoved(0, i == c.count ? c.point : from + (c.point - from) * (float(i) / float(c.count)));
                    frame();
                }
                last_ = c.point;
                break;
            }
            case K::Rub:
                for (int i = 0; i < c.count; ++i) {
                    d.touchMoved(0, i % 2 == 0 ? last_ + c.point : last_ - c.point);
                    frame();
                }
                break;
            case K::Back: d.backKey(); break;
            case K::Background: loop_.enterBackground(); break;
            case K::Foreground: loop_.enterForeground(); break;
            case K::Shot: break;
            }
        }
    }

private:
    Host& host_;
    FrameLoop& loop_;
    PixmanRenderer& pixman_;
    Tap& tap_;
    Vec2 last_;
};

} // namespace

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    const bool memoryOnly = std::erase(args, "--memory") > 0;
    const std::string assets = args.size() > 0 ? args[0] : ASSET_PACK_DIR;
    const std::string scripts = args.size() > 1 ? args[1] : std::string(SOURCE_DIR) + "/tests/scripts";
    const char* rooms[] = {"kitchen", "room_cleaning", "tv_lounge", "clothes_washing", "balcony", "bathroom"};

    SdlImageDecoder decoder;
    NullAudioBackend audio;
    HostOptions options;
    options.assetsDir = assets;
    if (!std::ifstream(assets + "/manifest.txt")) {
        std::fprintf(stderr, "room_frames: no asset pack in %s (build the asset_pack target, or name a pack)\n",
                     assets.c_str());
        return 1;
    }
    Host host(options, {.decoder = decoder, .audio = audio, .memoryStoreByDefault = true});
    std::string missing;  // frames drawn without a file show nothing: no figures from them
    host.engine().assets.onMissing = [&missing](const std::string& file) { if (missing.empty()) missing = file; };
    nativeInit();
    Application* app = application();
    app->start();
    FrameLoop loop(host.engine(), *app);
    PixmanRenderer pixman(kWidth, kHeight);
    Tap tap(pixman);
    Player player(host, loop, pixman, tap);
    player.keep = !memoryOnly;

    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, kWidth, kHeight, 32, SDL_PIXELFORMAT_RGBA32);
    SDL_Renderer* sdl = SDL_CreateSoftwareRenderer(surface);
    if (!sdl) {
        std::fprintf(stderr, "no SDL software renderer: %s\n", SDL_GetError());
        return 1;
    }
    SdlRenderer sdlRenderer(sdl, kWidth, kHeight);
    PixmanRenderer whole(kWidth, kHeight);

    if (!memoryOnly)
        std::printf("%-16s %7s | %-24s | %-24s | %-24s | %6s %6s\n", "room", "frames", "ours, what changed p50/p90/max",
                    "ours, whole frame", "SDL software, whole frame", "p90 x", "whole x");
    std::vector<double> allOurs, allWhole, allSdl;
    std::vector<double> allDecoding, allSteps, allDrawn, allHeld;
    long firstRoomRss = 0;
    for (const char* room : rooms) {
        headless::ScriptError e;
        auto script = headless::parseScript(readText(scripts + "/" + room + ".script"), e);
        if (!script) {
            std::fprintf(stderr, "%s: line %d: %s\n", room, e.line, e.message.c_str());
            return 1;
        }
        player.drawn.clear();
        player.decoding.clear();
        tap.frames.clear();
        const long start = player.frames;
        player.play(*script);
        tap.keep = false;
        if (!missing.empty()) {
            std::fprintf(stderr, "room_frames: %s: the pack %s lacks %s\n", room, assets.c_str(), missing.c_str());
            return 1;
        }
        // Kept frames come in pairs: the one before, then the one measured.
        std::vector<double> changed_ms, whole_ms, sdl_ms;
        for (size_t i = 0; i + 1 < tap.frames.size(); i += 2) {
            const auto &before = tap.frames[i], &f = tap.frames[i + 1];
            for (const auto& q : f)
                if (q.texture) q.texture->bitmap();  // decoded before timing
            double changed = 1e9, full = 1e9, viaSdl = 1e9;
            for (int rep = 0; rep < 5; ++rep) {
                whole.invalidate();
                replay(whole, before);
                auto t0 = Clock::now();
                replay(whole, f);
                changed = std::min(changed, ms(Clock::now() - t0));
                whole.invalidate();
                t0 = Clock::now();
                replay(whole, f);
                full = std::min(full, ms(Clock::now() - t0));
                t0 = Clock::now();
                replay(sdlRenderer, f);
                SDL_RenderFlush(sdl);
                viaSdl = std::min(viaSdl, ms(Clock::now() - t0));
            }
            changed_ms.push_back(changed);
            whole_ms.push_back(full);
            sdl_ms.push_back(viaSdl);
        }
        tap.frames.clear();
        tap.frames.shrink_to_fit();
        // Home again, and let the fade end.
        host.engine().director.backKey();
        player.frames_(120);
        const long rss = rssKb();
        if (!firstRoomRss) firstRoomRss = rss;
        if (memoryOnly) {
            std::printf("%-16s %7ld | resident %6.1f MB, peak %6.1f MB, pixels %6.1f MB\n", room, player.frames - start,
                        double(rss) / 1024, double(peakKb()) / 1024,
                        double(host.engine().textures.residentBytes()) / (1024 * 1024));
            continue;
        }
        Percentiles o = percentiles(changed_ms), w = percentiles(whole_ms), s = percentiles(sdl_ms);
        std::printf("%-16s %7ld | %6.2f %6.2f %7.2f ms | %6.2f %6.2f %7.2f ms | %6.2f %6.2f %7.2f ms | %5.1fx %5.1fx\n",
                    room, player.frames - start, o.p50, o.p90, o.max, w.p50, w.p90, w.max, s.p50, s.p90, s.max,
                    s.p90 / std::max(1e-9, o.p90), s.p90 / std::max(1e-9, w.p90));
        allOurs.insert(allOurs.end(), changed_ms.begin(), changed_ms.end());
        allWhole.insert(allWhole.end(), whole_ms.begin(), whole_ms.end());
        allSdl.insert(allSdl.end(), sdl_ms.begin(), sdl_ms.end());
        allDecoding.insert(allDecoding.end(), player.decoding.begin(), player.decoding.end());
        allDrawn.insert(allDrawn.end(), player.drawn.begin(), player.drawn.end());
    }
    if (memoryOnly) {
        std::printf("after the first room and home: %.1f MB; after all six and home: %.1f MB; peak %.1f MB\n",
                    double(firstRoomRss) / 1024, double(rssKb()) / 1024, double(peakKb()) / 1024);
        return 0;
    }
    Percentiles o = percentiles(allOurs), w = percentiles(allWhole), s = percentiles(allSdl), d = percentiles(allDecoding);
    std::printf("%-16s %7ld | %6.2f %6.2f %7.2f ms | %6.2f %6.2f %7.2f ms | %6.2f %6.2f %7.2f ms | %5.1fx %5.1fx\n", "all rooms",
                player.frames, o.p50, o.p90, o.max, w.p50, w.p90, w.max, s.p50, s.p90, s.max, s.p90 / o.p90, s.p90 / w.p90);
    std::printf("frames that decoded images: %zu, p50 %.2f ms, max %.2f ms\n", d.n, d.p50, d.max);
    allDrawn.insert(allDrawn.end(), allDecoding.begin(), allDecoding.end());
    Percentiles st = percentiles(player.steps), dr = percentiles(allDrawn), h = percentiles(player.held);
    std::printf("every frame as played: step p50 %.3f, p90 %.3f, max %.2f ms; draw p50 %.3f, p90 %.3f, max %.2f ms\n",
                st.p50, st.p90, st.max, dr.p50, dr.p90, dr.max);
    std::printf("frames held back for pictures: %zu (the check: max %.3f ms)\n", h.n, h.max);
    SDL_DestroyRenderer(sdl);
    SDL_FreeSurface(surface);
    return 0;
}
