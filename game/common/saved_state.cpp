/*
 * Reads and writes the game's settings directly in the engine's store and keeps no copy, so a
 * getter sees the last value set. Volumes and break minutes are brought into range both on writing
 * and on reading, while `level` passes through unchecked.
 */
#include "game/common/saved_state.h"

#include <algorithm>
#include <iterator>

#include "engine/engine.h"

namespace game::saved {

namespace {

eng::Store& store() { return eng::engine().store; }

int percent(const char* key) { return std::clamp(store().getInt(key, 100), 0, 100); }

} // namespace

int level() { return store().getInt(kLevel, 0); }

void setLevel(int room) { store().setInt(kLevel, room); }

void setSlot(int how) { store().setInt(kSlot, how); }

bool oneSwitch() { return store().getInt(kOneSwitch, 0) != 0; }

void setOneSwitch(bool on) { store().setInt(kOneSwitch, on ? 1 : 0); }

// The device's wish is only the default: once setCalmMotion() has stored 0 or 1, that choice wins.
bool calmMotion() { return store().getInt(kCalmMotion, eng::deviceAsksForCalmMotion() ? 1 : 0) != 0; }

void setCalmMotion(bool calm) { store().setInt(kCalmMotion, calm ? 1 : 0); }

bool musicOn() { return store().getInt(kMusic, 1) != 0; }

void setMusicOn(bool on) { store().setInt(kMusic, on ? 1 : 0); }

int musicVolume() { return percent(kMusicVolume); }

void setMusicVolume(int p) { store().setInt(kMusicVolume, std::clamp(p, 0, 100)); }

int effectsVolume() { return percent(kEffectsVolume); }

void setEffectsVolume(int p) { store().setInt(kEffectsVolume, std::clamp(p, 0, 100)); }

int breakMinutes() {
    const int m = store().getInt(kBreakMinutes, 0);
    return m == 15 || m == 30 ? m : 0;
}

void setBreakMinutes(int minutes) { store().setInt(kBreakMinutes, minutes == 15 || minutes == 30 ? minutes : 0); }

void startRoomsAfresh() {
    setLevel(0);
    setSlot(0);
}

float musicVolumeFor(float asked) {
    const int p = musicVolume();
    return p == 100 ? asked : asked * float(p) / 100;
}

float effectsVolumeFor(float asked) {
    const int p = effectsVolume();
    // The cap at 1 comes before the scaling: 12 asked at 50 % gives 0.5, whereas 12 * 0.5 = 6
    // would still play at full loudness.
    return p == 100 ? asked : std::min(asked, 1.0f) * float(p) / 100;
}

std::string voiceLanguage() {
    const int n = eng::engine().store.getInt(kVoice, 0);
    // Numbers start at 1, so 2 picks index 1, "de"; 0, 7 or a negative number gives "".
    return n >= 1 && n <= int(std::size(kVoiceLanguages)) ? kVoiceLanguages[n - 1] : "";
}

} // namespace game::saved
