// Image headers: the PNG and JPEG size reader and the JPEG scan counter walk any bytes to an
// answer, without reading past the end or looping forever.
#include <cstdint>
#include <cstdio>
#include <string>
#include <unistd.h>

#include "engine/jpeg_scans.h"
#include "engine/manifest.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const std::string path = "/tmp/tidyhome-fuzz-image-" + std::to_string(::getpid());
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return 0;
    std::fwrite(data, 1, size, f);
    std::fclose(f);
    eng::imageFileSize(path);
    ::unlink(path.c_str());
    eng::jpegScanCount({data, size});
    return 0;
}
