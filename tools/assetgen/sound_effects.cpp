// The effect recipes: what each short sound of the pack is made of.
#include <tuple>

#include "sound.h"

namespace assetgen {
namespace {

using namespace synth;

// A button tap: a short wooden click.
Samples click() {
    Samples s = silence(0.1);
    ping(s, 0, 1500, 0.012, 0.8);
    ping(s, 0, 3100, 0.005, 0.3);
    LowPass lp;
    noise(s, 0, 0.004, 7, [](double) { return 0.3; }, [lp](double x, double) mutable { return x - lp.step(x, 2000); });
    return s;
}

// A button: a sine blooping up, with a bright tick on top.
Samples pop() {
    Samples s = silence(0.22);
    chirp(s, 0, 260, 950, 0.05, 0.04, 0.9);
    ping(s, 0.045, 1300, 0.02, 0.25);
    return s;
}

// Something flying to its place: a low, round rush of air.
Samples whoosh() {
    const double len = 0.55;
    Samples s = silence(len);
    BandPass bp;
    noise(s, 0, len, 11, [len](double t) { return std::pow(hump(t, len), 2); },
          [bp, len](double x, double t) mutable { return bp.step(x, 600 * std::pow(1.8, hump(t, len)), 0.4); });
    return s;
}

// A glittering twinkle: quick high bells, fading.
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

// A bell of four partials, the higher ones dying first.
void bell(Samples& s, double at, double hz, double gain) {
    const double ratios[] = {1, 2.0, 2.76, 4.07}, amps[] = {1, 0.5, 0.35, 0.2}, decays[] = {0.5, 0.3, 0.2, 0.1};
    for (int k = 0; k < 4; ++k) ping(s, at, hz * ratios[k], decays[k], gain * amps[k]);
}

// Two bells a fifth apart: a step done.
Samples chime() {
    Samples s = silence(1.3);
    bell(s, 0, 1047, 0.7);
    bell(s, 0.18, 1568, 0.8);
    return s;
}

// A brass fanfare in C: the level is complete.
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

// Running water: a bright hiss over a low rumble, with drops bubbling in it.
Samples water() {
    const double len = 1.5;
    Samples s = silence(len);
    auto fade = [len](double t) { return std::min({1.0, t / 0.1, (len - t) / 0.3}); };
    LowPass lp, hiss;
    noise(s, 0, len, 21, [&](double t) { return 0.3 * fade(t) * (0.8 + 0.2 * std::sin(kTau * 3.1 * t)); },
          [lp, hiss](double x, double) mutable { return 0.3 * lp.step(x, 400) + x - hiss.step(x, 8000); });
    Noise n(22);
    for (int i = 0; i < 40; ++i) {
        double at = n.uniform(0.05, len - 0.3), f0 = n.uniform(900, 2000);
        chirp(s, at, f0, f0 * 1.6, n.uniform(0.03, 0.06), 0.03, n.uniform(0.1, 0.25) * fade(at));
    }
    return s;
}

// A brush scrubbing: four quick strokes, each a dense crackle of bristles over the floor.
Samples scrub() {
    const double len = 0.6, stroke = 0.15;
    Samples s = silence(len);
    Noise n(41);
    BandPass bp;
    noise(s, 0, len, 40, [=](double t) { return std::pow(hump(std::fmod(t, stroke), stroke * 0.9), 1.5); },
          [n, bp](double, double) mutable {
              double tick = n.next() > 0.85 ? n.next() : 0;  // a bristle catching, about 3000 times a second
              return bp.step(tick, 2600, 0.5);
          });
    return s;
}
// A soft towel: two slow, muffled strokes, the second a little higher.
Samples rub() {
    const double len = 0.5, gap = 0.25;
    Samples s = silence(len);
    BandPass bp;
    LowPass lp;
    noise(s, 0, len, 42, [=](double t) { return std::pow(hump(t, gap * 0.9), 2) + std::pow(hump(t - gap, gap * 0.9), 2); },
          [=](double x, double t) mutable { return bp.step(x, t < gap ? 350 : 437.5, 0.5) + 0.5 * lp.step(x, 700); });
    return s;
}

// Two soft "pssts" of a spray bottle: a hiss in a band around 3 kHz with the top rolled off.
Samples spray() {
    const double len = 0.55, burst = 0.2;
    Samples s = silence(len);
    LowPass top1, top2;
    BandPass bp;
    noise(s, 0, len, 51,
          [=](double t) {
              double a = 0;
              for (double at : {0.0, 0.3})
                  if (t >= at && t <= at + burst) a += std::min(1.0, (t - at) / 0.015) * std::pow(1 - (t - at) / burst, 0.6);
              return a;
          },
          [top1, top2, bp](double x, double) mutable { return top2.step(top1.step(bp.step(x, 3800, 0.3), 5000), 5000); });
    return s;
}

// Soap: bubbles blooping up one after another.
Samples bubbles() {
    Samples s = silence(0.8);
    Noise n(61);
    for (int i = 0; i < 9; ++i) {
        double at = i * 0.07 + n.uniform(0, 0.04), f0 = n.uniform(300, 800);
        chirp(s, at, f0, f0 * 2.2, 0.05, 0.05, n.uniform(0.4, 0.8));
    }
    return s;
}

// Digging: a dull bump and two crunches of soil.
Samples dig() {
    Samples s = silence(0.5);
    chirp(s, 0, 110, 60, 0.15, 0.08, 0.8);
    for (double at : {0.0, 0.2}) {
        LowPass lp;
        Noise crackle(static_cast<uint32_t>(71 + at * 10));
        noise(s, at, 0.3, static_cast<uint32_t>(72 + at * 10),
              [at](double t) { return (at == 0 ? 0.6 : 0.35) * std::exp(-t / 0.12); },
              [lp, crackle](double x, double) mutable { return lp.step(x, 2500) * (crackle.next() > 0.6 ? 1.6 : 0.7); });
    }
    return s;
}

// A heavy door shutting: a low bump.
Samples thud() {
    Samples s = silence(0.35);
    chirp(s, 0, 85, 45, 0.12, 0.1, 1.0);
    LowPass lp;
    noise(s, 0, 0.1, 81, [](double t) { return 0.5 * std::exp(-t / 0.03); }, [lp](double x, double) mutable { return lp.step(x, 600); });
    return s;
}

// A toy squeaking as it is squeezed.
Samples squeak() {
    const double len = 0.45;
    Samples s = silence(len);
    tone(s, 0, len, [len](double t) { return 1100 + 600 * hump(t, len) + 40 * std::sin(kTau * 25 * t); },
         [len](double t) { return 0.7 * std::pow(hump(t, len), 0.7); }, {1, 0.3});
    return s;
}

// A machine's button: two soft beeps, rising.
Samples beep() {
    Samples s = silence(0.25);
    const std::vector<double> soft = {1, 0, 0.33, 0, 0.2};
    // The lambdas capture the binding by name: clang 14 refuses to capture a structured binding bare.
    for (auto [at, hz] : {std::pair{0.0, 1250.0}, std::pair{0.12, 1875.0}})
        tone(s, at, 0.1, [hz = hz](double) { return hz; },
             [](double t) { return 0.5 * std::min({1.0, t / 0.005, (0.1 - t) / 0.005}); }, soft);
    return s;
}

// A machine running: a low motor hum that throbs a little.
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

// Seeds poured out: many tiny ticks.
Samples rattle() {
    Samples s = silence(0.7);
    Noise n(101);
    for (int i = 0; i < 45; ++i) {
        double at = n.uniform(0, 0.6), gain = n.uniform(0.2, 0.6), hz = n.uniform(11000, 14000);
        LowPass low;
        noise(s, at, 0.004, 102 + i, [gain](double) { return gain; }, [low, hz](double x, double) mutable { return x - low.step(x, hz); });
        ping(s, at, n.uniform(11000, 14000), 0.002, gain * 0.5);
    }
    return s;
}

// Something moved quickly: a short "fwip", a whistle flicking up high with a breath of air.
Samples swish() {
    const double len = 0.25;
    Samples s = silence(len);
    tone(s, 0, len, [len](double t) { return 4500 * std::pow(7.5 / 4.5, t / len); },
         [len](double t) { return 0.5 * std::pow(hump(t, len), 1.5); });
    LowPass low;
    noise(s, 0, len, 12, [len](double t) { return 0.15 * hump(t, len); }, [low](double x, double) mutable { return x - low.step(x, 5000); });
    return s;
}

// Something going away: a slide whistle falling, with a breath of air under it.
Samples whooshDown() {
    const double len = 0.5;
    Samples s = silence(len);
    tone(s, 0, len, [len](double t) { return 3200 * std::pow(0.5, t / len); },
         [len](double t) { return 0.5 * std::min(1.0, t / 0.03) * std::pow(1 - t / len, 0.7); }, {1, 0.15});
    BandPass bp;
    noise(s, 0, len, 13, [len](double t) { return 0.25 * std::pow(hump(t, len), 2); },
          [bp](double x, double) mutable { return bp.step(x, 900, 0.8); });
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
    const int notes[] = {74, 78, 81, 86};  // D major: not the fanfare's C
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

// A paint brush: two long strokes of soft bristles.
Samples paint() {
    const double len = 0.7;
    Samples s = silence(len);
    LowPass low, high;
    noise(s, 0, len, 44, [](double t) { return std::pow(hump(t, 0.33), 2) + std::pow(hump(t - 0.35, 0.33), 2); },
          [low, high](double x, double) mutable { return high.step(x - low.step(x, 6000), 8500); });  // soft bristles' fine hiss
    return s;
}

// A cloth on glass: three rubbery squeaks, each a bright reedy tone that wobbles as it slides.
Samples glass() {
    const double len = 0.6;
    Samples s = silence(len);
    for (auto [at, hz] : {std::pair{0.0, 1750.0}, std::pair{0.2, 2100.0}, std::pair{0.4, 1900.0}})
        tone(s, at, 0.16, [hz = hz](double t) { return hz * (1 + 0.12 * t / 0.16) + 90 * std::sin(kTau * 38 * t); },
             [](double t) { return 0.5 * std::pow(hump(t, 0.16), 0.5); }, {1, 0.5, 0.33, 0.25, 0.2});
    return s;
}

// A cloth over a dry wall: one long rough stroke, a band of noise that grates as it goes.
Samples wipe() {
    const double len = 0.55;
    Samples s = silence(len);
    BandPass bp;
    Noise grain(45);
    double g = 0;
    noise(s, 0, len, 46, [len](double t) { return std::pow(hump(t, len), 0.8); },
          [bp, grain, g](double x, double t) mutable {
              if (static_cast<int>(t * kRate) % 200 == 0) g = 0.4 + 0.6 * std::abs(grain.next());  // 220 grains a second
              return g * bp.step(x, 1300 + 300 * t, 0.35);
          });
    return s;
}

// A bowl or a pan set down in the sink: two clinks of china, bright partials that ring briefly.
Samples clink() {
    Samples s = silence(0.5);
    const double ratios[] = {1, 2.32, 4.25, 6.63}, amps[] = {1, 0.6, 0.35, 0.2};
    for (auto [at, hz, gain] : {std::tuple{0.0, 1650.0, 0.8}, std::tuple{0.13, 1720.0, 0.5}})
        for (int k = 0; k < 4; ++k) ping(s, at, hz * ratios[k], 0.09 / (1 + k * 0.6), gain * amps[k]);
    return s;
}

// A grinder sanding: a buzzing motor with a rasp on top.
Samples grind() {
    const double len = 0.6;
    Samples s = silence(len);
    auto fade = [len](double t) { return std::min({1.0, t / 0.03, (len - t) / 0.08}); };
    tone(s, 0, len, [](double t) { return 160 + 20 * std::min(1.0, t / 0.1); }, [fade](double t) { return 0.25 * fade(t); },
         {1, 0.5, 0.33, 0.25, 0.2, 0.17, 0.14, 0.12, 0.11, 0.1});
    BandPass bp;
    noise(s, 0, len, 111, [fade](double t) { return 0.6 * fade(t) * (0.6 + 0.4 * std::sin(kTau * 170 * t)); },
          [bp](double x, double) mutable { return bp.step(x, 3500, 0.7); });
    return s;
}

// A soap bubble popping: a tiny round "plip".
Samples bubblePop() {
    Samples s = silence(0.15);
    chirp(s, 0, 700, 1700, 0.012, 0.022, 0.9);
    LowPass lp;
    noise(s, 0, 0.006, 131, [](double) { return 0.2; }, [lp](double x, double) mutable { return x - lp.step(x, 3000); });
    return s;
}

// The glow of one-switch play moving on: a soft, round wooden "tock", a low marimba note that
// swells in over 5 ms (no strike, so no click) and dies at once.
Samples tick() {
    Samples s = silence(0.14);
    auto note = [&s](double hz, double decay, double gain) {
        tone(s, 0, 0.14, [hz](double) { return hz; },
             [=](double t) { return gain * std::min(1.0, t / 0.005) * std::exp(-t / decay); }, {1, 0, 0.12});
    };
    note(523, 0.03, 0.7);
    note(262, 0.045, 0.5);
    return s;
}

} // namespace

const std::map<std::string, Samples (*)()>& effects() {
    static const std::map<std::string, Samples (*)()> table = {
        {"beep", beep},       {"bubble-pop", bubblePop}, {"bubbles", bubbles},   {"chime", chime},
        {"click", click},     {"clink", clink},          {"dig", dig},           {"ding-dong", dingDong},
        {"fanfare", fanfare}, {"glass", glass},          {"grind", grind},       {"hum", hum},
        {"latch", latch},     {"paint", paint},          {"pop", pop},           {"pop-up", popUp},
        {"ratchet", ratchet}, {"rattle", rattle},        {"rub", rub},           {"scrub", scrub},
        {"sparkle", sparkle}, {"spray", spray},          {"squeak", squeak},     {"swish", swish},
        {"tada", tada},       {"thud", thud},            {"tick", tick},         {"tink", tink},
        {"trash", trash},     {"vacuum", vacuum},        {"water", water},       {"whoosh", whoosh},
        {"whoosh-down", whooshDown}, {"wipe", wipe},
    };
    return table;
}

} // namespace assetgen
