// The zlib stream (RFC 1950/1951) of a PNG's rows, written straight from a print page's
// pixels: a white page with a few areas of ink. Each row is its filter byte (0, none) and
// its pixels' bytes; a run of one repeated pixel after its first is written as matches
// against the pixel just before it, in the fixed Huffman codes. The white outside the
// areas is counted, never read, so a page costs about as much as its ink.

const maxMatch = 258;
const adlerModulus = 65521;
export const whitePixel = 0xffffffff;

/** Canvas pixels (32-bit words, as `getImageData` gives them) of one rectangle of the page. */
export interface PixelArea {
  left: number;
  top: number;
  width: number;
  height: number;
  pixels: Uint32Array;
}

/** A Huffman code as the stream writes it: least significant bit first. */
function reversed(code: number, length: number): number {
  let out = 0;
  for (let i = 0; i < length; i += 1) out |= ((code >>> i) & 1) << (length - 1 - i);
  return out;
}

// The fixed literal/length code (symbols 0–287): its bits, already reversed, and lengths.
const symbolBits = new Uint16Array(288);
const symbolLength = new Uint8Array(288);
for (let symbol = 0; symbol < 288; symbol += 1) {
  const [code, length] =
    symbol < 144 ? [0x30 + symbol, 8] : symbol < 256 ? [0x190 + symbol - 144, 9] : symbol < 280 ? [symbol - 256, 7] : [0xc0 + symbol - 280, 8];
  symbolBits[symbol] = reversed(code, length);
  symbolLength[symbol] = length;
}

// Match lengths 3–258 at a distance of one pixel: the length symbol, its extra bits and
// the distance code (1 byte → code 0, 4 bytes → code 3; five bits, none extra), joined.
function matchCodes(distanceCode: number) {
  const bits = new Uint32Array(maxMatch + 1);
  const count = new Uint8Array(maxMatch + 1);
  const bases = [3, 4, 5, 6, 7, 8, 9, 10, 11, 13, 15, 17, 19, 23, 27, 31, 35, 43, 51, 59, 67, 83, 99, 115, 131, 163, 195, 227, 258];
  const extras = [0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2, 2, 3, 3, 3, 3, 4, 4, 4, 4, 5, 5, 5, 5, 0];
  const distanceBits = reversed(distanceCode, 5);
  bases.forEach((base, code) => {
    const end = Math.min(code + 1 < bases.length ? bases[code + 1] : maxMatch + 1, maxMatch + 1);
    for (let length = base; length < end; length += 1) {
      const lengthCount = symbolLength[257 + code] + extras[code];
      bits[length] = symbolBits[257 + code] | ((length - base) << symbolLength[257 + code]) | (distanceBits << lengthCount);
      count[length] = lengthCount + 5;
    }
  });
  return { bits, count };
}
const byteMatches = matchCodes(0);
const pixelMatches = matchCodes(3);

let scratch = new Uint8Array(1 << 18);
// The bytes of the pixel being written.
const bytes = new Uint8Array(4);

/**
 * The zlib stream of a `width` × `height` page, white but for `areas` (which must not
 * overlap). With `paletteIndex` each pixel is written as its palette index (one byte), and
 * the stream stops with null as soon as that answers -1; without, as its four RGBA bytes.
 */
export function pageRowsZlib(
  width: number,
  height: number,
  areas: readonly PixelArea[],
  paletteIndex: ((pixel: number) => number) | null,
): Uint8Array | null {
  const bytesPerPixel = paletteIndex ? 1 : 4;
  const matches = paletteIndex ? byteMatches : pixelMatches;
  let out = scratch;
  let at = 2;
  out[0] = 0x78; // deflate, 32 KB window
  out[1] = 0x01; // no preset dictionary, fastest; makes the header a multiple of 31
  let bitBuffer = 0;
  let bitCount = 0;
  const write = (bits: number, count: number) => {
    bitBuffer |= bits << bitCount;
    bitCount += count;
    while (bitCount >= 8) {
      out[at] = bitBuffer & 0xff;
      at += 1;
      bitBuffer >>>= 8;
      bitCount -= 8;
    }
  };
  const literal = (byte: number) => write(symbolBits[byte], symbolLength[byte]);

  // The Adler-32 checksum of the raw bytes, worked out a run at a time and brought under
  // its modulus once a row: a row's sums stay far inside a double's exact integers.
  let sumA = 1;
  let sumB = 0;

  // One run: `count` copies of a pixel, its first as literals, the rest as matches.
  const run = (pixel: number, count: number): boolean => {
    // A run's worst case: its literals, one 23-bit match per 258 bytes and two literals.
    const room = at + 24 + Math.ceil((count * bytesPerPixel) / maxMatch) * 3;
    if (room > out.length) {
      const grown = new Uint8Array(Math.max(out.length * 2, room * 2));
      grown.set(out.subarray(0, at));
      out = grown;
      scratch = grown;
    }
    let sum: number;
    let weighted: number;
    if (paletteIndex) {
      const index = paletteIndex(pixel);
      if (index < 0) return false;
      literal(index);
      bytes[0] = index;
      sum = index;
      weighted = index;
    } else {
      bytes[0] = pixel & 0xff;
      bytes[1] = (pixel >>> 8) & 0xff;
      bytes[2] = (pixel >>> 16) & 0xff;
      bytes[3] = pixel >>> 24;
      for (const byte of bytes) literal(byte);
      sum = bytes[0] + bytes[1] + bytes[2] + bytes[3];
      weighted = 4 * bytes[0] + 3 * bytes[1] + 2 * bytes[2] + bytes[3];
    }
    sumB += bytesPerPixel * count * sumA + (bytesPerPixel * sum * count * (count - 1)) / 2 + count * weighted;
    sumA += count * sum;
    let left = (count - 1) * bytesPerPixel;
    let written = 0;
    while (left >= 3) {
      // Never leave one or two bytes behind a full match: they could not be a match.
      const length = left <= maxMatch ? left : left - maxMatch < 3 ? left - 3 : maxMatch;
      write(matches.bits[length], matches.count[length]);
      left -= length;
      written += length;
    }
    for (; left > 0; left -= 1, written += 1) literal(bytes[written % bytesPerPixel]);
    return true;
  };

  const sorted = [...areas].sort((a, b) => a.left - b.left);
  write(0b011, 3); // the final block, fixed codes
  for (let y = 0; y < height; y += 1) {
    literal(0); // the row's filter byte
    sumB += sumA;
    let current = whitePixel;
    let count = 0;
    let x = 0;
    for (const area of sorted) {
      if (y < area.top || y >= area.top + area.height) continue;
      if (current === whitePixel) count += area.left - x;
      else if (area.left > x) {
        if (!run(current, count)) return null;
        current = whitePixel;
        count = area.left - x;
      }
      const pixels = area.pixels;
      for (let i = (y - area.top) * area.width, end = i + area.width; i < end; i += 1) {
        const pixel = pixels[i];
        if (pixel === current) count += 1;
        else {
          if (count > 0 && !run(current, count)) return null;
          current = pixel;
          count = 1;
        }
      }
      x = area.left + area.width;
    }
    if (x < width) {
      if (current !== whitePixel) {
        if (!run(current, count)) return null;
        current = whitePixel;
        count = 0;
      }
      count += width - x;
    }
    if (!run(current, count)) return null;
    sumA %= adlerModulus;
    sumB %= adlerModulus;
  }
  write(symbolBits[256], symbolLength[256]);
  if (bitCount > 0) write(0, 8 - bitCount);

  const checksum = ((sumB << 16) | sumA) >>> 0;
  const stream = out.slice(0, at + 4);
  stream.set([checksum >>> 24, (checksum >>> 16) & 0xff, (checksum >>> 8) & 0xff, checksum & 0xff], at);
  return stream;
}
