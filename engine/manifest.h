#pragma once
// The asset manifest: every file the game loads, and the check of a directory against it.
#include <istream>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

namespace eng {

/// An indented line below an image line, split into fields; the asset generator reads it as a
/// drawing op.
struct ManifestLine {
    std::vector<std::string> fields;  ///< the line's fields, quotes taken off
    int line = 0;                     ///< line in the manifest file
};

/// One file of the pack as the manifest lists it.
struct ManifestEntry {
    /// What sort of file an entry is.
    enum class Kind { Image, Sound, Particles };
    Kind kind = Kind::Image;            ///< what sort of file
    std::string file;                   ///< its name in the pack
    std::string source;                 ///< the manifest file it is listed in
    int line = 0;                       ///< its line there
    int width = 0, height = 0;          ///< Image: size in pixels
    std::vector<ManifestLine> drawing;  ///< Image: its indented lines, in order
    std::vector<std::string> args;      ///< Sound: KIND and its argument; Particles: PRESET, then KEY=VALUE fields
};

/// Parses manifest text; `source` names it in messages. Every mistake is written to `errors`
/// as "SOURCE:LINE: message"; nullopt when there was any.
std::optional<std::vector<ManifestEntry>> parseManifest(std::string_view text, const std::string& source,
                                                        std::ostream& errors);
/// Reads one manifest file (e.g. the pack's manifest.txt); nullopt, with messages, when it is
/// unreadable or has mistakes.
std::optional<std::vector<ManifestEntry>> loadManifest(const std::string& path, std::ostream& errors);
/// Reads the pack's manifest.txt as a running game does: a bad line is left out, with one line
/// on `errors` ("tidyhome: FILE:LINE: message; the line is left out"), and the rest is kept; an
/// unreadable file is one line and no entries.
std::vector<ManifestEntry> loadPackManifest(const std::string& path, std::ostream& errors);
/// Reads every *.txt of a manifest directory in name order, as one manifest (a file listed twice
/// across them is a mistake).
std::optional<std::vector<ManifestEntry>> loadManifestDir(const std::string& dir, std::ostream& errors);

/// Lists on `out`, one a line, each manifest file that `dir` lacks or holds empty, and each image
/// that is unreadable or not of the manifest's pixel size; when `dir` has a 2x/ folder, the same
/// for each image there at twice the size. Returns 0 when nothing is wrong, else 1.
int checkAssets(const std::string& dir, const std::vector<ManifestEntry>& manifest, std::ostream& out);

/// The pixel size of a PNG or JPEG file read from its header; nullopt when it is neither.
std::optional<std::pair<int, int>> imageFileSize(const std::string& path);
/// The same for image bytes read from `in` (from its current place).
std::optional<std::pair<int, int>> imageSize(std::istream& in);

} // namespace eng
