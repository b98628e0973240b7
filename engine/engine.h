#pragma once
// The engine's services in one place: the host builds one and installs it for the process.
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
    Assets& assets;
    TextureCache& textures;
    Audio& audio;
    Store& store;
    LinkOpener& links;
    AdNetwork& ads;
    Random& random;
    Director& director;
    Trace* trace = nullptr;  ///< null when no trace is written
};

/// The installed engine (the host installs it before the game starts).
Engine& engine();
/// Installs `e` for the process (nullptr uninstalls).
void installEngine(Engine* e);

} // namespace eng
