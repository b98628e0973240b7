// The level frame: touch wiring, the level-complete popup and its buttons, the back key, and
// the six rooms standing on it.
#include <functional>

#include "engine/action.h"
#include "game/common/my_class.h"
#include "game/common/layer_scene.h"
#include "game/common/saved_state.h"
#include "game/levels/frame/level_frame.h"
#include "game/app/scenes.h"
#include "tests/game/game_fixture.h"

using namespace game;

namespace {

// A room with no tasks that records what the frame hands it.
class ProbeRoom : public LevelFrame {
public:
    static std::unique_ptr<eng::Scene> createScene() { return createLayerScene<ProbeRoom>("ProbeRoom"); }
    bool setUp() {
        commonSetUp();
        setRoomVolumes();
        return true;
    }
    using LevelFrame::sparkleAt;
    bool claim = true;
    std::vector<std::string> calls;

protected:
    bool touchBegan(eng::Vec2) override { calls.push_back("began"); return claim; }
    void touchMoved(eng::Vec2) override { calls.push_back("moved"); }
    void touchEnded(eng::Vec2) override { calls.push_back("ended"); }
    std::unique_ptr<eng::Scene> freshScene() const override { return createScene(); }
    bool showIdleHint() override {
        calls.push_back("idle");
        return idleHintReady;
    }
    void doHintedStep() override { calls.push_back("switch"); }

public:
    bool idleHintReady = true;  ///< what showIdleHint answers: false while "a step's animation runs"
};

// Button centres in design space: the popup fills the screen, its menu sits at its origin.
constexpr eng::Vec2 kHome{398, 400}, kRateUs{640, 105}, kPlayAgain{398, 285}, kNext{698, 285}, kMoreGames{765, 105};

} // namespace

class FrameTest : public GameTest {
protected:
    FrameTest() { director().runWithScene(ProbeRoom::createScene()); room = layer<ProbeRoom>(); }
    // Runs the full sequence: 222 frames until the popup appears, then 42 for its grow, dip and
    // return to full scale. Tapping sooner would meet buttons that are hidden or not yet at their
    // final places.
    void completeLevel() {
        MyClass::levelComplete(room->completePopup, room->endEmitter);
        te.frames(222 + 42);  // popped up and settled
    }
    /// True when `wanted` occur in this order among the events since `from`.
    bool inOrder(const std::vector<std::string>& wanted, size_t from) {
        // i counts the wanted events matched so far and moves on only at a match, so other events
        // may lie between them. The bounds test stops the lookup once all are found, and an empty
        // list is trivially in order.
        size_t i = 0;
        for (const std::string& e : events(from))
            if (i < wanted.size() && e == wanted[i]) ++i;
        return i == wanted.size();
    }
    ProbeRoom* room = nullptr;
};

TEST_F(FrameTest, TheListenerCallsTheRoomsHandlersOnlyForAClaimedTouch) {
    director().touchBegan(0, {300, 300});
    director().touchMoved(0, {310, 300});
    director().touchEnded(0, {320, 300});
    room->claim = false;
    // Home's centre is used on purpose: the room's own "began" shows that the touch passed through
    // the hidden button.
    director().touchBegan(0, kHome);  // the hidden popup's buttons take nothing
    director().touchMoved(0, {310, 300});
    director().touchEnded(0, {320, 300});
    EXPECT_EQ(room->calls, (std::vector<std::string>{"began", "moved", "ended", "began"}));
    EXPECT_EQ(count("touch 398 400 unclaimed"), 1);
}

TEST_F(FrameTest, InOneSwitchPlayAPressOrATouchAnywhereIsTheRoomsNextStep) {
    director().switchPressed();  // one-switch play off: the press means nothing
    te.store.setInt(game::saved::kOneSwitch, 1);
    director().switchPressed();
    director().touchBegan(0, {300, 300});  // a touch is a press: its moves and lift go nowhere
    director().touchMoved(0, {310, 300});
    director().touchEnded(0, {320, 300});
    EXPECT_EQ(room->calls, (std::vector<std::string>{"switch", "switch"}));
    EXPECT_EQ(count("switch"), 2);
    completeLevel();
    room->calls.clear();
    director().switchPressed();  // the popup is up: the room does nothing
    EXPECT_TRUE(room->calls.empty());
}

TEST_F(FrameTest, TheIdleHintComesAfterFourSecondsWithoutATouch) {
    using Calls = std::vector<std::string>;
    te.frames(239);
    EXPECT_TRUE(room->calls.empty());
    te.frames(1);
    EXPECT_EQ(room->calls, Calls{"idle"});
    te.frames(600);  // shown once: it stays until a touch
    EXPECT_EQ(room->calls, Calls{"idle"});

    // A finger that holds a claimed touch stops the wait; it starts anew when the finger lifts.
    room->calls.clear();
    director().touchBegan(0, {300, 300});
    te.frames(600);
    director().touchEnded(0, {300, 300});
    te.frames(239);
    EXPECT_EQ(room->calls, (Calls{"began", "ended"}));
    te.frames(1);
    EXPECT_EQ(room->calls, (Calls{"began", "ended", "idle"}));

    // An unclaimed touch starts the wait anew at once.
    room->calls.clear();
    room->claim = false;
    te.frames(100);
    director().touchBegan(0, {300, 300});
    te.frames(239);
    EXPECT_EQ(room->calls, Calls{"began"});
    te.frames(1);
    EXPECT_EQ(room->calls, (Calls{"began", "idle"}));
}

TEST_F(FrameTest, TheIdleHintWaitsAgainWhileNoTaskWaitsAndNeverOverThePopup) {
    room->idleHintReady = false;
    te.frames(240 * 3);
    EXPECT_EQ(room->calls, (std::vector<std::string>{"idle", "idle", "idle"}));
    room->idleHintReady = true;
    room->calls.clear();
    completeLevel();
    te.frames(240 * 3);
    EXPECT_TRUE(room->calls.empty());
}

TEST_F(FrameTest, SetUpHidesThePopupStopsTheEmittersAndSetsRoomVolumes) {
    ASSERT_NE(room, nullptr);
    EXPECT_FALSE(room->completePopup->isVisible());
    EXPECT_EQ(room->completePopup->position(), (eng::Vec2{548, 320}));
    EXPECT_EQ(room->completePopup->zOrder(), 500);
    for (eng::ParticleEmitter* e : {room->endEmitter, room->sparkleEmitter}) {
        EXPECT_FALSE(e->isActive());
        EXPECT_EQ(e->position(), (eng::Vec2{548, 320}));
        EXPECT_EQ(e->zOrder(), 50);
    }
    EXPECT_EQ(count("music-volume 0.2"), 1);
    // The trace keeps the requested value of 12, while the audio engine's own volume is checked
    // separately below.
    EXPECT_EQ(count("sfx-volume 12"), 1);
    EXPECT_FLOAT_EQ(te.audio.effectsVolume(), 1.0f);  // above full scale: clamped
}

TEST_F(FrameTest, PopupButtonsWriteSlotAndLeaveOrStay) {
    struct Case {
        eng::Vec2 at;
        std::string image;
        int slot;             // -1: not written
        std::string scene;    // "": the room stays
        // Compared only for rows that stay in the room; rows that leave carry an empty string.
        std::string bridge;
    };
    const Case cases[] = {
        {kHome, "c_home.png", 0, "Scene_Home", ""},
        {kPlayAgain, "c_play_again.png", 1, "ProbeRoom", ""},
        {kNext, "c_next.png", 0, "Scene_Selection", ""},
        {kRateUs, "c_rate_us.png", -1, "", "rateUs"},
        {kMoreGames, "c_more_games.png", -1, "", "moreGames"},
    };
    for (const Case& c : cases) {
        // Each row gets its own room, because the previous tap may have left the old one or its
        // popup in a used state. The pointer has to be fetched again, as it would otherwise refer
        // to the replaced room.
        director().replaceScene(ProbeRoom::createScene(), 0);
        room = layer<ProbeRoom>();
        completeLevel();
        size_t mark = traceMark();
        tap(c.at);
        EXPECT_TRUE(inOrder({"button " + c.image, "sfx m_click.mp3"}, mark)) << c.image;
        int written = c.slot < 0 ? 0 : 1;
        // The two checks work together. For Play Again the writes of 0 and 1 must total one, and
        // the write of 1 must be that one, so slot 0 was not touched. For -1 both counts must be
        // zero.
        EXPECT_EQ(count("store-set slot 0", mark) + count("store-set slot 1", mark), written) << c.image;
        EXPECT_EQ(count("store-set slot " + std::to_string(c.slot), mark), written) << c.image;
        EXPECT_TRUE(room->calls.empty()) << c.image;  // the buttons take the touch
        if (c.scene.empty()) {
            EXPECT_FALSE(director().inTransition()) << c.image;
            EXPECT_TRUE(room->completePopup->isVisible()) << c.image;
            EXPECT_EQ(count("bridge " + c.bridge, mark), 1) << c.image;
            continue;
        }
        ASSERT_NE(director().enteringScene(), nullptr) << c.image;
        EXPECT_EQ(director().enteringScene()->name(), c.scene);
        // This must come before the frames below: the old room is still alive during the
        // transition, but may be gone once it ends.
        EXPECT_EQ(room->runningActionCount(), 0) << c.image;  // cleaned up
        te.frames(60);
        if (c.scene == "ProbeRoom") {  // a new room object: every task starts over
            // The old pointer is only compared here, not followed. The new room was built while
            // the old one still existed, so the two addresses cannot coincide.
            EXPECT_NE(layer<ProbeRoom>(), room);
            EXPECT_FALSE(layer<ProbeRoom>()->completePopup->isVisible());
        }
    }
}

TEST_F(FrameTest, BackKeyGoesHomeOnceEvenWithThePopupShown) {
    completeLevel();
    size_t mark = traceMark();
    director().backKey();
    EXPECT_TRUE(inOrder({"key back", "sfx m_click.mp3", "store-set slot 0", "sfx-stop-all", "scene Scene_Home"}, mark));
    EXPECT_EQ(room->runningActionCount(), 1);  // only the guard's reset
    // Calls the handler directly instead of going through the director. No frame has passed since
    // the first press, so the guard is still set and the counts below must stay at one.
    room->backKeyHandler()();  // a second press within 1 s
    EXPECT_EQ(count("scene Scene_Home", mark), 1);
    EXPECT_EQ(count("sfx m_click.mp3", mark), 1);
    te.frames(60);
    EXPECT_EQ(scene()->name(), "Scene_Home");
}

TEST_F(FrameTest, EachSparkleBurstLastsHalfASecond) {
    room->sparkleAt({100, 200});
    EXPECT_EQ(room->sparkleEmitter->position(), (eng::Vec2{100, 200}));
    EXPECT_TRUE(room->sparkleEmitter->isActive());
    te.frames(15);
    // The first burst would end at frame 30 and this one, started at 15, at frame 45. The emitter
    // must still run at 44, which shows that the first burst's stop was replaced and does not cut
    // the second short.
    room->sparkleAt({400, 300});  // a second burst before the first has stopped
    te.frames(29);
    EXPECT_TRUE(room->sparkleEmitter->isActive());
    te.frames(1);
    EXPECT_FALSE(room->sparkleEmitter->isActive());
}

TEST_F(GameTest, TheSixRoomsStandOnTheFrameWithTheirBackgrounds) {
    struct Case { int level; const char* scene; const char* background; };
    const Case cases[] = {
        {0, "Scene_Kitchen", "qvs_k_bg.jpg"},         {1, "Scene_Room_Cleaning", "qvs_rc_bg.jpg"},
        {2, "Scene_TV_Lounch", "qvs_tv_louch_bg.jpg"}, {3, "Scene_Clothes_Washing", "qvr_cw_bg.jpg"},
        {4, "Scene_Balcony", "qvr_b_bg.jpg"},          {5, "Scene_Bathroom", "qvr_bth_bg.jpg"},
    };
    for (const Case& c : cases) {
        // A transition time of 0 makes the new room the running scene at once, so it can be
        // inspected without stepping frames.
        director().replaceScene(game::scenes::room(c.level), 0);
        EXPECT_EQ(scene()->name(), c.scene);
        auto* frame = layer<LevelFrame>();
        ASSERT_NE(frame, nullptr) << c.scene;
        EXPECT_FALSE(frame->completePopup->isVisible()) << c.scene;
        EXPECT_FALSE(frame->isBusy) << c.scene;
        // One and the same sprite must have the right image, z-order 0 and the centre position;
        // matches spread over several children do not count. The cast skips children that are not
        // sprites.
        bool hasBackground = false;
        for (const auto& child : frame->children())
            if (auto* s = dynamic_cast<eng::Sprite*>(child.get()))
                hasBackground = hasBackground || (s->imageFile() == c.background && s->zOrder() == 0 &&
                                                  s->position() == eng::Vec2{548, 320});
        EXPECT_TRUE(hasBackground) << c.scene;
    }
}

// A card that is missing, empty or unreadable draws nothing, and the buttons still work: the
// popup takes its size from the pack's manifest.
TEST(FramePopup, WithoutItsCardTheButtonsStillWork) {
    struct Case {
        const char* name;
        std::function<void(testing_engine::TestEngine&)> card;
    };
    const Case cases[] = {
        {"missing", [](testing_engine::TestEngine&) {}},
        {"empty", [](testing_engine::TestEngine& te) { te.addFile("c_complete2.png"); }},
        {"broken", [](testing_engine::TestEngine& te) { te.addFile("c_complete2.png", "\x89PNG not really"); }},
    };
    for (const Case& c : cases) {
        testing_engine::TestEngine te;
        te.addFile("manifest.txt", "image c_complete2.png 1096x640\n");
        c.card(te);
        for (const char* button : {"c_home", "c_play_again", "c_next", "c_rate_us", "c_more_games"}) {
            te.addImage(std::string(button) + ".png", 230, 100);
            te.addImage(std::string(button) + "_p.png", 230, 100);
        }
        te.director.runWithScene(ProbeRoom::createScene());
        te.frames(1);
        auto* room = dynamic_cast<ProbeRoom*>(te.director.runningScene()->children().front().get());
        ASSERT_NE(room, nullptr) << c.name;
        EXPECT_EQ(room->completePopup->contentSize(), (eng::Size{1096, 640})) << c.name;
        MyClass::levelComplete(room->completePopup, room->endEmitter);
        te.frames(222 + 42);
        te.director.touchBegan(0, kNext);
        te.frames(1);
        te.director.touchEnded(0, kNext);
        te.frames(1);
        ASSERT_NE(te.director.enteringScene(), nullptr) << c.name;
        EXPECT_EQ(te.director.enteringScene()->name(), "Scene_Selection") << c.name;
    }
}
