// The monkey: the same seed sends the same events, a fault in the game fails the run, and through
// the game binary seeded random input reaches every screen and fails nothing.
#include <gtest/gtest.h>

#include <stdexcept>

#include "engine/application.h"
#include "engine/audio.h"
#include "engine/headless/monkey.h"
#include "engine/host.h"
#include "tests/support/run_program.h"
#include "tests/support/temp_dir.h"
#include "tests/support/test_engine.h"

using namespace eng;

namespace {

// Two scenes, each a full-screen pad: a touch on scene A swaps to B and back through a fade;
// with `throwOnBack`, the back key throws, as a faulty game might.
class SwapApp : public Application {
public:
    // Read when the back key arrives, not when a scene is built, so a test can set it between runs
    // on the same app.
    bool throwOnBack = false;
    bool start() override {
        engine().director.runWithScene(make("Scene_A"));
        return true;
    }
    void enterBackground() override { engine().director.stopAnimation(); }
    void enterForeground() override { engine().director.startAnimation(); }

private:
    // Builds only the named scene. Its touch handler keeps the other name by copy and builds that
    // scene when a touch arrives, so neither scene has to hold the other.
    std::unique_ptr<Scene> make(const std::string& name) {
        auto scene = std::make_unique<Scene>(name);
        auto* pad = scene->addChild(std::make_unique<Node>());
        pad->setContentSize({1096, 640});
        std::string next = name == "Scene_A" ? "Scene_B" : "Scene_A";
        // The position is ignored and the touch is claimed, so random input swaps scenes wherever
        // on the pad it lands.
        pad->setTouchHandlers({.began = [this, next](Vec2) {
                                   engine().director.replaceScene(make(next), 0.5);
                                   return true;
                               },
                               .moved = {},
                               .ended = {}});
        scene->setBackKeyHandler([this] {
            if (throwOnBack) throw std::runtime_error("back key fault");
        });
        return scene;
    }
};

// The decoder, audio backend and host are local, so runs that are compared share only the app
// object. The first two outlive the host, because locals are destroyed in reverse order.
headless::MonkeyReport monkeyOn(SwapApp& app, int64_t events, uint32_t seed) {
    testing_engine::FakeDecoder decoder;
    NullAudioBackend audio;
    Host host(HostOptions{}, {.decoder = decoder, .audio = audio, .memoryStoreByDefault = true});
    app.start();
    return headless::runMonkey(host, app, events, seed, nullptr);
}

} // namespace

TEST(Monkey, SameSeedSameRunAndAFaultStopsTheRun) {
    SwapApp app;
    // The initialisers run left to right, so the three runs follow one another on the same app.
    // Only c changes the seed.
    headless::MonkeyReport a = monkeyOn(app, 3000, 7), b = monkeyOn(app, 3000, 7), c = monkeyOn(app, 3000, 8);
    EXPECT_TRUE(a.failure.empty()) << a.failure;
    EXPECT_GE(a.events, 3000);
    // start() shows Scene_A, so Scene_B can appear only after a touch has swapped the scenes.
    EXPECT_GT(a.scenes["Scene_B"], 10);
    EXPECT_EQ(a.scenes, b.scenes);
    EXPECT_EQ(a.frames, b.frames);
    EXPECT_NE(a.frames, c.frames);

    app.throwOnBack = true;
    // The large count leaves room for a back key to turn up; ending below it shows that the
    // exception cut the run short.
    headless::MonkeyReport faulty = monkeyOn(app, 100000, 7);
    EXPECT_EQ(faulty.failure, "exception: back key fault");
    EXPECT_LT(faulty.events, 100000);  // stopped at once
}

TEST(Monkey, ReachesEveryScreenOfTheGameAndExitsZero) {
    TempDir dir;
    ProgramResult r = runProgram({TIDYHOME_BIN, "--headless", "--assets", ASSET_PACK_DIR, "--strict-assets",
                                  "--monkey", "100000", "--seed", "1", "--trace", dir.file("trace.txt")},
                                 dir.file("out"), dir.file("err"), 120);
    ASSERT_EQ(r.status, 0) << r.err;
    // The text is a prefix: it matches totals from 100000 to 100009, so a small overshoot still
    // passes.
    EXPECT_NE(r.err.find("monkey: 10000"), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("longest frame step"), std::string::npos) << r.err;
    // The space on each side makes the whole scene name match, not a part of a longer one.
    for (const char* scene : {"Scene_Home", "Scene_Selection", "Scene_Loading", "Scene_Kitchen", "Scene_Room_Cleaning",
                              "Scene_TV_Lounch", "Scene_Clothes_Washing", "Scene_Balcony", "Scene_Bathroom"})
        EXPECT_NE(r.err.find(std::string(" ") + scene + " "), std::string::npos) << scene << " not reached:\n" << r.err;
    std::ifstream in(dir.file("trace.txt"));
    std::string trace(std::istreambuf_iterator<char>(in), {});
    EXPECT_NE(trace.find(" start\n"), std::string::npos);
    EXPECT_NE(trace.find(" scene Scene_Bathroom\n"), std::string::npos);
    EXPECT_NE(trace.find(" store-set level "), std::string::npos);
}
