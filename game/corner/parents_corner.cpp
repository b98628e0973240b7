#include "game/corner/parents_corner.h"

#include <string>

#include "engine/engine.h"
#include "engine/viewport.h"
#include "game/app/scenes.h"
#include "game/common/saved_state.h"
#include "game/corner/break_reminder.h"

namespace game {

using namespace eng;

namespace {

// The panel holds two columns of four settings, each its icon and word (on the panel's picture)
// over a line of choices: music, its volume, the effects' volume and the voice on the left; calm
// motion, one-switch play, the break and starting afresh on the right. The lines' heights and
// each setting's first choice and spacing (sprite centres, points). Play's spot under the panel
// (720, 235) stays clear of every button: it falls between the right column's second and third
// lines.
constexpr float kLineY[] = {432, 312, 192, 72};
constexpr float kLeftX = 172, kRightX = 704, kStep = 110, kVoiceX = 150, kVoiceStep = 66;
struct Line {
    float firstX, stepX, y;
};
// By row: music, music volume, effects volume, calm, break, voice, one switch, afresh.
constexpr Line kLines[] = {{kLeftX, kStep, kLineY[0]},  {kLeftX, kStep, kLineY[1]},      {kLeftX, kStep, kLineY[2]},
                           {kRightX, kStep, kLineY[0]}, {kRightX, kStep, kLineY[2]},     {kVoiceX, kVoiceStep, kLineY[3]},
                           {kRightX, kStep, kLineY[1]}, {kRightX, kStep, kLineY[3]}};
constexpr Vec2 kDimPlace = kDesignCentre;
constexpr Vec2 kPanelPlace{548, 297};
constexpr Vec2 kClosePlace{978, 540};

constexpr const char* kVolumeFiles[] = {"corner_vol_0.png", "corner_vol_1.png", "corner_vol_2.png", "corner_vol_3.png"};
constexpr const char* kBreakFiles[] = {"corner_break_off.png", "corner_break_15.png", "corner_break_30.png"};
// The device's language, then the saved languages in the order of their `voice` numbers.
constexpr const char* kVoiceFiles[] = {"corner_voice_device.png", "corner_voice_en.png", "corner_voice_de.png",
                                       "corner_voice_es.png",     "corner_voice_fr.png", "corner_voice_it.png",
                                       "corner_voice_pt.png"};
static_assert(std::size(kVoiceFiles) == ParentsCorner::kVoices);

void click() { engine().audio.playEffect("m_click.mp3"); }

// The column of `value` among `choices` (the last when it is none of them: 100 % is full).
template <size_t N>
int columnOf(const std::array<int, N>& choices, int value) {
    for (size_t k = 0; k < N; ++k)
        if (choices[k] == value) return int(k);
    return int(N) - 1;
}

// The voice row's column of the saved language: its `voice` number, 0 (the device's) when the
// saved number names none.
size_t voiceColumn() {
    const std::string code = saved::voiceLanguage();
    for (size_t k = 0; k < std::size(saved::kVoiceLanguages); ++k)
        if (code == saved::kVoiceLanguages[k]) return k + 1;
    return 0;
}

} // namespace

ParentsCorner::ParentsCorner(MusicSwitch musicSwitch, std::function<void()> closed)
    : musicSwitch_(std::move(musicSwitch)), closed_(std::move(closed)) {
    setName("ParentsCorner");
    addChild(std::make_unique<Sprite>(engine().textures, "corner_dim.png"), 0)->setPosition(kDimPlace);
    addChild(std::make_unique<Sprite>(engine().textures, "corner_panel.png"), 1)->setPosition(kPanelPlace);
    auto menu = std::make_unique<Menu>(engine().trace);
    createRows(*menu);
    closeButton = menu->addButton(std::make_unique<ImageButton>(engine().textures, "corner_close.png", "corner_close.png",
                                                                [this](ImageButton&) { close(); }));
    closeButton->setPosition(kClosePlace);
    addChild(std::move(menu), 3);
    // Open, the corner takes every touch and the back key; the home screen under it gets none.
    setTouchHandlers({.began = [this](Vec2) { return isOpen(); }, .moved = {}, .ended = {}});
    setBackKeyHandler([this] {
        if (isOpen()) close();
    });
    setVisible(false);
}

ImageButton* ParentsCorner::addChoice(Menu& menu, const char* file, Row row, int column, std::function<void()> chosen) {
    ImageButton* b = menu.addButton(std::make_unique<ImageButton>(engine().textures, file, file, [chosen = std::move(chosen)](ImageButton&) {
        click();
        chosen();
    }));
    const Line& line = kLines[row];
    b->setPosition(line.firstX + float(column) * line.stepX, line.y);
    return b;
}

void ParentsCorner::createRows(Menu& menu) {
    musicButton[0] = addChoice(menu, "corner_on.png", kMusicRow, 0, [this] { chooseMusic(true); });
    musicButton[1] = addChoice(menu, "corner_off.png", kMusicRow, 1, [this] { chooseMusic(false); });
    for (int k = 0; k < 4; ++k) {
        const int percent = kVolumes[size_t(k)];
        musicVolumeButton[size_t(k)] = addChoice(menu, kVolumeFiles[k], kMusicVolumeRow, k, [this, percent] {
            chooseMusicVolume(percent);
        });
        effectsVolumeButton[size_t(k)] = addChoice(menu, kVolumeFiles[k], kEffectsVolumeRow, k, [this, percent] {
            chooseEffectsVolume(percent);
        });
    }
    calmButton[0] = addChoice(menu, "corner_on.png", kCalmRow, 0, [this] { chooseCalm(true); });
    calmButton[1] = addChoice(menu, "corner_off.png", kCalmRow, 1, [this] { chooseCalm(false); });
    oneSwitchButton[0] = addChoice(menu, "corner_on.png", kOneSwitchRow, 0, [this] { chooseOneSwitch(true); });
    oneSwitchButton[1] = addChoice(menu, "corner_off.png", kOneSwitchRow, 1, [this] { chooseOneSwitch(false); });
    for (int k = 0; k < 3; ++k) {
        const int minutes = kBreaks[size_t(k)];
        breakButton[size_t(k)] = addChoice(menu, kBreakFiles[k], kBreakRow, k, [this, minutes] { chooseBreak(minutes); });
    }
    for (int k = 0; k < int(kVoices); ++k)
        voiceButton[size_t(k)] = addChoice(menu, kVoiceFiles[k], kVoiceRow, k, [this, k] { chooseVoice(k); });
    afreshButton = addChoice(menu, "corner_afresh.png", kAfreshRow, 0, [this] { askAfresh(); });
    sureButton = addChoice(menu, "corner_sure.png", kAfreshRow, 1, [this] { startAfresh(); });
    for (size_t r = 0; r < pick.size(); ++r) {
        const char* ring = r == kVoiceRow ? "corner_pick_voice.png" : "corner_pick.png";
        pick[r] = addChild(std::make_unique<Sprite>(engine().textures, ring), 2);
        pick[r]->setPosition(kLines[r].firstX, kLines[r].y);
    }
}

void ParentsCorner::open() {
    calmWhenOpened_ = saved::calmMotion();
    oneSwitchWhenOpened_ = saved::oneSwitch();
    sureButton->setVisible(false);
    markChoices();
    setVisible(true);
}

void ParentsCorner::close() {
    click();
    setVisible(false);
    if (saved::calmMotion() != calmWhenOpened_ || saved::oneSwitch() != oneSwitchWhenOpened_)
        engine().director.replaceScene(scenes::create(scenes::Screen::Home), 1.0);
    else if (closed_)
        closed_();
}

void ParentsCorner::markChoices() {
    markChoice(kMusicRow, musicButton[saved::musicOn() ? 0 : 1]);
    markChoice(kMusicVolumeRow, musicVolumeButton[size_t(columnOf(kVolumes, saved::musicVolume()))]);
    markChoice(kEffectsVolumeRow, effectsVolumeButton[size_t(columnOf(kVolumes, saved::effectsVolume()))]);
    markChoice(kCalmRow, calmButton[saved::calmMotion() ? 0 : 1]);
    markChoice(kBreakRow, breakButton[size_t(columnOf(kBreaks, saved::breakMinutes()))]);
    markChoice(kVoiceRow, voiceButton[voiceColumn()]);
    markChoice(kOneSwitchRow, oneSwitchButton[saved::oneSwitch() ? 0 : 1]);
}

void ParentsCorner::markChoice(Row row, const ImageButton* chosen) { pick[row]->setPosition(chosen->position()); }

void ParentsCorner::chooseMusic(bool on) {
    saved::setMusicOn(on);
    musicSwitch_(on);
    markChoices();
}

void ParentsCorner::chooseMusicVolume(int percent) {
    saved::setMusicVolume(percent);
    engine().audio.setMusicVolume(saved::musicVolumeFor(0.2f));
    markChoices();
}

void ParentsCorner::chooseEffectsVolume(int percent) {
    saved::setEffectsVolume(percent);
    engine().audio.setEffectsVolume(saved::effectsVolumeFor(1.0f));
    markChoices();
}

void ParentsCorner::chooseCalm(bool calm) {
    saved::setCalmMotion(calm);
    markChoices();
}

void ParentsCorner::chooseOneSwitch(bool on) {
    saved::setOneSwitch(on);
    markChoices();
}

void ParentsCorner::chooseBreak(int minutes) {
    saved::setBreakMinutes(minutes);
    if (Scene* scene = engine().director.runningScene()) BreakReminder::restart(*scene);
    markChoices();
}

// The next praise line is heard in the chosen language already.
void ParentsCorner::chooseVoice(int number) {
    engine().store.setInt(saved::kVoice, number);
    engine().assets.setSavedLanguage(saved::voiceLanguage());
    markChoices();
}

void ParentsCorner::askAfresh() { sureButton->setVisible(true); }

void ParentsCorner::startAfresh() {
    saved::startRoomsAfresh();
    sureButton->setVisible(false);
}

} // namespace game
