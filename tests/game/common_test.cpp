// Saved keys and the shared effects: level-complete timing, praise lines, blinking, shake.
#include "engine/action.h"
#include "engine/particles.h"
#include "engine/sprite.h"
#include "game/common/animations.h"
#include "game/common/my_class.h"
#include "game/common/saved_state.h"
#include "tests/game/game_fixture.h"

using namespace game;

namespace {
// The order matters: DoneSoundPicksFromTheSevenLinesAndLargerRangesCanBeSilent uses the drawn
// number as an index here, so pick 0 must be m_random_3.mp3 and pick 6 m_random_13.mp3.
const char* const kPraise[7] = {"m_random_3.mp3",  "m_random_4.mp3",  "m_random_6.mp3", "m_random_9.mp3",
                                "m_random_11.mp3", "m_random_12.mp3", "m_random_13.mp3"};
}

// A running scene with a popup and an emitter, as a room hands them to levelComplete.
class EffectsTest : public GameTest {
protected:
    // The popup starts hidden and the emitter stopped, so a test that later finds them visible or
    // active knows levelComplete did it. Both are owned by the scene; moving its unique_ptr into
    // the director leaves the raw pointers valid for as long as that scene lives.
    EffectsTest() {
        auto s = std::make_unique<eng::Scene>("Effects");
        popup = s->addChild(std::make_unique<eng::Sprite>(te.textures, "c_complete2.png"), 500);
        popup->setPosition(548, 320);
        popup->setVisible(false);
        emitter = s->addChild(std::make_unique<eng::ParticleEmitter>(te.assets, te.textures, "p_EndColorBarsUpDown.plist"), 50);
        emitter->stop();
        director().runWithScene(std::move(s));
    }
    eng::Sprite* popup = nullptr;
    eng::ParticleEmitter* emitter = nullptr;
};

// Walks the sequence at 60 frames a second, checking the frame before and the frame of each
// change: 0.7 s is frame 42 (1 + 40 + 1) and 3.7 s is frame 222 (42 + 179 + 1). The 30 frames run
// beforehand show that time counts from the call, not from the scene's start.
TEST_F(EffectsTest, LevelCompleteInterstitialAt0_7sAndPopupAt3_7s) {
    te.frames(30);
    MyClass::levelComplete(popup, emitter);
    te.frames(1);
    EXPECT_TRUE(emitter->isActive());
    EXPECT_EQ(count("sfx m_scene_done.mp3"), 1);
    te.frames(40);  // 41 frames after the call
    EXPECT_EQ(count("bridge showSlot3"), 0);
    te.frames(1);  // 0.7 s
    EXPECT_EQ(count("bridge showSlot3"), 1);
    EXPECT_FALSE(emitter->isActive());
    te.frames(179);  // 221 frames
    EXPECT_FALSE(popup->isVisible());
    te.frames(1);  // 3.7 s
    EXPECT_TRUE(popup->isVisible());
    EXPECT_FLOAT_EQ(popup->scale(), 0);
    te.frames(24);  // grows to 1.0 over 0.4 s
    EXPECT_FLOAT_EQ(popup->scale(), 1.0f);
    // The settle after the growth: 6 frames (0.1 s) down to 0.9, then 12 frames (0.2 s) back to
    // 1.0.
    te.frames(6);
    EXPECT_FLOAT_EQ(popup->scale(), 0.9f);
    te.frames(12);
    EXPECT_FLOAT_EQ(popup->scale(), 1.0f);
    EXPECT_EQ(emitter->runningActionCount(), 0);
}

// A second call neither cancels nor restarts the first. It comes at frame 60, so the pop-ups fall
// at frames 222 (60 + 162) and 282 (60 + 222); at frame 281 the first has long settled.
TEST_F(EffectsTest, LevelCompleteTwicePopsThePopupTwice) {
    MyClass::levelComplete(popup, emitter);
    te.frames(60);
    MyClass::levelComplete(popup, emitter);
    te.frames(162);  // 3.7 s after the first call: the first pop-up
    EXPECT_TRUE(popup->isVisible());
    te.frames(59);
    EXPECT_GT(popup->scale(), 0.9f);
    te.frames(1);  // the second sequence shrinks it to 0 and pops it again
    EXPECT_FLOAT_EQ(popup->scale(), 0);
    EXPECT_EQ(count("bridge showSlot3"), 2);
    EXPECT_EQ(count("sfx m_scene_done.mp3"), 2);
}

TEST_F(GameTest, DoneSoundPicksFromTheSevenLinesAndLargerRangesCanBeSilent) {
    // Seeded like the game's generator, this one predicts each pick. That works only while
    // DoneSound draws exactly one number per call, silent picks included; an extra draw would put
    // the two out of step.
    eng::Random mirror(7);
    for (int n : {7, 10, 1}) {
        te.random.seed(7);
        mirror.seed(7);
        for (int i = 0; i < 200; ++i) {
            size_t mark = traceMark();
            MyClass::DoneSound(n);
            int r = mirror.next() % n;
            std::vector<std::string> expected;
            // With n = 10, picks 7, 8 and 9 have no line and expect an empty trace; with n = 1 the
            // pick is always 0.
            if (r < 7) expected.push_back(std::string("sfx ") + kPraise[r]);
            ASSERT_EQ(events(mark), expected) << "n=" << n << " pick " << r;
        }
    }
    // Seven calls in a row never stay silent; every line is reachable.
    te.random.seed(1);
    size_t mark = traceMark();
    for (int i = 0; i < 300; ++i) MyClass::DoneSound(7);
    EXPECT_EQ(events(mark).size(), 300u);
    for (const char* line : kPraise) EXPECT_GT(count(std::string("sfx ") + line, mark), 0) << line;
}

// A remainder by zero is undefined in C++, so a range of 0 has to be turned away before the pick
// is computed.
TEST_F(GameTest, DoneSoundWithNoRangePlaysNothing) {
    size_t mark = traceMark();
    MyClass::DoneSound(0);
    MyClass::DoneSound(-3);
    EXPECT_TRUE(events(mark).empty());
}

TEST_F(GameTest, EyesDoubleBlinkEvery1_6sWithTheirOwnCopiesOfTheNames) {
    auto s = std::make_unique<eng::Scene>("Eyes");
    auto* eyes = s->addChild(std::make_unique<eng::Sprite>(te.textures, "qvr_eyes_open.png"));
    director().runWithScene(std::move(s));
    {
        // The strings die with this block, before any frame runs, so the blink loop must hold its
        // own copies to keep changing images.
        std::string open = "qvr_eyes_open.png", closed = "qvr_eyes_close.png";
        MyClass::eyeOpenClose(eyes, open, closed);
    }  // the caller's texts are gone
    // Frames counted from the call: open 1, closed 12, open 24, closed 84, next cycle open at 96.
    struct Step { int frame; const char* image; };
    // Entries pair the last frame of one image with the first of the next, such as 11 and 12.
    // Frame 108 is 96 + 12, which shows the 96-frame cycle repeating.
    const Step steps[] = {{1, "qvr_eyes_open.png"},   {11, "qvr_eyes_open.png"},  {12, "qvr_eyes_close.png"},
                          {23, "qvr_eyes_close.png"}, {24, "qvr_eyes_open.png"},  {83, "qvr_eyes_open.png"},
                          {84, "qvr_eyes_close.png"}, {95, "qvr_eyes_close.png"}, {96, "qvr_eyes_open.png"},
                          {108, "qvr_eyes_close.png"}};
    int at = 0;
    for (const Step& st : steps) {
        // Frames advance relative to the previous step, so the table must stay in ascending order:
        // from 12 to 23 runs 11 frames.
        te.frames(st.frame - at);
        at = st.frame;
        EXPECT_EQ(eyes->imageFile(), st.image) << "frame " << at;
    }
}

TEST_F(GameTest, ChangetextureTakesTheImageSizeAndShakeReturnsHome) {
    auto s = std::make_unique<eng::Scene>("Shake");
    auto* sprite = s->addChild(std::make_unique<eng::Sprite>(te.textures, "qvs_hand.png"));
    sprite->setPosition(100, 200);
    director().runWithScene(std::move(s));
    Animations::changetexture(sprite, "c_home.png");
    const eng::Texture* t = te.textures.get("c_home.png");
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(sprite->contentSize(), (eng::Size{float(t->width()), float(t->height())}));
    // The 0.2 s is the time of one leg, not of the whole shake: 12 frames out to (105, 205), then
    // 12 back to (100, 200).
    Animations::shake(sprite, 5, 5, 0.2f);
    te.frames(12);
    EXPECT_EQ(sprite->position(), (eng::Vec2{105, 205}));
    te.frames(12);
    EXPECT_EQ(sprite->position(), (eng::Vec2{100, 200}));
}

TEST_F(GameTest, SavedKeysAreWrittenAtOnceAndLevelDefaultsToKitchen) {
    EXPECT_EQ(saved::level(), 0);
    saved::setLevel(4);
    saved::setSlot(1);
    // Reading with a default of -1 tells a key that was never written from a saved 0.
    EXPECT_EQ(te.store.getInt("level", -1), 4);
    EXPECT_EQ(te.store.getInt("slot", -1), 1);
    EXPECT_EQ(saved::level(), 4);
    EXPECT_EQ(count("store-set level 4"), 1);
    EXPECT_EQ(count("store-set slot 1"), 1);
}
