// The headless runner: script parsing and its errors, frame-exact traces, strict assets, shots.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "engine/action.h"
#include "engine/engine.h"
#include "engine/headless/runner.h"
#include "engine/headless/script.h"
#include "engine/renderer.h"
#include "engine/sprite.h"
#include "tests/support/test_engine.h"

using namespace eng;
using namespace eng::headless;
namespace fs = std::filesystem;

// The text holds twelve commands, one of each kind, and the indexes below follow their order: 0 is
// the wait, 5 the moveto, 6 the rub and 11 the shot.
TEST(Script, ParsesEveryCommand) {
    ScriptError e;
    auto s = parseScript("# comment\nwait 1.5\ndown 1 2\nmove 3 4 # trailing\nup 5 6\ntap 7 8\n"
                         "moveto 9 10 3\nrub 2 -2 4\nback\nbackground\nforeground\nswitch\nshot out dir/a b.png\n",
                         e);
    ASSERT_TRUE(s) << e.line << ": " << e.message;
    ASSERT_EQ(s->size(), 12u);
    EXPECT_EQ((*s)[0].seconds, 1.5);
    EXPECT_EQ((*s)[0].line, 2);
    EXPECT_EQ((*s)[5].point, Vec2(9, 10));
    EXPECT_EQ((*s)[5].count, 3);
    EXPECT_EQ((*s)[6].point, Vec2(2, -2));
    EXPECT_EQ((*s)[10].kind, Command::Kind::Switch);
    // A shot takes the rest of its line as the file name, spaces included, where other commands
    // split theirs into arguments.
    EXPECT_EQ((*s)[11].file, "out dir/a b.png");
}

// 3.4e38 lies just below the largest float, about 3.4028e38, so it must parse and stay finite in
// both signs.
TEST(Script, NumbersAreFiniteFloatsAndErrorsQuoteAShortPrefix) {
    ScriptError e;
    auto ok = parseScript("tap 3.4e38 -3.4e38\n", e);
    ASSERT_TRUE(ok) << e.message;
    EXPECT_TRUE(std::isfinite((*ok)[0].point.x));
    const std::string huge(10 << 20, '7');
    // The ten-million-digit word stands once as an argument and once as the command name, so both
    // kinds of message have to cut what they quote. The trailing x keeps the first from being a
    // number.
    for (const std::string& text : {"tap 1 " + huge + "x\n", huge + "\n"}) {
        EXPECT_FALSE(parseScript(text, e));
        EXPECT_LT(e.message.size(), 80u) << e.message.substr(0, 100);
        EXPECT_NE(e.message.find("'777"), std::string::npos) << e.message;
    }
}

TEST(Script, ErrorsNameTheLine) {
    // `words` is a fragment looked for in the message, so the rest of the wording may change
    // freely; `line` counts from 1 and includes blank lines, as the third case shows.
    struct Case { const char* text; int line; const char* words; };
    const Case cases[] = {
        {"wait 1\njump 3\n", 2, "unknown command"},
        {"tap 5\n", 1, "missing argument"},
        {"\n\ntap 5 x\n", 3, "not a number"},
        {"wait 1 2\n", 1, "too many arguments"},
        {"switch 1\n", 1, "too many arguments"},
        {"moveto 1 2 0\n", 1, "whole number"},
        {"rub 1 2 1.5\n", 1, "whole number"},
        {"wait -1\n", 1, "seconds"},
        {"wait nan\n", 1, "not a number"},
        {"wait 0x10\n", 1, "not a number"},
        {"shot\n", 1, "missing file"},
        {"tap 1e39 5\n", 1, "not a number"},  // finite as a double, infinite as a float
        {"tap -3.5e38 5\n", 1, "not a number"},
    };
    for (const Case& c : cases) {
        ScriptError e;
        EXPECT_FALSE(parseScript(c.text, e)) << c.text;
        EXPECT_EQ(e.line, c.line) << c.text;
        EXPECT_NE(e.message.find(c.words), std::string::npos) << c.text << " -> " << e.message;
    }
}

namespace {

// A tiny application: one scene with a touch pad on the left half, a back-key handler, a
// switch handler and a random sound on each claimed touch.
class PadApp : public Application {
public:
    std::string missingImage;  // loaded at start when set
    // The pad covers x from 0 to 548, half of the 1096-point width, so a tap at 100 is claimed and
    // one at 900 is not.
    bool start() override {
        Engine& e = engine();
        auto scene = std::make_unique<Scene>("Scene_Pad");
        auto* pad = scene->addChild(std::make_unique<Node>());
        pad->setContentSize({548, 640});
        pad->setTouchHandlers({.began = [pad](Vec2 p) {
                                   if (!pad->boundingBox().contains(p)) return false;
                                   // The random number goes into the file name so that each draw
                                   // shows up in the trace. The sound is played before the handler
                                   // returns, which is why its line comes before the "claimed"
                                   // line.
                                   engine().audio.playEffect("pick_" + std::to_string(engine().random.next() % 100) + ".mp3");
                                   return true;
                               },
                               .moved = [](Vec2) {},
                               .ended = [](Vec2 p) { engine().audio.playEffect("up_" + traceNum(p.x) + ".mp3"); }});
        scene->setBackKeyHandler([] { engine().audio.playEffect("back.mp3"); });
        scene->setSwitchHandler([] {
            engine().audio.playEffect("switch.mp3");
            return true;
        });
        // The sprite asks for its picture inside start(), so a missing file is noticed before the
        // trace gets its "start" line.
        if (!missingImage.empty()) scene->addChild(std::make_unique<Sprite>(engine().textures, missingImage));
        e.director.runWithScene(std::move(scene));
        return true;
    }
    void enterBackground() override { engine().director.stopAnimation(); }
    void enterForeground() override { engine().director.startAnimation(); }
};

// Stands in for the host's software canvas: counts what the director draws and saves a count.
struct CountingCanvas : ShotCanvas, Renderer {
    CountingCanvas(int w, int h) : width(w), height(h) {}
    int width, height, frames = 0, quads = 0;
    // The canvas is its own renderer, so what is drawn for a shot goes straight into the counters
    // that savePng writes out.
    Renderer& renderer() override { return *this; }
    // Writes one line of text instead of a picture. A path that cannot be opened leaves the stream
    // failed, and the result is then false.
    bool savePng(const std::string& file) override {
        std::ofstream out(file);
        out << width << "x" << height << ", " << frames << " frames, " << quads << " quads\n";
        return bool(out);
    }
    // Frames add up over the canvas's life while quads start again at zero, so a saved file tells
    // the total of frames but the quads of the last one only.
    void beginFrame(Color) override { ++frames; quads = 0; }
    void drawQuad(const Texture*, const Vertex (&)[4], Blend) override { ++quads; }
    void endFrame() override {}
};

// Each test writes its script with write(), then calls run(), which goes through the real
// runHeadless and hands back the exit status, the trace and the error text. The app and the
// platform are members, so several runs in one test share them.
struct RunnerTest : ::testing::Test {
    fs::path dir;
    PadApp app;
    testing_engine::FakeDecoder decoder;
    bool haveCanvas = true;
    // The lambda reads haveCanvas when a canvas is asked for, so a test can turn it off between
    // runs. The decoder is declared earlier because members are initialised in declaration order.
    RunnerPlatform platform{decoder, [this](int w, int h) -> std::unique_ptr<ShotCanvas> {
                                if (!haveCanvas) return nullptr;
                                return std::make_unique<CountingCanvas>(w, h);
                            }};
    void SetUp() override {
        // The process id keeps test processes that run at the same time out of each other's
        // folder.
        dir = fs::temp_directory_path() / ("tidyhome-runner-" + std::to_string(::getpid()));
        fs::create_directories(dir);
    }
    void TearDown() override { fs::remove_all(dir); }
    std::string write(const std::string& name, const std::string& text) {
        // The stream is a temporary, closed at the end of this statement, so the text is on disk
        // before the path is returned.
        std::ofstream((dir / name).string()) << text;
        return (dir / name).string();
    }
    // The options are taken by value, so the trace file and assets folder filled in here do not
    // reach the caller's copy. Without a folder of its own, a run looks for assets in the test's
    // folder, which holds no sounds or pictures.
    int run(RunnerOptions o, std::string& trace, std::string& err) {
        o.host.traceFile = (dir / "trace.txt").string();
        if (o.host.assetsDir.empty()) o.host.assetsDir = dir.string();
        std::ostringstream e;
        int status = runHeadless(o, platform, [this] { return &app; }, e);
        err = e.str();
        std::ifstream in(o.host.traceFile);
        // If there is no trace file to read, the stream yields nothing and the text of an earlier
        // run is still cleared.
        trace.assign(std::istreambuf_iterator<char>(in), {});
        return status;
    }
};

} // namespace

// Times are whole frames of 1/60 s. The tap starts at frame 60 (1.000), lifts at 61 (1.017) and
// ends at 62; waiting 0.5 adds 30 frames, so the next touch is at 92 (1.533). The two steps of
// moveto lead to 94 (1.567). The down, up, back and switch commands take no frame themselves.
TEST_F(RunnerTest, ScriptEventsLandAtFrameExactTimes) {
    RunnerOptions o;
    o.script = write("s.script",
                     "wait 1\ntap 100 100\nwait 0.5\ndown 10 10\nmoveto 20 10 2\nup 20 10\nback\nswitch\n"
                     "tap 900 100\nbackground\nwait 1\ntap 5 5\nback\nswitch\nforeground\nwait 0.25\n");
    std::string trace, err;
    ASSERT_EQ(run(o, trace, err), kOk) << err;
    // The unclaimed touch at 900 gets no "up" sound, since only a claimed touch reaches the ended
    // handler. While in the background, input is traced as blocked and none of the app's handlers
    // play a sound.
    EXPECT_EQ(trace,
              "0.000 scene Scene_Pad\n"
              "0.000 start\n"
              "1.000 sfx pick_45.mp3\n"   // the seeded source picks the same number every run
              "1.000 touch 100 100 claimed\n"
              "1.017 sfx up_100.mp3\n"
              "1.533 sfx pick_91.mp3\n"
              "1.533 touch 10 10 claimed\n"
              "1.567 sfx up_20.mp3\n"
              "1.567 key back\n"
              "1.567 sfx back.mp3\n"
              "1.567 switch\n"
              "1.567 sfx switch.mp3\n"
              "1.567 touch 900 100 unclaimed\n"
              "1.600 background\n"
              "2.600 touch 5 5 blocked\n"
              "2.633 key back blocked\n"
              "2.633 switch blocked\n"
              "2.633 foreground\n");
}

TEST_F(RunnerTest, SameSeedSameRunOtherSeedOtherPicks) {
    RunnerOptions o;
    // Three taps give three draws, so two seeds would have to agree on all of them for the traces
    // to be equal by chance.
    o.script = write("s.script", "tap 1 1\ntap 1 1\ntap 1 1\n");
    std::string a, b, c, err;
    run(o, a, err);
    run(o, b, err);
    o.host.seed = 9;
    run(o, c, err);
    EXPECT_EQ(a, b);
    EXPECT_NE(a, c);
}

TEST_F(RunnerTest, ScriptErrorsExitTwoWithFileAndLine) {
    RunnerOptions o;
    o.script = write("bad.script", "wait 1\n\ntap one 2\n");
    std::string trace, err;
    EXPECT_EQ(run(o, trace, err), kScriptError);
    EXPECT_EQ(err, o.script + ":3: tap: 'one' is not a number\n");
    EXPECT_EQ(trace, "");  // nothing ran
    o.script = (dir / "nothing-here.script").string();
    EXPECT_EQ(run(o, trace, err), kScriptError);
    EXPECT_EQ(err, o.script + ":0: cannot read the script\n");
    o.script = "/dev/zero";  // endless: refused at the bound, not read forever
    EXPECT_EQ(run(o, trace, err), kScriptError);
    EXPECT_EQ(err, "/dev/zero:0: the script is larger than 4 MiB\n");
    o.script = dir.string();  // a directory
    EXPECT_EQ(run(o, trace, err), kScriptError);
    EXPECT_EQ(err, o.script + ":0: cannot read the script\n");
}

TEST_F(RunnerTest, OptionErrorsExitTwo) {
    struct Case { std::vector<const char*> args; const char* words; };
    const Case cases[] = {
        {{"--frames"}, "needs a number"},
        {{"--frames", "ten"}, "not a whole number"},
        {{"--seed", "-3"}, "not a whole number"},
        {{"--script"}, "needs a file"},
        {{"--bogus"}, "unknown option"},
        {{"--monkey", "0"}, "whole number from 1"},
        {{"--monkey", "2.5"}, "whole number from 1"},
        {{"--screen"}, "needs a size"},
        {{"--screen", "1280"}, "not a size WxH"},
        {{"--screen", "1280x"}, "not a size WxH"},
        {{"--screen", "8x8"}, "not a size WxH"},
        {{"--screen", "5000x800"}, "not a size WxH"},
        {{"--screen", "-1280x800"}, "not a size WxH"},
    };
    for (const Case& c : cases) {
        RunnerOptions o;
        std::ostringstream err;
        // The arguments start with the first option; there is no program name in front.
        EXPECT_FALSE(parseRunnerArgs(int(c.args.size()), c.args.data(), o, err));
        EXPECT_NE(err.str().find(c.words), std::string::npos) << err.str();
        // Searching backwards from position 0 can match only at the very start, so this checks the
        // prefix.
        EXPECT_EQ(err.str().rfind("command line:", 0), 0u);
    }
    RunnerOptions o;
    std::ostringstream err;
    EXPECT_EQ(o.screenWidth, 1096);  // shots are the design size unless asked
    EXPECT_EQ(o.screenHeight, 640);
    const char* good[] = {"--frames", "5", "--seed", "3", "--strict-assets", "--trace", "-", "--monkey", "40",
                          "--screen", "1280x800"};
    // 11 is the number of strings in `good` and has to change with it.
    EXPECT_TRUE(parseRunnerArgs(11, good, o, err));
    EXPECT_EQ(o.screenWidth, 1280);
    EXPECT_EQ(o.screenHeight, 800);
    EXPECT_EQ(o.frames, 5);
    EXPECT_EQ(o.monkey, 40);
    EXPECT_EQ(o.host.seed, 3u);
    EXPECT_TRUE(o.strictAssets);
}

TEST_F(RunnerTest, StrictAssetsStopsAtTheFirstMissingFile) {
    app.missingImage = "nowhere.png";
    RunnerOptions o;
    o.frames = 5;
    std::string trace, err;
    // The same missing picture is tolerated here, so the next run fails because of strictAssets
    // alone.
    EXPECT_EQ(run(o, trace, err), kOk);  // not strict: an empty sprite
    o.strictAssets = true;
    EXPECT_EQ(run(o, trace, err), kMissingAsset);
    EXPECT_NE(err.find("nowhere.png"), std::string::npos);
    EXPECT_EQ(trace.find("start"), std::string::npos);  // stopped inside the start-up
}

// The sound asked for by the first tap is not in the assets folder. The frame's input is still
// traced, so the "claimed" line follows the sound, but the lift one frame later and the second tap
// never happen.
TEST_F(RunnerTest, StrictAssetsEndsAScriptRightAfterTheFrameThatAskedForTheFile) {
    RunnerOptions o;
    o.strictAssets = true;
    o.script = write("s.script", "wait 1\ntap 100 100\nwait 1\ntap 200 100\n");
    std::string trace, err;
    EXPECT_EQ(run(o, trace, err), kMissingAsset);
    EXPECT_EQ(err, "missing asset: pick_45.mp3\n");
    EXPECT_EQ(trace, "0.000 scene Scene_Pad\n0.000 start\n1.000 sfx pick_45.mp3\n1.000 touch 100 100 claimed\n");
}

TEST_F(RunnerTest, ShotDrawsTheCurrentFrameOnTheHostsCanvas) {
    RunnerOptions o;
    std::string file = (dir / "frame one.png").string();
    // Both shots go to the same file and the second overwrites the first, so the line read back
    // describes the canvas after two frames.
    o.script = write("s.script", "wait 0.1\nshot " + file + "\nshot " + file + "\n");
    std::string trace, err;
    ASSERT_EQ(run(o, trace, err), kOk) << err;
    std::ifstream in(file);
    std::string saved;
    std::getline(in, saved);
    EXPECT_EQ(saved, "1096x640, 2 frames, 0 quads");  // one canvas for both shots; the pad scene draws nothing
    EXPECT_NE(trace.find("0.100 shot " + file + "\n"), std::string::npos);

    haveCanvas = false;  // a host with nothing to draw into: reported like an unwritable file
    EXPECT_EQ(run(o, trace, err), kScriptError);
    EXPECT_EQ(err, o.script + ":2: cannot write " + file + "\n");
}
