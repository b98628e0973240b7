#pragma once
// JPEGs that are cheap to store and dear to decode, made for the tests.
#include <algorithm>
#include <cstdint>
#include <string>

// Writes bits from the most significant one, as JPEG's entropy-coded data wants them.
struct JpegBits {
    std::string bytes;
    uint32_t acc = 0;
    int n = 0;
    void put(uint32_t value, int count) {
        for (int i = count - 1; i >= 0; --i) {
            acc = acc << 1 | ((value >> i) & 1);
            if (++n == 8) flushByte();
        }
    }
    void flushByte() {
        bytes += char(acc);
        if (uint8_t(acc) == 0xff) bytes += '\0';  // stuffed
        acc = 0;
        n = 0;
    }
    std::string finish() {  // pads the last byte with ones
        while (n != 0) put(1, 1);
        return bytes;
    }
};

// A progressive grey JPEG of w x h pixels with `scans` scans that decoders accept: one DC scan,
// then AC scans of a few bytes each (one run of empty blocks), each a pass over every block.
inline std::string jpegScanBomb(int w, int h, int scans) {
    auto be16 = [](int v) { return std::string{char(v >> 8), char(v)}; };
    auto segment = [&](uint8_t marker, const std::string& body) {
        return std::string{char(0xff), char(marker)} + be16(int(body.size()) + 2) + body;
    };
    const int blocks = ((w + 7) / 8) * ((h + 7) / 8);
    std::string dcCounts(16, '\0'), acCounts(16, '\0'), acSymbols;
    dcCounts[0] = 1;   // one DC code, "0": difference category 0
    acCounts[3] = 15;  // fifteen 4-bit AC codes: the end-of-band runs EOB0..EOB14
    for (int r = 0; r < 15; ++r) acSymbols += char(r << 4);
    std::string jpeg = "\xff\xd8";
    jpeg += segment(0xdb, std::string(1, '\0') + std::string(64, '\1'));
    jpeg += segment(0xc2, std::string(1, 8) + be16(h) + be16(w) + std::string{1, 1, 0x11, 0});
    jpeg += segment(0xc4, std::string(1, 0x00) + dcCounts + std::string(1, '\0'));
    jpeg += segment(0xc4, std::string(1, 0x10) + acCounts + acSymbols);
    JpegBits dc;
    for (int b = 0; b < blocks; ++b) dc.put(0, 1);
    jpeg += segment(0xda, std::string{1, 1, 0, 0, 0, 0}) + dc.finish();
    JpegBits ac;  // every block of the band empty, in runs of at most 32767
    for (int left = blocks; left > 0;) {
        int run = std::min(left, 32767), r = 0;
        while ((2 << r) <= run) ++r;
        ac.put(uint32_t(r), 4);
        ac.put(uint32_t(run - (1 << r)), r);
        left -= run;
    }
    // The band's first scan (its low bit left for later), then its refinement again and again:
    // a refinement looks at every coefficient of every block.
    const std::string acData = ac.finish();
    if (scans > 1) jpeg += segment(0xda, std::string{1, 1, 0, 1, 63, 0x01}) + acData;
    const std::string refinement = segment(0xda, std::string{1, 1, 0, 1, 63, 0x10}) + acData;
    for (int s = 2; s < scans; ++s) jpeg += refinement;
    return jpeg + "\xff\xd9";
}

