// tidyhome-assetgen MANIFEST_DIR OUT_DIR: turns the asset manifest into the asset pack.
//
// Every entry is checked before anything is made; a mistake prints "FILE:LINE: message" and the
// run fails. Files are made on a few threads. The pack remembers what each file was made from
// (.assetgen-cache), so a later run remakes only entries that changed, or all of them when the
// generator itself changed. Files of the pack that the manifest no longer lists are removed.
// Every image is drawn twice from the same ops: at 1x into OUT_DIR/NAME (the manifest's size in
// pixels) and at 2x into OUT_DIR/2x/NAME (twice the pixels each way), for dense screens.
// manifest.txt, all manifest files in one, is written last, and only when everything was made.
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <mutex>
#include <sstream>
#include <thread>

#include "assetgen.h"

// Under AddressSanitizer: fontconfig and pango keep their caches until the process ends, which
// the leak check would report on every run; the generator is a short-lived build tool.
extern "C" const char* __asan_default_options() { return "detect_leaks=0"; }

namespace fs = std::filesystem;
using eng::ManifestEntry;

namespace {

const char* kCacheName = ".assetgen-cache";
const char* kDoubleDir = "2x";  // the 2x pictures, under the same names

uint64_t fnv(std::string_view data, uint64_t h = 1469598103934665603ull) {
    for (unsigned char c : data) h = (h ^ c) * 1099511628211ull;
    return h;
}

std::string readAll(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// Everything an entry's file is made from, as text.
std::string describe(const ManifestEntry& e, const std::vector<assetgen::DrawOp>& ops) {
    std::ostringstream s;
    s.precision(17);
    auto paint = [&s](const assetgen::Paint& p) {
        s << " paint " << static_cast<int>(p.type) << ' ' << p.colour.r << ' ' << p.colour.g << ' ' << p.colour.b << ' '
          << p.colour.a << ' ' << p.x1 << ' ' << p.y1 << ' ' << p.x2 << ' ' << p.y2 << ' ' << p.radius;
        for (const auto& st : p.stops)
            s << ' ' << st.offset << ':' << st.colour.r << ',' << st.colour.g << ',' << st.colour.b << ',' << st.colour.a;
    };
    s << static_cast<int>(e.kind) << '\n' << e.file << '\n' << e.width << 'x' << e.height << '\n';
    for (const auto& a : e.args) s << a << '\x1f';
    for (const auto& op : ops) {
        s << '\n' << op.name;
        for (double n : op.numbers) s << ' ' << n;
        paint(op.paint);
        s << " text " << op.text;
    }
    return s.str();
}

struct Problem {
    std::string source;
    int line;
    std::string message;
};

void report(const std::vector<Problem>& problems) {
    for (const Problem& p : problems) std::cerr << p.source << ":" << p.line << ": " << p.message << "\n";
}

std::vector<fs::path> manifestFiles(const fs::path& dir) {
    std::vector<fs::path> files;
    for (const auto& f : fs::directory_iterator(dir))
        if (f.path().extension() == ".txt" && f.is_regular_file()) files.push_back(f.path());
    std::sort(files.begin(), files.end());
    return files;
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::cerr << "usage: tidyhome-assetgen MANIFEST_DIR OUT_DIR\n";
        return 2;
    }
    const fs::path manifestDir = argv[1], outDir = argv[2];
    auto start = std::chrono::steady_clock::now();

    auto manifest = eng::loadManifestDir(manifestDir.string(), std::cerr);
    if (!manifest) return 1;

    // Check every entry before making anything.
    std::set<std::string> images;
    for (const ManifestEntry& e : *manifest)
        if (e.kind == ManifestEntry::Kind::Image) images.insert(e.file);
    std::vector<Problem> problems;
    std::vector<std::vector<assetgen::DrawOp>> drawings(manifest->size());  // by entry
    for (size_t i = 0; i < manifest->size(); ++i) {
        const ManifestEntry& e = (*manifest)[i];
        if (e.kind == ManifestEntry::Kind::Image) {
            std::vector<assetgen::Mistake> mistakes;
            drawings[i] = assetgen::parseDrawing(e, mistakes);
            for (const auto& m : mistakes) problems.push_back({e.source, m.line, m.message});
        }
        try {
            if (e.kind == ManifestEntry::Kind::Sound) assetgen::checkSound(e);
            if (e.kind == ManifestEntry::Kind::Particles) assetgen::checkParticles(e, images);
        } catch (const assetgen::Failure& f) {
            problems.push_back({e.source, f.line ? f.line : e.line, f.what()});
        }
    }
    if (!problems.empty()) {
        report(problems);
        return 1;
    }

    std::error_code ec;
    fs::create_directories(outDir / kDoubleDir, ec);
    if (ec) {
        std::cerr << outDir.string() << ":0: cannot make the directory: " << ec.message() << "\n";
        return 1;
    }

    // What was made before, and from what; the generator's own bytes are part of every key.
    const uint64_t self = fnv(readAll("/proc/self/exe"));
    const fs::path cachePath = outDir / kCacheName;
    const bool ourPack = fs::exists(cachePath);
    std::map<std::string, std::string> cache;  // file -> key
    {
        std::ifstream in(cachePath);
        std::string key, file;
        while (std::getline(in, key, '\t') && std::getline(in, file)) cache[file] = key;
    }
    std::map<std::string, std::string> keys;
    std::vector<size_t> work;  // entries to make
    for (size_t i = 0; i < manifest->size(); ++i) {
        const ManifestEntry& e = (*manifest)[i];
        keys[e.file] = std::to_string(fnv(describe(e, drawings[i]), self));
        const bool image = e.kind == ManifestEntry::Kind::Image;
        if (cache[e.file] != keys[e.file] || !fs::is_regular_file(outDir / e.file) ||
            (image && !fs::is_regular_file(outDir / kDoubleDir / e.file)))
            work.push_back(i);
    }
    // manifest.txt goes when anything is remade: a failed run then leaves the build out of date.
    fs::remove(outDir / "manifest.txt", ec);

    std::atomic<size_t> next{0};
    std::mutex mutex;
    std::set<std::string> failed;
    auto worker = [&] {
        for (size_t i; (i = next++) < work.size();) {
            const ManifestEntry& e = (*manifest)[work[i]];
            std::string path = (outDir / e.file).string();
            try {
                switch (e.kind) {
                case ManifestEntry::Kind::Image:
                    assetgen::makeImage(e, drawings[work[i]], 1, path);
                    assetgen::makeImage(e, drawings[work[i]], 2, (outDir / kDoubleDir / e.file).string());
                    break;
                case ManifestEntry::Kind::Sound: assetgen::makeSound(e, path); break;
                case ManifestEntry::Kind::Particles: assetgen::makeParticles(e, path); break;
                }
            } catch (const assetgen::Failure& f) {
                std::lock_guard lock(mutex);
                problems.push_back({e.source, f.line ? f.line : e.line, f.what()});
                failed.insert(e.file);
            } catch (const std::exception& x) {
                std::lock_guard lock(mutex);
                problems.push_back({e.source, e.line, x.what()});
                failed.insert(e.file);
            }
        }
    };
    size_t threads = std::clamp<size_t>(std::thread::hardware_concurrency(), 1, 8);
    std::vector<std::thread> pool;
    for (size_t t = 1; t < std::min(threads, work.size()); ++t) pool.emplace_back(worker);
    worker();
    for (auto& t : pool) t.join();

    // Files the manifest no longer lists leave the pack (only in a pack this tool made).
    if (ourPack) {
        for (const auto& f : fs::directory_iterator(outDir))
            if (f.is_regular_file() && !keys.count(f.path().filename().string()) && f.path() != cachePath)
                fs::remove(f.path(), ec);
        for (const auto& f : fs::directory_iterator(outDir / kDoubleDir))
            if (f.is_regular_file() && !images.count(f.path().filename().string())) fs::remove(f.path(), ec);
    }

    {
        std::ofstream out(cachePath, std::ios::trunc);
        for (const auto& [file, key] : keys)
            if (!failed.count(file)) out << key << '\t' << file << '\n';
    }
    if (!problems.empty()) {
        std::sort(problems.begin(), problems.end(),
                  [](const Problem& a, const Problem& b) { return std::tie(a.source, a.line) < std::tie(b.source, b.line); });
        report(problems);
        return 1;
    }

    std::string combined;
    for (const fs::path& f : manifestFiles(manifestDir))
        combined += "# ---- " + f.filename().string() + " ----\n" + readAll(f) + "\n";
    try {
        assetgen::writeFileAtomic((outDir / "manifest.txt").string(), combined.data(), combined.size());
    } catch (const assetgen::Failure& f) {
        std::cerr << outDir.string() << ":0: " << f.what() << "\n";
        return 1;
    }
    double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    std::printf("asset pack: %zu files, %zu made, in %.1f s\n", manifest->size(), work.size(), seconds);
    return 0;
}
