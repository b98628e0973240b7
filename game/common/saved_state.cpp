/*
 * Reads and writes the level and slot keys through the engine's store, keeping no copy here.
 */
#include "game/common/saved_state.h"

#include "engine/engine.h"

namespace game::saved {

int level() { return eng::engine().store.getInt(kLevel, 0); }

void setLevel(int room) { eng::engine().store.setInt(kLevel, room); }

void setSlot(int how) { eng::engine().store.setInt(kSlot, how); }

} // namespace game::saved
