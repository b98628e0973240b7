// The file formats of the pack's sounds: WAV, Ogg Vorbis (libvorbis) and MP3 (lame).
#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <vorbis/vorbisenc.h>

#include "assetgen.h"
#include "sound.h"

namespace assetgen {

// Lays out a 44-byte header and then 16-bit mono samples, two bytes each. The buffer is sized once
// and `at` walks through it unchecked, so the tags and puts must add up to exactly 44 + data
// bytes. One second at 44100 Hz gives data = 88200 and a RIFF size of 88236.
std::vector<unsigned char> wavBytes(const Pcm& pcm) {
    const uint32_t data = static_cast<uint32_t>(pcm.samples.size() * 2);
    std::vector<unsigned char> b(44 + data);
    unsigned char* at = b.data();
    auto tag = [&at](const char* t) { std::memcpy(at, t, 4), at += 4; };
    // Shifting writes the low byte first, as WAV wants, whatever the byte order of the host.
    auto put = [&at](uint32_t v, int bytes) { for (int k = 0; k < bytes; ++k) *at++ = static_cast<unsigned char>(v >> (8 * k)); };
    tag("RIFF"), put(36 + data, 4), tag("WAVE"), tag("fmt "), put(16, 4);
    put(1, 2), put(1, 2);  // PCM, mono
    put(static_cast<uint32_t>(pcm.rate), 4), put(static_cast<uint32_t>(pcm.rate) * 2, 4), put(2, 2), put(16, 2);
    tag("data"), put(data, 4);
    // Clamping comes first so the product fits 16 bits: 1.5 becomes 32767 and -1.0 becomes -32767.
    for (float v : pcm.samples) put(static_cast<uint16_t>(static_cast<int16_t>(std::lround(std::clamp(v, -1.0f, 1.0f) * 32767))), 2);
    return b;
}

std::vector<unsigned char> oggBytes(const Pcm& pcm, float quality, uint32_t serial) {
    vorbis_info vi;
    vorbis_info_init(&vi);
    // A rate or quality the encoder refuses gives an empty result. Only `vi` is set up by now, so
    // it alone is cleared.
    if (vorbis_encode_init_vbr(&vi, 1, pcm.rate, quality) != 0) {
        vorbis_info_clear(&vi);
        return {};
    }
    vorbis_comment vc;
    vorbis_comment_init(&vc);
    vorbis_dsp_state vd;
    vorbis_block vb;
    vorbis_analysis_init(&vd, &vi);
    vorbis_block_init(&vd, &vb);
    ogg_stream_state os;
    ogg_stream_init(&os, static_cast<int>(serial));  // a fixed serial keeps the file the same from build to build
    std::vector<unsigned char> out;
    ogg_page og;
    auto flushPages = [&](bool force) {
        // A flush also emits a part-filled page; pageout waits until enough data has gathered.
        while (force ? ogg_stream_flush(&os, &og) : ogg_stream_pageout(&os, &og)) {
            out.insert(out.end(), og.header, og.header + og.header_len);
            out.insert(out.end(), og.body, og.body + og.body_len);
        }
    };
    ogg_packet header, comments, codebooks;
    vorbis_analysis_headerout(&vd, &vc, &header, &comments, &codebooks);
    ogg_stream_packetin(&os, &header);
    ogg_stream_packetin(&os, &comments);
    ogg_stream_packetin(&os, &codebooks);
    // Vorbis audio must begin on a fresh page, so the three headers are forced out first.
    flushPages(true);
    const size_t chunk = 1024;
    // The exit is at the bottom, so a last pass with count 0 reaches the encoder: 2500 samples go
    // in as 1024, 1024, 452, 0.
    for (size_t at = 0;; at += chunk) {
        size_t count = at < pcm.samples.size() ? std::min(chunk, pcm.samples.size() - at) : 0;
        if (count > 0) {
            float** buffer = vorbis_analysis_buffer(&vd, static_cast<int>(count));
            std::copy_n(pcm.samples.begin() + at, count, buffer[0]);
        }
        vorbis_analysis_wrote(&vd, static_cast<int>(count));  // 0 marks the end
        while (vorbis_analysis_blockout(&vd, &vb) == 1) {
            vorbis_analysis(&vb, nullptr);
            vorbis_bitrate_addblock(&vb);
            ogg_packet op;
            while (vorbis_bitrate_flushpacket(&vd, &op)) {
                ogg_stream_packetin(&os, &op);
                flushPages(false);
            }
        }
        if (count == 0) break;
    }
    flushPages(true);
    // Teardown runs backwards, since the block refers to `vd` and `vd` to `vi`.
    ogg_stream_clear(&os);
    vorbis_block_clear(&vb);
    vorbis_dsp_clear(&vd);
    vorbis_comment_clear(&vc);
    vorbis_info_clear(&vi);
    return out;
}

void writeMp3(const eng::ManifestEntry& e, const Pcm& pcm, const std::string& path) {
    // Both temporary files sit beside the target, so the rename stays within one directory.
    std::string wav = path + ".tmp-in.wav", mp3 = path + ".tmp.mp3";
    auto bytes = wavBytes(pcm);
    writeFileAtomic(wav, bytes.data(), bytes.size());
    // Mono, variable bit rate: a short effect or a spoken line costs a few kilobytes. The file's
    // rate is the MP3 rate at or below the sound's own.
    const char* rate = pcm.rate >= 48000 ? "48" : pcm.rate >= 44100 ? "44.1" : "32";
    bool ok = runProgram({"lame", "--quiet", "--noreplaygain", "-m", "m", "-V", "6", "--resample", rate, wav, mp3});
    std::filesystem::remove(wav);
    std::error_code ec;
    // The target is replaced only after a successful encode; a rename error lands in `ec` and
    // joins the failure path below.
    if (ok) std::filesystem::rename(mp3, path, ec);
    if (!ok || ec) {
        std::filesystem::remove(mp3, ec);
        throw Failure(e.line, "lame could not encode the MP3 (is lame installed?)");
    }
}

} // namespace assetgen
