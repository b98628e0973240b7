// The pack's sounds as a child hears them: effects that each sound like their own action at one
// loudness, praise lines in a warm, lively voice, and a tune that loops without a seam. The sounds
// are decoded by SDL_mixer, as the game plays them, and the tune also by stb_vorbis, the browser
// build's decoder. The tests print the figures behind each verdict.
#include <SDL.h>
#include <SDL_mixer.h>
#include <algorithm>
#include <cmath>
#include <complex>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <gtest/gtest.h>
#include <numbers>
#include <sstream>

#define STB_VORBIS_HEADER_ONLY
#include <stb/stb_vorbis.h>

#include "engine/assets.h"
#include "engine/manifest.h"
#include "engine/sdl/sdl_audio.h"
#include "tests/support/temp_dir.h"

using eng::ManifestEntry;

namespace {

constexpr int kRate = 44100;

std::vector<ManifestEntry> sounds(const std::string& kind) {
    std::vector<ManifestEntry> out;
    auto manifest = eng::loadManifestDir(std::string(SOURCE_DIR) + "/assets/manifest", std::cerr);
    if (manifest)
        for (const ManifestEntry& e : *manifest)
            if (e.kind == ManifestEntry::Kind::Sound && e.args[0] == kind) out.push_back(e);
    return out;
}

std::string path(const ManifestEntry& e) { return std::string(ASSET_PACK_DIR) + "/" + e.file; }

std::string readAll(const std::string& file) {
    std::ifstream in(file, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// The sample rate an MP3 file is coded at, from its first frame header (0 when there is none).
int mp3Rate(const std::string& bytes) {
    size_t at = 0;
    if (bytes.compare(0, 3, "ID3") == 0 && bytes.size() > 10)
        at = 10 + ((bytes[6] & 0x7f) << 21 | (bytes[7] & 0x7f) << 14 | (bytes[8] & 0x7f) << 7 | (bytes[9] & 0x7f));
    for (; at + 3 < bytes.size(); ++at) {
        auto b1 = static_cast<unsigned char>(bytes[at + 1]), b2 = static_cast<unsigned char>(bytes[at + 2]);
        if (static_cast<unsigned char>(bytes[at]) != 0xff || (b1 & 0xe0) != 0xe0) continue;
        int version = (b1 >> 3) & 3, index = (b2 >> 2) & 3;  // version 3: MPEG-1, 2: MPEG-2, 0: MPEG-2.5
        if (version == 1 || index == 3) continue;
        static const int base[] = {44100, 48000, 32000};
        return base[index] / (version == 3 ? 1 : version == 2 ? 2 : 4);
    }
    return 0;
}

// The power spectrum averaged over 2048-sample Hann windows, half overlapping.
std::vector<double> averageSpectrum(const std::vector<float>& s) {
    const size_t n = 2048;
    std::vector<double> sum(n / 2 + 1);
    std::vector<std::complex<double>> x(n);
    for (size_t at = 0; at == 0 || at + n <= s.size(); at += n / 2) {
        for (size_t i = 0; i < n; ++i) {
            double w = 0.5 - 0.5 * std::cos(2 * std::numbers::pi * double(i) / n);
            x[i] = at + i < s.size() ? w * s[at + i] : 0;
        }
        for (size_t i = 1, j = 0; i < n; ++i) {  // an in-place radix-2 FFT
            size_t bit = n >> 1;
            for (; j & bit; bit >>= 1) j ^= bit;
            j ^= bit;
            if (i < j) std::swap(x[i], x[j]);
        }
        for (size_t len = 2; len <= n; len <<= 1) {
            std::complex<double> step = std::polar(1.0, -2 * std::numbers::pi / double(len));
            for (size_t i = 0; i < n; i += len) {
                std::complex<double> w = 1;
                for (size_t k = 0; k < len / 2; ++k, w *= step) {
                    auto u = x[i + k], v = x[i + k + len / 2] * w;
                    x[i + k] = u + v, x[i + k + len / 2] = u - v;
                }
            }
        }
        for (size_t k = 0; k <= n / 2; ++k) sum[k] += std::abs(x[k]);
    }
    return sum;
}

// How alike two average spectra are: the cosine of the angle between them, 1 for the same shape.
double alike(const std::vector<double>& a, const std::vector<double>& b) {
    double ab = 0, aa = 0, bb = 0;
    for (size_t k = 0; k < a.size(); ++k) ab += a[k] * b[k], aa += a[k] * a[k], bb += b[k] * b[k];
    return ab / std::sqrt(aa * bb);
}

// Programme loudness in LUFS: K-weighted, in 400 ms blocks 100 ms apart, gated at -70 LUFS and
// 10 LU under the mean; a sound shorter than a block is one block.
double loudness(const std::vector<float>& s) {
    struct Biquad {
        double b0, b1, b2, a1, a2, x1 = 0, x2 = 0, y1 = 0, y2 = 0;
        double step(double x) {
            double y = b0 * x + b1 * x1 + b2 * x2 - a1 * y1 - a2 * y2;
            x2 = x1, x1 = x, y2 = y1, y1 = y;
            return y;
        }
    };
    // K-weighting: a +4 dB shelf above about 1.7 kHz, then a high pass at 38 Hz.
    double k = std::tan(std::numbers::pi * 1681.974450955533 / kRate), vh = std::pow(10.0, 3.999843853973347 / 20),
           vb = std::pow(vh, 0.4996667741545416), q = 0.7071752369554196, a0 = 1 + k / q + k * k;
    Biquad shelf{(vh + vb * k / q + k * k) / a0, 2 * (k * k - vh) / a0, (vh - vb * k / q + k * k) / a0,
                 2 * (k * k - 1) / a0, (1 - k / q + k * k) / a0};
    k = std::tan(std::numbers::pi * 38.13547087602444 / kRate), q = 0.5003270373238773, a0 = 1 + k / q + k * k;
    Biquad highPass{1, -2, 1, 2 * (k * k - 1) / a0, (1 - k / q + k * k) / a0};
    std::vector<double> p;
    for (float v : s) p.push_back(std::pow(highPass.step(shelf.step(v)), 2));
    const size_t block = std::min(p.size(), size_t(0.4 * kRate)), hop = std::max<size_t>(1, block / 4);
    std::vector<double> blocks;
    for (size_t at = 0; at + block <= p.size(); at += hop) {
        double sum = 0;
        for (size_t i = at; i < at + block; ++i) sum += p[i];
        blocks.push_back(sum / double(block));
    }
    auto lufs = [](double x) { return -0.691 + 10 * std::log10(std::max(x, 1e-12)); };
    auto gated = [&](double gate) {
        double sum = 0;
        int count = 0;
        for (double b : blocks)
            if (lufs(b) > gate) sum += b, ++count;
        return count ? sum / count : 0.0;
    };
    return lufs(gated(lufs(gated(-70)) - 10));
}

// The voice's pitch every 10 ms where it is voiced, in Hz, by normalised autocorrelation.
std::vector<double> pitchTrack(const std::vector<float>& s) {
    const size_t frame = kRate / 25, hop = kRate / 100, shortest = kRate / 700, longest = kRate / 80;
    double loudest = 0;
    for (size_t at = 0; at + frame <= s.size(); at += hop) {
        double e = 0;
        for (size_t i = at; i < at + frame; ++i) e += double(s[i]) * s[i];
        loudest = std::max(loudest, e);
    }
    std::vector<double> f0;
    for (size_t at = 0; at + frame + longest <= s.size(); at += hop) {
        double e = 0;
        for (size_t i = at; i < at + frame; ++i) e += double(s[i]) * s[i];
        if (e < loudest * 0.01) continue;  // 20 dB under the loudest frame: a pause or a breath
        std::vector<double> r(longest + 1);
        for (size_t lag = shortest; lag <= longest; ++lag) {
            double xy = 0, yy = 0;
            for (size_t i = at; i < at + frame; ++i) xy += double(s[i]) * s[i + lag], yy += double(s[i + lag]) * s[i + lag];
            r[lag] = xy / std::sqrt(e * yy + 1e-12);
        }
        size_t best = std::max_element(r.begin() + shortest, r.end()) - r.begin();
        if (r[best] < 0.7) continue;  // unvoiced
        // The shortest lag nearly as good as the best: the fundamental rather than an octave below.
        size_t lag = shortest;
        while (r[lag] < 0.9 * r[best]) ++lag;
        while (lag < longest && r[lag + 1] > r[lag]) ++lag;
        f0.push_back(double(kRate) / double(lag));
    }
    return f0;
}

double percentile(std::vector<double> v, double p) {
    std::sort(v.begin(), v.end());
    return v[static_cast<size_t>(p * double(v.size() - 1))];
}

class PackSounds : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        SDL_SetHint(SDL_HINT_AUDIODRIVER, "dummy");  // decoding needs an open device, not a sound card
        ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_AUDIO), 0) << SDL_GetError();
        Mix_Init(MIX_INIT_OGG | MIX_INIT_MP3);
        ASSERT_EQ(Mix_OpenAudio(kRate, AUDIO_F32SYS, 1, 1024), 0) << Mix_GetError();
    }
    static void TearDownTestSuite() {
        Mix_CloseAudio();
        Mix_Quit();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
    }
    // The sound as the game plays it: mono at 44.1 kHz.
    static std::vector<float> decode(const ManifestEntry& e) {
        Mix_Chunk* chunk = Mix_LoadWAV(path(e).c_str());
        if (!chunk) return {};
        const auto* s = reinterpret_cast<const float*>(chunk->abuf);
        std::vector<float> out(s, s + chunk->alen / sizeof(float));
        Mix_FreeChunk(chunk);
        return out;
    }
};

// No two effects alike: a child tells the spray from the towel by ear. And all within 3 LU of
// one another, so none is lost under the others.
TEST_F(PackSounds, EffectsDifferAndAreEquallyLoud) {
    struct Effect {
        std::string file;
        std::vector<double> spectrum;
        double lufs;
    };
    std::vector<Effect> all;
    for (const ManifestEntry& e : sounds("synth")) {
        auto s = decode(e);
        ASSERT_FALSE(s.empty()) << e.file;
        all.push_back({e.file, averageSpectrum(s), loudness(s)});
    }
    ASSERT_GT(all.size(), 2u);
    std::printf("%-24s %8s  %s\n", "effect", "LUFS", "most alike");
    for (const Effect& x : all) {
        double most = 0;
        std::string other;
        for (const Effect& y : all)
            if (&x != &y && alike(x.spectrum, y.spectrum) > most) most = alike(x.spectrum, y.spectrum), other = y.file;
        std::printf("%-24s %8.1f  %.3f %s\n", x.file.c_str(), x.lufs, most, other.c_str());
        EXPECT_LE(most, 0.9) << x.file << " sounds like " << other;
    }
    auto [quietest, loudest] = std::minmax_element(all.begin(), all.end(), [](auto& a, auto& b) { return a.lufs < b.lufs; });
    EXPECT_LE(loudest->lufs - quietest->lufs, 3.0) << quietest->file << " at " << quietest->lufs << " LUFS, "
                                                   << loudest->file << " at " << loudest->lufs;
}

// The praise lines, in every language the pack speaks: sampled at 32 kHz or more, sung over at
// least 6 semitones (from the 5th to the 95th percentile of the voiced pitch), and each its own
// sound beside the other lines of its language. Every language says every English line.
TEST_F(PackSounds, PraiseLinesAreAWarmLivelyVoiceInEveryLanguage) {
    std::map<std::string, std::vector<ManifestEntry>> byLanguage;
    for (const ManifestEntry& e : sounds("speak")) byLanguage[eng::languageOfFile(e.file)].push_back(e);
    ASSERT_GT(byLanguage["en"].size(), 1u);
    EXPECT_GE(byLanguage.size(), 6u);  // English and five more
    std::printf("%-20s %6s %14s %6s  %s\n", "line", "rate", "pitch (Hz)", "range", "most alike in its language");
    for (const auto& [language, lines] : byLanguage) {
        ASSERT_EQ(lines.size(), byLanguage["en"].size()) << language;
        std::vector<std::vector<double>> spectra;
        std::vector<double> lows, highs;
        for (size_t i = 0; i < lines.size(); ++i) {
            const ManifestEntry& e = lines[i];
            EXPECT_EQ(e.file, language == "en" ? byLanguage["en"][i].file : eng::inLanguage(byLanguage["en"][i].file, language));
            EXPECT_GE(mp3Rate(readAll(path(e))), 32000) << e.file;
            auto s = decode(e);
            ASSERT_FALSE(s.empty()) << e.file;
            auto f0 = pitchTrack(s);
            ASSERT_GT(f0.size(), 10u) << e.file;
            lows.push_back(percentile(f0, 0.05));
            highs.push_back(percentile(f0, 0.95));
            spectra.push_back(averageSpectrum(s));
        }
        for (size_t i = 0; i < lines.size(); ++i) {
            double most = 0;
            size_t other = i;
            for (size_t j = 0; j < lines.size(); ++j)
                if (j != i && alike(spectra[i], spectra[j]) > most) most = alike(spectra[i], spectra[j]), other = j;
            const double range = 12 * std::log2(highs[i] / lows[i]);  // semitones
            std::printf("%-20s %6d %6.0f to %4.0f %6.1f  %.3f %s\n", lines[i].file.c_str(), mp3Rate(readAll(path(lines[i]))),
                        lows[i], highs[i], range, most, lines[other].file.c_str());
            EXPECT_GE(range, 6.0) << lines[i].file;
            EXPECT_LE(most, 0.9) << lines[i].file << " sounds like " << lines[other].file;
        }
    }
}

// The tune lasts a minute or more and loops with no gap: both decoders give every sample of it
// (the same count), it starts and ends in full sound, and its last sample runs into its first
// with no click.
TEST_F(PackSounds, TheTuneLoopsWithoutASeam) {
    auto tunes = sounds("tune");
    ASSERT_FALSE(tunes.empty());
    for (const ManifestEntry& e : tunes) {
        auto s = decode(e);
        ASSERT_FALSE(s.empty()) << e.file;
        double seconds = double(s.size()) / kRate;
        EXPECT_GE(seconds, 60) << e.file;
        EXPECT_LE(seconds, 90) << e.file;

        std::string bytes = readAll(path(e));
        int channels = 0, rate = 0;
        short* browser = nullptr;
        int frames = stb_vorbis_decode_memory(reinterpret_cast<const unsigned char*>(bytes.data()), int(bytes.size()),
                                              &channels, &rate, &browser);
        free(browser);
        EXPECT_EQ(rate, kRate) << e.file;
        EXPECT_EQ(size_t(frames), s.size()) << e.file << ": the browser's decoder plays another length";

        auto quiet = [](float v) { return std::abs(v) < 0.003f; };  // -50 dB
        size_t lead = std::find_if_not(s.begin(), s.end(), quiet) - s.begin();
        size_t tail = std::find_if_not(s.rbegin(), s.rend(), quiet) - s.rbegin();
        EXPECT_LT(lead, size_t(kRate / 500)) << e.file << ": quiet for " << lead << " samples at the start";
        EXPECT_LT(tail, size_t(kRate / 500)) << e.file << ": quiet for " << tail << " samples at the end";
        std::printf("%s: %.1f s, %zu samples, quiet for %zu samples at the start and %zu at the end\n", e.file.c_str(),
                    seconds, s.size(), lead, tail);
        float step = 0;  // the largest step from one sample to the next inside the tune
        for (size_t i = 1; i < s.size(); ++i) step = std::max(step, std::abs(s[i] - s[i - 1]));
        EXPECT_LE(std::abs(s.back() - s.front()), step) << e.file << ": a click at the seam";
    }
}

// The game's own audio backend plays the tune, whatever encoding its name hides.
TEST(GameAudio, PlaysTheTune) {
    SDL_SetHint(SDL_HINT_AUDIODRIVER, "dummy");
    eng::SdlAudioBackend audio;
    ASSERT_TRUE(audio.isOpen());
    for (const ManifestEntry& e : sounds("tune")) {
        audio.playMusic(path(e), true);
        EXPECT_TRUE(Mix_PlayingMusic()) << e.file << ": " << Mix_GetError();
        audio.stopMusic();
    }
}

// A spoken line names its melody; a line without one, or with a point that is not a number of
// semitones from -12 to 12, is a mistake of the manifest, reported on its line.
TEST(Generator, ReportsABadMelodyOrALanguageWithNoVoiceOnItsLine) {
    TempDir manifest, out;
    manifest.write("a.txt",
                   "sound a.mp3 speak \"Hello\"\n"
                   "sound b.mp3 speak \"Hi [1 x]\"\n"
                   "sound c.mp3 speak \"Hi [20 1]\"\n"
                   "sound d.mp3 speak \"[1 2]\"\n"
                   "sound e.xx.mp3 speak \"Hi [1 2]\"\n");
    const std::string generator = (std::filesystem::path(ASSET_PACK_DIR).parent_path() / "tidyhome-assetgen").string();
    const std::string command = generator + " " + manifest.path + " " + out.file("pack") + " 2>" + out.file("err");
    EXPECT_NE(std::system(command.c_str()), 0);
    const std::string f = manifest.file("a.txt");
    EXPECT_EQ(readAll(out.file("err")), f + ":1: want a melody after the words: speak \"TEXT [SEMITONES...]\"\n" +
                                            f + ":2: bad melody point 'x' (semitones, -12 to 12)\n" +
                                            f + ":3: bad melody point '20' (semitones, -12 to 12)\n" +
                                            f + ":4: want words and at least two melody points: speak \"TEXT [SEMITONES...]\"\n" +
                                            f + ":5: no voice speaks 'xx' (en, it, de, es, fr, pt)\n");
}

} // namespace
