// Spoken lines, each in the voice of its language (the language is in the file's name, as the
// game looks it up: "all done.de.mp3"): the words said a little slowly, then sung into a wide,
// warm melody by rubberband with the voice's own formants, and brightened by playing it a shade
// faster.
#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>

#include "assetgen.h"
#include "engine/assets.h"
#include "sound.h"

namespace assetgen {
namespace {

// What the voice says, and the melody laid over it: semitones above the voice's own pitch at
// evenly spaced points from the first sound to the last.
struct Line {
    std::string words;
    std::vector<double> melody;
};

// "Well done! [4 3 10 2]": the words, then the melody in brackets.
Line parseLine(const eng::ManifestEntry& e) {
    const std::string& text = e.args[1];
    auto open = text.rfind('[');
    if (open == std::string::npos || text.back() != ']')
        throw Failure(e.line, "want a melody after the words: speak \"TEXT [SEMITONES...]\"");
    Line line{text.substr(0, open), {}};
    while (!line.words.empty() && line.words.back() == ' ') line.words.pop_back();
    std::istringstream in(text.substr(open + 1, text.size() - open - 2));
    std::string field;
    while (in >> field) {
        size_t used = 0;
        double v = 0;
        try {
            v = std::stod(field, &used);
        } catch (const std::exception&) {
        }
        if (used != field.size() || std::abs(v) > 12)
            throw Failure(e.line, "bad melody point '" + field + "' (semitones, -12 to 12)");
        line.melody.push_back(v);
    }
    if (line.words.empty() || line.melody.size() < 2)
        throw Failure(e.line, "want words and at least two melody points: speak \"TEXT [SEMITONES...]\"");
    return line;
}

// Reads a 16-bit PCM WAV file (what festival and rubberband write) as mono samples.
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

// Each language's voice: the best Debian has for it, female like the English one, speaking a
// little slower than it would (small children follow a slower line). A command that reads the
// words from the text file "%t" and writes a 16-bit WAV file "%w".
struct Voice {
    std::string language;  // "en": the plain names
    std::string packages;  // named when the voice cannot speak
    std::vector<std::string> command;
};

std::vector<std::string> espeak(const std::string& voice) {
    return {"espeak-ng", "-v", voice, "-s", "125", "-f", "%t", "-w", "%w"};
}

const std::vector<Voice>& voices() {
    static const std::vector<Voice> all = {
        // Festival's HTS voice at 32 kHz, at 0.72 of its pace.
        {"en", "festival and festvox-us-slt-hts",
         {"text2wave", "-eval",
          "(begin (voice_cmu_us_slt_arctic_hts) (set! hts_engine_params (append hts_engine_params '((\"-r\" 0.72)))))",
          "%t", "-o", "%w"}},
        // Festival's Italian diphone voice (16 kHz, recorded speech), stretched to the same pace.
        {"it", "festival and festvox-italp16k",
         {"text2wave", "-eval", "(begin (voice_lp_diphone) (Parameter.set 'Duration_Stretch 1.3))", "%t", "-o", "%w"}},
        // No Festival voice speaks these: espeak-ng's female voice (22 kHz).
        {"de", "espeak-ng", espeak("de+f3")},
        {"es", "espeak-ng", espeak("es+f3")},
        {"fr", "espeak-ng", espeak("fr+f3")},
        {"pt", "espeak-ng", espeak("pt-br+f3")},
    };
    return all;
}

const Voice& voiceFor(const eng::ManifestEntry& e) {
    const std::string language = eng::languageOfFile(e.file);
    for (const Voice& v : voices())
        if (v.language == language) return v;
    std::string known;
    for (const Voice& v : voices()) known += (known.empty() ? "" : ", ") + v.language;
    throw Failure(e.line, "no voice speaks '" + language + "' (" + known + ")");
}

// Played this much faster than it was made, the voice sounds a shade younger and brighter:
// pitch and formants rise by a semitone and a half, the line gets 9 % shorter.
const double kBrighten = std::pow(2.0, 1.5 / 12);

} // namespace

void checkSpeech(const eng::ManifestEntry& e) {
    parseLine(e);
    voiceFor(e);
}

Pcm speak(const eng::ManifestEntry& e, const std::string& scratch) {
    const Line line = parseLine(e);
    const std::string textFile = scratch + ".tmp.txt", rawFile = scratch + ".tmp-voice.wav",
                      wordsFile = scratch + ".tmp-words.wav", mapFile = scratch + ".tmp-melody.txt",
                      sungFile = scratch + ".tmp-sung.wav";
    auto cleanUp = [&] {
        for (const auto& f : {textFile, rawFile, wordsFile, mapFile, sungFile}) std::filesystem::remove(f);
    };
    { std::ofstream(textFile) << line.words << "\n"; }
    const Voice& voice = voiceFor(e);
    std::vector<std::string> command = voice.command;
    for (std::string& arg : command) arg = arg == "%t" ? textFile : arg == "%w" ? rawFile : arg;
    bool ok = runProgram(command);
    auto pcm = ok ? readWav(rawFile) : std::nullopt;
    if (!pcm) {
        cleanUp();
        throw Failure(e.line, "the voice could not speak \"" + line.words + "\" (it needs " + voice.packages + ")");
    }
    // Trim the silence around the words, keeping a short breath at each end.
    auto loud = [](float v) { return std::abs(v) > 0.01f; };
    auto& s = pcm->samples;
    auto first = std::find_if(s.begin(), s.end(), loud);
    auto last = std::find_if(s.rbegin(), s.rend(), loud).base();
    if (first >= last) {
        cleanUp();
        throw Failure(e.line, "the voice said nothing for \"" + line.words + "\"");
    }
    size_t margin = static_cast<size_t>(pcm->rate / 50);
    size_t a = static_cast<size_t>(std::max<ptrdiff_t>(0, first - s.begin() - static_cast<ptrdiff_t>(margin)));
    size_t z = std::min(s.size(), static_cast<size_t>(last - s.begin()) + margin);
    s = std::vector<float>(s.begin() + static_cast<ptrdiff_t>(a), s.begin() + static_cast<ptrdiff_t>(z));
    auto bytes = wavBytes(*pcm);
    writeFileAtomic(wordsFile, bytes.data(), bytes.size());
    {
        std::ofstream map(mapFile);
        for (size_t k = 0; k < line.melody.size(); ++k)
            map << (s.size() - 1) * k / (line.melody.size() - 1) << ' ' << line.melody[k] << '\n';
    }
    ok = runProgram({"rubberband", "-q", "-3", "--formant", "--pitchmap", mapFile, wordsFile, sungFile});
    auto sung = ok ? readWav(sungFile) : std::nullopt;
    cleanUp();
    if (!sung) throw Failure(e.line, "rubberband could not shape \"" + line.words + "\" (is rubberband-cli installed?)");
    sung->rate = static_cast<int>(std::lround(sung->rate * kBrighten));
    return *sung;
}

} // namespace assetgen
