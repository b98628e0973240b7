#pragma once
// The keys the game keeps in the persistent store. Each is read when it is needed and written
// when it changes, so nothing is lost if the process is killed.
#include <string>

namespace game::saved {

/// The room chosen on the room list, 0 to 5.
inline constexpr char kLevel[] = "level";
/// How the last room was left: 1 = Play again, 0 = any other way (never read).
inline constexpr char kSlot[] = "slot";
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

} // namespace game::saved
