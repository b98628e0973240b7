// The application shell: native init, start-up, lifecycle, music flag and the bridge.
#include "engine/action.h"
#include "game/app/game_application.h"
#include "game/app/private_message.h"
#include "game/menus/scene_home.h"
#include "game/menus/scene_selection.h"
#include "game/app/entry.h"
#include "tests/game/game_fixture.h"

using namespace game;

TEST_F(GameTest, BridgeCommandsAreCaseSensitiveAndShowsFallBackToTheOtherLocation) {
    const std::string rate = "link market://details?id=" + appPackageId;
    const std::string more = "link https://play.google.com/store/apps/developer?id=" + developerId;
    struct Case {
        std::string command;
        std::vector<std::string> cached;  // locations with an ad ready before the command
        std::vector<std::string> expected;
    };
    // With its own location empty, a show command asks for an ad there and shows the other
    // location instead: showSlot2 traces "ad-cache home", then "ad-show gameover". With its own
    // location ready it shows that one and caches nothing. A different case or a trailing space
    // makes a command unknown.
    const Case cases[] = {
        {"rateUs", {}, {rate}},
        {"moreGames", {}, {more}},
        {"cacheSlot2", {}, {"ad-cache home"}},
        {"showSlot2", {}, {"ad-cache home", "ad-show gameover"}},
        {"showSlot2", {"home"}, {"ad-show home"}},
        {"showSlot3", {}, {"ad-cache gameover", "ad-show home"}},
        {"showSlot3", {"gameover"}, {"ad-show gameover"}},
        {"rateus", {}, {}},
        {"RATEUS", {}, {}},
        {"showslot2", {}, {}},
        {"moreGames ", {}, {}},
        {"", {}, {}},
    };
    for (const Case& c : cases) {
        eng::AdNetwork ads;  // a fresh network per case, traced like the engine's
        ads.setTrace(&te.trace);
        // Only the ad network differs from the fixture's engine, so ads cached in one case cannot
        // change the next.
        eng::Engine local{te.assets, te.textures, te.audio, te.store, te.links, ads, te.random, te.director, &te.trace};
        eng::installEngine(&local);
        for (const std::string& loc : c.cached) ads.cache(loc);
        // The mark comes after the set-up caching, which is traced too and would otherwise be
        // compared with the expected events.
        size_t mark = traceMark();
        privateMessage(c.command);
        // Every command leaves its "bridge" line first, known or not. For an unknown one that line
        // is all there is.
        std::vector<std::string> expected = {"bridge " + c.command};
        expected.insert(expected.end(), c.expected.begin(), c.expected.end());
        EXPECT_EQ(events(mark), expected) << "command '" << c.command << "'";
        // The local engine and its ad network end with this round, so the fixture's engine must be
        // installed again before they go.
        eng::installEngine(&te.engine);
    }
}

TEST_F(GameTest, StoreIdentitiesHaveTheShippedForm) {
    EXPECT_EQ(appPackageId.size(), 24u);
    EXPECT_EQ(developerId.size(), 8u);
}

TEST_F(GameTest, NativeInitTwiceReplacesTheApplicationAndResetsMusic) {
    nativeInit();
    eng::Application* first = application();
    ASSERT_NE(first, nullptr);
    // 0 differs from the value a fresh start gives, so the 1 read at the end must come from the
    // second nativeInit.
    setMusicState(0);  // switched off during the "previous run"
    nativeInit();
    // The new object was made while the first still existed, so they cannot share an address.
    EXPECT_NE(application(), first);
    EXPECT_NE(dynamic_cast<GameApplication*>(application()), nullptr);
    EXPECT_EQ(getMusicState(), 1);
}

TEST_F(GameTest, StartInitialisesAdsAndRunsHome) {
    nativeInit();
    EXPECT_TRUE(application()->start());
    ASSERT_NE(layer<Scene_Home>(), nullptr);
    EXPECT_EQ(scene()->name(), "Scene_Home");
    auto ev = events();
    ASSERT_FALSE(ev.empty());
    // Ads are initialised before anything else is traced, the home scene included.
    EXPECT_EQ(ev[0], "ad-init");
    EXPECT_EQ(count("scene Scene_Home"), 1);
}

TEST_F(GameTest, BackgroundFreezesATransitionKeepsSoundAndForegroundResumesIt) {
    nativeInit();
    application()->start();
    auto* home = layer<Scene_Home>();
    tap(home->playButton->position());
    ASSERT_TRUE(director().inTransition());
    // Kept to show later that the same scene object survives the pause and becomes the running
    // one.
    eng::Scene* incoming = director().enteringScene();
    te.frames(20);
    // Taken just before the pause, so sound events from start-up or the tap do not count.
    size_t mark = traceMark();
    application()->enterBackground();
    // 300 frames are 5 s, far longer than the 1 s fade. Had time run on in the background, the
    // transition would be over by now.
    te.frames(300);
    EXPECT_EQ(count("sfx-stop-all", mark) + count("music-stop", mark), 0);  // sound is not paused
    EXPECT_TRUE(director().inTransition());
    EXPECT_EQ(director().enteringScene(), incoming);
    application()->enterForeground();
    te.frames(39);  // 1 frame of the tap + 20 + 39 = the 1 s fade
    EXPECT_FALSE(director().inTransition());
    EXPECT_EQ(scene(), incoming);
    EXPECT_EQ(count("scene Scene_Selection"), 1);  // resumed, not rebuilt
}
