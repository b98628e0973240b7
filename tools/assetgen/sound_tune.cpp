// The tune recipes: the music that loops under the menus and the rooms.
#include <sstream>
#include <string>

#include "sound.h"

namespace assetgen {
namespace {

using namespace synth;

// ---- instruments ----

// A wooden mallet: a warm fundamental and the bar's bright, quickly fading overtones.
void marimba(Samples& s, double at, double hz, double gain) {
    ping(s, at, hz, 0.32, gain);
    ping(s, at, hz * 3.93, 0.05, gain * 0.22);
    ping(s, at, hz * 9.2, 0.012, gain * 0.06);
}

// A soft flute: a breathy start, a held note with a gentle vibrato, a short release.
void flute(Samples& s, double at, double length, double hz, double gain, uint32_t seed) {
    tone(s, at, length + 0.1, [hz](double t) { return hz * (1 + (t > 0.15 ? 0.005 * std::sin(kTau * 5 * t) : 0)); },
         [=](double t) { return gain * std::min(1.0, t / 0.05) * (t < length ? 1 : std::max(0.0, 1 - (t - length) / 0.1)); },
         {1, 0.22, 0.07});
    BandPass bp;
    noise(s, at, 0.12, seed, [gain](double t) { return 0.25 * gain * std::exp(-t / 0.04); },
          [bp, hz](double x, double) mutable { return bp.step(x, hz * 2, 0.5); });
}

// A plucked bass string.
void bass(Samples& s, double at, double hz, double gain) { ping(s, at, hz, 0.3, gain, {1, 0.45, 0.2, 0.08}); }

// A little glockenspiel bell over the top.
void glock(Samples& s, double at, double hz, double gain) {
    ping(s, at, hz, 0.45, gain);
    ping(s, at, hz * 2.76, 0.12, gain * 0.3);
}

// A held chord of soft sines, swelling in and out.
void pad(Samples& s, double at, double length, const std::vector<double>& hz, double gain) {
    for (double f : hz)
        tone(s, at, length + 0.4, [f](double) { return f; },
             [=](double t) { return gain * std::min({1.0, t / 0.4, std::max(0.0, (length + 0.4 - t) / 0.4)}); }, {1, 0.08});
}

void shaker(Samples& s, double at, double gain, uint32_t seed) {
    LowPass lp;
    noise(s, at, 0.06, seed, [gain](double t) { return gain * std::min(1.0, t / 0.004) * std::exp(-t / 0.018); },
          [lp](double x, double) mutable { return x - lp.step(x, 6000); });
}

void kick(Samples& s, double at, double gain) { chirp(s, at, 130, 50, 0.07, 0.07, gain); }

// ---- the tune ----

int noteMidi(const std::string& name) {
    static const int semis[] = {9, 11, 0, 2, 4, 5, 7};  // A B C D E F G
    int semi = semis[name[0] - 'A'];
    size_t i = 1;
    if (name[i] == '#') { ++semi; ++i; }
    return 12 * (name[i] - '0' + 1) + semi;
}

struct Note {
    double beat, beats;
    int midi;
};

// "E5:1 G5:.5 r:.5": notes and rests with their lengths in beats.
std::vector<Note> parseBar(const std::string& bar) {
    std::vector<Note> notes;
    std::istringstream fields(bar);
    std::string f;
    double beat = 0;
    while (fields >> f) {
        auto colon = f.find(':');
        double beats = std::stod(f.substr(colon + 1));
        if (f[0] != 'r') notes.push_back({beat, beats, noteMidi(f.substr(0, colon))});
        beat += beats;
    }
    return notes;
}

struct Chord {
    int root;  // midi, in the bass's octave
    bool minor;
};

// "Sunny morning": 32 bars in C, a tune (A) and its answer (B) played twice. The first time the
// marimba sings over bass, pad and shaker; the second time a flute takes the tune, the marimba
// breaks the chords under it, a glockenspiel rings on the bars and a soft drum joins in. The last
// bar leads back into the first.
Samples morning() {
    const double bpm = 104;
    const std::vector<std::string> a = {
        "E5:1 G5:1 A5:.5 G5:.5 E5:1", "C5:1 E5:.5 D5:.5 C5:2",        "F5:1 A5:1 G5:.5 F5:.5 E5:1",
        "D5:1 E5:.5 F5:.5 G5:2",      "E5:1 G5:1 C6:1 B5:.5 A5:.5",   "A5:1 G5:1 E5:2",
        "F5:.5 E5:.5 D5:.5 C5:.5 A4:1 C5:1", "D5:1 B4:1 G4:2"};
    const std::vector<std::string> b = {
        "A5:1.5 G5:.5 F5:1 A5:1", "G5:1.5 F5:.5 E5:1 D5:1", "E5:1 G5:1 B5:1 G5:1", "A5:3 r:1",
        "F5:1 A5:1 C6:1 A5:1",    "B5:1 A5:1 G5:1 D5:1",    "E5:1 G5:1 E5:.5 D5:.5 C5:1", "D5:1 E5:1 F5:1 B4:1"};
    const std::vector<Chord> chordsA = {{48, false}, {45, true}, {41, false}, {43, false},
                                        {48, false}, {45, true}, {41, false}, {43, false}};
    const std::vector<Chord> chordsB = {{41, false}, {43, false}, {40, true}, {45, true},
                                        {41, false}, {43, false}, {48, false}, {43, false}};
    std::vector<std::string> melody;
    std::vector<Chord> chords;
    for (int pass = 0; pass < 2; ++pass) {
        melody.insert(melody.end(), a.begin(), a.end());
        melody.insert(melody.end(), b.begin(), b.end());
        chords.insert(chords.end(), chordsA.begin(), chordsA.end());
        chords.insert(chords.end(), chordsB.begin(), chordsB.end());
    }
    const double beat = 60 / bpm, barLen = 4 * beat;
    const size_t n = static_cast<size_t>(std::lround(melody.size() * barLen * kRate));
    Samples s = silence(double(n) / kRate + 2);  // room for tails, folded back onto the start below
    for (size_t bar = 0; bar < melody.size(); ++bar) {
        const double t0 = double(bar) * barLen;
        const bool second = bar >= melody.size() / 2;
        const Chord c = chords[bar];
        const std::vector<int> triad = {0, c.minor ? 3 : 4, 7};
        for (const Note& note : parseBar(melody[bar])) {
            double at = t0 + note.beat * beat, hz = midiHz(note.midi);
            if (second)
                flute(s, at, note.beats * beat * 0.85, hz, 0.22, static_cast<uint32_t>(bar * 16 + note.beat * 2 + 1));
            else
                marimba(s, at, hz, 0.4);
        }
        // Bass: root on one, fifth on three, a passing root on the "and" of four.
        bass(s, t0, midiHz(c.root), 0.45);
        bass(s, t0 + 2 * beat, midiHz(c.root + 7), 0.35);
        bass(s, t0 + 3.5 * beat, midiHz(c.root), 0.25);
        std::vector<double> chordHz;
        for (int k : triad) chordHz.push_back(midiHz(c.root + 24 + k));
        pad(s, t0, barLen, chordHz, second ? 0.03 : 0.045);
        for (int h = 0; h < 8; ++h) shaker(s, t0 + h * beat / 2, h % 2 ? 0.09 : 0.05, static_cast<uint32_t>(300 + bar * 8 + h));
        if (second) {
            const int up[] = {0, 1, 2, 1, 0, 1, 2, 1};
            for (int h = 0; h < 8; ++h) {
                int k = up[h];
                marimba(s, t0 + h * beat / 2, midiHz(c.root + 24 + triad[k] + (h == 2 || h == 6 ? 12 : 0)), 0.13);
            }
            glock(s, t0, midiHz(c.root + 36 + triad[2]), 0.07);
            kick(s, t0, 0.35);
            kick(s, t0 + 2 * beat, 0.3);
        }
    }
    // Fold everything past the loop's end onto its start, so the loop has no seam.
    for (size_t i = n; i < s.size(); ++i) s[i - n] += s[i];
    s.resize(n);
    return s;
}

} // namespace

const std::map<std::string, Samples (*)()>& tunes() {
    static const std::map<std::string, Samples (*)()> table = {{"morning", morning}};
    return table;
}

} // namespace assetgen
