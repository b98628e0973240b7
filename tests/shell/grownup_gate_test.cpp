// The grown-up gate: its questions, the two-tap decision, the setting that turns it off, and
// why random taps do not pass.
#include <gtest/gtest.h>

#include <random>

#include "engine/soft/software_canvas.h"
#include "hosts/shell/desktop_loop.h"
#include "hosts/shell/grownup_gate.h"
#include "tests/support/test_engine.h"

using namespace eng;

namespace {

class RecordingLinks : public LinkOpener {
public:
    std::vector<std::string> opened;

protected:
    void openUrl(const std::string& url) override { opened.push_back(url); }
};

class Gate : public ::testing::Test {
protected:
    void tap(Vec2 p) {
        gate.touchBegan(p);
        gate.touchEnded(p);
    }
    void tapDigit(int d) { tap(GrownUpGate::keyBox(d).center()); }
    // The gate's lines of the trace, one a line without their times.
    std::string gateLines() {
        std::string out, t = te.traceText();
        for (size_t at = t.find(" gate "); at != std::string::npos; at = t.find(" gate ", at + 1))
            out += t.substr(at + 1, t.find('\n', at) - at - 1) + "\n";
        return out;
    }

    testing_engine::TestEngine te;
    RecordingLinks links;
    GrownUpGate gate{links, 7};
};

TEST(GateQuestions, EveryAnswerHasTwoDifferentDigits) {
    const auto& all = gateQuestions();
    ASSERT_GE(all.size(), 20u);
    for (const GateQuestion& q : all) {
        EXPECT_GE(q.answer(), 10);
        EXPECT_LE(q.answer(), 98);
        EXPECT_NE(q.answer() / 10, q.answer() % 10) << q.a << " x " << q.b;
        EXPECT_LE(q.a, 9);
        EXPECT_LE(q.b, 9);
    }
}

TEST_F(Gate, DecidesAfterTwoDigitTaps) {
    struct Case { const char* what; int first, second; bool passes; };
    for (const Case& c : {Case{"right answer", -1, -1, true}, Case{"wrong tens", -2, -1, false},
                          Case{"wrong units", -1, -2, false}}) {
        links.opened.clear();
        gate.open("https://example.org/a");
        ASSERT_TRUE(gate.isOpen()) << c.what;
        int answer = gate.question().answer(), tens = answer / 10, units = answer % 10;
        tapDigit(c.first == -1 ? tens : (tens + 1) % 10);
        EXPECT_TRUE(gate.isOpen()) << c.what;  // one digit decides nothing
        tapDigit(c.second == -1 ? units : (units + 1) % 10);
        EXPECT_FALSE(gate.isOpen()) << c.what;
        EXPECT_EQ(links.opened.size(), c.passes ? 1u : 0u) << c.what;
    }
    EXPECT_EQ(gateLines(), "gate show\ngate pass\ngate show\ngate cancel\ngate show\ngate cancel\n");
    EXPECT_EQ(links.opened, std::vector<std::string>{});  // the last case was wrong
}

TEST_F(Gate, TheCloseKeyAndTheBackKeyReturnToTheGame) {
    gate.open("https://example.org/a");
    tapDigit(gate.question().answer() / 10);
    tap(GrownUpGate::kCloseKey.center());
    EXPECT_FALSE(gate.isOpen());
    gate.open("https://example.org/a");
    gate.backKey();
    EXPECT_FALSE(gate.isOpen());
    EXPECT_TRUE(links.opened.empty());
    EXPECT_EQ(gateLines(), "gate show\ngate cancel\ngate show\ngate cancel\n");
}

TEST_F(Gate, TapsOffTheKeysAndSlidesOffAKeyDoNothing) {
    gate.open("https://example.org/a");
    // On the card off the keys (the question, the margin between key rows) and beside the card.
    for (Vec2 p : {Vec2{548, 420}, Vec2{548, 230}, Vec2{260, 300}, Vec2{20, 20}, Vec2{1080, 620}}) tap(p);
    int tens = gate.question().answer() / 10;
    gate.touchBegan(GrownUpGate::keyBox(tens).center());  // pressed, then slid off before lifting
    gate.touchMoved({20, 20});
    gate.touchEnded({20, 20});
    gate.touchBegan({20, 20});                            // slid onto a key: not a press on it
    gate.touchEnded(GrownUpGate::keyBox(tens).center());
    EXPECT_TRUE(gate.isOpen());
    tapDigit(tens);
    tapDigit(gate.question().answer() % 10);
    EXPECT_EQ(links.opened, std::vector<std::string>{"https://example.org/a"});
}

TEST_F(Gate, OneKeyTappedOverAndOverNeverPasses) {
    for (int d = 0; d <= 9; ++d)
        for (int round = 0; round < 30; ++round) {
            gate.open("https://example.org/a");
            tapDigit(d);
            tapDigit(d);
            ASSERT_FALSE(gate.isOpen());
        }
    EXPECT_TRUE(links.opened.empty());
}

TEST_F(Gate, ALinkAskedForWhileTheCardIsUpIsDropped) {
    gate.open("https://example.org/first");
    GateQuestion q = gate.question();
    gate.open("https://example.org/second");
    EXPECT_EQ(gate.question().a, q.a);
    EXPECT_EQ(gate.question().b, q.b);
    tapDigit(q.answer() / 10);
    tapDigit(q.answer() % 10);
    EXPECT_EQ(links.opened, std::vector<std::string>{"https://example.org/first"});
    EXPECT_EQ(gateLines(), "gate show\ngate pass\n");
}

TEST_F(Gate, TheSettingTurnsItOff) {
    te.store.setInt(kGrownUpGateKey, 0);
    gate.open("https://example.org/a");
    EXPECT_FALSE(gate.isOpen());
    EXPECT_EQ(links.opened, std::vector<std::string>{"https://example.org/a"});
    te.store.setInt(kGrownUpGateKey, 1);
    gate.open("https://example.org/b");
    EXPECT_TRUE(gate.isOpen());
    EXPECT_EQ(links.opened.size(), 1u);
    EXPECT_EQ(gateLines(), "gate show\n");
}

// Seeded random tap sequences until the gate decides, over three kinds of random tapping. The
// digit keys alone are the worst case: exactly 1/100 in theory, so the measured rate may sit a
// little above it; the allowance is three standard errors of the sample (3 x 0.07 %).
TEST_F(Gate, AtMostOneInAHundredRandomTapSequencesPasses) {
    const int kSequences = 20000;
    struct Case { const char* what; double limit; std::function<Vec2(std::mt19937&)> tapAt; };
    auto keyCentre = [](int key) { return key == 10 ? GrownUpGate::kCloseKey.center() : GrownUpGate::keyBox(key).center(); };
    const Case cases[] = {
        {"digit keys", 0.0121, [&](std::mt19937& g) { return keyCentre(int(g() % 10)); }},
        {"all keys", 0.0100, [&](std::mt19937& g) { return keyCentre(int(g() % 11)); }},
        {"anywhere", 0.0100, [](std::mt19937& g) {
             return Vec2{float(g() % 1097), float(g() % 641)}; }},
    };
    for (const Case& c : cases) {
        std::mt19937 taps(12345);
        int passes = 0;
        for (int i = 0; i < kSequences; ++i) {
            size_t before = links.opened.size();
            gate.open("https://example.org/a");
            for (int guard = 0; gate.isOpen() && guard < 100000; ++guard) tap(c.tapAt(taps));
            ASSERT_FALSE(gate.isOpen());
            passes += int(links.opened.size() - before);
        }
        EXPECT_LE(double(passes) / kSequences, c.limit) << c.what << ": " << passes << " of " << kSequences;
        EXPECT_GT(passes, 0) << c.what;  // random tapping does reach the decision
    }
}

TEST_F(Gate, TakesTouchesAndTheBackKeyBeforeTheGame) {
    auto scene = std::make_unique<Scene>("Scene_Test");
    int gameTouches = 0;
    scene->setTouchHandlers({.began = [&](Vec2) { ++gameTouches; return true; }, .moved = {}, .ended = {}});
    te.director.runWithScene(std::move(scene));
    TouchRouter router{te.director, {&gate}};
    gate.open("https://example.org/a");
    router.down(GrownUpGate::keyBox(3).center());
    router.up(GrownUpGate::keyBox(3).center());
    router.backKey();
    EXPECT_FALSE(gate.isOpen());
    EXPECT_EQ(gameTouches, 0);
    EXPECT_EQ(te.traceText().find("key back"), std::string::npos);
    router.down({548, 320});
    EXPECT_EQ(gameTouches, 1);
}

TEST_F(Gate, DrawsACardOverADimmedGameAndAPressedKeyDarker) {
    SoftwareCanvas canvas;
    Renderer& r = canvas.renderer();
    auto frame = [&] {
        r.beginFrame({255, 255, 255, 255});
        gate.draw(r);
        r.endFrame();
    };
    auto at = [&](Vec2 p) { return canvas.pixel(int(p.x), int(640 - p.y)); };
    auto brightness = [](Color c) { return c.r + c.g + c.b; };
    frame();
    EXPECT_EQ(brightness(at({20, 20})), 765);  // closed: draws nothing
    gate.open("https://example.org/a");
    frame();
    EXPECT_LT(brightness(at({20, 20})), 400);  // the game beside the card is dimmed
    Vec2 key = GrownUpGate::keyBox(5).origin + Vec2{10, 10};  // on the key, off its digit
    int up = brightness(at(key));
    EXPECT_GT(up, 600);
    gate.touchBegan(GrownUpGate::keyBox(5).center());
    frame();
    EXPECT_LT(brightness(at(key)), up - 60);
}

} // namespace

// The parents' corner asks the same card: what waits behind it runs once on the right answer,
// never on a wrong one or the X, and at once when the gate is turned off.
TEST_F(Gate, AskRunsWhatWaitsOnlyWhenTheCardPasses) {
    int passed = 0;
    GrownUpCheck& check = gate;
    check.ask([&] { ++passed; });
    tapDigit(gate.question().answer() / 10);
    tapDigit(gate.question().answer() % 10);
    EXPECT_EQ(passed, 1);
    check.ask([&] { ++passed; });
    tapDigit((gate.question().answer() / 10 + 1) % 10);
    tapDigit(gate.question().answer() % 10);
    check.ask([&] { ++passed; });
    tap(GrownUpGate::kCloseKey.center());
    EXPECT_EQ(passed, 1);
    EXPECT_TRUE(links.opened.empty());
    te.store.setInt(kGrownUpGateKey, 0);
    check.ask([&] { ++passed; });
    EXPECT_EQ(passed, 2);
    EXPECT_FALSE(gate.isOpen());
    EXPECT_EQ(gateLines(), "gate show\ngate pass\ngate show\ngate cancel\ngate show\ngate cancel\n");
}
