/*
 * Reads PNG and JPEG headers by hand to decide whether an image may go on to a decoder.
 * checkImageFile bounds the file's size before loading it and hands the bytes to checkImageBytes,
 * which picks the PNG or JPEG checker from the leading bytes, not from the file name. Both
 * checkers pass the declared dimensions to checkSize and report through the same ImageCheck. An
 * empty error is what marks an image as accepted, so each refusing path has to set one.
 */
#include "engine/render/image_guard.h"

#include <fstream>

namespace engine {
namespace {

constexpr std::string_view kPngSignature("\x89PNG\r\n\x1a\n", 8);

// Big-endian: bytes 00 00 04 00 give 1024. The caller ensures that four bytes exist at `at`. Going
// through unsigned char keeps a byte such as 0x89 from being sign-extended where char is signed.
std::uint32_t be32(std::string_view b, size_t at) {
  return (std::uint32_t{static_cast<unsigned char>(b[at])} << 24) |
         (std::uint32_t{static_cast<unsigned char>(b[at + 1])} << 16) |
         (std::uint32_t{static_cast<unsigned char>(b[at + 2])} << 8) | std::uint32_t{static_cast<unsigned char>(b[at + 3])};
}

std::uint32_t be16(std::string_view b, size_t at) {
  return (std::uint32_t{static_cast<unsigned char>(b[at])} << 8) | std::uint32_t{static_cast<unsigned char>(b[at + 1])};
}

unsigned char byteAt(std::string_view b, size_t at) { return static_cast<unsigned char>(b[at]); }

// A chunk type for a message: letters as they are, other bytes as '?'.
std::string shortType(std::string_view type) {
  std::string out;
  for (char ch : type) out += (ch >= 'A' && ch <= 'Z') || (ch >= 'a' && ch <= 'z') ? ch : '?';
  return out;
}

// Fills in the size only when it passes. Both limits are inclusive: by default 8192 x 2048 is
// exactly maxPixels and passes, while 8192 x 2049 is refused. Both callers read at most 32 bits
// per side, so the 64-bit product cannot overflow.
void checkSize(ImageCheck& c, std::uint64_t width, std::uint64_t height, const ImageLimits& limits) {
  const std::string size = std::to_string(width) + " x " + std::to_string(height);
  if (width == 0 || height == 0) {
    c.error = std::string(imageFormatName(c.format)) + " image of " + size + " pixels has no area";
  } else if (width > static_cast<std::uint64_t>(limits.maxSide) || height > static_cast<std::uint64_t>(limits.maxSide)) {
    c.error = std::string(imageFormatName(c.format)) + " image of " + size + " pixels: a side is longer than the " +
              std::to_string(limits.maxSide) + " allowed";
  } else if (width * height > limits.maxPixels) {
    c.error = std::string(imageFormatName(c.format)) + " image of " + size + " pixels is more than the " +
              std::to_string(limits.maxPixels) + " pixels allowed";
  } else {
    c.width = static_cast<int>(width);
    c.height = static_cast<int>(height);
  }
}

// Signature, then the IHDR chunk, which must come first.
void checkPng(std::string_view b, ImageCheck& c, const ImageLimits& limits) {
  c.format = ImageFormat::Png;
  // 33 bytes are the signature (8) plus the IHDR chunk: length 4, type 4, data 13, CRC 4. This one
  // test covers the fixed offsets read below, up to 28.
  if (b.size() < 33 || be32(b, 8) != 13 || b.substr(12, 4) != "IHDR") {
    c.error = "PNG image without a header chunk";
    return;
  }
  const unsigned depth = byteAt(b, 24), colour = byteAt(b, 25);
  const bool depthOk = (colour == 0 && (depth == 1 || depth == 2 || depth == 4 || depth == 8 || depth == 16)) ||
                       (colour == 3 && (depth == 1 || depth == 2 || depth == 4 || depth == 8)) ||
                       ((colour == 2 || colour == 4 || colour == 6) && (depth == 8 || depth == 16));
  if (!depthOk || byteAt(b, 26) != 0 || byteAt(b, 27) != 0 || byteAt(b, 28) > 1) {
    c.error = "PNG image with an invalid header (colour type " + std::to_string(colour) + ", bit depth " +
              std::to_string(depth) + ")";
    return;
  }
  checkSize(c, be32(b, 16), be32(b, 20), limits);
  // Stops here so that the chunk walk cannot replace the size error with its own.
  if (!c.error.empty()) return;
  // Every chunk within the data, up to IEND.
  for (size_t at = 8; at + 8 <= b.size();) {
    const std::uint64_t length = be32(b, at);
    const std::string_view type = b.substr(at + 4, 4);
    const size_t left = b.size() - at - 8;  // the chunk's data and its CRC must fit here
    // The sum is 64-bit on purpose: in 32 bits a claimed length of 0xFFFFFFFF plus 4 would wrap to
    // 3 and seem to fit.
    if (length + 4 > left) {
      c.error = "PNG image cut short (its " + shortType(type) + " chunk claims " + std::to_string(length) +
                " bytes, " + std::to_string(left) + " are left)";
      return;
    }
    // Reached only once IEND's own CRC fits too. Bytes after this chunk are not examined.
    if (type == "IEND") return;
    // 12 covers the length, type and CRC fields. From IHDR at 8, with 13 data bytes, the next
    // chunk starts at 33.
    at += 12 + static_cast<size_t>(length);
  }
  c.error = "PNG image cut short (no IEND chunk)";
}

// Markers up to the first start-of-frame, which holds the size.
void checkJpeg(std::string_view b, ImageCheck& c, const ImageLimits& limits) {
  c.format = ImageFormat::Jpeg;
  size_t at = 2;
  while (at + 4 <= b.size()) {
    if (byteAt(b, at) != 0xFF) break;
    const unsigned marker = byteAt(b, at + 1);
    if (marker == 0xFF) {  // fill byte
      // Moves one byte, not two, because the second FF may itself begin the marker, as in FF FF
      // C0.
      ++at;
      continue;
    }
    if (marker == 0xD8 || (marker >= 0xD0 && marker <= 0xD7) || marker == 0x01) {  // no length
      at += 2;
      continue;
    }
    if (marker == 0xD9 || marker == 0xDA) break;  // end of image or start of scan before any frame
    const size_t length = be16(b, at + 2);
    // The length counts its own two bytes, so a smaller value is malformed.
    if (length < 2) break;
    // C4, C8 and CC lie inside the frame range but do not start a frame, so they are skipped like
    // other segments.
    const bool frame = marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
    if (frame) {
      if (length < 8 || at + 9 > b.size()) break;
      // A frame header stores height before width, so the later offset is passed first.
      checkSize(c, be16(b, at + 7), be16(b, at + 5), limits);
      return;
    }
    at += 2 + length;
  }
  // Each break above ends here, as does running out of data before a frame.
  c.error = "JPEG image without a readable frame header";
}

}  // namespace

const char* imageFormatName(ImageFormat format) {
  switch (format) {
    case ImageFormat::Png: return "PNG";
    case ImageFormat::Jpeg: return "JPEG";
    case ImageFormat::Unknown: break;
  }
  return "image";
}

// Unknown also answers "PNG", so call this only with a format that passed the check.
const char* sdlImageType(ImageFormat format) { return format == ImageFormat::Jpeg ? "JPG" : "PNG"; }

ImageCheck checkImageBytes(std::string_view bytes, const ImageLimits& limits) {
  ImageCheck c;
  if (bytes.size() > limits.maxFileBytes) {
    c.error = "image of " + std::to_string(bytes.size()) + " bytes is larger than the " +
              std::to_string(limits.maxFileBytes) + " allowed";
  } else if (bytes.substr(0, kPngSignature.size()) == kPngSignature) {
    checkPng(bytes, c, limits);
  } else if (bytes.size() >= 3 && byteAt(bytes, 0) == 0xFF && byteAt(bytes, 1) == 0xD8 && byteAt(bytes, 2) == 0xFF) {
    checkJpeg(bytes, c, limits);
  } else {
    c.error = bytes.empty() ? "empty file, not an image" : "not a PNG or JPEG image";
  }
  return c;
}

ImageCheck checkImageFile(const std::filesystem::path& file, const ImageLimits& limits) {
  ImageCheck c;
  std::error_code ec;
  // The error_code overload turns a missing or inaccessible file into a refusal instead of an
  // exception.
  const auto size = std::filesystem::file_size(file, ec);
  if (ec) {
    c.error = "cannot be read";
    return c;
  }
  if (size > limits.maxFileBytes) {
    c.error = "file of " + std::to_string(size) + " bytes is larger than the " + std::to_string(limits.maxFileBytes) +
              " allowed for an image";
    return c;
  }
  std::ifstream in(file, std::ios::binary);
  std::string bytes(static_cast<size_t>(size), '\0');
  in.read(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  // A failed open or a short read, such as a file that shrank after its size was taken, both end
  // here. An empty file passes and is refused by checkImageBytes.
  if (!in) {
    c.error = "cannot be read";
    return c;
  }
  return checkImageBytes(bytes, limits);
}

}  // namespace engine
