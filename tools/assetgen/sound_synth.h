#pragma once
// The building blocks of the made sounds: tones, struck tones, filtered noise, simple filters.
// Everything is deterministic, so a sound is the same on every build.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <numbers>
#include <vector>

namespace assetgen::synth {

constexpr int kRate = 44100;
constexpr double kTau = 2 * std::numbers::pi;

/// Mono samples in -1..1 at kRate.
using Samples = std::vector<float>;

inline Samples silence(double seconds) { return Samples(static_cast<size_t>(seconds * kRate)); }

inline double midiHz(double midi) { return 440 * std::pow(2.0, (midi - 69) / 12.0); }

/// A small deterministic noise source (xorshift).
struct Noise {
    uint32_t state;
    explicit Noise(uint32_t seed) : state(seed ? seed : 1) {}
    double next() {  // -1..1
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        return state / 2147483648.0 - 1;
    }
    double uniform(double lo, double hi) { return lo + (hi - lo) * (next() + 1) / 2; }
};

struct LowPass {
    double y = 0;
    double step(double x, double hz) {
        y += (1 - std::exp(-kTau * hz / kRate)) * (x - y);
        return y;
    }
};

/// A state-variable band-pass; `q` below 1 is narrow, 2 is wide.
struct BandPass {
    double low = 0, band = 0;
    double step(double x, double hz, double q) {
        double f = 2 * std::sin(std::numbers::pi * std::min(hz, kRate / 7.0) / kRate);
        low += f * band;
        double high = x - low - q * band;
        band += f * high;
        return band;
    }
};

/// Adds from `at` a tone whose pitch and loudness follow freq(t) and amp(t), t from its start;
/// `harmonics` are the strengths of the fundamental and its overtones.
inline void tone(Samples& s, double at, double length, const std::function<double(double)>& freq,
                 const std::function<double(double)>& amp, const std::vector<double>& harmonics = {1}) {
    size_t first = static_cast<size_t>(at * kRate);
    double phase = 0;
    for (size_t i = first; i < s.size() && i < first + static_cast<size_t>(length * kRate); ++i) {
        double t = double(i - first) / kRate;
        double v = 0;
        for (size_t k = 0; k < harmonics.size(); ++k) v += harmonics[k] * std::sin(phase * double(k + 1));
        s[i] += static_cast<float>(v * amp(t));
        phase += kTau * freq(t) / kRate;
    }
}

/// A struck tone: a 1 ms attack, then an exponential decay with time constant `decay` seconds.
inline void ping(Samples& s, double at, double hz, double decay, double gain, const std::vector<double>& harmonics = {1}) {
    tone(s, at, decay * 8, [hz](double) { return hz; },
         [=](double t) { return gain * std::min(1.0, t / 0.001) * std::exp(-t / decay); }, harmonics);
}

/// A sine gliding from f0 to f1 Hz over `glide` seconds, decaying with `decay`.
inline void chirp(Samples& s, double at, double f0, double f1, double glide, double decay, double gain) {
    tone(s, at, glide + decay * 6, [=](double t) { return f0 * std::pow(f1 / f0, std::min(t / glide, 1.0)); },
         [=](double t) { return gain * std::min(1.0, t / 0.002) * std::exp(-t / decay); });
}

/// Adds filtered noise from `at`: amp(t) shapes it, filter(x, t) colours it.
inline void noise(Samples& s, double at, double length, uint32_t seed, const std::function<double(double)>& amp,
                  const std::function<double(double, double)>& filter) {
    Noise n(seed);
    size_t first = static_cast<size_t>(at * kRate);
    for (size_t i = first; i < s.size() && i < first + static_cast<size_t>(length * kRate); ++i) {
        double t = double(i - first) / kRate;
        s[i] += static_cast<float>(filter(n.next(), t) * amp(t));
    }
}

/// A half sine from 0 to `length`: 0 outside, 1 in the middle.
inline double hump(double t, double length) { return t < 0 || t > length ? 0 : std::sin(std::numbers::pi * t / length); }

} // namespace assetgen::synth
