/*
 * Turns command-line options into one complete run of the game and its exit status.
 * parseRunnerArgs fills the options; runHeadless checks the script, trace file and pack before it
 * builds the host, then boots the application and hands control to the monkey, a script or a plain
 * count of frames. The last two go through Run, which sends input straight to the director and
 * moves time only through its frame loop. In a strict run a hook stores the first missing file's
 * name in a string that Run polls between steps.
 */
#include "runner.h"

#include <cmath>
#include <fstream>
#include <ostream>

#include "engine/frame_loop.h"
#include "engine/viewport.h"
#include "monkey.h"
#include "script.h"

namespace eng::headless {

namespace {

class Run {
public:
    /// `missing` is the first file a strict run found missing ("" while none): the run stops there.
    Run(Host& host, Application& app, RunnerPlatform& platform, const RunnerOptions& options,
        const std::string& missing, std::ostream& err)
        : host_(host), loop_(host.engine(), app), platform_(platform), missing_(missing), scriptName_(options.script),
          err_(err), width_(options.screenWidth), height_(options.screenHeight) {}

    // The virtual clock: every display frame is exactly one frame long. Returns false when a
    // missing asset stopped the run.
    bool frames(int64_t n) {
        // Tested before each frame, so the frame that asked for a missing file still finishes and
        // the next one does not start. Frames in the background count towards n as well; only
        // afterFrame is skipped.
        for (int64_t i = 0; i < n && missing_.empty(); ++i) {
            loop_.frame(kFrameSeconds);
            if (platform_.afterFrame && !loop_.inBackground()) platform_.afterFrame();
        }
        return missing_.empty();
    }

    // Commands run in order, and only those that call frames() let game time pass: a Down followed
    // directly by an Up reaches the director within the same frame.
    int play(const std::vector<Command>& script) {
        Director& d = host_.engine().director;
        for (const Command& c : script) {
            switch (c.kind) {
            // Rounds to the nearest frame: 0.5 s gives 30 frames, 0.01 s (0.6 of a frame) gives 1,
            // and 0.005 s (0.3) gives none.
            case Command::Kind::Wait: frames(std::llround(c.seconds * kFramesPerSecond)); break;
            case Command::Kind::Down: last_ = c.point; d.touchBegan(0, c.point); break;
            case Command::Kind::Move: last_ = c.point; d.touchMoved(0, c.point); break;
            case Command::Kind::Up: last_ = c.point; d.touchEnded(0, c.point); break;
            case Command::Kind::Tap:
                last_ = c.point;
                d.touchBegan(0, c.point);
                // This break leaves the switch with the finger still down; the check after the
                // switch then ends the run.
                if (!frames(1)) break;
                d.touchEnded(0, c.point);
                frames(1);
                break;
            case Command::Kind::MoveTo: {
                Vec2 from = last_;
                for (int i = 1; i <= c.count; ++i) {
                    float t = static_cast<float>(i) / c.count;
                    // The last step uses the target itself, so float rounding cannot leave the
                    // finger beside it. From (0,0) to (100,0) with count 4, the moves go to x =
                    // 25, 50, 75 and 100, one frame apart.
                    Vec2 p = i == c.count ? c.point : from + (c.point - from) * t;
                    d.touchMoved(0, p);
                    if (!frames(1)) break;
                }
                last_ = c.point;
                break;
            }
            // Here the point is an offset from the last position, not a place. With the finger at
            // (100,200) and an offset of (10,0), x swings 110, 90, 110 and so on; last_ keeps the
            // centre, so a later MoveTo starts from there.
            case Command::Kind::Rub:
                for (int i = 0; i < c.count; ++i) {
                    d.touchMoved(0, i % 2 == 0 ? last_ + c.point : last_ - c.point);
                    if (!frames(1)) break;
                }
                break;
            case Command::Kind::Back: d.backKey(); break;
            case Command::Kind::Switch: d.switchPressed(); break;
            case Command::Kind::Background: loop_.enterBackground(); break;
            case Command::Kind::Foreground: loop_.enterForeground(); break;
            case Command::Kind::Shot:
                if (!shot(c.file)) {
                    err_ << scriptName_ << ":" << c.line << ": cannot write " << c.file << "\n";
                    return kScriptError;
                }
                break;
            }
            // Checked after every command, because input callbacks can ask for a file without a
            // frame being stepped.
            if (!missing_.empty()) return kMissingAsset;
        }
        return kOk;
    }

private:
    bool shot(const std::string& file) {
        // No canvas to draw into is reported like an unwritable file.
        if (!canvas_ && platform_.makeCanvas) canvas_ = platform_.makeCanvas(width_, height_);
        if (!canvas_) return false;
        host_.engine().director.draw(canvas_->renderer());
        if (!canvas_->savePng(file)) return false;
        host_.traceEvent("shot " + file);
        return true;
    }

    Host& host_;
    FrameLoop loop_;
    RunnerPlatform& platform_;
    // A reference, not a copy: the hook in runHeadless fills the string while the run is under
    // way, and it must outlive this object.
    const std::string& missing_;
    std::string scriptName_;
    std::ostream& err_;
    int width_, height_;  // the shots', in pixels
    Vec2 last_;
    std::unique_ptr<ShotCanvas> canvas_;
};

// A shot's side, in pixels: small enough to stay cheap, large enough for a 4K screen.
constexpr int kMinScreenSide = 16, kMaxScreenSide = 4096;

// "WxH" in whole pixels, each side within the limits.
bool parseScreen(const std::string& text, int& width, int& height) {
    const size_t x = text.find('x');
    if (x == std::string::npos) return false;
    auto w = parseWholeNumber(text.substr(0, x), kMaxScreenSide);
    auto h = parseWholeNumber(text.substr(x + 1), kMaxScreenSide);
    // Both sides are checked before either output is written, so a rejected size leaves the
    // caller's values as they were.
    if (!w || !h || *w < kMinScreenSide || *h < kMinScreenSide) return false;
    width = int(*w), height = int(*h);
    return true;
}

} // namespace

bool parseRunnerArgs(int argc, const char* const* argv, RunnerOptions& o, std::ostream& err) {
    for (int i = 0; i < argc; ++i) {
        switch (parseHostOption(argc, argv, i, o.host, err)) {
        case OptionRead::Taken: continue;
        case OptionRead::Bad: return false;
        case OptionRead::NotMine: break;
        }
        std::string a = argv[i];
        // Captures i by reference, so the number is the argument reached so far. With "--frames
        // abc" as the first two arguments the message names 2, the value; with "--frames" alone it
        // names 1.
        auto fail = [&](const std::string& message) {
            err << "command line:" << i + 1 << ": " << message << "\n";
            return false;
        };
        if (a == "--strict-assets") {
            o.strictAssets = true;
        } else if (a == "--script") {
            if (i + 1 >= argc) return fail("--script needs a file");
            o.script = argv[++i];
        } else if (a == "--monkey") {
            if (i + 1 >= argc) return fail("--monkey needs a number");
            auto n = parseWholeNumber(argv[++i], 1e12);
            if (!n || *n < 1) return fail(std::string("--monkey: '") + argv[i] + "' is not a whole number from 1");
            o.monkey = static_cast<int64_t>(*n);
        } else if (a == "--screen") {
            if (i + 1 >= argc) return fail("--screen needs a size, WxH");
            if (!parseScreen(argv[++i], o.screenWidth, o.screenHeight))
                return fail(std::string("--screen: '") + argv[i] + "' is not a size WxH from " +
                            std::to_string(kMinScreenSide) + " to " + std::to_string(kMaxScreenSide) + " pixels a side");
        } else if (a == "--frames") {
            if (i + 1 >= argc) return fail("--frames needs a number");
            // The limit keeps the cast to int below in range.
            auto n = parseWholeNumber(argv[++i], 1e8);
            if (!n) return fail(std::string("--frames: '") + argv[i] + "' is not a whole number");
            o.frames = static_cast<int>(*n);
        } else {
            return fail("unknown option '" + a + "'");
        }
    }
    return true;
}

int runHeadless(const RunnerOptions& options, RunnerPlatform& platform, const std::function<Application*()>& boot,
                std::ostream& err) {
    std::vector<Command> script;
    if (!options.script.empty()) {
        ScriptError e;
        auto parsed = loadScript(options.script, e);
        if (!parsed) {
            err << options.script << ":" << e.line << ": " << e.message << "\n";
            return kScriptError;
        }
        script = std::move(*parsed);
    }
    if (!options.host.traceFile.empty() && options.host.traceFile != "-") {
        // Append mode tests that the file can be written without emptying one that already exists.
        // The probe closes at the end of this block, before the host is built.
        std::ofstream probe(options.host.traceFile, std::ios::app);
        if (!probe) {
            err << "command line:0: cannot write the trace file " << options.host.traceFile << "\n";
            return kScriptError;
        }
    }

    if (!packReadable(options.host, err)) return kMissingAsset;

    // Declared before the host, so it is destroyed after it; the hook and Run both refer to it.
    std::string missing;  // the first file a strict run asked for and the pack lacks
    NullAudioBackend audio;
    Host host(options.host, {.decoder = platform.decoder, .audio = audio, .memoryStoreByDefault = true});
    host.engine().textures.setPixelScale(fitSafeArea(options.screenWidth, options.screenHeight).pixelScale());
    if (options.strictAssets)
        host.engine().assets.onMissing = [&missing](const std::string& file) { if (missing.empty()) missing = file; };
    // The lambda gathers every outcome into one status, so the reporting and the hook's removal
    // below follow each return. The int casts are needed because all its returns must deduce the
    // same type.
    int status = [&] {
        Application* app = boot();
        if (!app) return int(kScriptError);
        app->start();
        // start() can already ask for files, before the first frame is stepped.
        if (!missing.empty()) return int(kMissingAsset);
        host.traceEvent("start");
        // The monkey takes precedence: a script or frame count given along with it is not played.
        if (options.monkey > 0) {
            std::unique_ptr<ShotCanvas> canvas =
                platform.makeCanvas ? platform.makeCanvas(options.screenWidth, options.screenHeight) : nullptr;
            MonkeyReport report =
                runMonkey(host, *app, options.monkey, options.host.seed, canvas ? &canvas->renderer() : nullptr);
            printMonkeyReport(report, options.host.seed, err);
            // The monkey does not poll `missing`, so its report is printed first; a missing file
            // then outranks a failure it found.
            if (!missing.empty()) return int(kMissingAsset);
            return report.failure.empty() ? int(kOk) : int(kFailure);
        }
        Run run(host, *app, platform, options, missing, err);
        if (options.script.empty()) return run.frames(options.frames) ? int(kOk) : int(kMissingAsset);
        return run.play(script);
    }();
    // The game stops at the next frame or command after asking; the hook only records the name.
    if (status == kMissingAsset) err << "missing asset: " << missing << "\n";
    host.engine().assets.onMissing = nullptr;
    return status;
}

} // namespace eng::headless
