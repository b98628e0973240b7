#pragma once
// The desktop host: a window, SDL sound and links, and the frame loop around the game.
#include <functional>

#include "engine/application.h"
#include "engine/host.h"

namespace eng {

/// Runs the game in a 1096 x 640 resizable window until it is closed; returns the exit status.
/// `boot` runs the game's native-init hook and returns its application (nullptr is an error).
/// `adCard`: a shown interstitial puts up the stand-in card (otherwise ads show nothing).
int runDesktop(const HostOptions& options, const std::function<Application*()>& boot, bool adCard);

} // namespace eng
