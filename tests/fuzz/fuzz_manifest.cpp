// The asset manifest: any text is parsed into entries or refused with "SOURCE:LINE: message"
// lines; image sizes that come out are within the pack's limits.
#include <cstdint>
#include <cstdlib>
#include <sstream>
#include <string>

#include "engine/manifest.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::ostringstream errors;
    auto entries = eng::parseManifest(std::string_view(reinterpret_cast<const char*>(data), size), "fuzz.txt", errors);
    if (!entries) {
        if (errors.str().rfind("fuzz.txt:", 0) != 0) std::abort();
        return 0;
    }
    for (const auto& e : *entries)
        if (e.kind == eng::ManifestEntry::Kind::Image && (e.width < 1 || e.height < 1 || e.width > 4096 || e.height > 4096))
            std::abort();
    return 0;
}
