#pragma once
// What a JPEG will cost its decoder, read from its markers before it is decoded.
#include <cstdint>
#include <span>

namespace eng {

/// The most scans (start-of-scan markers) a JPEG may hold and still be decoded. Encoders write 1
/// (baseline) to about a dozen (libjpeg's progressive script writes 10 for colour); each scan is
/// a pass over all of the picture's blocks, so a file of thousands of tiny repeated scans stalls
/// a frame for seconds (10,000 over a 1408 x 822 background: 4 s), while 64 passes over the
/// largest picture allowed (4096 x 4096) take under half a second.
inline constexpr int kMaxJpegScans = 64;

/// The number of scans in the JPEG file `bytes`, counted by walking its marker segments and
/// skipping each scan's entropy-coded data, without decoding; 0 when `bytes` is not a JPEG. It
/// stops at the end-of-image marker, at the end of the bytes or at a broken segment.
int jpegScanCount(std::span<const uint8_t> bytes);

} // namespace eng
