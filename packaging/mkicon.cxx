// SPDX-License-Identifier: GPL-2.0-or-later
// Makes the application icons from the browse buttons' folder art: a 32x32
// PNG holding the 30x30 picture pixel for pixel, and a 48x48 PNG with the
// picture's opaque part doubled.  Written without compression, so the same
// pixels always give the same bytes.
// Usage: trevalo_mkicon [--check] ICON48.png ICON32.png
#include <stdio.h>
#include <string.h>

#include <string>
#include <vector>

#include "app/UImain.h"

namespace {

typedef std::vector<unsigned char> Bytes;

struct Picture {
  int w, h;
  Bytes rgba;  // w * h * 4
  Picture(int W, int H) : w(W), h(H), rgba(W * H * 4, 0) {}
  unsigned char *at(int x, int y) { return &rgba[(y * w + x) * 4]; }
};

Picture source() {
  Picture p(image_open.w(), image_open.h());
  const unsigned char *a = image_open.array;
  memcpy(p.rgba.data(), a, p.rgba.size());
  return p;
}

// The picture placed in a larger square: its opaque part scaled by the
// largest whole factor that fits, then centred.
Picture place(Picture &src, int size, bool scale) {
  int x0 = src.w, y0 = src.h, x1 = -1, y1 = -1;
  for (int y = 0; y < src.h; y++)
    for (int x = 0; x < src.w; x++)
      if (src.at(x, y)[3]) {
        if (x < x0) x0 = x;
        if (x > x1) x1 = x;
        if (y < y0) y0 = y;
        if (y > y1) y1 = y;
      }
  if (!scale) x0 = y0 = 0, x1 = src.w - 1, y1 = src.h - 1;
  int bw = x1 - x0 + 1, bh = y1 - y0 + 1;
  int k = scale ? (size / bw < size / bh ? size / bw : size / bh) : 1;
  Picture out(size, size);
  int ox = (size - bw * k) / 2, oy = (size - bh * k) / 2;
  for (int y = 0; y < bh * k; y++)
    for (int x = 0; x < bw * k; x++)
      memcpy(out.at(ox + x, oy + y), src.at(x0 + x / k, y0 + y / k), 4);
  return out;
}

void put32(Bytes &b, unsigned long v) {
  for (int s = 24; s >= 0; s -= 8) b.push_back((v >> s) & 0xff);
}

unsigned long crc32(const unsigned char *p, size_t n) {
  unsigned long c = 0xffffffffUL;
  while (n--) {
    c ^= *p++;
    for (int k = 0; k < 8; k++) c = (c >> 1) ^ (0xedb88320UL & (0 - (c & 1)));
  }
  return c ^ 0xffffffffUL;
}

void chunk(Bytes &png, const char *type, const Bytes &data) {
  put32(png, data.size());
  Bytes body(type, type + 4);
  body.insert(body.end(), data.begin(), data.end());
  png.insert(png.end(), body.begin(), body.end());
  put32(png, crc32(body.data(), body.size()));
}

// A zlib stream of stored (uncompressed) blocks.
Bytes zlib_stored(const Bytes &raw) {
  Bytes z = {0x78, 0x01};
  size_t at = 0;
  do {
    size_t n = raw.size() - at < 65535 ? raw.size() - at : 65535;
    z.push_back(at + n == raw.size() ? 1 : 0);
    z.push_back(n & 0xff);
    z.push_back(n >> 8);
    z.push_back(~n & 0xff);
    z.push_back((~n >> 8) & 0xff);
    z.insert(z.end(), raw.begin() + at, raw.begin() + at + n);
    at += n;
  } while (at < raw.size());
  unsigned long a = 1, b = 0;
  for (unsigned char c : raw) {
    a = (a + c) % 65521;
    b = (b + a) % 65521;
  }
  put32(z, (b << 16) | a);
  return z;
}

Bytes png(Picture &p) {
  Bytes out = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
  Bytes ihdr;
  put32(ihdr, p.w);
  put32(ihdr, p.h);
  ihdr.insert(ihdr.end(), {8, 6, 0, 0, 0});  // 8-bit RGBA, no interlace
  chunk(out, "IHDR", ihdr);
  Bytes raw;
  for (int y = 0; y < p.h; y++) {
    raw.push_back(0);  // filter type none
    raw.insert(raw.end(), p.at(0, y), p.at(0, y) + p.w * 4);
  }
  chunk(out, "IDAT", zlib_stored(raw));
  chunk(out, "IEND", Bytes());
  return out;
}

// Writes bytes to path, or with check compares them with what path holds.
bool emit(const Bytes &bytes, const char *path, bool check) {
  FILE *f = fopen(path, check ? "rb" : "wb");
  if (!f) {
    perror(path);
    return false;
  }
  bool ok;
  if (check) {
    Bytes have(bytes.size() + 1);
    ok = fread(have.data(), 1, have.size(), f) == bytes.size() &&
         memcmp(have.data(), bytes.data(), bytes.size()) == 0;
    if (!ok) fprintf(stderr, "%s differs from the folder art: run trevalo_mkicon to remake it\n", path);
  } else {
    ok = fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
  }
  return fclose(f) == 0 && ok;
}

} // namespace

int main(int argc, char **argv) {
  bool check = argc > 1 && strcmp(argv[1], "--check") == 0;
  if (argc != 3 + check) {
    fprintf(stderr, "usage: trevalo_mkicon [--check] ICON48.png ICON32.png\n");
    return 2;
  }
  Picture art = source();
  Picture big = place(art, 48, true), small = place(art, 32, false);
  bool ok = emit(png(big), argv[1 + check], check);
  ok = emit(png(small), argv[2 + check], check) && ok;
  return ok ? 0 : 1;
}
