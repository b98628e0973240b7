#pragma once
// The title screen: animated title, a character who walks in and blinks, toys, Play, Rate us,
// More games, the music toggle and the small button to the parents' corner. In one-switch play
// a glow scans Play and the music toggle.
#include <array>
#include <memory>

#include "engine/menu.h"
#include "engine/node.h"
#include "engine/scan.h"
#include "engine/sprite.h"

namespace game {

class ParentsCorner;

class Scene_Home : public eng::Node {
public:
    static std::unique_ptr<eng::Scene> createScene();
    bool setUp();

    eng::Sprite* background = nullptr;
    eng::Sprite* namePlate = nullptr;
    std::array<eng::Sprite*, 3> titlePiece{};  ///< "qvr_name_1.png" .. "qvr_name_3.png"
    eng::Sprite* character = nullptr;
    eng::Sprite* eyes = nullptr;
    eng::Sprite* toy1 = nullptr;
    eng::Sprite* toy2 = nullptr;
    eng::ImageButton* playButton = nullptr;
    eng::ImageButton* moreGamesButton = nullptr;
    eng::ImageButton* rateUsButton = nullptr;
    eng::ImageButton* soundOnButton = nullptr;
    eng::ImageButton* soundOffButton = nullptr;
    eng::Sprite* cornerButton = nullptr;       ///< held 1.5 s, asks the grown-up gate for the parents' corner
    ParentsCorner* corner = nullptr;           ///< the parents' corner, hidden until the gate passes
    eng::Scan* scan = nullptr;  ///< one-switch play: the glow through Play and the music toggle (none in touch play)
    int titleStep = -1;  ///< title pieces brought in so far, minus one
    bool calm = false;   ///< calm motion: no endless loops for show (read once, at set-up)

private:
    void createTitle();
    void bringInTitlePiece();
    void startTitleLoop();
    void createButtons();
    void createSoundButtons();
    void createCharacterAndToys();
    void createScan();
    void createCorner();
    bool pressCorner(eng::Vec2 p);
    void releaseCorner();
    void askForCorner();
    /// Music on or off as the toggle does it (no click): the state, the toggle's look, the music.
    void switchMusic(bool on);
    void eventHandler(eng::ImageButton& sender);
    void menuSoundCallback(eng::ImageButton& sender);

    eng::Menu* buttonMenu_ = nullptr;  // Play, Rate us, More games
    eng::Menu* soundMenu_ = nullptr;   // the music toggle's two buttons
    eng::Node* soundSpot_ = nullptr;   // one-switch play: where the toggle is, whichever button shows (the glow's place)
};

} // namespace game
