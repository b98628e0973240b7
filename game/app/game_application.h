#pragma once
// The application object: start-up, the two lifecycle events, and the process-wide music flag.
#include <string>

#include "engine/application.h"

namespace game {

/// The one application object of the process, made by the native-init hook.
class GameApplication : public eng::Application {
public:
    /// Sets musicState to 1: every process starts with music on.
    GameApplication();
    /// Ad network, the saved music and effects settings, then the home scene. Returns true.
    bool start() override;
    /// Stops the frame loop; sound keeps playing.
    void enterBackground() override;
    /// Restarts the frame loop where it stopped.
    void enterForeground() override;
};

/// 1 while background music is on, 0 while off (kept in memory only).
int getMusicState();
void setMusicState(int value);

/// Store package id of this game, for the rate-us link (a build setting).
extern const std::string appPackageId;
/// The maker's developer id on the store, for the more-games link (a build setting).
extern const std::string developerId;

} // namespace game
