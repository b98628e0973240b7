#pragma once
// The bathroom: trash, floor and wall stains, then the sink, toilet and bathtub close-ups.
#include <array>
#include <memory>
#include <optional>

#include "engine/math.h"
#include "engine/particles.h"
#include "engine/sprite.h"
#include "game/levels/frame/room_kit.h"

namespace game {

/// A dirty bathroom cleaned one step at a time: three pieces of trash into the bin, two floor
/// stains, two wall stains, then the sink, commode and bathtub, each in its own close-up.
inline constexpr int kBathroomObjects = 51;  ///< object numbers 0..50 (21 has no sprite)

class Scene_Bathroom : public RoomScene<Scene_Bathroom, kBathroomObjects> {
public:
    static constexpr const char* kSceneName = "Scene_Bathroom";

    // Object numbers (index of the kit's object table). Number 21 holds no sprite.
    static constexpr int kMirror = 0;
    static constexpr int kDustbin = 1;
    static constexpr int kDustbinLayer = 2;
    static constexpr int kTrashPieces = 3;
    static constexpr int kTrash = 3;         ///< trash n = 1..kTrashPieces is kTrash + n - 1
    static constexpr int kFloorBrush = 6;
    static constexpr int kLongBrush = 7;
    static constexpr int kCloth = 8;
    static constexpr int kFloorStain1 = 9;
    static constexpr int kFloorStain2 = 10;
    static constexpr int kWallStain1 = 11;
    static constexpr int kWallStain2 = 12;
    static constexpr int kBathtub = 13;
    static constexpr int kCleanBathtub = 14;
    static constexpr int kCommode = 15;
    static constexpr int kCleanCommode = 16;
    static constexpr int kSink = 17;
    static constexpr int kCleanSink = 18;
    static constexpr int kPopupSink = 19;
    static constexpr int kSoap = 20;
    static constexpr int kSinkStain1 = 22;
    static constexpr int kShower = 23;
    static constexpr int kSinkStain2 = 24;
    static constexpr int kPopupCommode = 25;
    static constexpr int kGerms = 26;
    static constexpr int kCommodeStains = 3;
    static constexpr int kCommodeStain = 27;  ///< commode stain n = 1..kCommodeStains is kCommodeStain + n - 1
    static constexpr int kCleaner = 30;
    static constexpr int kScrubBrush = 31;
    static constexpr int kToiletBrush = 32;
    static constexpr int kCommodeCloth = 33;
    static constexpr int kCleanerLayer1 = 34;
    static constexpr int kCleanerLayer2 = 35;
    static constexpr int kPopupTub = 36;
    static constexpr int kScratch1 = 37;
    static constexpr int kScratch2 = 38;
    static constexpr int kPatch1 = 39;
    static constexpr int kPatch2 = 40;
    static constexpr int kGrinder = 41;
    static constexpr int kPaintBrush = 42;
    static constexpr int kPaintBucket = 43;
    static constexpr int kHand = 44;
    static constexpr int kArrow = 45;
    static constexpr int kBubbles = 5;
    static constexpr int kBubble = 46;       ///< bubble n = 1..kBubbles is kBubble + n - 1

    eng::Sprite* popupBackdrop = nullptr;                   ///< the close-ups' backdrop (unnumbered)
    eng::ParticleEmitter* waterEmitter = nullptr;           ///< "p_shower3.plist", the shower head's water

    /// Trash resting places, the hint hand's place under each piece and the soap bubbles, index 1..
    const std::array<eng::Vec2, 4> trashPos{{{}, {260, 123}, {96, 90}, {800, 65}}};
    const std::array<eng::Vec2, 4> hintPos{{{}, {260, 70}, {96, 70}, {800, 70}}};
    const std::array<eng::Vec2, 6> bubblePos{{{}, {560, 257}, {527, 248}, {521, 276}, {555, 286}, {560, 230}}};

    // The kit's selectedObject is the tool of the current touch; the next trash piece while trash is left.
    int currentTrash = 0;       ///< object number (3..5) of the trash last dragged or sent back
    int trashDone = 0;          ///< pieces of trash in the bin, 0..3
    bool showerPicked = false;  ///< the shower head was just picked: the next move starts the water
    bool sinkOpen = false;      ///< the sink close-up is open: the cloth works on the sink
    // Progress of the rubbing steps, each 0..200 in steps of 2.
    int floorCount1 = 0, floorCount2 = 0, wallCount1 = 0, wallCount2 = 0;
    int sinkCount = 0, soapCount = 0, rinseCount = 0;
    int toiletCount = 0, scrubCount = 0, wipeCount = 0;
    int grindCount1 = 0, grindCount2 = 0, paintCount1 = 0, paintCount2 = 0;

protected:
    bool touchBegan(eng::Vec2 p) override;
    void touchMoved(eng::Vec2 p) override;
    void touchEnded(eng::Vec2 p) override;

private:
    /// A fixture of the main view with its close-up: its dirty and clean pictures, the
    /// close-up's own picture, and the place the close-up grows out of and back into.
    struct Fixture {
        int dirty, clean, closeUp;
        eng::Vec2 place;
    };
    static const Fixture kSinkFixture, kCommodeFixture, kBathtubFixture;

    /// A step where one tool rubs one stain away: the tool follows the finger, its working point
    /// (`probe` from the finger) rubs the stain, and when it is gone the tool leaves and `next` runs.
    struct Rubbing {
        int tool, stain;
        eng::Vec2 probe;
        int Scene_Bathroom::*counter;
        const char* sound;
        bool hushWhenDone;  ///< the rubbing sound stops as the stain goes
        eng::Vec2 sparkle, away;
        void (Scene_Bathroom::*next)();
    };
    // The rubbing steps, in the room's order.
    static const Rubbing kScrubFloor1, kScrubFloor2, kWipeSink, kScrubRim;
    void rub(const Rubbing& step, eng::Vec2 p);

    void createEmitters() override;
    void createObjects() override;
    void begin() override;
    std::optional<IdleHint> idleHint() const override;
    void pick(int n);
    /// One move of the rubbing rule on `target`: true when the probe was on it and `counter` grew.
    bool rubbed(int target, eng::Vec2 probe, int& counter, const char* sound);
    /// Stops the sounds and, while the touch carried the tool, sends it back to `rest` over
    /// 0.8 s; the hints show again when it is there. `busyWhileMoving`: the room is busy until then.
    void sendBack(int n, eng::Vec2 rest, bool busyWhileMoving);
    /// A tap on a fixture: half a second later its close-up opens (`open`), a second after
    /// that the first tool arrives.
    void tapFixture(const Fixture& f, void (Scene_Bathroom::*open)(), void (Scene_Bathroom::*firstTool)());
    /// The close-up shrinks back into its fixture, which is clean now.
    void shrinkCloseUp(const Fixture& f);
    /// The next fixture waits for its tap: the backdrop moves to it, the hand points at it.
    void fixtureWaiting(const Fixture& f, eng::Vec2 hand);

    // The main view.
    void start();
    void dragTrash(int n, eng::Vec2 p);
    /// Trash piece k (1..3) let go off the bin spins back to where it lay; the hand returns under it.
    void sendTrashBack(int k);
    void trashThrown();
    void brushReady();
    void longBrushArrives();
    void clothArrives();
    void wipeWalls(eng::Vec2 p);

    // The sink close-up.
    void tapSink();
    void openSink();
    void clothToSink();
    void soapArrives();
    void soapSink(eng::Vec2 p);
    void showerArrives();
    void rinse(eng::Vec2 p);
    void releaseShower();
    void closeSink();
    void commodeWaiting();

    // The commode close-up.
    void tapCommode();
    void openCommode();
    void cleanerArrives();
    void dragCleaner(eng::Vec2 p);
    void cleanerDone();
    void scrubBowl(eng::Vec2 p);
    void scrubBrushArrives();
    void commodeClothArrives();
    void wipeFoot(eng::Vec2 p);
    void closeCommode();
    void bathtubWaiting();

    // The bathtub close-up and the end.
    void tapBathtub();
    void openBathtub();
    void grinderArrives();
    void grind(eng::Vec2 p);
    void paintArrives();
    void paint(eng::Vec2 p);
    void closeBathtub();
    void roomDone();
};

} // namespace game
