#pragma once
// The asset generator's parts: drawing images, making sounds, writing particle files.
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/manifest.h"
#include "vocabulary.h"

namespace assetgen {

/// A file that could not be made; `line` is the manifest line to blame.
struct Failure : std::runtime_error {
    Failure(int line_, const std::string& message) : std::runtime_error(message), line(line_) {}
    int line;
};

/// Draws an image entry's `ops` (none: a labelled placeholder) at `scale` pixels per manifest
/// pixel and writes it to `path` in the encoding that costs fewest bytes. Throws Failure.
void makeImage(const eng::ManifestEntry& entry, const std::vector<DrawOp>& ops, int scale, const std::string& path);
/// PNG bytes of a small particle texture ("dot", "star" or "bar"), `size` pixels square.
std::vector<unsigned char> particleTexturePng(const std::string& shape, int size);

/// Throws Failure when a sound entry names a preset that does not exist.
void checkSound(const eng::ManifestEntry& entry);
/// Makes a sound entry and writes it, encoded by the extension, to `path`. Throws Failure.
void makeSound(const eng::ManifestEntry& entry, const std::string& path);
/// The synth and tune preset names, for messages and tests.
std::vector<std::string> synthPresets();
std::vector<std::string> tunePresets();

/// Throws Failure when a particle entry names an unknown preset or key, or a texture file that
/// is not an image of the manifest (`images`).
void checkParticles(const eng::ManifestEntry& entry, const std::set<std::string>& images);
/// Writes a particle entry's property list to `path`. Throws Failure.
void makeParticles(const eng::ManifestEntry& entry, const std::string& path);

/// Writes `bytes` to `path` through a temporary file and a rename, so no half file is left.
void writeFileAtomic(const std::string& path, const void* bytes, size_t size);

/// Runs a program with an argument vector (no shell), its output and errors to /dev/null; true on
/// exit 0 (the caller says what failed).
bool runProgram(const std::vector<std::string>& argv);

} // namespace assetgen
