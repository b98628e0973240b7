/*
 * Gives tests a real director and texture cache over a temporary asset folder and a decoder that
 * makes up its pictures. addImage creates an empty file and registers its size under the same full
 * path, which is the key decodeFile looks up. The services share one trace, stamped with the
 * director's time and kept in a temporary file that traceText reads back.
 */
#include "tests/support/test_engine.h"

#include <filesystem>
#include <fstream>

namespace testing_engine {

std::optional<eng::Image> FakeDecoder::decodeFile(const std::string& path) {
    auto it = sizes.find(path);
    if (it == sizes.end()) return std::nullopt;
    eng::Image img;
    img.width = it->second.first;
    img.height = it->second.second;
    img.rgba.assign(size_t(img.width) * img.height * 4, 255);
    return img;
}

std::optional<eng::Image> FakeDecoder::decodeMemory(const std::vector<uint8_t>& bytes) {
    if (bytes.empty()) return std::nullopt;
    eng::Image img;
    img.width = img.height = 2;
    img.rgba.assign(16, 255);
    return img;
}

static std::string makeTempDir() {
    std::string templ = (std::filesystem::temp_directory_path() / "tidyhome-test-XXXXXX").string();
    // mkdtemp overwrites the X's in place, so it needs this writable buffer.
    return mkdtemp(templ.data());
}

TestPack::TestPack() : dir(makeTempDir()), assets(dir) {}

TestPack::~TestPack() {
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
}

TestServices::TestServices()
    : traceFile(std::tmpfile()),
      trace(traceFile, [this] { return director.time(); }),
      engine{assets, textures, audio, store, links, ads, random, director, &trace} {
    director.setTrace(&trace);
    textures.watch(director);
    store.setTrace(&trace);
    links.setTrace(&trace);
    ads.setTrace(&trace);
}

TestServices::~TestServices() {
    // The director holds a pointer to the trace, so it ends while the trace's file is still open.
    director.end();
    std::fclose(traceFile);
}

void TestPack::addImage(const std::string& file, int w, int h) {
    addFile(file);
    decoder.sizes[(std::filesystem::path(dir) / file).string()] = {w, h};
}

void TestPack::addFile(const std::string& file, const std::string& content) {
    std::ofstream(std::filesystem::path(dir) / file, std::ios::binary) << content;
}

void TestServices::frames(int n) {
    for (int i = 0; i < n; ++i) director.tick(eng::kFrameSeconds);
}

std::string TestServices::traceText() {
    std::fflush(traceFile);
    std::rewind(traceFile);
    std::string out;
    char buf[4096];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, traceFile)) > 0) out.append(buf, n);
    // Reading moved the position, so return to the end for later trace lines to append.
    std::fseek(traceFile, 0, SEEK_END);
    return out;
}

} // namespace testing_engine
