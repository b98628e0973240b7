// Decodes the game's pictures off the page's thread with the browser's own image decoder, and
// hands each back as the game keeps it: trimmed to what is not fully transparent, premultiplied,
// one (a << 24 | r << 16 | g << 8 | b) word a pixel, rows from the top. A picture whose pixels are
// not the size its header declared, or that the browser cannot decode, comes back as not decoded.
'use strict';

// The kept box, the flags and the words of straight RGBA pixels `rgba`, w x h, read four bytes at
// a time (a << 24 | b << 16 | g << 8 | r on a little-endian machine, as every phone is).
function trimmed(rgba, w, h) {
  const px = new Uint32Array(rgba.buffer, rgba.byteOffset, w * h);
  let left = w, right = -1, top = h, bottom = -1;
  for (let y = 0; y < h; ++y) {
    const row = y * w;
    let first = -1, last = -1;
    for (let x = 0; x < w; ++x) if (px[row + x] >>> 24) { first = x; break; }
    if (first < 0) continue;
    for (let x = w - 1; x >= first; --x) if (px[row + x] >>> 24) { last = x; break; }
    left = Math.min(left, first);
    right = Math.max(right, last);
    if (top === h) top = y;
    bottom = y;
  }
  if (right < 0) return { x: 0, y: 0, width: 0, height: 0, opaque: false, uniform: false, pixels: new Uint32Array(0) };
  const width = right - left + 1, height = bottom - top + 1;
  const pixels = new Uint32Array(width * height);
  const pm = (c, a) => ((c * a + 127) * 32897) >>> 23;  // (c * a + 127) / 255, rounded down
  let opaque = true, o = 0;
  for (let y = top; y <= bottom; ++y) {
    for (let i = y * w + left, end = i + width; i < end; ++i) {
      const p = px[i];
      const a = p >>> 24;
      if (a === 255) {
        pixels[o++] = ((p & 0xff00ff00) | ((p & 0xff) << 16) | ((p >>> 16) & 0xff)) >>> 0;
      } else {
        opaque = false;
        pixels[o++] = ((a << 24) | (pm(p & 0xff, a) << 16) | (pm((p >>> 8) & 0xff, a) << 8) | pm((p >>> 16) & 0xff, a)) >>> 0;
      }
    }
  }
  let uniform = true;
  for (let i = 1; i < pixels.length && uniform; ++i) uniform = pixels[i] === pixels[0];
  return { x: left, y: top, width, height, opaque, uniform, pixels };
}

// Whether this browser can decode here (an OffscreenCanvas with a 2D context in a worker).
try {
  postMessage({ ready: !!new OffscreenCanvas(1, 1).getContext('2d') });
} catch (e) {
  postMessage({ ready: false });
}

onmessage = async ({ data: { id, bytes, width, height } }) => {
  try {
    const image = await createImageBitmap(new Blob([bytes]), { premultiplyAlpha: 'none', colorSpaceConversion: 'none' });
    const fits = image.width === width && image.height === height;
    let rgba = null;
    if (fits) {
      const context = new OffscreenCanvas(width, height).getContext('2d', { willReadFrequently: true });
      context.drawImage(image, 0, 0);
      rgba = context.getImageData(0, 0, width, height).data;
    }
    image.close();
    if (!fits) throw new Error('not its declared size');
    const picture = trimmed(rgba, width, height);
    postMessage({ id, ok: true, ...picture }, [picture.pixels.buffer]);
  } catch (e) {
    postMessage({ id, ok: false });
  }
};
