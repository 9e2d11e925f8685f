#pragma once
// Pictures the development server makes itself: PNG encoding (zlib) and a
// generated picture in the game's style, so RemoteImage, RemoteSprite and
// the picture cache have something real to download without any file.
//
//   RgbaPicture p = GeneratePicture(256, 256, 7);   // the same seed, the same picture
//   std::string png = EncodePng(p);

#include <cstdint>
#include <string>
#include <vector>

namespace ink::devserver {

struct RgbaPicture {
  int width = 0;
  int height = 0;
  std::vector<uint8_t> pixels;  // RGBA, top row first
};

// A PNG file (RGBA, 8 bits a channel); empty for an empty picture.
std::string EncodePng(const RgbaPicture& picture);

// Notebook paper with ruled lines, a dotted trail through a few numbered
// ink points and a blot of colour; the seed picks the points and colours.
// Sides are clamped to 1..4096.
RgbaPicture GeneratePicture(int width, int height, uint32_t seed);

// The first bytes of a PNG file that declares `width` x `height` pixels:
// a valid signature and header chunk, then IEND (for tests of readers that
// must refuse a huge declared size before decoding).
std::string PngHeaderOnly(uint32_t width, uint32_t height);

}  // namespace ink::devserver
