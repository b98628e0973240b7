// The parents' corner behind the grown-up check, calm motion, the settings kept across runs and
// the gentle break reminder.
#include <functional>
#include <random>

#include "hosts/shell/desktop_loop.h"
#include "hosts/shell/grownup_gate.h"
#include "engine/store.h"
#include "game/app/scenes.h"
#include "game/common/saved_state.h"
#include "game/corner/break_reminder.h"
#include "game/corner/parents_corner.h"
#include "game/levels/kitchen/scene_kitchen.h"
#include "game/levels/tv_lounge/scene_tv_lounge.h"
#include "game/menus/scene_home.h"
#include "game/menus/scene_selection.h"
#include "tests/game/game_fixture.h"
#include "tests/support/temp_dir.h"

using namespace game;

namespace {

constexpr eng::Vec2 kCornerButton{1036, 584};

// Every action running in `node`'s subtree, leaving out the subtree of `skip`.
int actionsIn(const eng::Node& node, const eng::Node* skip = nullptr) {
    if (&node == skip) return 0;
    int n = node.runningActionCount();
    for (const auto& child : node.children()) n += actionsIn(*child, skip);
    return n;
}

eng::Vec2 at(const eng::Node* n) { return n->position(); }

// The grown-up check that hands the question to a test and waits for its answer.
class HeldCheck : public eng::GrownUpCheck {
public:
    void ask(std::function<void()> passed) override { waiting = std::move(passed); }
    std::function<void()> waiting;
};

} // namespace

class CornerTest : public GameTest {
protected:
    ~CornerTest() override { eng::installGrownUpCheck(nullptr); }

    Scene_Home* home() { return layer<Scene_Home>(); }
    void goHome() {
        director().runWithScene(scenes::create(scenes::Screen::Home));
        te.frames(1);
    }
    /// The cog held down for `seconds`, then let go.
    void press(eng::Vec2 p, double seconds) {
        te.director.touchBegan(0, p);
        te.frames(int(seconds * 60));
        te.director.touchEnded(0, p);
        te.frames(1);
    }
    void holdCorner() { press(kCornerButton, 1.5); }
    void openCorner() {
        holdCorner();
        ASSERT_TRUE(home()->corner->isOpen());
    }
    void tapButton(const eng::ImageButton* b) { tap(b->worldBoundingBox().center()); }
    /// The pack's manifest names a praise line in each saved language, so the game hears them.
    void speakEveryLanguage() {
        std::string manifest;
        for (const char* code : saved::kVoiceLanguages)
            manifest += "sound \"" + eng::inLanguage("all done.mp3", code) + "\" speak \"- [1 2]\"\n";
        te.addFile("manifest.txt", manifest);
    }
    /// The file the next "All done!" is heard from, within the pack.
    std::string allDoneHeard() {
        const std::string path = te.assets.resolve("all done.mp3").value_or("");
        return path.substr(path.rfind('/') + 1);
    }
};

// ---------------------------------------------------------------- the gate

TEST_F(CornerTest, TheCornerOpensOnlyOnceTheGrownUpCheckPasses) {
    HeldCheck check;
    eng::installGrownUpCheck(&check);
    goHome();
    // A press let go before the cog has turned once, or slid off it, asks nothing.
    press(kCornerButton, 1.4);
    te.director.touchBegan(0, kCornerButton);
    te.director.touchMoved(0, {900, 584});
    te.frames(120);
    te.director.touchEnded(0, {900, 584});
    EXPECT_FALSE(check.waiting);
    EXPECT_EQ(home()->cornerButton->imageFile(), "corner_btn.png");
    size_t mark = traceMark();
    holdCorner();
    EXPECT_EQ(events(mark), (std::vector<std::string>{"touch 1036 584 claimed", "sfx m_click.mp3"}));
    ASSERT_TRUE(check.waiting);
    EXPECT_FALSE(home()->corner->isOpen());
    check.waiting();
    EXPECT_TRUE(home()->corner->isOpen());

    // Open, the corner takes every touch: Play under it does nothing; the back key closes it.
    tap({720, 235});
    EXPECT_EQ(scene()->name(), "Scene_Home");
    EXPECT_EQ(count("button qvr_play_btn.png"), 0);
    director().backKey();
    EXPECT_FALSE(home()->corner->isOpen());

    // An answer that comes after the home screen has gone opens nothing.
    check.waiting = nullptr;
    holdCorner();
    ASSERT_TRUE(check.waiting);
    director().replaceScene(scenes::create(scenes::Screen::Selection), 0);
    te.frames(1);
    check.waiting();
}

TEST_F(CornerTest, TheHeadlessCheckPassesAtOnceAndSaysSo) {
    goHome();
    size_t mark = traceMark();
    holdCorner();
    EXPECT_EQ(events(mark), (std::vector<std::string>{"touch 1036 584 claimed", "sfx m_click.mp3", "gate show",
                                                      "gate pass"}));
    EXPECT_TRUE(home()->corner->isOpen());
}

// A child's random taps all over the home screen, with the desktop's gate in front of the corner
// as the desktop routes touches (the card first). The gate alone lets one random try in a hundred
// through (20,000 taps here opened it at the 3,446th); the cog must be held 1.5 s before it asks.
TEST_F(CornerTest, RandomTapsOnTheHomeScreenNeverOpenTheCorner) {
    eng::LinkOpener noLinks;
    eng::GrownUpGate gate(noLinks, 5);
    eng::installGrownUpCheck(&gate);
    eng::TouchRouter router(director(), {&gate});
    te.store.setInt("level", 3);
    goHome();
    te.frames(240);
    std::mt19937 random(11);
    std::uniform_real_distribution<float> x(0, 1096), y(0, 640);
    std::uniform_int_distribution<int> held(1, 45);  // a tap: a frame to 0.75 s
    int onTheCog = 0;
    for (int k = 0; k < 20000; ++k) {
        // Taps land anywhere, and a child's hands go back to the cog's corner often.
        eng::Vec2 p = k % 4 == 0 ? eng::Vec2{x(random) / 8 + 990, y(random) / 8 + 540} : eng::Vec2{x(random), y(random)};
        if (home()->cornerButton->boundingBox().contains(p)) ++onTheCog;
        router.down(p);
        te.frames(held(random));
        router.up(p);
        te.frames(1);
        if (scene()->name() != "Scene_Home") goHome();  // Play, Rate us and More games lead on or out
        ASSERT_FALSE(home()->corner->isOpen()) << "tap " << k;
    }
    EXPECT_GT(onTheCog, 200);
    EXPECT_EQ(count("gate show"), 0);
    EXPECT_EQ(te.store.getInt("level", -1), 3);
}

// ---------------------------------------------------------------- the settings

// Two columns of four settings: every button on the panel, apart from the others, and none on
// Play's spot under it (a tap there must do nothing).
TEST_F(CornerTest, EveryButtonSitsApartOnThePanelClearOfPlay) {
    goHome();
    openCorner();
    ParentsCorner* c = home()->corner;
    c->sureButton->setVisible(true);
    eng::Rect panel{};
    std::vector<const eng::ImageButton*> buttons;
    for (const auto& child : c->children()) {
        if (auto* s = dynamic_cast<const eng::Sprite*>(child.get()); s && s->imageFile() == "corner_panel.png")
            panel = s->worldBoundingBox();
        if (dynamic_cast<const eng::Menu*>(child.get()))
            for (const auto& b : child->children()) buttons.push_back(dynamic_cast<const eng::ImageButton*>(b.get()));
    }
    ASSERT_EQ(buttons.size(), 27u);  // 8 settings' 26 choices and the X
    for (size_t i = 0; i < buttons.size(); ++i) {
        const eng::Rect box = buttons[i]->worldBoundingBox();
        EXPECT_TRUE(panel.contains(box.origin) && panel.contains({box.maxX(), box.maxY()})) << buttons[i]->normalFile();
        EXPECT_FALSE(box.contains({720, 235})) << buttons[i]->normalFile();
        for (size_t j = i + 1; j < buttons.size(); ++j)
            EXPECT_FALSE(box.intersects(buttons[j]->worldBoundingBox())) << buttons[i]->normalFile() << " " << buttons[j]->normalFile();
    }
}

TEST_F(CornerTest, EverySettingIsSavedAtOnceAndShownWhenTheCornerOpensAgain) {
    goHome();
    openCorner();
    ParentsCorner* c = home()->corner;
    // Each row's ring starts on the default: music on, full volumes, usual motion, no break, touch play.
    EXPECT_EQ(at(c->pick[0]), at(c->musicButton[0]));
    EXPECT_EQ(at(c->pick[1]), at(c->musicVolumeButton[3]));
    EXPECT_EQ(at(c->pick[2]), at(c->effectsVolumeButton[3]));
    EXPECT_EQ(at(c->pick[3]), at(c->calmButton[1]));
    EXPECT_EQ(at(c->pick[4]), at(c->breakButton[0]));
    EXPECT_EQ(at(c->pick[6]), at(c->oneSwitchButton[1]));

    size_t mark = traceMark();
    tapButton(c->musicButton[1]);
    tapButton(c->musicVolumeButton[1]);
    tapButton(c->effectsVolumeButton[2]);
    tapButton(c->breakButton[2]);
    EXPECT_EQ(count("music-stop", mark), 1);
    EXPECT_EQ(getMusicState(), 0);
    EXPECT_TRUE(home()->soundOffButton->isVisible());  // the home toggle follows
    EXPECT_EQ(count("store-set music 0", mark), 1);
    EXPECT_EQ(count("store-set musicVolume 30", mark), 1);
    EXPECT_EQ(count("sfx-volume 0.6", mark), 1);
    EXPECT_EQ(count("store-set effectsVolume 60", mark), 1);
    EXPECT_EQ(count("store-set breakMinutes 30", mark), 1);
    EXPECT_EQ(at(c->pick[1]), at(c->musicVolumeButton[1]));

    tapButton(c->closeButton);
    EXPECT_FALSE(c->isOpen());
    EXPECT_EQ(scene()->name(), "Scene_Home");  // motion unchanged: the same screen stays
    openCorner();
    EXPECT_EQ(at(c->pick[0]), at(c->musicButton[1]));
    EXPECT_EQ(at(c->pick[2]), at(c->effectsVolumeButton[2]));
    EXPECT_EQ(at(c->pick[4]), at(c->breakButton[2]));

    // A room sets its volumes through the parents' too: 30 % of its music's 0.2, 60 % of full.
    mark = traceMark();
    director().replaceScene(scenes::room(2), 0);
    te.frames(1);
    EXPECT_EQ(count("music-volume 0.06", mark), 1);
    EXPECT_EQ(count("sfx-volume 0.6", mark), 1);
}

// Each voice button saves its number, takes the ring and is heard from the next praise line on;
// the device's follows the device's language again.
TEST_F(CornerTest, TheVoiceChosenIsSavedMarkedAndHeardAtOnce) {
    speakEveryLanguage();
    te.assets.setDeviceLanguages({"fr-FR"});
    goHome();
    openCorner();
    ParentsCorner* c = home()->corner;
    EXPECT_EQ(at(c->pick[5]), at(c->voiceButton[0]));  // never chosen: the device's
    EXPECT_EQ(allDoneHeard(), "all done.fr.mp3");
    const std::pair<int, const char*> cases[] = {{2, "all done.de.mp3"}, {1, "all done.mp3"},    {3, "all done.es.mp3"},
                                                 {5, "all done.it.mp3"}, {6, "all done.pt.mp3"}, {4, "all done.fr.mp3"},
                                                 {0, "all done.fr.mp3"}};
    for (auto [number, heard] : cases) {
        size_t mark = traceMark();
        tapButton(c->voiceButton[size_t(number)]);
        EXPECT_EQ(count("store-set voice " + std::to_string(number), mark), 1) << number;
        EXPECT_EQ(at(c->pick[5]), at(c->voiceButton[size_t(number)])) << number;
        EXPECT_EQ(allDoneHeard(), heard) << number;
    }
    // Heard in German, the line is still asked for and traced by its English name.
    tapButton(c->voiceButton[2]);
    size_t mark = traceMark();
    te.audio.playEffect("all done.mp3");
    EXPECT_EQ(te.audioBackend.calls.back(), "effect " + te.dir + "/all done.de.mp3");
    EXPECT_EQ(events(mark), std::vector<std::string>{"sfx all done.mp3"});
}

TEST_F(CornerTest, StartingTheRoomsAfreshIsAskedTwice) {
    te.store.setInt("level", 4);
    te.store.setInt("slot", 1);
    goHome();
    openCorner();
    ParentsCorner* c = home()->corner;
    EXPECT_FALSE(c->sureButton->isVisible());
    tap(c->sureButton->position());  // not shown yet: nothing there takes the tap
    EXPECT_EQ(te.store.getInt("level", -1), 4);
    tapButton(c->afreshButton);
    EXPECT_EQ(te.store.getInt("level", -1), 4);  // once is only the question
    ASSERT_TRUE(c->sureButton->isVisible());
    tapButton(c->sureButton);
    EXPECT_EQ(te.store.getInt("level", -1), 0);
    EXPECT_EQ(te.store.getInt("slot", -1), 0);
    EXPECT_FALSE(c->sureButton->isVisible());
    tapButton(c->closeButton);
    openCorner();
    EXPECT_FALSE(c->sureButton->isVisible());  // asked afresh each time
}

// The settings kept in a preferences file come back in the next run; a corrupt file, or one
// without the corner's keys, plays as the game always did.
class CornerFileTest : public CornerTest {
protected:
    // The engine of a run whose store is `file`'s, installed until the next one.
    void startRun(const std::string& file) {
        fileEngine.reset();
        fileStore = std::make_unique<eng::FileStore>(file);
        fileStore->setTrace(&te.trace);
        fileEngine.reset(new eng::Engine{te.assets, te.textures, te.audio, *fileStore, te.links, te.ads, te.random,
                                         te.director, &te.trace});
        eng::installEngine(fileEngine.get());
        GameApplication app;
        app.start();
        te.frames(1);
    }
    ~CornerFileTest() override {
        director().end();
        eng::installEngine(&te.engine);
    }
    std::unique_ptr<eng::FileStore> fileStore;
    std::unique_ptr<eng::Engine> fileEngine;
    TempDir dir;
};

TEST_F(CornerFileTest, TheSettingsSurviveARestart) {
    speakEveryLanguage();
    const std::string file = dir.file("prefs.txt");
    startRun(file);
    openCorner();
    ParentsCorner* c = home()->corner;
    tapButton(c->voiceButton[2]);
    tapButton(c->musicButton[1]);
    tapButton(c->musicVolumeButton[2]);
    tapButton(c->effectsVolumeButton[0]);
    tapButton(c->calmButton[0]);
    tapButton(c->breakButton[1]);
    tapButton(c->oneSwitchButton[0]);
    EXPECT_EQ(at(c->pick[6]), at(c->oneSwitchButton[0]));
    tapButton(c->closeButton);
    te.frames(70);  // calm motion and one-switch play changed: the home screen comes again, calm and scanning
    EXPECT_EQ(scene()->name(), "Scene_Home");
    EXPECT_TRUE(home()->calm);
    EXPECT_NE(home()->scan, nullptr);

    size_t mark = traceMark();
    startRun(file);
    EXPECT_EQ(getMusicState(), 0);  // the run starts with music off ...
    EXPECT_EQ(count("music-play is_bg.mp3 loop", mark), 0);
    EXPECT_EQ(count("sfx-volume 0", mark), 1);  // ... and the effects silent
    EXPECT_TRUE(home()->calm);
    EXPECT_EQ(saved::musicVolume(), 60);
    EXPECT_EQ(saved::breakMinutes(), 15);
    EXPECT_EQ(allDoneHeard(), "all done.de.mp3");
    EXPECT_TRUE(saved::oneSwitch());
    EXPECT_NE(home()->scan, nullptr);
    openCorner();  // held by touch in one-switch play too, so a grown-up can turn it off
    c = home()->corner;
    EXPECT_EQ(at(c->pick[0]), at(c->musicButton[1]));
    EXPECT_EQ(at(c->pick[1]), at(c->musicVolumeButton[2]));
    EXPECT_EQ(at(c->pick[2]), at(c->effectsVolumeButton[0]));
    EXPECT_EQ(at(c->pick[3]), at(c->calmButton[0]));
    EXPECT_EQ(at(c->pick[4]), at(c->breakButton[1]));
    EXPECT_EQ(at(c->pick[5]), at(c->voiceButton[2]));
    EXPECT_EQ(at(c->pick[6]), at(c->oneSwitchButton[0]));

    // Music switched back on plays at the parents' volume: 60 % of the game's 0.2.
    mark = traceMark();
    tapButton(c->musicButton[0]);
    EXPECT_EQ(events(mark).back(), "music-volume 0.12");
}

TEST_F(CornerFileTest, ACorruptFileOrOneWithoutTheNewKeysPlaysAsBefore) {
    speakEveryLanguage();
    te.assets.setDeviceLanguages({"it-IT"});
    for (const char* content : {"level 2\nslot 1\n", "calmMotion one\nmusic 0\n", "musicVolume 250\nbreakMinutes 7\n",
                                "voice de\nmusic 0\n", "voice 7\n", "voice -1\n", "oneSwitch on\nmusic 0\n"}) {
        const std::string file = dir.file("prefs.txt");
        dir.write("prefs.txt", content);
        size_t mark = traceMark();
        startRun(file);
        EXPECT_EQ(getMusicState(), 1) << content;
        EXPECT_EQ(count("music-volume 0.2", mark), 1) << content;  // 250 % reads as full, no louder
        EXPECT_EQ(count("sfx-volume 1", mark), 0) << content;
        EXPECT_FALSE(home()->calm) << content;
        EXPECT_EQ(home()->scan, nullptr) << content;  // touch play
        EXPECT_EQ(saved::breakMinutes(), 0) << content;
        EXPECT_EQ(BreakReminder::addTo(scenes::create(scenes::Screen::Home))->children().size(), 1u) << content;
        // A voice number that names no language follows the device, and the ring says so.
        EXPECT_EQ(allDoneHeard(), "all done.it.mp3") << content;
        openCorner();
        EXPECT_EQ(at(home()->corner->pick[5]), at(home()->corner->voiceButton[0])) << content;
        EXPECT_EQ(at(home()->corner->pick[6]), at(home()->corner->oneSwitchButton[1])) << content;
    }
}

// ---------------------------------------------------------------- calm motion

TEST_F(CornerTest, CalmMotionStopsTheEndlessLoopsForShow) {
    struct Case { const char* what; int calmKey; bool device; bool calm; };
    // The cases without the key first: the store keeps what an earlier case wrote.
    for (const Case& k : {Case{"no key", -1, false, false}, Case{"the device asks", -1, true, true},
                          Case{"calmMotion 1", 1, false, true}, Case{"calmMotion 0 over the device", 0, true, false}}) {
        if (k.calmKey >= 0) te.store.setInt("calmMotion", k.calmKey);
        eng::setDeviceAsksForCalmMotion(k.device);
        goHome();
        te.frames(6 * 60);  // the title, the buttons and the walk-in have all arrived
        Scene_Home* h = home();
        EXPECT_EQ(h->calm, k.calm) << k.what;
        // Calm, nothing on the home screen moves any more; otherwise its loops run on.
        if (k.calm) {
            EXPECT_EQ(actionsIn(*h, h->corner), 0) << k.what;
        } else {
            EXPECT_GE(actionsIn(*h, h->corner), 10) << k.what;
        }
        EXPECT_FLOAT_EQ(h->playButton->scale(), 1) << k.what;

        director().replaceScene(scenes::create(scenes::Screen::Selection), 0);
        te.frames(5 * 60);  // the cards have popped in
        auto* list = layer<Scene_Selection>();
        for (eng::Sprite* card : list->roomSprite) {
            EXPECT_EQ(card->runningActionCount(), k.calm ? 0 : 1) << k.what;
            if (k.calm) {
                EXPECT_FLOAT_EQ(card->scale(), 1) << k.what;
            }
        }
    }
    eng::setDeviceAsksForCalmMotion(false);
}

TEST_F(CornerTest, CalmHintsFadeInPlaceInsteadOfBobbing) {
    for (bool calm : {false, true}) {
        te.store.setInt(saved::kCalmMotion, calm ? 1 : 0);
        director().runWithScene(scenes::room(2));
        te.frames(2);
        eng::Sprite* hand = layer<Scene_TV_Lounch>()->objectSprite[Scene_TV_Lounch::kHand];
        float lowest = 1e9f, highest = -1e9f;
        int faintest = 255;
        for (int f = 0; f < 150; ++f) {
            te.frames(1);
            lowest = std::min(lowest, hand->position().y);
            highest = std::max(highest, hand->position().y);
            faintest = std::min(faintest, int(hand->opacity()));
        }
        EXPECT_FLOAT_EQ(highest - lowest, calm ? 0 : kBobHeight) << calm;
        EXPECT_EQ(faintest, calm ? int(kCalmHintOpacity) : 255) << calm;
    }
}

// A room's own loop for show: the kitchen's waiting tool settles instead of pulsing.
TEST_F(CornerTest, CalmRoomsDoNotLoopForShow) {
    for (bool calm : {false, true}) {
        te.store.setInt(saved::kCalmMotion, calm ? 1 : 0);
        director().runWithScene(scenes::room(0));
        te.frames(60);
        EXPECT_EQ(layer<Scene_Kitchen>()->objectSprite[Scene_Kitchen::kSpray]->runningActionCount(), calm ? 0 : 1) << calm;
    }
}

// ---------------------------------------------------------------- the break reminder

TEST_F(CornerTest, TheBreakReminderComesAtItsTimeAndPlayGoesOnAfterATap) {
    te.store.setInt(saved::kBreakMinutes, 15);
    goHome();
    BreakReminder::restart(*scene());
    auto reminder = [this] {
        for (const auto& child : scene()->children())
            if (auto* r = dynamic_cast<BreakReminder*>(child.get())) return r;
        return static_cast<BreakReminder*>(nullptr);
    };
    ASSERT_NE(reminder(), nullptr);
    te.frames(15 * 60 * 60 - 1);
    EXPECT_FALSE(reminder()->isShowing());
    te.frames(1);
    EXPECT_TRUE(reminder()->isShowing());  // 15 minutes to the frame
    te.frames(int(BreakReminder::kMusicFadeSeconds * 60) + 1);
    EXPECT_FLOAT_EQ(te.audio.musicVolume(), 0);  // the music has faded away

    // While the boy yawns, Play under him is not touched; a tap and play goes on.
    size_t mark = traceMark();
    tap({720, 235});
    EXPECT_FALSE(reminder()->isShowing());
    EXPECT_EQ(count("button qvr_play_btn.png", mark), 0);
    EXPECT_FLOAT_EQ(te.audio.musicVolume(), 0.2f);
    EXPECT_EQ(BreakReminder::playedSeconds(), 0);
    tap({720, 235});
    EXPECT_EQ(count("button qvr_play_btn.png", mark), 1);

    // Play is counted across screens; another 15 minutes and it comes again, on the room list.
    te.frames(15 * 60 * 60);
    EXPECT_EQ(scene()->name(), "Scene_Selection");
    ASSERT_NE(reminder(), nullptr);
    EXPECT_TRUE(reminder()->isShowing()) << BreakReminder::playedSeconds();
}
