/*
 * Keeps one process-wide pointer to an engine it doesn't own; asking for it while null aborts.
 */
#include "engine.h"

#include <cstdio>
#include <cstdlib>

namespace eng {

namespace {
Engine* installed = nullptr;
}

Engine& engine() {
    if (!installed) {
        std::fputs("engine used before a host installed it\n", stderr);
        std::abort();
    }
    return *installed;
}

void installEngine(Engine* e) { installed = e; }

} // namespace eng
