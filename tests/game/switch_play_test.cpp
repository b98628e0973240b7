// One-switch play: every room is played from the room list to its level-complete popup with
// presses of the one switch alone: the card picked as the glow comes to it, then a press every
// half second as a child who keeps pressing would, the room doing each step the way its hint
// shows it.
#include <algorithm>
#include <string>

#include "game/app/scenes.h"
#include "game/common/saved_state.h"
#include "game/levels/frame/level_frame.h"
#include "game/menus/scene_selection.h"
#include "tests/game/game_fixture.h"

namespace {

struct Room {
    int level;
    const char* name;
};

void PrintTo(const Room& r, std::ostream* os) { *os << r.name; }

class SwitchPlay : public GameTest, public ::testing::WithParamInterface<Room> {
protected:
    game::LevelFrame* frameOfRoom() { return layer<game::LevelFrame>(); }
    bool popupUp() {
        game::LevelFrame* f = frameOfRoom();
        return f && f->completePopup->isVisible();
    }
    /// Presses the switch every `every` seconds until the popup is up or `most` seconds have
    /// gone by; the presses it took.
    int pressUntilThePopup(double every, double most) {
        int presses = 0;
        const int step = static_cast<int>(every * eng::kFramesPerSecond);
        for (int f = 0; f < most * eng::kFramesPerSecond && !popupUp(); f += step) {
            director().switchPressed();
            ++presses;
            te.frames(step);
        }
        return presses;
    }
};

TEST_P(SwitchPlay, PressesAloneBringTheRoomFromTheRoomListToItsPopup) {
    te.store.setInt(game::saved::kOneSwitch, 1);
    director().runWithScene(game::scenes::create(game::scenes::Screen::Selection));
    // The child waits for the glow on the room's card (the first press picks it), then presses.
    const auto& order = game::Scene_Selection::kReadingOrder;
    const int choice = static_cast<int>(std::find(order.begin(), order.end(), GetParam().level) - order.begin());
    auto onTheCard = [&] {
        auto* list = layer<game::Scene_Selection>();
        return list && list->scan && list->scan->highlighted() == choice;
    };
    for (int f = 0; f < 30 * eng::kFramesPerSecond && !onTheCard(); ++f) te.frames(1);
    ASSERT_TRUE(onTheCard()) << GetParam().name;
    const int presses = pressUntilThePopup(0.5, 600);
    EXPECT_EQ(te.store.getInt(game::saved::kLevel, -1), GetParam().level);
    EXPECT_TRUE(popupUp()) << GetParam().name << " did not reach its popup in " << presses << " presses";
}

INSTANTIATE_TEST_SUITE_P(EveryRoom, SwitchPlay,
                         ::testing::Values(Room{0, "kitchen"}, Room{1, "room_cleaning"}, Room{2, "tv_lounge"},
                                           Room{3, "clothes_washing"}, Room{4, "balcony"}, Room{5, "bathroom"}),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
