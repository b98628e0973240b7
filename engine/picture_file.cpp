/*
 * Loads a whole picture file into memory, or turns it away before decoding when its byte size or
 * JPEG scan count is over the limit. A refused path goes into refused_, which read consults first,
 * so the refusal is reported once and the file is not opened again.
 */
#include "picture_file.h"

#include <cstdio>
#include <filesystem>
#include <fstream>

#include "host.h"
#include "jpeg_scans.h"

namespace eng {

std::optional<std::vector<uint8_t>> PictureFiles::read(const std::string& path) {
    if (refused(path)) return std::nullopt;
    std::error_code ec;
    const uint64_t size = std::filesystem::file_size(path, ec);
    // Missing or unreadable files return without entering refused_, so a later call tries them
    // again.
    if (ec) return std::nullopt;
    std::string why;
    std::vector<uint8_t> bytes;
    if (size > kMaxFileBytes) {
        why = "the file is larger than " + std::to_string(kMaxFileBytes >> 20) + " MiB";
    } else {
        bytes.resize(size);
        std::ifstream in(path, std::ios::binary);
        if (!in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(size))) return std::nullopt;
        if (int scans = jpegScanCount(bytes); scans > kMaxJpegScans)
            why = "a JPEG of " + std::to_string(scans) + " scans (at most " + std::to_string(kMaxJpegScans) + ")";
    }
    if (why.empty()) return bytes;
    refused_.insert(path);
    std::fprintf(stderr, "%s: %s: refused undecoded, %s; it shows nothing\n", kAppName, path.c_str(), why.c_str());
    return std::nullopt;
}

bool tooDearToDecode(const std::vector<uint8_t>& bytes) { return jpegScanCount(bytes) > kMaxJpegScans; }

} // namespace eng
