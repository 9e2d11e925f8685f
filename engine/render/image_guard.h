#pragma once
// The guard every decoded image goes through: packaged textures, cached
// pictures and downloaded images alike.
//
// An image file declares its size in its header; a decoder allocates that
// much before it reads a single pixel, so a few hostile bytes (a PNG that
// says 65536 x 65536 at 16 bits) cost gigabytes or hang the decoder. The
// header is read and checked first: only PNG and JPEG are accepted, each
// side must be at most ImageLimits::maxSide pixels (what the renderer draws
// as one texture) and the picture at most ImageLimits::maxPixels pixels in
// all. A PNG's chunks must also lie within the data and end with IEND: the
// decoder behind SDL2_image reads on past the end of a cut file (spending
// tens of seconds inflating what it finds there). Anything else is refused
// with a one-line reason, before decoding.
//
//   ImageCheck c = checkImageBytes(bytes);         // a reply body, a file read into memory
//   if (!c) console::warning("picture refused: " + c.error);
//   RgbaImage img = decodeImageBytes(bytes, "reply of https://...", &error);  // checks, then decodes
//
// decodeImageBytes and loadPngImage (renderer.h) and TextureCache::load
// all check first. Pure functions; any thread.

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

namespace engine {

struct ImageLimits {
  int maxSide = 8192;                        // pixels, either side
  std::uint64_t maxPixels = 4096 * 4096;     // width x height: 64 MiB once decoded to RGBA
  std::uint64_t maxFileBytes = 64u << 20;    // the file itself
};

enum class ImageFormat { Unknown, Png, Jpeg };

struct ImageCheck {
  ImageFormat format = ImageFormat::Unknown;
  int width = 0;
  int height = 0;
  std::string error;  // empty when the image may be decoded
  explicit operator bool() const { return error.empty(); }
};

// Checks an image held in memory (the whole file).
ImageCheck checkImageBytes(std::string_view bytes, const ImageLimits& limits = {});
// Reads a file (at most maxFileBytes) and checks it; a file that cannot be
// read is refused too.
ImageCheck checkImageFile(const std::filesystem::path& file, const ImageLimits& limits = {});

// "PNG", "JPEG"; the name SDL2_image's typed loaders take ("PNG", "JPG").
const char* imageFormatName(ImageFormat format);
const char* sdlImageType(ImageFormat format);

}  // namespace engine
