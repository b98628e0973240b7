// One-switch play in the menus: a glow moves through the choices every 2 s with a soft tick, and
// a press of the switch (or a tap anywhere) picks the one it is on, as a tap on it would.
#include <string>

#include "engine/scan.h"
#include "game/app/scenes.h"
#include "game/common/saved_state.h"
#include "game/corner/break_reminder.h"
#include "game/corner/parents_corner.h"
#include "game/levels/frame/level_frame.h"
#include "game/menus/scene_home.h"
#include "game/menus/scene_selection.h"
#include "tests/game/game_fixture.h"

using namespace game;

namespace {

constexpr int kScanFrames = 2 * 60;  // the glow's time on each choice
constexpr const char* kTick = "sfx scan_tick.mp3";
constexpr eng::Vec2 kCornerButton{1036, 584};
constexpr eng::Vec2 kRateUs{60, 190};           // the home screen's grown-up link
constexpr eng::Vec2 kPopupRateUs{640, 105};     // the popup's (its card fills the design space)
constexpr eng::Vec2 kNowhere{300, 600};         // on no button of any menu

// The glow shown behind `target`, or nullptr.
const eng::Sprite* glowOn(const eng::Node* target) {
    for (const auto& child : target->children())
        if (auto* s = dynamic_cast<const eng::Sprite*>(child.get()); s && s->isVisible() && s->imageFile().rfind("scan_glow", 0) == 0)
            return s;
    return nullptr;
}

} // namespace

class SwitchScan : public GameTest {
protected:
    void oneSwitch(bool on) { te.store.setInt(saved::kOneSwitch, on ? 1 : 0); }
    void show(scenes::Screen screen) {
        director().runWithScene(scenes::create(screen));
        te.frames(1);
    }
    /// A press of the switch, then one frame.
    void press() {
        director().switchPressed();
        te.frames(1);
    }
    void seconds(double s) { te.frames(int(std::lround(s * 60))); }
    Scene_Home* home() { return layer<Scene_Home>(); }
    Scene_Selection* roomList() { return layer<Scene_Selection>(); }
    /// The room list once its cards have all come in and the glow is on the first.
    Scene_Selection* armedRoomList() {
        show(scenes::Screen::Selection);
        for (int f = 0; f < 5 * 60 && !(roomList()->scan && roomList()->scan->highlighted() == 0); ++f) te.frames(1);
        return roomList();
    }
    /// A room with its popup just shown, as its last step shows it.
    LevelFrame* roomAtItsPopup(int level) {
        director().runWithScene(scenes::room(level));
        te.frames(1);
        auto* frame = layer<LevelFrame>();
        frame->completePopup->setVisible(true);
        te.frames(1);
        return frame;
    }
};

// ---------------------------------------------------------------- home

TEST_F(SwitchScan, HomeGlowsOnPlayFirstAndAPressPlays) {
    oneSwitch(true);
    show(scenes::Screen::Home);
    te.frames(1);
    Scene_Home* h = home();
    ASSERT_NE(h->scan, nullptr);
    EXPECT_EQ(h->scan->highlighted(), 0);
    EXPECT_NE(glowOn(h->playButton), nullptr);
    EXPECT_EQ(count(kTick), 1);
    size_t mark = traceMark();
    press();
    EXPECT_EQ(events(mark), (std::vector<std::string>{"switch", "button qvr_play_btn.png", "sfx m_click.mp3",
                                                      "bridge cacheSlot2", "ad-cache home", "scene Scene_Selection"}));
}

// The glow moves on to the music toggle and back every 2 s, each time with its tick; a tap
// anywhere, even on a grown-up link, picks what it is on as a tap on it would.
TEST_F(SwitchScan, HomeScansPlayAndTheMusicToggleAndATapAnywherePicks) {
    oneSwitch(true);
    show(scenes::Screen::Home);
    te.frames(kScanFrames);
    Scene_Home* h = home();
    EXPECT_EQ(h->scan->highlighted(), 1);
    EXPECT_EQ(glowOn(h->playButton), nullptr);
    EXPECT_EQ(count(kTick), 2);
    size_t mark = traceMark();
    tap(kRateUs);
    // (A touch is traced once its listener has answered.)
    EXPECT_EQ(events(mark), (std::vector<std::string>{"button qvr_sound_on_btn.png", "sfx m_click.mp3", "music-stop",
                                                      "touch 60 190 claimed"}));
    EXPECT_TRUE(h->soundOffButton->isVisible());
    // The toggle's glow stays where the toggle is, whichever of its buttons shows.
    mark = traceMark();
    press();
    EXPECT_EQ(count("button qvr_sound_off_btn.png", mark), 1);
    EXPECT_EQ(getMusicState(), 1);
    te.frames(kScanFrames);
    EXPECT_EQ(h->scan->highlighted(), 0);
    tap(kNowhere);
    te.frames(70);
    EXPECT_EQ(scene()->name(), "Scene_Selection");
    EXPECT_EQ(count("link", mark), 0);
}

// A grown-up still opens the corner by holding the cog; while it is open the glow rests and
// presses do nothing, and when it closes the glow starts again on Play.
TEST_F(SwitchScan, TheCornerOpensByTouchAndTheScanRestsUnderIt) {
    oneSwitch(true);
    show(scenes::Screen::Home);
    te.frames(kScanFrames + 10);
    Scene_Home* h = home();
    te.director.touchBegan(0, kCornerButton);
    te.frames(90);
    te.director.touchEnded(0, kCornerButton);
    te.frames(1);
    ASSERT_TRUE(h->corner->isOpen());
    EXPECT_EQ(h->scan->highlighted(), -1);
    size_t mark = traceMark();
    press();
    te.frames(3 * kScanFrames);
    EXPECT_EQ(events(mark), std::vector<std::string>{"switch"});
    tap(h->corner->closeButton->worldBoundingBox().center());
    te.frames(1);
    EXPECT_EQ(scene()->name(), "Scene_Home");
    EXPECT_EQ(h->scan->highlighted(), 0);
}

// A grown-up turns one-switch play on or off in the corner: closed, the home screen comes again
// in the new mode.
TEST_F(SwitchScan, TheCornersOneSwitchRowTakesEffectWhenItCloses) {
    for (bool on : {true, false}) {
        oneSwitch(!on);
        show(scenes::Screen::Home);
        te.director.touchBegan(0, kCornerButton);
        te.frames(90);
        te.director.touchEnded(0, kCornerButton);
        te.frames(1);
        ParentsCorner* c = home()->corner;
        tap(c->oneSwitchButton[on ? 0 : 1]->worldBoundingBox().center());
        EXPECT_EQ(te.store.getInt(saved::kOneSwitch, -1), on ? 1 : 0);
        tap(c->closeButton->worldBoundingBox().center());
        te.frames(70);
        ASSERT_NE(home(), nullptr);
        EXPECT_EQ(home()->scan != nullptr, on) << on;
    }
}

TEST_F(SwitchScan, CalmMotionKeepsTheGlowStill) {
    for (bool calm : {false, true}) {
        oneSwitch(true);
        te.store.setInt(saved::kCalmMotion, calm ? 1 : 0);
        show(scenes::Screen::Home);
        te.frames(30);
        const eng::Sprite* glow = glowOn(home()->playButton);
        ASSERT_NE(glow, nullptr);
        float smallest = 1e9f, largest = 0;
        int faintest = 255;
        for (int f = 0; f < 80; ++f) {
            te.frames(1);
            smallest = std::min(smallest, glow->scaleX());
            largest = std::max(largest, glow->scaleX());
            faintest = std::min(faintest, int(glow->opacity()));
        }
        // Breathing, it swells and fades a little once a choice; calm, it does neither.
        EXPECT_EQ(largest > smallest * 1.05f, !calm) << calm;
        EXPECT_EQ(faintest < 220, !calm) << calm;
    }
}

// The yawning boy of the break reminder takes the press that goes on; Play under him is not picked.
TEST_F(SwitchScan, APressEndsTheBreakAndPicksNothingUnderIt) {
    oneSwitch(true);
    te.store.setInt(saved::kBreakMinutes, 15);
    show(scenes::Screen::Home);
    BreakReminder::restart(*scene());
    te.frames(15 * 60 * 60);
    auto* reminder = dynamic_cast<BreakReminder*>(scene()->children().back().get());
    ASSERT_NE(reminder, nullptr);
    ASSERT_TRUE(reminder->isShowing());
    size_t mark = traceMark();
    press();
    EXPECT_FALSE(reminder->isShowing());
    EXPECT_EQ(events(mark), (std::vector<std::string>{"switch", "sfx m_click.mp3", "music-volume 0.2"}));
    press();  // the boy gone, the next press picks again
    EXPECT_EQ(count("button qvr_play_btn.png", mark) + count("button qvr_sound_on_btn.png", mark), 1);
}

// ---------------------------------------------------------------- room list

// Pressed after k turns of the glow, the k-th card in reading order (the upper floor left to
// right, then the lower) is chosen, as a tap on it would be.
TEST_F(SwitchScan, TheRoomListPicksTheCardTheGlowIsOn) {
    oneSwitch(true);
    const struct { int after; int room; const char* scene; } cases[] = {
        {0, 1, "Scene_Room_Cleaning"}, {1, 5, "Scene_Bathroom"},    {2, 4, "Scene_Balcony"},
        {3, 0, "Scene_Kitchen"},       {4, 2, "Scene_TV_Lounch"},   {5, 3, "Scene_Clothes_Washing"},
        {6, 1, "Scene_Room_Cleaning"},  // round again
    };
    for (const auto& k : cases) {
        Scene_Selection* list = armedRoomList();
        ASSERT_NE(list->scan, nullptr);
        te.frames(k.after * kScanFrames + 100);  // late in the glow's turn on the card
        EXPECT_NE(glowOn(list->roomSprite[size_t(k.room)]), nullptr) << k.after;
        size_t mark = traceMark();
        press();
        EXPECT_EQ(events(mark), (std::vector<std::string>{"switch", "sfx-stop-all", "sfx m_click.mp3",
                                                          "store-set level " + std::to_string(k.room)}))
            << k.after;
        // The glow stays on the chosen card past its turn; a second press changes nothing.
        te.frames(30);
        EXPECT_NE(glowOn(list->roomSprite[size_t(k.room)]), nullptr) << k.after;
        press();
        EXPECT_EQ(count("store-set level " + std::to_string(k.room), mark), 1) << k.after;
        seconds(1.2);  // 0.7 s, then the fade
        EXPECT_EQ(scene()->name(), "Scene_Loading") << k.after;
        seconds(6.5);  // the loading bar fills
        EXPECT_EQ(scene()->name(), k.scene) << k.after;
    }
}

// Until the cards have all come in there is nothing to pick.
TEST_F(SwitchScan, TheRoomListScansOnlyOnceItsCardsAreIn) {
    oneSwitch(true);
    show(scenes::Screen::Selection);
    seconds(2);
    EXPECT_EQ(roomList()->scan, nullptr);
    size_t mark = traceMark();
    press();
    tap({252, 432});  // room 1's card
    EXPECT_EQ(count("store-set level 1", mark), 0);
}

// ---------------------------------------------------------------- popup

// The popup's glow goes round next, play again and home, never to the grown-up links; a tap on
// a link picks what the glow is on instead.
TEST_F(SwitchScan, ThePopupScansItsThreeButtonsNeverTheLinks) {
    oneSwitch(true);
    const struct { int after; const char* button; const char* scene; } cases[] = {
        {0, "button c_next.png", "Scene_Selection"},
        {1, "button c_play_again.png", "Scene_Clothes_Washing"},
        {2, "button c_home.png", "Scene_Home"},
        {3, "button c_next.png", "Scene_Selection"},
    };
    for (const auto& k : cases) {
        LevelFrame* frame = roomAtItsPopup(3);
        ASSERT_NE(frame->popupScan, nullptr);
        te.frames(k.after * kScanFrames + 60);
        EXPECT_EQ(frame->popupScan->highlighted(), k.after % 3);
        size_t mark = traceMark();
        tap(kPopupRateUs);
        const std::vector<std::string> ev = events(mark);
        ASSERT_GE(ev.size(), 3u);
        EXPECT_EQ(ev[0], k.button) << k.after;
        EXPECT_EQ(ev[1], "sfx m_click.mp3") << k.after;
        EXPECT_EQ(count("bridge rateUs", mark), 0);
        te.frames(70);
        EXPECT_EQ(scene()->name(), k.scene) << k.after;
    }
}

// ---------------------------------------------------------------- touch play

// With one-switch play off nothing scans: a press is traced and does nothing anywhere.
TEST_F(SwitchScan, WithOneSwitchOffAPressDoesNothingAnywhere) {
    oneSwitch(false);
    show(scenes::Screen::Home);
    EXPECT_EQ(home()->scan, nullptr);
    Scene_Selection* list = armedRoomList();
    EXPECT_EQ(list->scan, nullptr);
    LevelFrame* frame = roomAtItsPopup(3);
    EXPECT_EQ(frame->popupScan, nullptr);
    for (scenes::Screen screen : {scenes::Screen::Home, scenes::Screen::Selection}) {
        show(screen);
        seconds(4);
        size_t mark = traceMark();
        for (int k = 0; k < 3; ++k) {
            press();
            seconds(2);
        }
        EXPECT_EQ(count("switch", mark), 3);
        EXPECT_EQ(count("store-set level 1", mark) + count("button qvr_play_btn.png", mark), 0);
        EXPECT_EQ(count(kTick), 0);
    }
    frame = roomAtItsPopup(3);
    size_t mark = traceMark();
    for (int k = 0; k < 3; ++k) {
        press();
        seconds(2);
    }
    EXPECT_EQ(scene()->name(), "Scene_Clothes_Washing");
    EXPECT_EQ(count("switch", mark), 3);
    EXPECT_EQ(count("sfx m_click.mp3", mark), 0);
}

// ---------------------------------------------------------------- a whole run

// A child who presses the switch every 2.5 s of game time, from the home screen on: Play, the
// room the glow is on when the press comes, its steps one press at a time, and the level-complete
// popup.
TEST_F(SwitchScan, PressesEvery2_5sFromTheHomeScreenReachALevelCompletePopup) {
    oneSwitch(true);
    show(scenes::Screen::Home);
    int presses = 0;
    for (int f = 1; f <= 600 * 60; ++f) {
        LevelFrame* room = layer<LevelFrame>();
        if (room && room->completePopup->isVisible()) break;
        if (f % 150 == 0) {
            director().switchPressed();
            ++presses;
        }
        te.frames(1);
    }
    ASSERT_NE(layer<LevelFrame>(), nullptr) << scene()->name();
    EXPECT_TRUE(layer<LevelFrame>()->completePopup->isVisible()) << scene()->name() << ", " << presses << " presses";
}
