#pragma once
// The desktop host: a window, SDL sound and links, and the frame loop around the game.
#include <functional>
#include <iosfwd>
#include <optional>

#include "engine/application.h"
#include "engine/host.h"

namespace eng {

/// Exit statuses of the desktop game.
enum DesktopStatus {
    kDesktopOk = 0,              ///< the window was closed
    kDesktopFailed = 1,          ///< no readable pack, no display or window, or the game did not start
    kDesktopBadCommandLine = 2,  ///< an option was unknown or its value bad
};

/// What the desktop was told on its command line.
struct DesktopOptions {
    HostOptions host;     ///< the options every host takes
    bool adCard = false;  ///< --ad-card: a shown interstitial puts up the stand-in card
};

/// Parses the desktop's arguments (those every host takes, and --ad-card); on an error writes
/// "command line:N: message" to `err` and returns nullopt.
std::optional<DesktopOptions> parseDesktopArgs(int argc, const char* const* argv, std::ostream& err);

/// Runs the game in a resizable window, at first kDesignSize points large, until it is closed;
/// returns a DesktopStatus. `boot` runs the game's native-init hook and returns its application
/// (nullptr is an error).
/// Without --ad-card a shown interstitial shows nothing: the desktop has no ad network.
int runDesktop(const DesktopOptions& options, const std::function<Application*()>& boot);

} // namespace eng
