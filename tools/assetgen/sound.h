#pragma once
// The parts of a sound entry: its recipe (an effect, a tune or a spoken line) and its encoder.
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "engine/manifest.h"
#include "sound_synth.h"

namespace assetgen {

/// Mono samples in -1..1 at `rate` samples a second.
struct Pcm {
    int rate = synth::kRate;
    std::vector<float> samples;
};

/// The effect recipes by preset name: each makes its sound, not yet levelled.
const std::map<std::string, synth::Samples (*)()>& effects();

/// The tune recipes by preset name: each makes one turn of a loop whose end runs into its start.
const std::map<std::string, synth::Samples (*)()>& tunes();

/// Throws Failure when a spoken line lacks its melody or a melody point is not -12 to 12.
void checkSpeech(const eng::ManifestEntry& entry);
/// Speaks a `speak "TEXT [SEMITONES...]"` entry; `scratch` is a path prefix for temporary files.
/// Throws Failure.
Pcm speak(const eng::ManifestEntry& entry, const std::string& scratch);

/// The loudness of `pcm` in LUFS (K-weighted, gated as for programme loudness; a sound shorter
/// than one 400 ms block is measured over its whole length).
double loudness(const Pcm& pcm);

/// A 16-bit PCM WAV file of `pcm`.
std::vector<unsigned char> wavBytes(const Pcm& pcm);
/// Ogg Vorbis at quality `quality` (-0.1 to 1); `serial` names the stream. Empty on failure.
std::vector<unsigned char> oggBytes(const Pcm& pcm, float quality, uint32_t serial);
/// Writes `pcm` as MP3 to `path` through lame (mono, variable bit rate). Throws Failure.
void writeMp3(const eng::ManifestEntry& entry, const Pcm& pcm, const std::string& path);

} // namespace assetgen
