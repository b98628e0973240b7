#include "game/common/saved_state.h"

#include <iterator>

#include "engine/engine.h"

namespace game::saved {

int level() { return eng::engine().store.getInt(kLevel, 0); }

void setLevel(int room) { eng::engine().store.setInt(kLevel, room); }

void setSlot(int how) { eng::engine().store.setInt(kSlot, how); }

std::string voiceLanguage() {
    const int n = eng::engine().store.getInt(kVoice, 0);
    return n >= 1 && n <= int(std::size(kVoiceLanguages)) ? kVoiceLanguages[n - 1] : "";
}

} // namespace game::saved
