// Every screen with files missing from its pack: with no files at all (every sprite an empty box)
// and with the pictures but no sounds or particle files. The game must keep running through
// touches and drags all over the screen.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <sstream>

#include "engine/manifest.h"
#include "engine/node.h"
#include "game/levels/balcony/scene_balcony.h"
#include "game/levels/bathroom/scene_bathroom.h"
#include "game/levels/clothes_washing/scene_clothes_washing.h"
#include "game/levels/kitchen/scene_kitchen.h"
#include "game/levels/room_cleaning/scene_room_cleaning.h"
#include "game/levels/tv_lounge/scene_tv_lounge.h"
#include "game/menus/scene_home.h"
#include "game/menus/scene_loading.h"
#include "game/menus/scene_selection.h"
#include "tests/support/test_engine.h"

namespace {

struct Screen {
    const char* name;
    std::function<std::unique_ptr<eng::Scene>()> create;
};

void PrintTo(const Screen& s, std::ostream* os) { *os << s.name; }

class MissingArt : public ::testing::TestWithParam<Screen> {};

// Runs the screen, drags from every point of a coarse grid, then presses the back key.
void playAllOver(testing_engine::TestEngine& te, const Screen& screen) {
    te.director.runWithScene(screen.create());
    te.frames(180);
    for (float x = 0; x <= 1096; x += 137)
        for (float y = 0; y <= 640; y += 80) {
            te.director.touchBegan(0, {x, y});
            for (int i = 1; i <= 10; ++i) {
                te.director.touchMoved(0, {x + 20.0f * i, y - 15.0f * i});
                te.frames(1);
            }
            te.director.touchEnded(0, {x + 200, y - 150});
            te.frames(10);
        }
    te.frames(600);
    EXPECT_NE(te.director.runningScene(), nullptr);
    te.director.backKey();
    te.frames(120);
    EXPECT_NE(te.director.runningScene(), nullptr);
}

TEST_P(MissingArt, AnEmptyPack) {
    testing_engine::TestEngine te;
    playAllOver(te, GetParam());
}

TEST_P(MissingArt, PicturesWithoutSoundsOrParticleFiles) {
    testing_engine::TestEngine te;
    std::ostringstream errors;
    auto manifest = eng::loadManifestDir(std::string(SOURCE_DIR) + "/assets/manifest", errors);
    ASSERT_TRUE(manifest) << errors.str();
    for (const eng::ManifestEntry& e : *manifest)
        if (e.kind == eng::ManifestEntry::Kind::Image) te.addImage(e.file, e.width, e.height);
    playAllOver(te, GetParam());
}

INSTANTIATE_TEST_SUITE_P(
    EveryScreen, MissingArt,
    ::testing::Values(Screen{"Home", game::Scene_Home::createScene},
                      Screen{"Selection", game::Scene_Selection::createScene},
                      Screen{"Loading", game::Scene_Loading::createScene},
                      Screen{"Kitchen", game::Scene_Kitchen::createScene},
                      Screen{"RoomCleaning", game::Scene_Room_Cleaning::createScene},
                      Screen{"TvLounge", game::Scene_TV_Lounch::createScene},
                      Screen{"ClothesWashing", game::Scene_Clothes_Washing::createScene},
                      Screen{"Balcony", game::Scene_Balcony::createScene},
                      Screen{"Bathroom", game::Scene_Bathroom::createScene}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
