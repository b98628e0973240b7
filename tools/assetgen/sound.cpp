// A sound entry: made by its recipe, levelled to the pack's loudness, written in its format.
#include <algorithm>
#include <cmath>

#include "assetgen.h"
#include "sound.h"

namespace assetgen {
namespace {

// Every effect and spoken line is levelled to one loudness, so that no sound stands out or
// hides; the tune plays under them, a little quieter.
constexpr double kLoudness = -18, kTuneLoudness = -20;  // LUFS
constexpr double kPeak = 0.95;

// A biquad filter in direct form I.
struct Biquad {
    double b0, b1, b2, a1, a2;
    double x1 = 0, x2 = 0, y1 = 0, y2 = 0;
    double step(double x) {
        double y = b0 * x + b1 * x1 + b2 * x2 - a1 * y1 - a2 * y2;
        x2 = x1, x1 = x, y2 = y1, y1 = y;
        return y;
    }
};

void level(Pcm& pcm, double target, bool fadeOut) {
    double top = 0;
    for (float v : pcm.samples) top = std::max(top, double(std::abs(v)));
    if (top == 0) return;
    double gain = std::min(std::pow(10.0, (target - loudness(pcm)) / 20), kPeak / top);
    for (float& v : pcm.samples) v = static_cast<float>(v * gain);
    if (!fadeOut) return;  // a tune's end joins its start
    size_t fade = std::min<size_t>(pcm.samples.size(), static_cast<size_t>(pcm.rate / 200));
    for (size_t i = 0; i < fade; ++i) pcm.samples[pcm.samples.size() - 1 - i] *= static_cast<float>(i) / fade;
}

std::string extension(const std::string& file) {
    auto dot = file.rfind('.');
    std::string ext = dot == std::string::npos ? "" : file.substr(dot);
    for (char& c : ext) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return ext;
}

void writeOgg(const eng::ManifestEntry& e, const Pcm& pcm, float quality, const std::string& path) {
    uint32_t serial = 2166136261u;  // from the file name, so a file is the same on every build
    for (unsigned char c : e.file) serial = (serial ^ c) * 16777619u;
    auto bytes = oggBytes(pcm, quality, serial);
    if (bytes.empty()) throw Failure(e.line, "cannot encode the Ogg Vorbis file");
    writeFileAtomic(path, bytes.data(), bytes.size());
}

std::vector<std::string> names(const std::map<std::string, synth::Samples (*)()>& table) {
    std::vector<std::string> out;
    for (const auto& [name, recipe] : table) out.push_back(name);
    return out;
}

} // namespace

double loudness(const Pcm& pcm) {
    // K-weighting: a high shelf of +4 dB above about 1.7 kHz, then a high pass at 38 Hz.
    const double rate = pcm.rate;
    double k = std::tan(std::numbers::pi * 1681.974450955533 / rate), vh = std::pow(10.0, 3.999843853973347 / 20),
           vb = std::pow(vh, 0.4996667741545416), q = 0.7071752369554196;
    double a0 = 1 + k / q + k * k;
    Biquad shelf{(vh + vb * k / q + k * k) / a0, 2 * (k * k - vh) / a0, (vh - vb * k / q + k * k) / a0,
                 2 * (k * k - 1) / a0, (1 - k / q + k * k) / a0};
    k = std::tan(std::numbers::pi * 38.13547087602444 / rate), q = 0.5003270373238773;
    a0 = 1 + k / q + k * k;
    Biquad highPass{1, -2, 1, 2 * (k * k - 1) / a0, (1 - k / q + k * k) / a0};
    std::vector<double> power;
    power.reserve(pcm.samples.size());
    for (float v : pcm.samples) {
        double y = highPass.step(shelf.step(v));
        power.push_back(y * y);
    }
    // 400 ms blocks, 100 ms apart; blocks under -70 LUFS, then those 10 LU under the mean, are
    // left out.
    const size_t block = std::min(power.size(), static_cast<size_t>(0.4 * rate)), hop = std::max<size_t>(1, block / 4);
    std::vector<double> blocks;
    for (size_t at = 0; at + block <= power.size(); at += hop) {
        double sum = 0;
        for (size_t i = at; i < at + block; ++i) sum += power[i];
        blocks.push_back(sum / double(block));
    }
    auto lufs = [](double p) { return -0.691 + 10 * std::log10(std::max(p, 1e-12)); };
    auto gatedMean = [&](double gate) {
        double sum = 0;
        size_t count = 0;
        for (double p : blocks)
            if (lufs(p) > gate) sum += p, ++count;
        return count ? sum / double(count) : 0.0;
    };
    return lufs(gatedMean(lufs(gatedMean(-70)) - 10));
}

std::vector<std::string> synthPresets() { return names(effects()); }
std::vector<std::string> tunePresets() { return names(tunes()); }

void checkSound(const eng::ManifestEntry& e) {
    const std::string& kind = e.args[0];
    auto list = [](const std::vector<std::string>& names) {
        std::string s;
        for (const auto& n : names) s += (s.empty() ? "" : ", ") + n;
        return s;
    };
    if (kind == "synth" && !effects().count(e.args[1]))
        throw Failure(e.line, "unknown synth preset '" + e.args[1] + "' (" + list(synthPresets()) + ")");
    if (kind == "tune" && !tunes().count(e.args[1]))
        throw Failure(e.line, "unknown tune preset '" + e.args[1] + "' (" + list(tunePresets()) + ")");
    if (kind == "speak") checkSpeech(e);
}

void makeSound(const eng::ManifestEntry& e, const std::string& path) {
    checkSound(e);
    const std::string& kind = e.args[0];
    const bool tune = kind == "tune";
    Pcm pcm;
    if (kind == "synth")
        pcm.samples = effects().at(e.args[1])();
    else if (tune)
        pcm.samples = tunes().at(e.args[1])();
    else
        pcm = speak(e, path);
    level(pcm, tune ? kTuneLoudness : kLoudness, !tune);
    const std::string ext = extension(e.file);
    if (ext == ".wav") {
        auto bytes = wavBytes(pcm);
        writeFileAtomic(path, bytes.data(), bytes.size());
    } else if (ext == ".ogg" || tune) {
        // A tune is Ogg Vorbis whatever its name says: both of the game's decoders know a file
        // by its content, and Vorbis, unlike MP3, starts and ends on the very sample it was
        // given, so a loop has no gap at its seam.
        writeOgg(e, pcm, tune ? 0.0f : 0.3f, path);
    } else {
        writeMp3(e, pcm, path);
    }
}

} // namespace assetgen
