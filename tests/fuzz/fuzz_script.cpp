// Headless scripts: parsed whole; every number that comes out is a finite float, and an error
// message stays one short line whatever the script holds.
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "engine/headless/script.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    eng::headless::ScriptError error;
    auto script = eng::headless::parseScript(std::string(reinterpret_cast<const char*>(data), size), error);
    if (!script) {
        if (error.line < 1 || error.message.empty() || error.message.size() > 120) std::abort();
        return 0;
    }
    for (const auto& c : *script)
        if (!std::isfinite(c.point.x) || !std::isfinite(c.point.y) || !std::isfinite(c.seconds) || c.count < 0)
            std::abort();
    return 0;
}
