#pragma once
// The parents' corner: a panel over the home screen, opened only through the grown-up check,
// with the settings a grown-up may change, in two columns. Each setting is an icon and a short
// word on the panel's picture over a few picture buttons; a ring marks the choice in force.
// Every change is saved at once.
#include <array>
#include <functional>
#include <vector>

#include "engine/menu.h"
#include "engine/node.h"
#include "engine/sprite.h"
#include "game/common/saved_state.h"

namespace game {

class ParentsCorner : public eng::Node {
public:
    /// The volumes a grown-up may pick, percent of the game's own: off, low, half, full.
    static constexpr std::array<int, 4> kVolumes = {0, 30, 60, 100};
    /// The break reminder's choices, minutes (0 = off).
    static constexpr std::array<int, 3> kBreaks = {0, 15, 30};
    /// The voice's choices: the device's language, then each of the saved `voice` numbers' languages.
    static constexpr size_t kVoices = 1 + std::size(saved::kVoiceLanguages);

    /// What the home screen does when the music is switched on or off here (on = true).
    using MusicSwitch = std::function<void(bool on)>;
    /// A closed corner; `musicSwitch` turns the home screen's music on or off, `closed` runs when
    /// it closes onto the same home screen (none when it starts the home screen again).
    ParentsCorner(MusicSwitch musicSwitch, std::function<void()> closed);

    /// Shows the panel with the saved settings marked.
    void open();
    /// Hides it; when calm motion or one-switch play was changed, the home screen starts again in
    /// the new mode.
    void close();
    bool isOpen() const { return isVisible(); }

    eng::ImageButton* closeButton = nullptr;
    std::array<eng::ImageButton*, 2> musicButton{};          ///< on, off
    std::array<eng::ImageButton*, 4> musicVolumeButton{};    ///< kVolumes
    std::array<eng::ImageButton*, 4> effectsVolumeButton{};  ///< kVolumes
    std::array<eng::ImageButton*, 2> calmButton{};           ///< on, off
    std::array<eng::ImageButton*, 2> oneSwitchButton{};      ///< on, off
    std::array<eng::ImageButton*, 3> breakButton{};          ///< kBreaks
    std::array<eng::ImageButton*, kVoices> voiceButton{};    ///< the device's, then by `voice` number
    eng::ImageButton* afreshButton = nullptr;  ///< asks once ...
    eng::ImageButton* sureButton = nullptr;    ///< ... and this, shown then, starts the rooms afresh
    /// The ring on each row's choice: music, music volume, effects volume, calm, break, voice, one switch.
    std::array<eng::Sprite*, 7> pick{};

private:
    enum Row { kMusicRow, kMusicVolumeRow, kEffectsVolumeRow, kCalmRow, kBreakRow, kVoiceRow, kOneSwitchRow, kAfreshRow };
    eng::ImageButton* addChoice(eng::Menu& menu, const char* file, Row row, int column, std::function<void()> chosen);
    void createRows(eng::Menu& menu);
    void markChoices();
    void markChoice(Row row, const eng::ImageButton* chosen);
    void chooseMusic(bool on);
    void chooseMusicVolume(int percent);
    void chooseEffectsVolume(int percent);
    void chooseCalm(bool calm);
    void chooseOneSwitch(bool on);
    void chooseBreak(int minutes);
    void chooseVoice(int number);
    void askAfresh();
    void startAfresh();

    MusicSwitch musicSwitch_;
    std::function<void()> closed_;
    bool calmWhenOpened_ = false;
    bool oneSwitchWhenOpened_ = false;
};

} // namespace game
