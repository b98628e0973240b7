// The home screen, the room list and the loading screen, driven through the director.
#include "engine/action.h"
#include "game/app/game_application.h"
#include "game/common/saved_state.h"
#include "game/menus/scene_home.h"
#include "game/menus/scene_loading.h"
#include "game/menus/scene_selection.h"
#include "tests/game/game_fixture.h"

using namespace game;

namespace {
// Card centres indexed by room number, the same index that is stored as `level` and that picks the
// name in kRoomScene, so both tables must keep this order. A card is 230 by 140, so room 3 at
// (828, 143) covers x 713 to 943 and y 73 to 213.
constexpr eng::Vec2 kRoomPos[6] = {{237, 120}, {252, 432}, {535, 143}, {828, 143}, {828, 432}, {535, 432}};
constexpr eng::Vec2 kSoundButton{60, 290};
// Compared with Scene::name() as plain text, so the spelling has to match what the scenes report.
const char* const kRoomScene[6] = {"Scene_Kitchen",         "Scene_Room_Cleaning", "Scene_TV_Lounch",
                                   "Scene_Clothes_Washing", "Scene_Balcony",       "Scene_Bathroom"};
} // namespace

// ---------------------------------------------------------------- home

TEST_F(GameTest, HomeMusicToggleFollowsMusicStateAcrossVisits) {
    director().runWithScene(Scene_Home::createScene());
    EXPECT_EQ(count("music-play is_bg.mp3 loop"), 1);
    EXPECT_EQ(count("music-volume 0.2"), 1);
    auto* home = layer<Scene_Home>();
    EXPECT_TRUE(home->soundOnButton->isVisible());
    EXPECT_FALSE(home->soundOffButton->isVisible());

    // The trace keeps growing through a test; counting from a mark leaves out what was logged
    // before it, here the opening of the screen.
    size_t mark = traceMark();
    tap(kSoundButton);
    EXPECT_EQ(getMusicState(), 0);
    EXPECT_EQ(count("button qvr_sound_on_btn.png", mark), 1);
    EXPECT_EQ(count("music-stop", mark), 1);
    EXPECT_TRUE(home->soundOffButton->isVisible());
    EXPECT_FALSE(home->soundOnButton->isVisible());

    // Coming back with music off: silence, and the off button shown above the on button.
    mark = traceMark();
    // The music state outlives the scene, which is what this second visit relies on. The layer
    // pointer has to be fetched again afterwards, because the old one belongs to the replaced
    // scene.
    director().replaceScene(Scene_Home::createScene(), 0);
    te.frames(1);
    home = layer<Scene_Home>();
    EXPECT_EQ(count("music-play is_bg.mp3 loop", mark), 0);
    EXPECT_TRUE(home->soundOffButton->isVisible());
    EXPECT_TRUE(home->soundOnButton->isVisible());

    mark = traceMark();
    tap(kSoundButton);  // one tap restarts the music
    EXPECT_EQ(getMusicState(), 1);
    // The whole list is compared, so the order counts as well: the click sounds before the music
    // restarts, and the volume is set again after the play call.
    EXPECT_EQ(events(mark), (std::vector<std::string>{"touch 60 290 claimed", "button qvr_sound_off_btn.png",
                                                      "sfx m_click.mp3", "music-play is_bg.mp3 loop",
                                                      "music-volume 0.2"}));
    EXPECT_FALSE(home->soundOffButton->isVisible());
    EXPECT_TRUE(home->soundOnButton->isVisible());
}

TEST_F(GameTest, HomeTitleArrivesAndTheCharacterWalksIn) {
    director().runWithScene(Scene_Home::createScene());
    te.frames(200);
    auto* home = layer<Scene_Home>();
    EXPECT_EQ(home->titleStep, 2);
    // Each bring-in plays the drop sound twice (piece and plate), 0.4 s after it starts.
    for (double t : {1.9, 2.2, 2.5}) {
        char line[32];
        // Builds the text of a timed trace entry, for example "1.900 sfx m_btn.mp3". The time is
        // matched to three decimals, so a sound one frame early or late is not counted.
        std::snprintf(line, sizeof line, "%.3f sfx m_btn.mp3", t);
        auto ev = timedEvents();
        EXPECT_EQ(std::count(ev.begin(), ev.end(), line), 2) << line;
    }
    for (eng::Sprite* piece : {home->titlePiece[0], home->titlePiece[1], home->titlePiece[2], home->namePlate}) {
        EXPECT_NEAR(piece->position().x, 338, 1e-3);
        EXPECT_NEAR(piece->position().y, 440, 1e-3);
    }
    EXPECT_EQ(home->character->position(), (eng::Vec2{938, 240}));
    EXPECT_EQ(home->eyes->position(), (eng::Vec2{938, 240}));
    EXPECT_EQ(home->eyes->contentSize(), home->character->contentSize());  // an overlay
    EXPECT_EQ(home->rateUsButton->position(), (eng::Vec2{60, 190}));
    EXPECT_EQ(home->moreGamesButton->position(), (eng::Vec2{60, 90}));
}

TEST_F(GameTest, HomeTitleShakesAtTheEndOfEveryCycleAndStaysInPlace) {
    director().runWithScene(Scene_Home::createScene());
    auto* home = layer<Scene_Home>();
    // The loop starts at 2.3 s and a cycle lasts 3.6 s; its end shakes all three pieces, so each
    // piece runs three shakes at once: 15 points out over 0.2 s and back over 0.2 s.
    for (int cycle = 0; cycle < 2; ++cycle) {
        // Shakes start at 5.9 s and 9.5 s. The pieces are checked 0.2 s later, at the far point
        // (6.1 s and 9.7 s), and 0.5 s later, 0.1 s after the shake has ended.
        double shake = 2.3 + 3.6 * (cycle + 1);
        // te.frames() takes a number of frames to run, not a target, so the current frame is
        // subtracted from the wanted one. The cast may drop a frame, which is one reason the far
        // point is checked loosely.
        te.frames(static_cast<int>((shake + 0.2) * eng::kFramesPerSecond) - frame());
        for (eng::Sprite* piece : home->titlePiece) {
            EXPECT_NEAR(piece->position().x, 338 + 15, 1) << cycle;
            EXPECT_NEAR(piece->position().y, 440 + 15, 1) << cycle;
        }
        te.frames(static_cast<int>((shake + 0.5) * eng::kFramesPerSecond) - frame());
        for (eng::Sprite* piece : home->titlePiece) {
            // Checked after both cycles with a tight tolerance: three overlapping shakes that did
            // not cancel out exactly would leave a piece a little further off each time.
            EXPECT_NEAR(piece->position().x, 338, 1e-3) << cycle;
            EXPECT_NEAR(piece->position().y, 440, 1e-3) << cycle;
        }
    }
}

TEST_F(GameTest, HomePlayDuringTheIntroLeavesAtOnce) {
    director().runWithScene(Scene_Home::createScene());
    // Ten frames is 0.17 s, well before the first title piece starts moving at 1.5 s.
    te.frames(10);
    auto* home = layer<Scene_Home>();
    tap({720, 235});
    EXPECT_EQ(count("scene Scene_Selection"), 1);
    EXPECT_EQ(home->runningActionCount(), 0);  // the intro is not waited for
    te.frames(60);
    EXPECT_NE(layer<Scene_Selection>(), nullptr);
}

TEST_F(GameTest, HomeRateUsAndMoreGamesOpenLinksAndBackDoesNothing) {
    director().runWithScene(Scene_Home::createScene());
    te.frames(130);
    tap({60, 190});
    tap({60, 90});
    EXPECT_EQ(count("bridge rateUs"), 1);
    EXPECT_EQ(count("link market://details?id=" + appPackageId), 1);
    EXPECT_EQ(count("bridge moreGames"), 1);
    size_t mark = traceMark();
    director().backKey();
    // Gives a wrongly started scene change time to show itself before its absence is checked.
    te.frames(60);
    EXPECT_EQ(count("key back", mark), 1);
    EXPECT_EQ(count("sfx m_click.mp3", mark), 0);
    EXPECT_FALSE(director().inTransition());
    EXPECT_NE(layer<Scene_Home>(), nullptr);
}

// ---------------------------------------------------------------- room list

class SelectionTest : public GameTest {
protected:
    // The list is opened in the constructor, so a test body starts at frame 0 of the screen and
    // its frame counts can be read as time since opening.
    SelectionTest() {
        director().runWithScene(Scene_Selection::createScene());
        list = layer<Scene_Selection>();
    }
    // Begins and ends a touch without running a frame, so the exact frame counts in these tests
    // are not shifted by the taps.
    void touch(eng::Vec2 p) {
        director().touchBegan(0, p);
        director().touchEnded(0, p);
    }
    Scene_Selection* list = nullptr;
};

TEST_F(SelectionTest, CachesTheHomeInterstitialAndIgnoresTapsUntil2_7s) {
    EXPECT_EQ(count("bridge cacheSlot2"), 1);
    EXPECT_EQ(count("ad-cache home"), 1);
    // At 60 frames a second the cards arm on frame 162 (2.7 s); 161 frames stop just one short of
    // that.
    te.frames(161);
    for (eng::Vec2 p : kRoomPos) touch(p);
    touch({0, 0});  // the origin of the empty rectangles
    EXPECT_EQ(count("store-set level 0") + count("sfx m_click.mp3"), 0);
    EXPECT_EQ(count("touch 0 0 claimed"), 1);  // always claimed
    te.frames(1);  // 2.7 s: armed
    touch(kRoomPos[3]);
    EXPECT_EQ(count("store-set level 3"), 1);
    EXPECT_EQ(count("sfx m_click.mp3"), 1);
    // The fallback of -1 is no room number, so a key that was never written cannot pass for a
    // stored room.
    EXPECT_EQ(te.store.getInt(saved::kLevel, -1), 3);
}

TEST_F(SelectionTest, EveryCardStaysInItsRoomOfTheHouseClearOfWhatIsDrawnThereWhileItBreathes) {
    // The house's rooms on the backdrop (inside its walls), and what stands in them: the
    // picture upstairs on the left, the cat and the plant downstairs.
    auto room = [](float x0, float y0, float x1, float y1) { return eng::Rect{{x0, y0}, {x1 - x0, y1 - y0}}; };
    // In room number order, with y growing upwards: 0, 2 and 3 are downstairs, 1, 5 and 4
    // upstairs. At rest card 1 starts at x = 137, only 12 points right of the picture's edge at
    // 125, so there is little room for a larger card or a deeper breath.
    const eng::Rect rooms[6] = {room(43, 43, 377, 317),  room(43, 323, 377, 541),  room(383, 43, 687, 317),
                                room(693, 43, 1053, 317), room(693, 323, 1053, 541), room(383, 323, 687, 541)};
    const eng::Rect drawn[3] = {room(75, 445, 125, 495), room(45, 75, 95, 125), room(965, 75, 1015, 125)};
    // The frame is advanced in the loop header, after the checks, so the state before the first
    // frame is tested too. 340 frames run well past the arming at 162.
    for (int frame = 0; frame < 340; ++frame, te.frames(1))  // the pops in, and a while of breathing
        for (int k = 0; k < 6; ++k) {
            const eng::Rect b = list->roomSprite[k]->boundingBox();
            // Two opposite corners are enough, since both rectangles are aligned to the axes.
            EXPECT_TRUE(rooms[k].contains(b.origin) && rooms[k].contains({b.maxX(), b.maxY()})) << k << " at frame " << frame;
            for (const eng::Rect& d : drawn) EXPECT_FALSE(b.intersects(d)) << k;
        }
}

TEST_F(SelectionTest, TheRectanglesAreTheCardsAtTheirOwnSizeWhileTheyBreathe) {
    te.frames(161);
    EXPECT_EQ(list->roomRect[0], eng::Rect{});  // not armed yet
    te.frames(1);
    // The touch area is the card at scale 1, whatever its scale at that moment: room 0 at (237,
    // 120) gives an origin of (122, 50).
    for (int k = 0; k < 6; ++k)
        EXPECT_EQ(list->roomRect[k], (eng::Rect{kRoomPos[k] - eng::Vec2{115, 70}, {230, 140}})) << k;
    te.frames(60);
    bool breathing = false;
    // One card off scale 1 is enough, because a breathing card may be passing through exactly 1 on
    // the frame looked at.
    for (int k = 0; k < 6; ++k) breathing = breathing || list->roomSprite[k]->scale() != 1.0f;
    EXPECT_TRUE(breathing);
}

// The playthroughs tap the cards at these points (tests/scripts/*.script): each lands on its card.
TEST_F(SelectionTest, TheScriptsTapsLandOnTheirCards) {
    // In room number order, and not at the centres: the first tap, at y = 52, is just 2 points
    // inside card 0, whose lower edge is at y = 50. Moving or shrinking a card can break a script
    // even when the card still looks right.
    const eng::Vec2 taps[6] = {{208, 52}, {252, 420}, {550, 211}, {820, 200}, {820, 384}, {552, 464}};
    te.frames(162);
    for (int k = 0; k < 6; ++k)
        for (int j = 0; j < 6; ++j) EXPECT_EQ(list->roomRect[j].contains(taps[k]), j == k) << k << " " << j;
}

TEST_F(SelectionTest, EachRoomOpensItsOwnSceneThroughTheLoadingScreen) {
    for (int k = 0; k < 6; ++k) {
        // Each round gets a fresh list screen, so `list` no longer points at the one shown; the
        // touches go through the director instead.
        director().replaceScene(Scene_Selection::createScene(), 0);
        te.frames(162);
        int tapFrame = frame();
        touch(kRoomPos[k]);
        EXPECT_EQ(saved::level(), k);
        // The room number is stored at the tap, but the scene change waits 0.7 s, which is 42
        // frames: none after 41, started after one more.
        te.frames(41);
        EXPECT_FALSE(director().inTransition()) << k;
        te.frames(1);  // 0.7 s after the tap
        ASSERT_NE(director().enteringScene(), nullptr) << k;
        EXPECT_EQ(director().enteringScene()->name(), "Scene_Loading");
        te.frames(390);  // the loading screen opens the room at 6.5 s
        ASSERT_NE(director().enteringScene(), nullptr) << k;
        EXPECT_EQ(director().enteringScene()->name(), kRoomScene[k]);
        // 42 frames of waiting on the list plus 390 on the loading screen, whose clock starts
        // while it is still coming in.
        EXPECT_EQ(frame() - tapFrame, 432);
        te.frames(48);
        EXPECT_EQ(scene()->name(), kRoomScene[k]);
    }
}

TEST_F(SelectionTest, OnlyTheFirstChosenRoomCounts) {
    te.frames(162);
    touch(kRoomPos[2]);
    te.frames(5);
    touch(kRoomPos[5]);
    // Even the room already chosen is refused a second time, so its number is stored once.
    touch(kRoomPos[2]);
    te.frames(60);
    EXPECT_EQ(count("store-set level 2"), 1);
    EXPECT_EQ(count("store-set level 5"), 0);
    EXPECT_EQ(count("scene Scene_Loading"), 1);
    EXPECT_EQ(count("sfx m_click.mp3"), 1);
}

TEST_F(SelectionTest, BackGoesHomeOnceAndCancelsAChosenRoom) {
    te.frames(162);
    touch(kRoomPos[1]);
    // Ten frames is still inside the 42-frame wait, so the chosen room is pending when back is
    // pressed.
    te.frames(10);
    size_t mark = traceMark();
    list->backKeyHandler()();
    list->backKeyHandler()();  // within 1 s: ignored
    EXPECT_EQ(count("sfx m_click.mp3", mark), 1);
    EXPECT_EQ(count("scene Scene_Home", mark), 1);
    // Long past the moment the loading screen would have opened, so its absence shows that the
    // pending choice was dropped.
    te.frames(120);
    EXPECT_NE(layer<Scene_Home>(), nullptr);
    EXPECT_EQ(count("scene Scene_Loading"), 0);
}

// ---------------------------------------------------------------- loading

TEST_F(GameTest, LoadingBarFillsOnScheduleAndOpensTheStoredRoom) {
    director().runWithScene(Scene_Loading::createScene());
    auto* loading = layer<Scene_Loading>();
    EXPECT_EQ(loading->loadingBar->position(), (eng::Vec2{229, 225}));
    EXPECT_EQ(loading->loadingBar->anchor(), (eng::Vec2{0, 0}));
    struct At { int frame; int percent; };
    // The bar climbs by 10 at frame 1 and then at multiples of 30, except that it holds 50 at
    // frame 150 and jumps from 80 to 100 at frame 270. Pairs such as 179 and 180 pin a step to its
    // exact frame.
    const At table[] = {{0, 0},    {1, 10},   {29, 10},  {30, 20},  {60, 30},  {90, 40},  {120, 50},
                        {150, 50}, {179, 50}, {180, 60}, {210, 70}, {240, 80}, {269, 80}, {270, 100}};
    for (const At& at : table) {
        // Runs only the difference to the next row, so the rows must stay in rising frame order.
        te.frames(at.frame - frame());
        EXPECT_EQ(loading->loadPercent, at.percent) << "frame " << at.frame;
        EXPECT_FLOAT_EQ(loading->loadingBar->percent(), float(at.percent)) << "frame " << at.frame;
    }
    EXPECT_DOUBLE_EQ(timeOf("bridge showSlot2"), 4.5);
    // 270 + 119 is frame 389, the last one before the room opens at frame 390.
    te.frames(119);
    EXPECT_FALSE(director().inTransition());
    te.frames(1);
    EXPECT_DOUBLE_EQ(timeOf("scene Scene_Kitchen"), 6.5);  // `level` never written: the kitchen
    te.frames(48);
    EXPECT_EQ(scene()->name(), "Scene_Kitchen");
}

TEST_F(GameTest, LoadingReadsLevelAtTheEndAndShowsTheRoomListForStrangeValues) {
    struct Case { int atStart, atEnd; const char* scene; };
    // The start and end values differ, so a level read too early would open the wrong room. 6 is
    // one past the last room and -1 one before the first.
    const Case cases[] = {{1, 4, "Scene_Balcony"}, {0, 5, "Scene_Bathroom"}, {2, 6, "Scene_Selection"},
                          {3, -1, "Scene_Selection"}};
    for (const Case& c : cases) {
        saved::setLevel(c.atStart);
        director().replaceScene(Scene_Loading::createScene(), 0);
        te.frames(200);
        saved::setLevel(c.atEnd);
        // Together with the 200 frames before the change this makes 390, when the room is opened.
        te.frames(190);
        ASSERT_NE(director().enteringScene(), nullptr);
        EXPECT_EQ(director().enteringScene()->name(), c.scene) << c.atEnd;
        // Lets the scene change finish before the next case replaces the scene.
        te.frames(48);
    }
}

TEST_F(GameTest, LoadingPopsABubbleWithItsSoundAndTakesNoOtherInput) {
    director().runWithScene(Scene_Loading::createScene());
    auto* loading = layer<Scene_Loading>();
    te.frames(60);
    size_t mark = traceMark();
    director().touchBegan(0, {548, 270});  // the bar, under no bubble
    director().touchEnded(0, {548, 270});
    director().backKey();
    te.frames(1);
    EXPECT_EQ(events(mark), (std::vector<std::string>{"touch 548 270 unclaimed", "key back"}));

    // A bubble pops with its sound only; a second tap while it bursts adds nothing but the touch.
    eng::Sprite* bubble = loading->bubbles[4];
    // Copied before the taps, so both go to the same point even if the bubble has moved meanwhile.
    const eng::Vec2 at = bubble->position();
    mark = traceMark();
    tap(at);
    tap(at);
    EXPECT_EQ(events(mark).size(), 3u);  // two touches and one sound
    EXPECT_EQ(count("sfx m_btn.mp3", mark), 1);
    te.frames(10);
    EXPECT_EQ(bubble->opacity(), 0);
    te.frames(60);  // a second after the burst it rises again from below
    EXPECT_EQ(bubble->opacity(), 255);
    EXPECT_LT(bubble->position().y, 0);

    // The bubbles leave the scene's timing as it was: the room opens at 6.5 s.
    te.frames(390 - frame());
    EXPECT_DOUBLE_EQ(timeOf("scene Scene_Kitchen"), 6.5);
}
