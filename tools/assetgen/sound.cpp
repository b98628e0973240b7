// Sounds: synthesized effects and tunes, spoken lines through flite, encoded by extension.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <numbers>
#include <spawn.h>
#include <sstream>
#include <sys/wait.h>
#include <unistd.h>
#include <vorbis/vorbisenc.h>

#include "assetgen.h"

extern char** environ;

namespace assetgen {
namespace {

constexpr int kRate = 44100;
constexpr double kTau = 2 * std::numbers::pi;

/// Mono samples in -1..1 at `rate` samples a second.
struct Pcm {
    int rate = kRate;
    std::vector<float> samples;
};

using Samples = std::vector<float>;

Samples silence(double seconds) { return Samples(static_cast<size_t>(seconds * kRate)); }

// A small deterministic noise source (xorshift), so a sound is the same on every build.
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

// A state-variable band-pass; `q` below 1 is narrow, 2 is wide.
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

// Adds a sine from `at` whose pitch and loudness follow freq(t) and amp(t), t from the start.
void tone(Samples& s, double at, double length, const std::function<double(double)>& freq,
          const std::function<double(double)>& amp, const std::vector<double>& harmonics = {1}) {
    size_t first = static_cast<size_t>(at * kRate);
    double phase = 0;
    for (size_t i = first; i < s.size() && i < first + static_cast<size_t>(length * kRate); ++i) {
        double t = double(i - first) / kRate;
        double v = 0;
        for (size_t k = 0; k < harmonics.size(); ++k) v += harmonics[k] * std::sin(phase * (k + 1));
        s[i] += static_cast<float>(v * amp(t));
        phase += kTau * freq(t) / kRate;
    }
}

// A struck tone: a 1 ms attack, then an exponential decay with time constant `decay`.
void ping(Samples& s, double at, double hz, double decay, double gain, const std::vector<double>& harmonics = {1}) {
    tone(s, at, decay * 8, [hz](double) { return hz; },
         [=](double t) { return gain * std::min(1.0, t / 0.001) * std::exp(-t / decay); }, harmonics);
}

// A sine gliding from f0 to f1 over `glide` seconds, decaying with `decay`.
void chirp(Samples& s, double at, double f0, double f1, double glide, double decay, double gain) {
    tone(s, at, glide + decay * 6, [=](double t) { return f0 * std::pow(f1 / f0, std::min(t / glide, 1.0)); },
         [=](double t) { return gain * std::min(1.0, t / 0.002) * std::exp(-t / decay); });
}

// Filtered noise from `at`: amp(t) shapes it, filter(x, t) colours it.
void noise(Samples& s, double at, double length, uint32_t seed, const std::function<double(double)>& amp,
           const std::function<double(double, double)>& filter) {
    Noise n(seed);
    size_t first = static_cast<size_t>(at * kRate);
    for (size_t i = first; i < s.size() && i < first + static_cast<size_t>(length * kRate); ++i) {
        double t = double(i - first) / kRate;
        s[i] += static_cast<float>(filter(n.next(), t) * amp(t));
    }
}

double hump(double t, double length) { return t < 0 || t > length ? 0 : std::sin(std::numbers::pi * t / length); }

// Scales to a peak of `peak`, or less where a sustained sound would be much louder than a short
// one (an RMS cap), and fades the last few milliseconds so the end does not click.
void finish(Samples& s, double peak) {
    const double rmsCap = 0.2;  // -14 dB
    double top = 0, power = 0;
    for (float v : s) {
        top = std::max(top, double(std::abs(v)));
        power += double(v) * v;
    }
    double rms = s.empty() ? 0 : std::sqrt(power / s.size());
    if (top > 0) {
        double gain = std::min(peak / top, rmsCap / rms);
        for (float& v : s) v = static_cast<float>(v * gain);
    }
    size_t fade = std::min<size_t>(s.size(), kRate / 200);
    for (size_t i = 0; i < fade; ++i) s[s.size() - 1 - i] *= static_cast<float>(i) / fade;
}

// ---- effects ----

Samples click() {
    Samples s = silence(0.1);
    ping(s, 0, 1500, 0.012, 0.8);
    ping(s, 0, 3100, 0.005, 0.3);
    LowPass lp;
    noise(s, 0, 0.004, 7, [](double) { return 0.3; }, [lp](double x, double) mutable { return x - lp.step(x, 2000); });
    return s;
}

Samples pop() {
    Samples s = silence(0.22);
    chirp(s, 0, 260, 950, 0.05, 0.04, 0.9);
    ping(s, 0.045, 1300, 0.02, 0.25);
    return s;
}

Samples whoosh() {
    const double len = 0.55;
    Samples s = silence(len);
    BandPass bp;
    noise(s, 0, len, 11, [len](double t) { return std::pow(hump(t, len), 2); },
          [bp, len](double x, double t) mutable { return bp.step(x, 350 * std::pow(8.0, hump(t, len)), 0.6); });
    return s;
}

Samples sparkle() {
    Samples s = silence(0.9);
    const double notes[] = {2093, 2637, 3136, 3520, 4186, 2349, 3951, 2794};
    Noise n(5);
    for (int i = 0; i < 12; ++i) {
        double at = i * 0.055 + n.uniform(0, 0.02), hz = notes[(i * 5) % 8];
        double gain = 0.5 * (1 - i / 14.0);
        ping(s, at, hz, 0.09, gain);
        ping(s, at, hz * 1.5, 0.05, gain * 0.3);
    }
    return s;
}

void bell(Samples& s, double at, double hz, double gain) {
    const double ratios[] = {1, 2.0, 2.76, 4.07}, amps[] = {1, 0.5, 0.35, 0.2}, decays[] = {0.5, 0.3, 0.2, 0.1};
    for (int k = 0; k < 4; ++k) ping(s, at, hz * ratios[k], decays[k], gain * amps[k]);
}

Samples chime() {
    Samples s = silence(1.3);
    bell(s, 0, 1047, 0.7);
    bell(s, 0.18, 1568, 0.8);
    return s;
}

double midiHz(int midi) { return 440 * std::pow(2.0, (midi - 69) / 12.0); }

Samples fanfare() {
    Samples s = silence(1.5);
    const std::vector<double> brass = {1, 0.5, 0.33, 0.25, 0.2, 0.16};
    struct N { double at, len; int midi; double gain; };
    const N notes[] = {{0, 0.14, 72, 0.6}, {0.15, 0.14, 76, 0.6}, {0.30, 0.14, 79, 0.6},
                       {0.45, 1.0, 84, 0.7}, {0.45, 1.0, 76, 0.3}, {0.45, 1.0, 79, 0.3}};
    for (const N& n : notes) {
        double len = n.len;
        tone(s, n.at, len + 0.1,
             [n](double t) { return midiHz(n.midi) * (1 + (t > 0.2 ? 0.004 * std::sin(kTau * 5.5 * t) : 0)); },
             [n, len](double t) {
                 double a = std::min(1.0, t / 0.015) * (t < len ? 1 - 0.3 * t / len : std::max(0.0, 0.7 * (1 - (t - len) / 0.08)));
                 return n.gain * a;
             },
             brass);
    }
    LowPass lp;
    for (float& v : s) v = static_cast<float>(lp.step(v, 4000));
    return s;
}

Samples water() {
    const double len = 1.5;
    Samples s = silence(len);
    auto fade = [len](double t) { return std::min({1.0, t / 0.1, (len - t) / 0.3}); };
    LowPass lp;
    BandPass bp;
    noise(s, 0, len, 21, [&](double t) { return 0.3 * fade(t) * (0.8 + 0.2 * std::sin(kTau * 3.1 * t)); },
          [lp, bp](double x, double) mutable { return lp.step(x, 900) + 0.4 * bp.step(x, 2500, 1.2); });
    Noise n(22);
    for (int i = 0; i < 40; ++i) {
        double at = n.uniform(0.05, len - 0.3), f0 = n.uniform(500, 1400);
        chirp(s, at, f0, f0 * 1.6, n.uniform(0.03, 0.06), 0.03, n.uniform(0.1, 0.25) * fade(at));
    }
    return s;
}

Samples splash() {
    Samples s = silence(0.8);
    LowPass lp;
    noise(s, 0, 0.8, 31, [](double t) { return std::min(1.0, t / 0.005) * std::exp(-t / 0.18); },
          [lp](double x, double t) mutable { return lp.step(x, 600 + 6400 * std::exp(-t / 0.15)); });
    Noise n(32);
    for (int i = 0; i < 10; ++i) {
        double at = n.uniform(0.1, 0.6), f0 = n.uniform(1500, 3000);
        chirp(s, at, f0, f0 * 1.4, 0.03, 0.025, n.uniform(0.1, 0.25));
    }
    return s;
}

// Back-and-forth strokes of band-passed noise.
Samples strokes(double len, int count, double gap, double hz, double q, uint32_t seed, double extraLow) {
    Samples s = silence(len);
    double strokeLen = gap * 0.9;
    BandPass bp;
    LowPass lp;
    noise(s, 0, len, seed,
          [=](double t) {
              double a = 0;
              for (int k = 0; k < count; ++k) a += std::pow(hump(t - k * gap, strokeLen), 2);
              return a;
          },
          [=](double x, double t) mutable {
              int k = static_cast<int>(t / gap);
              double centre = hz * (k % 2 ? 1.25 : 1.0);
              return bp.step(x, centre, q) + extraLow * lp.step(x, 700);
          });
    return s;
}

Samples scrub() { return strokes(0.6, 3, 0.2, 3000, 0.7, 41, 0.2); }
Samples rub() { return strokes(0.5, 2, 0.25, 900, 1.4, 42, 0.6); }

// A soft "psst": noise in a wide band around 2 kHz with the top rolled off twice, eased in and out.
Samples spray() {
    const double len = 0.6;
    Samples s = silence(len);
    LowPass low, top1, top2;
    BandPass bp;
    noise(s, 0, len, 51, [len](double t) { return std::pow(std::min({1.0, t / 0.06, (len - t) / 0.25}), 2); },
          [low, top1, top2, bp](double x, double) mutable {
              double band = bp.step(x, 2000, 1.4) + 0.3 * low.step(x, 900);
              return top2.step(top1.step(band, 3500), 3500);
          });
    return s;
}

Samples bubbles() {
    Samples s = silence(0.8);
    Noise n(61);
    for (int i = 0; i < 9; ++i) {
        double at = i * 0.07 + n.uniform(0, 0.04), f0 = n.uniform(300, 800);
        chirp(s, at, f0, f0 * 2.2, 0.05, 0.05, n.uniform(0.4, 0.8));
    }
    return s;
}

Samples dig() {
    Samples s = silence(0.5);
    chirp(s, 0, 110, 60, 0.15, 0.08, 0.8);
    for (double at : {0.0, 0.2}) {
        LowPass lp;
        Noise crackle(static_cast<uint32_t>(71 + at * 10));
        noise(s, at, 0.3, static_cast<uint32_t>(72 + at * 10),
              [at](double t) { return (at == 0 ? 0.6 : 0.35) * std::exp(-t / 0.12); },
              [lp, crackle](double x, double) mutable { return lp.step(x, 2500) * (crackle.next() > 0.6 ? 2.5 : 0.7); });
    }
    return s;
}

Samples thud() {
    Samples s = silence(0.35);
    chirp(s, 0, 85, 45, 0.12, 0.1, 1.0);
    LowPass lp;
    noise(s, 0, 0.1, 81, [](double t) { return 0.5 * std::exp(-t / 0.03); }, [lp](double x, double) mutable { return lp.step(x, 600); });
    return s;
}

Samples knock() {
    Samples s = silence(0.4);
    for (double at : {0.0, 0.17}) {
        ping(s, at, 420, 0.035, 0.8);
        ping(s, at, 1100, 0.015, 0.4);
        BandPass bp;
        noise(s, at, 0.05, 91, [](double t) { return 0.6 * std::exp(-t / 0.008); },
              [bp](double x, double) mutable { return bp.step(x, 2000, 1.0); });
    }
    return s;
}

Samples squeak() {
    const double len = 0.45;
    Samples s = silence(len);
    tone(s, 0, len, [len](double t) { return 1100 + 600 * hump(t, len) + 40 * std::sin(kTau * 25 * t); },
         [len](double t) { return 0.7 * std::pow(hump(t, len), 0.7); }, {1, 0.3});
    return s;
}

Samples beep() {
    Samples s = silence(0.25);
    const std::vector<double> soft = {1, 0, 0.33, 0, 0.2};
    for (auto [at, hz] : {std::pair{0.0, 1050.0}, std::pair{0.12, 1575.0}})
        tone(s, at, 0.1, [hz](double) { return hz; },
             [](double t) { return 0.5 * std::min({1.0, t / 0.005, (0.1 - t) / 0.005}); }, soft);
    return s;
}

Samples hum() {
    const double len = 1.5;
    Samples s = silence(len);
    tone(s, 0, len, [](double t) { return 100 * (1 + 0.005 * std::sin(kTau * 0.7 * t)); },
         [len](double t) { return 0.5 * std::min({1.0, t / 0.15, (len - t) / 0.25}) * (0.85 + 0.15 * std::sin(kTau * 7 * t)); },
         {1, 0.5, 0.33, 0.25, 0.2, 0.16, 0.14, 0.12});
    LowPass lp;
    for (float& v : s) v = static_cast<float>(lp.step(v, 1200));
    return s;
}

Samples rattle() {
    Samples s = silence(0.7);
    Noise n(101);
    for (int i = 0; i < 45; ++i) {
        double at = n.uniform(0, 0.6), gain = n.uniform(0.2, 0.6), hz = n.uniform(2500, 5000);
        BandPass bp;
        noise(s, at, 0.004, 102 + i, [gain](double) { return gain; }, [bp, hz](double x, double) mutable { return bp.step(x, hz, 1.0); });
        ping(s, at, n.uniform(3000, 6000), 0.003, gain * 0.5);
    }
    return s;
}

Samples snip() {
    Samples s = silence(0.3);
    for (double at : {0.0, 0.11}) {
        ping(s, at, 3200, 0.02, 0.6);
        ping(s, at, 4700, 0.012, 0.4);
        LowPass lp;
        noise(s, at, 0.05, 111, [](double t) { return 0.5 * std::exp(-t / 0.01); },
              [lp](double x, double) mutable { return x - lp.step(x, 4000); });
    }
    return s;
}

// A short swish of something moved quickly: a band of noise sweeping up.
Samples swish() {
    const double len = 0.3;
    Samples s = silence(len);
    BandPass bp;
    noise(s, 0, len, 12, [len](double t) { return std::pow(hump(t, len), 1.5); },
          [bp, len](double x, double t) mutable { return bp.step(x, 700 * std::pow(6.0, t / len), 0.8); });
    return s;
}

// A whoosh that falls away: a close-up going back to its place.
Samples whooshDown() {
    const double len = 0.5;
    Samples s = silence(len);
    BandPass bp;
    noise(s, 0, len, 13, [len](double t) { return std::pow(hump(t, len), 2) * (1 - 0.4 * t / len); },
          [bp, len](double x, double t) mutable { return bp.step(x, 3000 * std::pow(1 / 10.0, t / len), 0.6); });
    return s;
}

// Something popping up: a soft sine blooping upwards, then a little bubble on top.
Samples popUp() {
    Samples s = silence(0.3);
    chirp(s, 0, 220, 880, 0.12, 0.06, 0.8);
    chirp(s, 0.1, 900, 1500, 0.04, 0.03, 0.3);
    return s;
}

// Paper crinkling, then a hollow bump in the bin.
Samples trash() {
    Samples s = silence(0.6);
    Noise n(82);
    for (int i = 0; i < 14; ++i) {
        double at = n.uniform(0, 0.25), gain = n.uniform(0.2, 0.5), hz = n.uniform(2500, 6000);
        BandPass bp;
        noise(s, at, 0.02, 83 + i, [gain](double t) { return gain * std::exp(-t / 0.006); },
              [bp, hz](double x, double) mutable { return bp.step(x, hz, 1.2); });
    }
    chirp(s, 0.3, 160, 90, 0.08, 0.07, 0.7);
    ping(s, 0.3, 420, 0.05, 0.25);
    return s;
}

// A door opening: the latch clicks, then the door swings with a soft creak.
Samples latch() {
    Samples s = silence(0.7);
    ping(s, 0, 2400, 0.01, 0.7);
    ping(s, 0.03, 1600, 0.012, 0.5);
    tone(s, 0.1, 0.5, [](double t) { return 320 + 160 * t + 25 * std::sin(kTau * 9 * t); },
         [](double t) { return 0.35 * std::pow(hump(t, 0.5), 1.5); }, {1, 0.6, 0.4, 0.3, 0.2});
    return s;
}

// "Ding-dong": a machine has finished.
Samples dingDong() {
    Samples s = silence(1.4);
    bell(s, 0, 1319, 0.8);
    bell(s, 0.35, 1047, 0.8);
    return s;
}

// A rising run of bells: something big is mended.
Samples tada() {
    Samples s = silence(1.4);
    const int notes[] = {72, 76, 79, 84};
    for (int i = 0; i < 4; ++i) bell(s, i * 0.1, midiHz(notes[i]), i == 3 ? 0.8 : 0.5);
    return s;
}

// A ratchet: quick metal clicks, then the nut sits tight with a clunk.
Samples ratchet() {
    Samples s = silence(0.6);
    for (int i = 0; i < 8; ++i) {
        double at = i * 0.04;
        ping(s, at, 3400, 0.006, 0.5);
        ping(s, at, 5200, 0.004, 0.25);
    }
    ping(s, 0.36, 700, 0.05, 0.7, {1, 0.5, 0.3});
    return s;
}

// A tiny bright "tink": a small part clicks into place.
Samples tink() {
    Samples s = silence(0.4);
    ping(s, 0, 2637, 0.08, 0.7);
    ping(s, 0, 3951, 0.05, 0.3);
    ping(s, 0, 6200, 0.02, 0.15);
    return s;
}

// A vacuum cleaner: a rushing of air with a motor whine over it.
Samples vacuum() {
    const double len = 1.5;
    Samples s = silence(len);
    auto fade = [len](double t) { return std::min({1.0, t / 0.2, (len - t) / 0.2}); };
    LowPass lp;
    BandPass bp;
    noise(s, 0, len, 121, [fade](double t) { return 0.5 * fade(t); },
          [lp, bp](double x, double) mutable { return lp.step(x, 1200) + 0.3 * bp.step(x, 3000, 1.5); });
    tone(s, 0, len, [](double t) { return 620 + 80 * std::min(1.0, t / 0.3); },
         [fade](double t) { return 0.08 * fade(t); }, {1, 0.5, 0.25});
    return s;
}

// Bristles: quick light strokes of a paint brush.
Samples paint() { return strokes(0.6, 4, 0.15, 2200, 1.8, 44, 0.1); }
// One long slide of a cloth over a wall.
Samples wipe() { return strokes(0.5, 1, 0.5, 650, 1.2, 45, 0.8); }

// A cloth on glass: soft rubbing with a squeak riding on it.
Samples glass() {
    const double len = 0.5;
    Samples s = strokes(len, 2, 0.25, 1200, 1.4, 46, 0.3);
    for (double at : {0.02, 0.27})
        tone(s, at, 0.2, [](double t) { return 1900 + 250 * std::sin(kTau * 3 * t) + 60 * std::sin(kTau * 31 * t); },
             [](double t) { return 0.12 * hump(t, 0.2); }, {1, 0.2});
    return s;
}

// Each preset and the peak it is scaled to (a spray is quieter than a tap).
struct Synth {
    Samples (*make)();
    double peak = 0.85;
};

const std::map<std::string, Synth>& synths() {
    static const std::map<std::string, Synth> table = {
        {"click", {click}},     {"pop", {pop}},       {"whoosh", {whoosh}},     {"sparkle", {sparkle}},
        {"chime", {chime}},     {"fanfare", {fanfare}}, {"water", {water}},     {"splash", {splash}},
        {"scrub", {scrub}},     {"rub", {rub}},       {"spray", {spray, 0.5}},  {"bubbles", {bubbles}},
        {"dig", {dig}},         {"thud", {thud}},     {"knock", {knock}},       {"squeak", {squeak}},
        {"beep", {beep}},       {"hum", {hum}},       {"rattle", {rattle}},     {"snip", {snip}},
        {"swish", {swish}},     {"whoosh-down", {whooshDown}}, {"pop-up", {popUp}}, {"trash", {trash}},
        {"latch", {latch}},     {"ding-dong", {dingDong}}, {"tada", {tada}},    {"ratchet", {ratchet}},
        {"tink", {tink}},       {"vacuum", {vacuum, 0.7}}, {"paint", {paint}},  {"wipe", {wipe}},
        {"glass", {glass}},
    };
    return table;
}

// ---- tunes ----

struct Tune {
    double bpm;
    std::vector<std::string> bars;  // melody, "NOTE:BEATS" fields, r for a rest
    std::vector<std::pair<int, bool>> chords;  // root (midi) and minor, one a bar
    enum Style { Bright, Gentle, Bouncy } style;
};

const std::map<std::string, Tune>& tunes() {
    static const std::map<std::string, Tune> table = {
        {"happy", {120,
                   {"E5:.5 G5:.5 C6:1 G5:.5 E5:.5 G5:1", "A5:.5 G5:.5 F5:.5 A5:.5 C6:1 A5:1",
                    "G5:.5 A5:.5 B5:.5 D6:.5 C6:.5 B5:.5 A5:.5 G5:.5", "E5:1 D5:.5 E5:.5 C5:2"},
                   {{48, false}, {53, false}, {55, false}, {48, false}}, Tune::Bright}},
        // Eight bars, so the tune that plays all through a room comes round less often.
        {"calm", {96,
                  {"E5:1.5 D5:.5 C5:1 G4:1", "A4:1.5 C5:.5 E5:2", "F5:1.5 E5:.5 D5:1 C5:1", "D5:1 E5:1 D5:2",
                   "E5:1.5 D5:.5 C5:1 E5:1", "A5:1.5 G5:.5 E5:2", "A5:1 G5:1 F5:1 D5:1", "D5:1 B4:1 D5:2"},
                  {{48, false}, {45, true}, {53, false}, {55, false}, {48, false}, {45, true}, {53, false}, {55, false}},
                  Tune::Gentle}},
        {"bouncy", {140,
                    {"C5:.5 r:.5 E5:.5 G5:.5 C6:.5 r:.5 G5:1", "B4:.5 r:.5 D5:.5 G5:.5 B5:.5 r:.5 G5:1",
                     "A4:.5 C5:.5 F5:.5 A5:.5 G5:.5 F5:.5 E5:.5 D5:.5", "C5:.5 E5:.5 G5:.5 E5:.5 C5:2"},
                    {{48, false}, {55, false}, {53, false}, {48, false}}, Tune::Bouncy}},
    };
    return table;
}

int noteMidi(const std::string& name) {
    static const int semis[] = {9, 11, 0, 2, 4, 5, 7};  // A B C D E F G
    int semi = semis[name[0] - 'A'];
    size_t i = 1;
    if (name[i] == '#') { ++semi; ++i; }
    return 12 * (name[i] - '0' + 1) + semi;
}

// An MP3 frame holds 1152 samples; a decoder that ignores the encoder's header (the browser's
// does) plays whole frames, and its first 1105 samples (the encoder's and the decoder's delay)
// come out nearly silent.
constexpr size_t kMp3Frame = 1152, kMp3Delay = 576 + 529;

// The tune is a whole number of MP3 frames long (its tempo bent a hair to fit), so a loop of
// whole frames is exactly one turn of it.
Samples renderTune(const Tune& tune) {
    const size_t n = kMp3Frame * static_cast<size_t>(std::lround(tune.bars.size() * 4 * 60 / tune.bpm * kRate / kMp3Frame));
    const double len = double(n) / kRate, barLen = len / tune.bars.size(), beat = barLen / 4;
    Samples s = silence(len + 2);  // room for tails, folded back onto the start below
    const bool gentle = tune.style == Tune::Gentle, bouncy = tune.style == Tune::Bouncy;
    const std::vector<double> lead = gentle ? std::vector<double>{1, 0, 0, 0.25} : std::vector<double>{1, 0.35, 0.2};
    for (size_t bar = 0; bar < tune.bars.size(); ++bar) {
        std::istringstream fields(tune.bars[bar]);
        std::string f;
        double at = bar * barLen;
        while (fields >> f) {
            auto colon = f.find(':');
            double beats = std::stod(f.substr(colon + 1)), dur = beats * beat * (bouncy ? 0.6 : 0.9);
            if (f[0] != 'r') {
                double hz = midiHz(noteMidi(f.substr(0, colon))), decay = gentle ? 0.5 : 0.35;
                tone(s, at, dur + 0.4, [hz](double) { return hz; },
                     [=](double t) {
                         double body = std::min(1.0, t / 0.005) * (0.45 + 0.55 * std::exp(-t / decay));
                         return 0.35 * (t < dur ? body : body * std::exp(-(t - dur) / 0.06));
                     },
                     lead);
            }
            at += beats * beat;
        }
        // Bass: root and fifth on the beats; a soft chord under the gentle tune.
        auto [root, minor] = tune.chords[bar];
        for (int b = 0; b < 4; ++b) {
            double hz = midiHz(b % 2 ? root + 7 : root), t0 = bar * barLen + b * beat;
            ping(s, t0, hz, gentle ? 0.6 : 0.25, 0.3, {1, 0, -1.0 / 9, 0, 1.0 / 25});
        }
        if (gentle)
            for (int interval : {12, minor ? 15 : 16, 19})
                tone(s, bar * barLen, barLen + 0.3, [hz = midiHz(root + interval)](double) { return hz; },
                     [barLen](double t) { return 0.06 * std::min({1.0, t / 0.3, std::max(0.0, (barLen + 0.3 - t) / 0.3)}); });
        if (!gentle)
            for (int h = 0; h < 8; ++h) {
                double t0 = bar * barLen + h * beat / 2;
                LowPass lp;
                noise(s, t0, 0.05, static_cast<uint32_t>(200 + h), [](double t) { return 0.07 * std::exp(-t / 0.015); },
                      [lp](double x, double) mutable { return x - lp.step(x, 5000); });
                if (h % 4 == 0) chirp(s, t0, 120, 50, 0.08, 0.06, 0.35);
            }
    }
    // Fold everything past the loop's end onto its start, so the loop has no seam.
    for (size_t i = n; i < s.size(); ++i) s[i - n] += s[i];
    s.resize(n);
    return s;
}

// ---- files ----

std::vector<unsigned char> wavBytes(const Pcm& pcm) {
    auto put32 = [](std::vector<unsigned char>& b, uint32_t v) { for (int k = 0; k < 4; ++k) b.push_back((v >> (8 * k)) & 0xff); };
    auto put16 = [](std::vector<unsigned char>& b, uint16_t v) { b.push_back(v & 0xff); b.push_back(v >> 8); };
    uint32_t data = static_cast<uint32_t>(pcm.samples.size() * 2);
    std::vector<unsigned char> b;
    b.insert(b.end(), {'R', 'I', 'F', 'F'});
    put32(b, 36 + data);
    b.insert(b.end(), {'W', 'A', 'V', 'E', 'f', 'm', 't', ' '});
    put32(b, 16);
    put16(b, 1);  // PCM
    put16(b, 1);  // mono
    put32(b, pcm.rate);
    put32(b, pcm.rate * 2);
    put16(b, 2);
    put16(b, 16);
    b.insert(b.end(), {'d', 'a', 't', 'a'});
    put32(b, data);
    for (float v : pcm.samples) put16(b, static_cast<uint16_t>(static_cast<int16_t>(std::lround(std::clamp(v, -1.0f, 1.0f) * 32767))));
    return b;
}

// Reads a 16-bit PCM WAV file (what flite writes) as mono samples.
std::optional<Pcm> readWav(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::vector<unsigned char> b((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    auto u32 = [&b](size_t at) { return uint32_t(b[at]) | uint32_t(b[at + 1]) << 8 | uint32_t(b[at + 2]) << 16 | uint32_t(b[at + 3]) << 24; };
    auto u16 = [&b](size_t at) { return uint16_t(b[at] | b[at + 1] << 8); };
    if (b.size() < 12 || std::memcmp(b.data(), "RIFF", 4) != 0 || std::memcmp(b.data() + 8, "WAVE", 4) != 0) return std::nullopt;
    Pcm pcm;
    int channels = 0, bits = 0;
    for (size_t at = 12; at + 8 <= b.size();) {
        uint32_t size = u32(at + 4);
        size_t body = at + 8, end = std::min(b.size(), body + size);
        if (std::memcmp(b.data() + at, "fmt ", 4) == 0 && size >= 16) {
            channels = u16(body + 2);
            pcm.rate = static_cast<int>(u32(body + 4));
            bits = u16(body + 14);
        } else if (std::memcmp(b.data() + at, "data", 4) == 0) {
            if (channels < 1 || bits != 16) return std::nullopt;
            for (size_t i = body; i + 2 * channels <= end; i += 2 * channels)
                pcm.samples.push_back(static_cast<int16_t>(u16(i)) / 32768.0f);
            return pcm;
        }
        at = body + size + (size & 1);
    }
    return std::nullopt;
}

Pcm speak(const eng::ManifestEntry& e, const std::string& path) {
    std::string textFile = path + ".tmp.txt", wavFile = path + ".tmp-voice.wav";
    { std::ofstream(textFile) << e.args[1] << "\n"; }
    // Flite's natural female voice, raised to the pitch and the wide melody grown-ups use with
    // small children (around 270 Hz instead of about 170) and a fifth slower than she talks.
    bool ok = runProgram({"flite", "-voice", "slt", "--setf", "int_f0_target_mean=270", "--setf",
                          "int_f0_target_stddev=45", "--setf", "duration_stretch=1.2", "-f", textFile, "-o", wavFile});
    auto pcm = ok ? readWav(wavFile) : std::nullopt;
    std::filesystem::remove(textFile);
    std::filesystem::remove(wavFile);
    if (!pcm) throw Failure(e.line, "flite could not speak \"" + e.args[1] + "\" (is flite installed?)");
    // Trim the silence around the words, keeping a short breath at each end.
    auto loud = [](float v) { return std::abs(v) > 0.01f; };
    auto& s = pcm->samples;
    auto first = std::find_if(s.begin(), s.end(), loud);
    auto last = std::find_if(s.rbegin(), s.rend(), loud).base();
    if (first >= last) throw Failure(e.line, "flite said nothing for \"" + e.args[1] + "\"");
    size_t margin = pcm->rate / 50;
    size_t a = std::max<ptrdiff_t>(0, first - s.begin() - static_cast<ptrdiff_t>(margin));
    size_t z = std::min(s.size(), static_cast<size_t>(last - s.begin()) + margin);
    s = Samples(s.begin() + a, s.begin() + z);
    return *pcm;
}

std::string extension(const std::string& file) {
    auto dot = file.rfind('.');
    std::string ext = dot == std::string::npos ? "" : file.substr(dot);
    for (char& c : ext) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return ext;
}

std::vector<unsigned char> oggBytes(const Pcm& pcm, uint32_t serial) {
    vorbis_info vi;
    vorbis_info_init(&vi);
    if (vorbis_encode_init_vbr(&vi, 1, pcm.rate, 0.4f) != 0) {
        vorbis_info_clear(&vi);
        return {};
    }
    vorbis_comment vc;
    vorbis_comment_init(&vc);
    vorbis_dsp_state vd;
    vorbis_block vb;
    vorbis_analysis_init(&vd, &vi);
    vorbis_block_init(&vd, &vb);
    ogg_stream_state os;
    ogg_stream_init(&os, static_cast<int>(serial));  // a fixed serial keeps the file the same from build to build
    std::vector<unsigned char> out;
    ogg_page og;
    auto flushPages = [&](bool force) {
        while (force ? ogg_stream_flush(&os, &og) : ogg_stream_pageout(&os, &og)) {
            out.insert(out.end(), og.header, og.header + og.header_len);
            out.insert(out.end(), og.body, og.body + og.body_len);
        }
    };
    ogg_packet header, comments, codebooks;
    vorbis_analysis_headerout(&vd, &vc, &header, &comments, &codebooks);
    ogg_stream_packetin(&os, &header);
    ogg_stream_packetin(&os, &comments);
    ogg_stream_packetin(&os, &codebooks);
    flushPages(true);
    const size_t chunk = 1024;
    for (size_t at = 0;; at += chunk) {
        size_t count = at < pcm.samples.size() ? std::min(chunk, pcm.samples.size() - at) : 0;
        if (count > 0) {
            float** buffer = vorbis_analysis_buffer(&vd, static_cast<int>(count));
            std::copy_n(pcm.samples.begin() + at, count, buffer[0]);
        }
        vorbis_analysis_wrote(&vd, static_cast<int>(count));  // 0 marks the end
        while (vorbis_analysis_blockout(&vd, &vb) == 1) {
            vorbis_analysis(&vb, nullptr);
            vorbis_bitrate_addblock(&vb);
            ogg_packet op;
            while (vorbis_bitrate_flushpacket(&vd, &op)) {
                ogg_stream_packetin(&os, &op);
                flushPages(false);
            }
        }
        if (count == 0) break;
    }
    flushPages(true);
    ogg_stream_clear(&os);
    vorbis_block_clear(&vb);
    vorbis_dsp_clear(&vd);
    vorbis_comment_clear(&vc);
    vorbis_info_clear(&vi);
    return out;
}

// `loop`: the sound is music that repeats; see encode.
void encode(const eng::ManifestEntry& e, const Pcm& pcm, const std::string& path, bool loop) {
    std::string ext = extension(e.file);
    if (ext == ".wav") {
        auto bytes = wavBytes(pcm);
        writeFileAtomic(path, bytes.data(), bytes.size());
    } else if (ext == ".ogg") {
        uint32_t serial = 2166136261u;
        for (unsigned char c : e.file) serial = (serial ^ c) * 16777619u;
        auto bytes = oggBytes(pcm, serial);
        if (bytes.empty()) throw Failure(e.line, "cannot encode the Ogg Vorbis file");
        writeFileAtomic(path, bytes.data(), bytes.size());
    } else {
        std::string wav = path + ".tmp-in.wav", mp3 = path + ".tmp.mp3";
        // Looped music is written so every decoder plays one exact turn a loop: no header frame
        // (-t; one that ignores it would play it as 26 ms of silence), and the tune's first
        // kMp3Delay samples left out, so that the decoder's quiet start takes their place instead
        // of being added to the turn. lame ends one frame after the input; the tune's last 47
        // samples are left out too, so that frame ends where the tune does.
        Pcm in = pcm;
        if (loop && in.samples.size() > kMp3Frame) {
            in.samples.erase(in.samples.end() - (kMp3Frame - kMp3Delay), in.samples.end());
            in.samples.erase(in.samples.begin(), in.samples.begin() + kMp3Delay);
        }
        auto bytes = wavBytes(in);
        writeFileAtomic(wav, bytes.data(), bytes.size());
        std::vector<std::string> args = {"lame", "--quiet", "--noreplaygain", "-m", "m", "-b", "96"};
        if (loop) args.push_back("-t");
        args.insert(args.end(), {wav, mp3});
        bool ok = runProgram(args);
        std::filesystem::remove(wav);
        std::error_code ec;
        if (ok) std::filesystem::rename(mp3, path, ec);
        if (!ok || ec) {
            std::filesystem::remove(mp3, ec);
            throw Failure(e.line, "lame could not encode the MP3 (is lame installed?)");
        }
    }
}

} // namespace

std::vector<std::string> synthPresets() {
    std::vector<std::string> names;
    for (const auto& [name, fn] : synths()) names.push_back(name);
    return names;
}

std::vector<std::string> tunePresets() {
    std::vector<std::string> names;
    for (const auto& [name, tune] : tunes()) names.push_back(name);
    return names;
}

void checkSound(const eng::ManifestEntry& e) {
    const std::string& kind = e.args[0];
    auto list = [](const std::vector<std::string>& names) {
        std::string s;
        for (const auto& n : names) s += (s.empty() ? "" : ", ") + n;
        return s;
    };
    if (kind == "synth" && !synths().count(e.args[1]))
        throw Failure(e.line, "unknown synth preset '" + e.args[1] + "' (" + list(synthPresets()) + ")");
    if (kind == "tune" && !tunes().count(e.args[1]))
        throw Failure(e.line, "unknown tune preset '" + e.args[1] + "' (" + list(tunePresets()) + ")");
}

void makeSound(const eng::ManifestEntry& e, const std::string& path) {
    checkSound(e);
    Pcm pcm;
    const std::string& kind = e.args[0];
    if (kind == "synth") {
        const Synth& synth = synths().at(e.args[1]);
        pcm.samples = synth.make();
        finish(pcm.samples, synth.peak);
    } else if (kind == "tune") {
        pcm.samples = renderTune(tunes().at(e.args[1]));
        float top = 0;
        for (float v : pcm.samples) top = std::max(top, std::abs(v));
        if (top > 0)
            for (float& v : pcm.samples) v *= 0.7f / top;  // no fade: the end joins the start
    } else {
        pcm = speak(e, path);
        finish(pcm.samples, 0.9);
    }
    encode(e, pcm, path, kind == "tune");
}

void writeFileAtomic(const std::string& path, const void* bytes, size_t size) {
    std::string tmp = path + ".tmp";
    {
        std::ofstream out(tmp, std::ios::binary | std::ios::trunc);
        out.write(static_cast<const char*>(bytes), static_cast<std::streamsize>(size));
        out.flush();
        if (!out) throw Failure(0, "cannot write " + tmp);
    }
    std::error_code ec;
    std::filesystem::rename(tmp, path, ec);
    if (ec) throw Failure(0, "cannot write " + path + ": " + ec.message());
}

bool runProgram(const std::vector<std::string>& args) {
    std::vector<char*> argv;
    for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    pid_t pid = 0;
    int rc = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (rc != 0) return false;
    int status = 0;
    while (waitpid(pid, &status, 0) < 0)
        if (errno != EINTR) return false;
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

} // namespace assetgen
