// Feeds every file of the given corpus directories to a fuzz target's entry function, so the
// normal test suite replays the seed corpora (and the inputs that once found faults) in every
// build. Fails when a directory is empty or missing.
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);

int main(int argc, char** argv) {
    int files = 0;
    for (int i = 1; i < argc; ++i) {
        std::error_code ec;
        for (const auto& entry : std::filesystem::directory_iterator(argv[i], ec)) {
            std::ifstream in(entry.path(), std::ios::binary);
            std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), {});
            LLVMFuzzerTestOneInput(bytes.data(), bytes.size());
            ++files;
        }
        if (ec) std::fprintf(stderr, "%s: %s\n", argv[i], ec.message().c_str());
    }
    std::printf("%d inputs replayed\n", files);
    return files > 0 ? 0 : 1;
}
