// The frame step alone, over many frames in one process: the six rooms' scripted playthroughs
// played five times over (each followed by the back key home), nothing drawn. tools/web/bench.sh
// runs it built natively and built for node, so WebAssembly is compared with native code on the
// game's real frames, start-up left out.
//
//   step_frames ASSET_DIR SCRIPT_DIR
//
// Prints, for each room, its frames and the mean, median and 90th percentile of one frame step in
// microseconds (wall clock, less what reading the clock costs), each frame the fastest of its
// five passes.
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "engine/audio.h"
#include "engine/frame_loop.h"
#include "engine/headless/script.h"
#include "engine/host.h"
#include "engine/sdl/sdl_image_decoder.h"
#include "game/app/entry.h"

namespace {

using namespace eng;
using Clock = std::chrono::steady_clock;

double us(Clock::duration d) { return std::chrono::duration<double, std::micro>(d).count(); }

// What one reading of the clock adds to a timed span, in microseconds: the median of many
// empty spans. In node a reading costs about 0.1 us, a fifth of a quiet frame step.
double clockCost() {
    std::vector<double> v;
    for (int i = 0; i < 10001; ++i) {
        const auto t0 = Clock::now();
        v.push_back(us(Clock::now() - t0));
    }
    std::nth_element(v.begin(), v.begin() + v.size() / 2, v.end());
    return v[v.size() / 2];
}

// Plays a script's commands on the game, timing each frame step.
class Player {
public:
    Player(Director& director, FrameLoop& loop) : director_(director), loop_(loop), clockCost_(clockCost()) {}
    std::vector<double> steps;  // one frame step each, in microseconds

    void play(const std::vector<headless::Command>& script) {
        using K = headless::Command::Kind;
        for (const auto& c : script) {
            switch (c.kind) {
            case K::Wait: frames(std::lround(c.seconds * kFramesPerSecond)); break;
            case K::Down: last_ = c.point; director_.touchBegan(0, c.point); break;
            case K::Move: last_ = c.point; director_.touchMoved(0, c.point); break;
            case K::Up: last_ = c.point; director_.touchEnded(0, c.point); break;
            case K::Switch: director_.switchPressed(); break;
            case K::Tap:
                last_ = c.point;
                director_.touchBegan(0, c.point);
                frames(1);
                director_.touchEnded(0, c.point);
                frames(1);
                break;
            case K::MoveTo: {
                const Vec2 from = last_;
                for (int i = 1; i <= c.count; ++i) {
                    director_.touchMoved(0, i == c.count ? c.point : from + (c.point - from) * (float(i) / float(c.count)));
                    frames(1);
                }
                last_ = c.point;
                break;
            }
            case K::Rub:
                for (int i = 0; i < c.count; ++i) {
                    director_.touchMoved(0, i % 2 == 0 ? last_ + c.point : last_ - c.point);
                    frames(1);
                }
                break;
            case K::Back: director_.backKey(); break;
            case K::Background: loop_.enterBackground(); break;
            case K::Foreground: loop_.enterForeground(); break;
            case K::Shot: break;
            }
        }
    }

    // A playthrough ends in its room again (Play again): the back key and the fade lead home,
    // where the next one starts.
    void home() {
        director_.backKey();
        frames(3 * kFramesPerSecond);
    }

private:
    void frames(long n) {
        for (long i = 0; i < n; ++i) {
            const auto t0 = Clock::now();
            loop_.frame(kFrameSeconds);
            steps.push_back(std::max(0.0, us(Clock::now() - t0) - clockCost_));
        }
    }
    Director& director_;
    FrameLoop& loop_;
    const double clockCost_;
    Vec2 last_;
};

} // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: step_frames ASSET_DIR SCRIPT_DIR\n");
        return 2;
    }
    const std::string scripts = argv[2];
    const char* rooms[] = {"kitchen", "room_cleaning", "tv_lounge", "clothes_washing", "balcony", "bathroom"};
    constexpr int kPasses = 5;

    SdlImageDecoder decoder;
    NullAudioBackend audio;
    HostOptions options;
    options.assetsDir = argv[1];
    Host host(options, {.decoder = decoder, .audio = audio, .memoryStoreByDefault = true});
    nativeInit();
    Application* app = application();
    app->start();
    FrameLoop loop(host.engine(), *app);
    Player player(host.engine().director, loop);

    std::vector<std::vector<headless::Command>> plays;
    for (const char* room : rooms) {
        headless::ScriptError e;
        auto script = headless::loadScript(scripts + "/" + room + ".script", e);
        if (!script) {
            std::fprintf(stderr, "%s: line %d: %s\n", room, e.line, e.message.c_str());
            return 1;
        }
        plays.push_back(std::move(*script));
    }
    // best[r][i]: frame i of room r's playthrough, its fastest of the passes (every pass steps
    // the same frames), so that a moment the machine gave to something else does not count.
    std::vector<std::vector<double>> best(plays.size());
    for (int pass = 0; pass < kPasses; ++pass) {
        for (size_t r = 0; r < plays.size(); ++r) {
            player.steps.clear();
            player.play(plays[r]);
            player.home();
            if (best[r].empty()) best[r] = player.steps;
            for (size_t i = 0; i < best[r].size() && i < player.steps.size(); ++i)
                best[r][i] = std::min(best[r][i], player.steps[i]);
        }
    }
    auto total = [](const std::vector<double>& v) {
        double t = 0;
        for (double x : v) t += x;
        return t;
    };
    std::printf("%-16s %7s %9s %9s %9s\n", "room", "frames", "mean_us", "p50_us", "p90_us");
    std::vector<double> all;
    for (size_t r = 0; r < plays.size(); ++r) {
        std::vector<double> v = best[r];
        all.insert(all.end(), v.begin(), v.end());
        std::sort(v.begin(), v.end());
        std::printf("%-16s %7zu %9.2f %9.2f %9.2f\n", rooms[r], v.size(), total(v) / double(v.size()), v[v.size() / 2],
                    v[v.size() * 9 / 10]);
    }
    std::sort(all.begin(), all.end());
    std::printf("%-16s %7zu %9.2f %9.2f %9.2f\n", "all rooms", all.size(), total(all) / double(all.size()),
                all[all.size() / 2], all[all.size() * 9 / 10]);
    return 0;
}
