#pragma once
// The balcony: five vases planted one after another in a close-up with a digger, a seed pack
// and a watering can.
#include <array>
#include <memory>
#include <optional>

#include "engine/math.h"
#include "engine/particles.h"
#include "engine/sprite.h"
#include "game/levels/frame/room_kit.h"

namespace game {

inline constexpr int kBalconyObjects = 44;  ///< object numbers 1..43; 0 has no sprite

/// Five empty vases, each opened in its own popup where the soil is dug, sown, covered and
/// watered until a flower grows; the flower then takes the place of its silhouette.
class Scene_Balcony : public RoomScene<Scene_Balcony, kBalconyObjects> {
public:
    static constexpr const char* kSceneName = "Scene_Balcony";

    static constexpr int kVases = 5;  ///< vases, and the size of every family below
    // Object numbers. Families of five: member k (1..5) is the first number + k - 1.
    static constexpr int kVase = 1;          ///< vases 1..5
    static constexpr int kSilhouette = 6;    ///< ghost flowers waiting over the vases, 6..10
    static constexpr int kFlower = 11;       ///< coloured flowers 11..15
    static constexpr int kVaseLayer1 = 16;   ///< front layer of vase 1
    static constexpr int kVaseLayer4 = 17;   ///< front layer of vase 4
    static constexpr int kBackdrop = 18;     ///< the popup's dimming backdrop
    static constexpr int kPopupBg = 19;
    static constexpr int kPopupVase = 20;
    static constexpr int kPopupRim = 21;
    static constexpr int kSoil1 = 22;        ///< closed soil; its box is every tool's target
    static constexpr int kSoil2 = 23;        ///< dug soil
    static constexpr int kSoil3 = 24;        ///< soil over the seeds
    static constexpr int kPack = 25;         ///< seed packs 25..29
    static constexpr int kSeeds = 30;        ///< seeds 30..34
    static constexpr int kGrown = 35;        ///< grown flowers of the popup 35..39
    static constexpr int kDigger = 40;
    static constexpr int kCan = 41;          ///< the watering can
    static constexpr int kHand = 42;         ///< hint hand
    static constexpr int kArrow = 43;        ///< hint arrow
    /// objectEnabled[kAllDone] (the sixth vase's entry) marks that all five vases are done.
    static constexpr int kAllDone = kVase + kVases;

    /// Vase centres, index 1..5; index 6 is where the hint hand goes after the last vase.
    const std::array<eng::Vec2, 7> vasePos{{{}, {533, 352}, {830, 273}, {226, 253}, {100, 155}, {1000, 130}, {0, 0}}};
    /// Flower and silhouette centres, index 1..5.
    const std::array<eng::Vec2, 6> flowerPos{{{}, {520, 325}, {820, 275}, {230, 265}, {88, 153}, {1005, 138}}};

    eng::ParticleEmitter* dustEmitter = nullptr;   ///< "digingDust.plist", short bursts while digging
    eng::ParticleEmitter* waterEmitter = nullptr;  ///< "plant_shower2.plist", follows the pouring can

    int currentVase = 0;         ///< the vase being planted (1..5)
    // The kit's selectedObject is the tool picked by the current touch: 40, 25..29 or 41.
    int digCount = 0;            ///< digging progress, 0..200 in steps of 2
    int waterCount = 0;          ///< watering progress, 0..150 in steps of 2
    int droppedPack = 0;         ///< the pack that was dropped on the soil
    bool coveringSeeds = false;  ///< false for the first dig (opening), true for the second (covering)
    bool showerPicked = false;   ///< the can was just picked: the next move tilts it and starts the water

protected:
    bool touchBegan(eng::Vec2 p) override;
    void touchMoved(eng::Vec2 p) override;
    void touchEnded(eng::Vec2 p) override;

private:
    void createEmitters() override;
    void createObjects() override;
    void begin() override;
    std::optional<IdleHint> idleHint() const override;
    /// The tool enabled for the next step: the digger, the vase's seed pack or the can; 0 when none.
    int waitingTool() const;
    /// Takes tool n into the touch, with the click; claims the touch.
    bool pick(int n);

    // The vase cycle.
    void openVase(int k);
    void resetPopup();
    void growPopup();
    void diggerArrives();
    void showDiggerHint();
    void closePopup();
    void nextVase();

    // The tools.
    void dig(eng::Vec2 p, int layer);
    void finishFirstDig();
    void packArrives();
    void finishSecondDig();
    void canArrives();
    void dragPack(int n, eng::Vec2 p);
    void dropPack(int n);
    void sow();
    void seedsSown();
    void diggerReturns();
    void water(eng::Vec2 p);
    void finishWatering();
    /// A dust burst of 0.4 s, thrown up with each digging sound.
    void dustBurst();
};

} // namespace game
