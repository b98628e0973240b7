#pragma once
// The TV lounge: toys into the toy box, trash into the dustbin, brush, vacuum cleaner and cloth,
// then the television repair close-up.
#include <array>
#include <optional>

#include "engine/math.h"
#include "engine/sprite.h"
#include "game/levels/frame/room_kit.h"

namespace game {

inline constexpr int kTvLoungeObjects = 31;  ///< object numbers 0..30

/// A living room with a dirty, broken television: a fixed chain of tidying, rubbing and repair
/// tasks, each unlocked by the one before.
class Scene_TV_Lounch : public RoomScene<Scene_TV_Lounch, kTvLoungeObjects> {
public:
    static constexpr const char* kSceneName = "Scene_TV_Lounch";

    // Object numbers (index of the kit's object table).
    static constexpr int kTelevision = 0;
    static constexpr int kToy = 1;           ///< toys 1..3
    static constexpr int kTrash = 4;         ///< trash items 4..6
    static constexpr int kToyBox = 7;        ///< the toy box's back; a toy's drop target
    static constexpr int kToyBoxFront = 8;
    static constexpr int kDustbinBack = 9;   ///< the damaged chip's drop target
    static constexpr int kDustbin = 10;      ///< the dustbin's front; the trash's drop target
    static constexpr int kFloorDust = 11;
    static constexpr int kCarpetDirt = 12;
    static constexpr int kWallDirt = 13;
    static constexpr int kTvDirt = 14;
    static constexpr int kBrush = 15;
    static constexpr int kVacuum = 16;
    static constexpr int kCloth = 17;
    static constexpr int kBackdrop = 18;     ///< the repair popup: 18..24
    static constexpr int kPopupBg = 19;
    static constexpr int kScreenDirt = 20;
    static constexpr int kPopupTv = 21;
    static constexpr int kPanel = 22;        ///< the back panel; the screwdriver's and repaired chip's target
    static constexpr int kNutA = 23;
    static constexpr int kNutB = 24;
    static constexpr int kScrewdriver1 = 25; ///< the unscrewing tool
    static constexpr int kScrewdriver2 = 26; ///< the fastening tool
    static constexpr int kDamagedChip = 27;
    static constexpr int kRepairedChip = 28;
    static constexpr int kHand = 29;         ///< hint hand, turned upside down to point down
    static constexpr int kArrow = 30;        ///< hint arrow

    eng::Sprite* nutATurned = nullptr;  ///< nut A's turned image (unnumbered)
    eng::Sprite* nutBTurned = nullptr;  ///< nut B's turned image (unnumbered)
    eng::Sprite* cartoon = nullptr;     ///< the mended television's cartoon (unnumbered)
    eng::Sprite* chick = nullptr;       ///< the cartoon's hopping chick (unnumbered)
    eng::Sprite* closeUpCartoon = nullptr;  ///< the cartoon on the close-up's screen, once the new chip is in (unnumbered)
    eng::Sprite* closeUpChick = nullptr;    ///< its chick (unnumbered)

    /// Resting places of the toys, index 1..3.
    const std::array<eng::Vec2, 4> toyPos{{{}, {193, 238}, {917, 76}, {920, 337}}};
    /// Where the trash items lie, index 1..3: their first places, then wherever they were let go.
    std::array<eng::Vec2, 4> trashPos{{{}, {325, 57}, {685, 175}, {700, 40}}};

    int currentItem = 0;     ///< the toy or trash item (1..6) last carried
    int toysDone = 0;        ///< toys in the box, 0..3
    int trashDone = 0;       ///< trash items in the bin, 0..3
    int brushCount = 0;      ///< rubbing progress of each patch, +2 per counted move, done at 200
    int vacuumCount = 0;
    int wallCount = 0;
    int screenCount = 0;
    bool wallCleaned = false;  ///< the wall is clean: the cloth now rests inside the repair popup

protected:
    bool touchBegan(eng::Vec2 p) override;
    void touchMoved(eng::Vec2 p) override;
    void touchEnded(eng::Vec2 p) override;

private:
    /// One rubbing task: its tool, where the tool sits and where it works relative to the finger,
    /// the patch it fades, its counter, its sound and the step that follows the clean patch.
    struct Rub {
        int tool;
        eng::Vec2 toolOffset;
        eng::Vec2 probeOffset;
        int target;
        int Scene_TV_Lounch::*counter;
        const char* sound;
        int soundEvery;  ///< soundTick value at which the sound plays again
        void (Scene_TV_Lounch::*finish)();
    };

    /// A repair tool's drop: its target's box must hold the finger shifted by `probe`.
    struct Drop {
        int tool;
        int target;
        eng::Vec2 probe;
        void (Scene_TV_Lounch::*step)();
    };
    /// Where a tool that was let go goes back to, and whether it spins on the way.
    struct Rest {
        int tool;
        eng::Vec2 at;
        bool spins;
    };

    void createObjects() override;
    std::optional<IdleHint> idleHint() const override;
    /// Where a press of the one switch puts its finger down on object `n`: where `n` is now (a
    /// tool still sliding in is caught on its way), less how far it hangs from the finger, so
    /// that it does not jump as it is carried.
    eng::Vec2 fingerOn(int n) const;
    /// The toy box slides in and the toys may be picked.
    void begin() override;
    /// Takes object n into the touch, with its pick sound; claims the touch.
    bool pick(int n);
    /// A tool that was let go goes back to `rest` (spinning if asked); picks wait until it is there.
    void sendBack(int n, eng::Vec2 rest, bool spin);

    // Toys and trash.
    void carry(int k, eng::Vec2 p);
    void dropItem(int k);
    void toyLanded();
    void trashLanded();

    // The rubbing tools.
    /// Rubs once; true when this move cleaned the patch.
    bool rub(const Rub& task, eng::Vec2 p);
    /// A patch is clean and no praise follows at once: the sounds stop, the sparkle sounds and
    /// bursts at `sparkle`, the tool is put away to `away`, the patch goes.
    void patchClean(eng::Vec2 sparkle, int tool, eng::Vec2 away, int patch);
    void finishFloorDust();
    void vacuumArrives();
    void finishCarpet();
    void clothArrives();
    void finishWall();
    void finishScreen();

    // The television repair.
    void openPopup();
    void unscrew();
    void chipOut();
    void throwAway();
    void chipLanded();
    void fit();
    void screwdriverReturns();
    void fasten();
    void closePopup();
    /// The mended television plays its cartoon: a chick hopping to and fro, forever.
    void playCartoon();
    /// The same cartoon on the close-up's screen, as soon as the new chip is in and the panel shut.
    void playCloseUpCartoon();
    /// 2 s of the two screwdriver images taking turns; `first` is shown first, the other last.
    void turnScrewdriver(int first, int last);
    /// 2 s of a nut and its turned image taking turns, with the nut sound; ends on the turned image.
    void turnNut(int nut, eng::Sprite* turned);
    /// The screwdriver's visit to the nuts: to nut A, 2 s of turning it, to nut B and turning it
    /// (the last 2 s run on after the action); `first` and `last` as for turnScrewdriver.
    eng::ActionPtr turningBothNuts(int first, int last);
};

} // namespace game
