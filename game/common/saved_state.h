#pragma once
// The keys the game keeps in the persistent store. Each is read when it is needed and written
// when it changes, so nothing is lost if the process is killed.

namespace game::saved {

/// The room chosen on the room list, 0 to 5.
inline constexpr char kLevel[] = "level";
/// How the last room was left: 1 = Play again, 0 = any other way (never read).
inline constexpr char kSlot[] = "slot";

/// The stored `level` (0 when never written).
int level();
void setLevel(int room);
void setSlot(int how);

} // namespace game::saved
