#pragma once
// Reading a picture file for decoding, refused before decoding when it would cost too much.
#include <cstdint>
#include <optional>
#include <string>
#include <unordered_set>
#include <vector>

namespace eng {

/// Reads picture files whole for a decoder, refusing (once per file, with one line on stderr)
/// those larger than kMaxFileBytes and JPEGs of more than kMaxJpegScans scans (jpeg_scans.h).
class PictureFiles {
public:
    /// Files larger than this many bytes are refused unread.
    static constexpr uint64_t kMaxFileBytes = uint64_t(64) << 20;

    /// The bytes of the file at `path`; nullopt when it is missing, unreadable or refused.
    std::optional<std::vector<uint8_t>> read(const std::string& path);
    /// True when `path` was refused for its cost (and so shows nothing, said once).
    bool refused(const std::string& path) const { return refused_.count(path) > 0; }

private:
    std::unordered_set<std::string> refused_;  // files said once, never read again
};

/// True when picture bytes held in memory would cost too much to decode (too many JPEG scans).
bool tooDearToDecode(const std::vector<uint8_t>& bytes);

} // namespace eng
