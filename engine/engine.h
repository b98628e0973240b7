#pragma once
// The engine's services in one place: the host builds one and installs it for the process, as
// the game's one way to them. Engine code never reaches for it: each piece is handed the
// services it uses.
#include "assets.h"
#include "audio.h"
#include "director.h"
#include "platform.h"
#include "store.h"
#include "texture.h"
#include "trace.h"

namespace eng {

/// Everything the game reaches through the engine; built and owned by the host.
struct Engine {
    Assets& assets;          ///< where the pack's files are
    TextureCache& textures;  ///< images by file name, loaded once
    Audio& audio;            ///< sound effects and music
    Store& store;            ///< the persisted key-value store
    LinkOpener& links;       ///< store and web links
    AdNetwork& ads;          ///< interstitials
    Random& random;          ///< the seeded random source
    Director& director;      ///< scenes, frames and input
    Trace* trace = nullptr;  ///< null when no trace is written
};

/// The installed engine, for the game (the host installs it before the game starts).
Engine& engine();
/// Installs `e` for the process (nullptr uninstalls).
void installEngine(Engine* e);

} // namespace eng
