// The idle hint across whole rooms: each room's playthrough (tests/scripts/) is played with a
// pause of four seconds after every finger lift. Whenever the pause ends with a task waiting (an
// object enabled, no step's animation running, no popup), the hint hand shows: a child who
// stops anywhere is never left without a clue.
#include <algorithm>
#include <cmath>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>

#include "game/app/scenes.h"
#include "game/levels/balcony/scene_balcony.h"
#include "game/levels/bathroom/scene_bathroom.h"
#include "game/levels/clothes_washing/scene_clothes_washing.h"
#include "game/levels/kitchen/scene_kitchen.h"
#include "game/levels/room_cleaning/scene_room_cleaning.h"
#include "game/levels/tv_lounge/scene_tv_lounge.h"
#include "tests/game/game_fixture.h"

namespace {

using eng::Vec2;

struct Room {
    const char* script;
    /// Checks the running room's layer after a pause (`where` names the script line); true when
    /// a task was waiting there.
    std::function<bool(eng::Node* layer, const std::string& where)> check;
};

void PrintTo(const Room& r, std::ostream* os) { *os << r.script; }

template <class R>
bool expectHandWhileATaskWaits(eng::Node* layer, const std::string& where) {
    auto* room = dynamic_cast<R*>(layer);
    if (!room || room->isBusy || room->completePopup->isVisible()) return false;
    const bool waits = std::any_of(room->objectEnabled.begin(), room->objectEnabled.end(), [](bool on) { return on; });
    if (waits) {
        EXPECT_TRUE(room->objectSprite[R::kHand]->isVisible()) << where;
    }
    return waits;
}

class IdleHint : public GameTest, public ::testing::WithParamInterface<Room> {
protected:
    void frames(double seconds) { te.frames(static_cast<int>(std::lround(seconds * eng::kFramesPerSecond))); }
    eng::Node* layer() {
        eng::Scene* s = scene();
        return s && !s->children().empty() ? s->children().front().get() : nullptr;
    }
    void pauseAndCheck(const std::string& where) {
        te.frames(kIdleFrames + 1);
        waiting += GetParam().check(layer(), where);
    }
    int waiting = 0;  ///< pauses that ended with a task waiting
};

TEST_P(IdleHint, AfterEveryLiftAndFourQuietSecondsAWaitingTaskHasItsHint) {
    director().runWithScene(game::scenes::create(game::scenes::Screen::Home));
    std::ifstream in(std::string(SOURCE_DIR) + "/tests/scripts/" + GetParam().script + ".script");
    ASSERT_TRUE(in) << GetParam().script;
    Vec2 last;
    int lineNumber = 0;
    for (std::string line; std::getline(in, line);) {
        ++lineNumber;
        std::istringstream words(line.substr(0, line.find('#')));
        std::string command;
        if (!(words >> command)) continue;
        const std::string where = std::string(GetParam().script) + ".script:" + std::to_string(lineNumber);
        float x = 0, y = 0, n = 0;
        if (command == "wait") {
            words >> x;
            frames(x);
        } else if (command == "down" || command == "move" || command == "up" || command == "tap") {
            words >> x >> y;
            last = {x, y};
            if (command == "down" || command == "tap") director().touchBegan(0, last);
            if (command == "move") director().touchMoved(0, last);
            if (command == "tap") te.frames(1);
            if (command == "up" || command == "tap") director().touchEnded(0, last);
            if (command == "tap") te.frames(1);
            if (command == "up" || command == "tap") pauseAndCheck(where);
        } else if (command == "moveto") {
            words >> x >> y >> n;
            const Vec2 from = last;
            for (int i = 1; i <= int(n); ++i) {
                director().touchMoved(0, i == int(n) ? Vec2{x, y} : from + (Vec2{x, y} - from) * (float(i) / n));
                te.frames(1);
            }
            last = {x, y};
        } else if (command == "rub") {
            words >> x >> y >> n;
            for (int i = 0; i < int(n); ++i) {
                director().touchMoved(0, i % 2 ? last - Vec2{x, y} : last + Vec2{x, y});
                te.frames(1);
            }
        } else if (command == "back") {
            director().backKey();
        }
    }
    EXPECT_GE(waiting, 8);  // the room was reached and played
}

INSTANTIATE_TEST_SUITE_P(
    EveryRoom, IdleHint,
    ::testing::Values(Room{"kitchen", expectHandWhileATaskWaits<game::Scene_Kitchen>},
                      Room{"room_cleaning", expectHandWhileATaskWaits<game::Scene_Room_Cleaning>},
                      Room{"tv_lounge", expectHandWhileATaskWaits<game::Scene_TV_Lounch>},
                      Room{"clothes_washing", expectHandWhileATaskWaits<game::Scene_Clothes_Washing>},
                      Room{"balcony", expectHandWhileATaskWaits<game::Scene_Balcony>},
                      Room{"bathroom", expectHandWhileATaskWaits<game::Scene_Bathroom>}),
    [](const auto& info) { return std::string(info.param.script); });

} // namespace
