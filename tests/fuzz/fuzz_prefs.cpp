// The preferences file's text: whatever it holds reads as values or as a refusal with a reason,
// and what is read writes back as the same text.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "engine/store.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string why;
    auto values = eng::parsePreferences(std::string_view(reinterpret_cast<const char*>(data), size), why);
    if (!values) {
        if (why.empty() || why.size() > 100) std::abort();
        return 0;
    }
    auto again = eng::parsePreferences(eng::storeText(*values), why);
    if (!again || *again != *values) std::abort();
    return 0;
}
