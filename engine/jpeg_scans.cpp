#include "jpeg_scans.h"

#include <cstring>

namespace eng {

int jpegScanCount(std::span<const uint8_t> bytes) {
    const uint8_t* b = bytes.data();
    const size_t n = bytes.size();
    if (n < 4 || b[0] != 0xff || b[1] != 0xd8) return 0;
    int scans = 0;
    size_t i = 2;
    while (i + 1 < n) {
        if (b[i] != 0xff) return scans;  // not a marker where one must be
        const uint8_t marker = b[i + 1];
        if (marker == 0xff) {  // a fill byte before the marker
            ++i;
            continue;
        }
        i += 2;
        if (marker == 0xd9) return scans;                                     // end of image
        if (marker == 0x01 || (marker >= 0xd0 && marker <= 0xd7)) continue;  // no length
        if (i + 2 > n) return scans;
        const size_t length = size_t(b[i]) << 8 | b[i + 1];
        if (length < 2) return scans;
        i += length;
        if (marker != 0xda) continue;
        ++scans;
        // The scan's data runs to the next marker: a 0xff that is not a stuffed 0xff 0x00, a
        // restart marker or a fill byte.
        while (i < n) {
            const void* ff = std::memchr(b + i, 0xff, n - i);
            if (!ff) return scans;
            i = size_t(static_cast<const uint8_t*>(ff) - b);
            if (i + 1 >= n) return scans;
            const uint8_t next = b[i + 1];
            if (next == 0x00 || (next >= 0xd0 && next <= 0xd7)) i += 2;
            else if (next == 0xff) ++i;
            else break;
        }
    }
    return scans;
}

} // namespace eng
