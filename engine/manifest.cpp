/*
 * Reads manifests, the text lists of a pack's images, sounds and particle files, and checks a pack
 * folder against them. Parser does the line work, and the loaders differ in how they treat
 * mistakes: parseManifest, loadManifest and loadManifestDir return nothing if there was one, while
 * loadPackManifest reports it and keeps the good entries. The helpers that check a line return an
 * error message, where an empty string means success, and Parser::fail adds the place. checkAssets
 * then compares the entries with the files on disk, reading picture sizes from their headers with
 * imageSize.
 */
#include "manifest.h"

#include <algorithm>
#include <charconv>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

#include "host.h"
#include "number.h"

namespace eng {
namespace {

namespace fs = std::filesystem;

constexpr int kMaxImageSide = 4096;

std::string lower(std::string s) {
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return s;
}

// The result keeps its dot and is lower case, so "a.b.PNG" gives ".png"; a name without a dot
// gives an empty string, which matches no kind of entry.
std::string extensionOf(const std::string& file) {
    auto dot = file.rfind('.');
    return dot == std::string::npos ? std::string{} : lower(file.substr(dot));
}

bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\r'; }

// Splits a line into fields; a double-quoted field may hold blanks, \" and \\.
// Returns an error message, or empty when the line splits cleanly.
std::string splitFields(std::string_view line, std::vector<std::string>& fields) {
    size_t i = 0;
    while (true) {
        while (i < line.size() && isBlank(line[i])) ++i;
        if (i == line.size()) return {};
        std::string field;
        if (line[i] == '"') {
            ++i;
            bool closed = false;
            while (i < line.size()) {
                char c = line[i++];
                if (c == '"') { closed = true; break; }
                if (c == '\\' && i < line.size() && (line[i] == '"' || line[i] == '\\')) c = line[i++];
                field += c;
            }
            if (!closed) return "unterminated quote";
            // Refused because "ab"cd would otherwise split silently into two fields.
            if (i < line.size() && !isBlank(line[i])) return "a quoted field must be followed by a blank";
        } else {
            while (i < line.size() && !isBlank(line[i])) {
                if (line[i] == '"') return "a quote inside a field (quote the whole field)";
                field += line[i++];
            }
        }
        fields.push_back(std::move(field));
    }
}

bool parseSize(const std::string& s, int& w, int& h) {
    auto x = s.find('x');
    if (x == std::string::npos) return false;
    const char* end = s.data() + s.size();
    // from_chars takes no leading blank or plus sign, and both numbers must use up their whole
    // part: 640x480 passes, 640x480x2 stops at the second x and fails. 0x10 reads as width 0 and
    // is refused by the range check.
    auto [p1, e1] = std::from_chars(s.data(), s.data() + x, w);
    auto [p2, e2] = std::from_chars(s.data() + x + 1, end, h);
    return e1 == std::errc{} && p1 == s.data() + x && e2 == std::errc{} && p2 == end &&
           w >= 1 && h >= 1 && w <= kMaxImageSide && h <= kMaxImageSide;
}

std::string checkFileName(const std::string& file, ManifestEntry::Kind kind) {
    if (file.empty()) return "empty file name";
    // Entries name files directly in the pack folder; checkAssets joins this name to the folder as
    // it is.
    if (file.find('/') != std::string::npos || file.find('\\') != std::string::npos || file == "." || file == "..")
        return "'" + file + "' is not a plain file name";
    std::string ext = extensionOf(file);
    switch (kind) {
    case ManifestEntry::Kind::Image:
        if (ext != ".png" && ext != ".jpg" && ext != ".jpeg") return "an image must be .png, .jpg or .jpeg: '" + file + "'";
        break;
    case ManifestEntry::Kind::Sound:
        if (ext != ".mp3" && ext != ".ogg" && ext != ".wav") return "a sound must be .mp3, .ogg or .wav: '" + file + "'";
        break;
    case ManifestEntry::Kind::Particles:
        if (ext != ".plist") return "a particle file must be .plist: '" + file + "'";
        break;
    }
    return {};
}

// Collects entries over one or more manifest texts, so a file listed twice is caught across them.
class Parser {
public:
    explicit Parser(std::ostream& errors) : errors_(errors) {}

    // Goes through the text line by line and reports each mistake without stopping. An unindented
    // line starts an entry; an indented one is a drawing op for the image above it. While inImage
    // and skipOps are both set, the ops belong to an image line that failed, and they are dropped
    // without further messages.
    void parse(std::string_view text, const std::string& source) {
        int lineNo = 0;
        bool inImage = false;  // indented lines belong to the image above
        bool skipOps = false;  // ...unless that image line was itself wrong
        size_t pos = 0;
        // A last line without a newline is still read: eol becomes the text size, and pos one more
        // than that, which ends the loop.
        while (pos <= text.size()) {
            size_t eol = text.find('\n', pos);
            if (eol == std::string_view::npos) eol = text.size();
            std::string_view line = text.substr(pos, eol - pos);
            pos = eol + 1;
            ++lineNo;
            size_t first = 0;
            while (first < line.size() && isBlank(line[first])) ++first;
            // Skipped before the flags are touched, so blank and comment lines may stand between
            // an image and its ops. A # counts as a comment only at the start; later in a line it
            // is data.
            if (first == line.size() || line[first] == '#') continue;

            std::vector<std::string> f;
            if (auto e = splitFields(line, f); !e.empty()) {
                fail(source, lineNo, e);
                // The kind of an unsplittable line is unknown, so it is treated as a failed image
                // to avoid an error for each op below it. A bad indented line leaves the flags
                // alone, and the ops after it still reach their image.
                if (first == 0) inImage = skipOps = true;  // its ops, if any, are not checked
                continue;
            }
            if (first > 0) {
                if (!inImage) {
                    if (!skipOps) fail(source, lineNo, "an indented drawing op must follow an image line");
                    continue;
                }
                if (skipOps) continue;
                // back() is the right image here: inImage without skipOps is set only when an
                // image has just been added, and the next unindented entry line clears it.
                entries_.back().drawing.push_back({std::move(f), lineNo});
                continue;
            }
            inImage = false;
            skipOps = false;
            ManifestEntry entry;
            entry.source = source;
            entry.line = lineNo;
            std::string e = parseEntry(f, entry);
            // Runs only for a well-formed entry, so a bad line does not reserve its file name
            // against a later good one.
            if (e.empty()) e = claimName(entry);
            if (!e.empty()) {
                fail(source, lineNo, e);
                // Only an image line can have ops, so an indented line after a failed sound line
                // is still reported.
                skipOps = f[0] == "image";
                inImage = skipOps;
                continue;
            }
            inImage = entry.kind == ManifestEntry::Kind::Image;
            entries_.push_back(std::move(entry));
        }
    }

    bool ok() const { return ok_; }
    std::vector<ManifestEntry> take() { return std::move(entries_); }

    void fail(const std::string& source, int line, const std::string& message) {
        errors_ << source << ":" << line << ": " << message << "\n";
        ok_ = false;
    }

private:
    static std::string parseEntry(const std::vector<std::string>& f, ManifestEntry& entry) {
        const std::string& kind = f[0];
        if (kind == "image") {
            entry.kind = ManifestEntry::Kind::Image;
            if (f.size() != 3) return "want: image FILE WxH";
            if (!parseSize(f[2], entry.width, entry.height))
                return "bad image size '" + f[2] + "' (want WxH, 1 to " + std::to_string(kMaxImageSide) + " pixels)";
        } else if (kind == "sound") {
            entry.kind = ManifestEntry::Kind::Sound;
            // The count is exact, so spoken text with blanks must be quoted to arrive as one
            // field.
            if (f.size() != 4) return "want: sound FILE synth PRESET, sound FILE speak \"TEXT\" or sound FILE tune PRESET";
            if (f[2] != "synth" && f[2] != "speak" && f[2] != "tune")
                return "unknown sound kind '" + f[2] + "' (synth, speak or tune)";
            if (f[3].empty()) return f[2] + " needs a non-empty argument";
        } else if (kind == "particles") {
            entry.kind = ManifestEntry::Kind::Particles;
            if (f.size() < 3) return "want: particles FILE PRESET [KEY=VALUE...]";
            for (size_t k = 3; k < f.size(); ++k) {
                // The first = splits the override: a=b=c is accepted, while =b and a= are refused.
                auto eq = f[k].find('=');
                if (eq == std::string::npos || eq == 0 || eq + 1 == f[k].size())
                    return "bad override '" + f[k] + "' (want KEY=VALUE)";
            }
        } else {
            return "unknown entry '" + kind + "' (image, sound or particles)";
        }
        entry.file = f[1];
        // Drops the fields already stored: "sound a.wav synth x" leaves synth and x, while an
        // image, whose size is parsed above, leaves nothing.
        entry.args.assign(f.begin() + 2 + (entry.kind == ManifestEntry::Kind::Image ? 1 : 0), f.end());
        return checkFileName(entry.file, entry.kind);
    }

    std::string claimName(const ManifestEntry& entry) {
        // try_emplace keeps the first place when the name is known, so the message can point
        // there. Names are compared with case, so A.png and a.png are two files.
        auto [it, fresh] = seen_.try_emplace(entry.file, entry.source + ":" + std::to_string(entry.line));
        if (!fresh) return "'" + entry.file + "' is already listed at " + it->second;
        return {};
    }

    std::ostream& errors_;
    std::vector<ManifestEntry> entries_;
    std::map<std::string, std::string> seen_;  // file -> where it was first listed
    bool ok_ = true;
};

std::optional<std::string> readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::nullopt;
    std::ostringstream s;
    s << in.rdbuf();
    // An empty file yields an empty string, not a failure: copying no characters sets the fail bit
    // on s, and only the input stream is tested.
    if (in.bad()) return std::nullopt;
    return s.str();
}

} // namespace

std::optional<std::vector<ManifestEntry>> parseManifest(std::string_view text, const std::string& source,
                                                        std::ostream& errors) {
    Parser p(errors);
    p.parse(text, source);
    if (!p.ok()) return std::nullopt;
    return p.take();
}

std::optional<std::vector<ManifestEntry>> loadManifest(const std::string& path, std::ostream& errors) {
    auto text = readFile(path);
    if (!text) {
        errors << path << ":0: cannot read the file\n";
        return std::nullopt;
    }
    return parseManifest(*text, path, errors);
}

std::vector<ManifestEntry> loadPackManifest(const std::string& path, std::ostream& errors) {
    auto text = readFile(path);
    if (!text) {
        errors << kAppName << ": " << path << ": cannot be read, so only the general image size limit holds\n";
        return {};
    }
    // Mistakes are collected first so that each can be printed with the app's name and a note.
    // ok() is not asked: what parsed well is returned, and of two entries with one name the first
    // stays.
    std::ostringstream mistakes;
    Parser p(mistakes);
    p.parse(*text, path);
    std::istringstream lines(mistakes.str());
    for (std::string line; std::getline(lines, line);) errors << kAppName << ": " << line << "; the line is left out\n";
    return p.take();
}

std::optional<std::vector<ManifestEntry>> loadManifestDir(const std::string& dir, std::ostream& errors) {
    std::vector<fs::path> files;
    std::error_code ec;
    // increment(ec) reports a failure through ec where ++it would throw; the loop then stops and
    // the check below refuses the directory.
    for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec))
        if (it->path().extension() == ".txt" && it->is_regular_file()) files.push_back(it->path());
    if (ec) {
        errors << dir << ":0: cannot read the directory\n";
        return std::nullopt;
    }
    // Directory order is unspecified. Sorting fixes the order of the entries and which of two
    // duplicates, found across files by the one shared Parser, is called the second.
    std::sort(files.begin(), files.end());
    Parser p(errors);
    for (const fs::path& file : files) {
        auto text = readFile(file.string());
        if (!text) p.fail(file.string(), 0, "cannot read the file");
        else p.parse(*text, file.string());
    }
    if (!p.ok()) return std::nullopt;
    return p.take();
}

std::optional<std::pair<int, int>> imageFileSize(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return imageSize(in);
}

// Reads only as much of the header as it needs; a stream that failed to open fails at the first
// read and gives nullopt.
std::optional<std::pair<int, int>> imageSize(std::istream& in) {
    auto byte = [&in]() -> int { char c; return in.get(c) ? static_cast<unsigned char>(c) : -1; };
    // The two declarators run in order, so the high byte is read first; calling byte() twice in
    // one expression would leave the order open. -1 marks the end of the data.
    auto be16 = [&byte]() { int a = byte(), b = byte(); return a < 0 || b < 0 ? -1 : a << 8 | b; };
    unsigned char head[24] = {};
    if (!in.read(reinterpret_cast<char*>(head), 2)) return std::nullopt;
    if (head[0] == 0x89 && head[1] == 'P') {
        // PNG: the signature, then the IHDR chunk with width and height, big-endian.
        if (!in.read(reinterpret_cast<char*>(head) + 2, 22)) return std::nullopt;
        static const unsigned char sig[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
        if (!std::equal(sig, sig + 8, head) || std::string_view(reinterpret_cast<char*>(head) + 12, 4) != "IHDR")
            return std::nullopt;
        // The signature takes 8 bytes, the chunk length 4 and its name 4, so the width starts at
        // 16 and the height at 20. Bytes 0, 0, 2, 128 give 640.
        auto be32 = [&head](int at) { return head[at] << 24 | head[at + 1] << 16 | head[at + 2] << 8 | head[at + 3]; };
        return std::pair{be32(16), be32(20)};
    }
    if (head[0] != 0xff || head[1] != 0xd8) return std::nullopt;
    // JPEG: walk the marker segments to the first start-of-frame, which holds the size.
    while (in) {
        int m = byte();
        if (m != 0xff) return std::nullopt;
        while (m == 0xff) m = byte();
        if (m < 0) return std::nullopt;
        if (m == 0x01 || (m >= 0xd0 && m <= 0xd7)) continue;  // markers without a length
        int len = be16();
        if (len < 2) return std::nullopt;
        // 0xc0 to 0xcf are the start-of-frame markers except for three: 0xc4 (Huffman tables),
        // 0xc8 (reserved) and 0xcc (arithmetic coding conditioning).
        bool sof = m >= 0xc0 && m <= 0xcf && m != 0xc4 && m != 0xc8 && m != 0xcc;
        if (sof) {
            byte();  // sample precision
            // The frame header stores the height before the width; the returned pair has the width
            // first.
            int h = be16(), w = be16();
            if (h <= 0 || w <= 0) return std::nullopt;
            return std::pair{w, h};
        }
        // The length counts its own two bytes, already read, so a segment of length 17 has 15 left
        // to skip. A length below 2 was refused above, as it would seek backwards.
        in.seekg(len - 2, std::ios::cur);
    }
    return std::nullopt;
}

// Returns 0 when everything matches and 1 otherwise, after listing each problem and not just the
// first.
int checkAssets(const std::string& dir, const std::vector<ManifestEntry>& manifest, std::ostream& out) {
    std::error_code ec;
    if (!fs::is_directory(dir, ec)) {
        out << dir << ": not a directory\n";
        return 1;
    }
    // Without this an empty manifest would pass, as there would be nothing to find wrong.
    if (manifest.empty()) {
        out << "the manifest lists no files: nothing to check against\n";
        return 1;
    }
    int problems = 0;
    // `folder` holds the pictures at `scale` pixels per manifest pixel: the pack itself at 1, its
    // 2x/ (when it has one) at 2, which holds only images.
    auto check = [&](const std::string& folder, int scale) {
        for (const ManifestEntry& e : manifest) {
            if (scale != 1 && e.kind != ManifestEntry::Kind::Image) continue;
            fs::path path = fs::path(dir) / folder / e.file;
            std::string problem;
            if (!fs::is_regular_file(path, ec)) {
                problem = "missing";
            } else if (fs::file_size(path, ec) == 0) {
                problem = "empty";
            } else if (e.kind == ManifestEntry::Kind::Image) {
                auto size = imageFileSize(path.string());
                // An entry of 100x50 must be 200x100 in 2x/. parseSize caps a side at 4096, so the
                // product stays far inside an int.
                const int w = e.width * scale, h = e.height * scale;
                if (!size) problem = "not a PNG or JPEG image";
                else if (size->first != w || size->second != h)
                    problem = std::to_string(size->first) + "x" + std::to_string(size->second) + " pixels, the manifest says " +
                              std::to_string(w) + "x" + std::to_string(h) + (scale == 1 ? "" : " at 2x");
            }
            if (!problem.empty()) {
                out << (folder.empty() ? "" : folder + "/") << e.file << ": " << problem << "\n";
                ++problems;
            }
        }
    };
    check("", 1);
    // The 2x folder is optional, but once it exists each image of the manifest must be in it.
    if (fs::is_directory(fs::path(dir) / "2x", ec)) check("2x", 2);
    if (problems > 0) return 1;
    out << manifest.size() << " files, all present\n";
    return 0;
}

} // namespace eng
