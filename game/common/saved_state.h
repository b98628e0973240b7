#pragma once
// The keys the game keeps in the persistent store. Each is read when it is needed and written
// when it changes, so nothing is lost if the process is killed. A file without the parents'
// corner's keys reads as the game always played: music on at the game's own volumes, the usual
// motion, no break reminder.
#include <string>

namespace game::saved {

/// The room chosen on the room list, 0 to 5.
inline constexpr char kLevel[] = "level";
/// How the last room was left: 1 = Play again, 0 = any other way (never read).
inline constexpr char kSlot[] = "slot";
/// 1: calm motion (nothing loops for show, hints fade instead of bobbing); 0: the usual motion;
/// absent: what the device asks for (a browser's prefers-reduced-motion).
inline constexpr char kCalmMotion[] = "calmMotion";
/// 1: one-switch play (a key or a tap anywhere is the one switch: in a room it does the step the
/// hint shows, menus scan their choices); 0 or absent: touch play.
inline constexpr char kOneSwitch[] = "oneSwitch";
/// 1 (default): every run starts with music on; 0: with music off.
inline constexpr char kMusic[] = "music";
/// The music's loudness in percent of the game's own, 0 to 100 (default 100).
inline constexpr char kMusicVolume[] = "musicVolume";
/// The effects' loudness in percent of the game's own, 0 to 100 (default 100).
inline constexpr char kEffectsVolume[] = "effectsVolume";
/// Minutes of play before the break reminder: 0 (default, off), 15 or 30.
inline constexpr char kBreakMinutes[] = "breakMinutes";
/// The voice's language chosen by a grown-up: 0 (or unset) follows the device, else one of
/// kVoiceLanguages by its number. Numbers are kept for good: a new language takes the next one.
inline constexpr char kVoice[] = "voice";
/// The languages `voice` can choose, by number (1 is English).
inline constexpr const char* kVoiceLanguages[] = {"en", "de", "es", "fr", "it", "pt"};

/// The stored `level` (0 when never written).
int level();
void setLevel(int room);
void setSlot(int how);
/// The language code the stored `voice` chooses; "" to follow the device (also for a number that
/// names no language).
std::string voiceLanguage();

/// Whether motion is calm: the stored `calmMotion`, or the device's wish when it is absent.
bool calmMotion();
void setCalmMotion(bool calm);
/// Whether the game is played with one switch (`oneSwitch`, default off).
bool oneSwitch();
void setOneSwitch(bool on);
/// Whether a run starts with music on (`music`, default on).
bool musicOn();
void setMusicOn(bool on);
/// `musicVolume` and `effectsVolume`, percent 0..100 (100 when absent; out of range is clamped).
int musicVolume();
void setMusicVolume(int percent);
int effectsVolume();
void setEffectsVolume(int percent);
/// `breakMinutes`: 0, 15 or 30 (any other stored number reads as 0, off).
int breakMinutes();
void setBreakMinutes(int minutes);
/// Forgets how the rooms were left (`level` and `slot` back to 0), as on a first run.
void startRoomsAfresh();

/// The music volume to set where the game asks for `asked` (0..1), after the parents' `musicVolume`.
float musicVolumeFor(float asked);
/// The effects volume to set where the game asks for `asked`, after the parents' `effectsVolume`.
/// The rooms ask for 12 (which the audio facade clamps to 1): at 100 % the asked value is kept as
/// it is, so the trace stays the same.
float effectsVolumeFor(float asked);

} // namespace game::saved
