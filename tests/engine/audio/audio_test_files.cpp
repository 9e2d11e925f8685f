/*
 * Builds sound fixtures for the audio tests: a scratch folder to hold them, a PCM WAV assembled
 * byte by byte in memory, and an Ogg Vorbis file pushed through libvorbis. Both writers take their
 * samples from the same sine, so the two formats can be compared by frame count and rate. The WAV
 * goes to disk in one piece through writeBytes, while the Ogg writer streams pages as they fill.
 * Without INK_HAVE_VORBISENC the Ogg functions become stubs that answer false.
 */
#include "tests/engine/audio/audio_test_files.h"

#include <unistd.h>

#include <atomic>
#include <cmath>
#include <fstream>
#include <numbers>
#include <vector>

#ifdef INK_HAVE_VORBISENC
#include <vorbis/vorbisenc.h>
#endif

namespace engine::test {

ScratchDir::ScratchDir() {
  static std::atomic<int> serial{0};
  // The process id keeps test processes running side by side apart, and the atomic counter does
  // the same for several folders within one process.
  path_ = std::filesystem::temp_directory_path() /
          ("ink_audio_" + std::to_string(getpid()) + "_" + std::to_string(serial++));
  // Process ids get reused, so a folder left by a run that crashed is emptied first.
  std::filesystem::remove_all(path_);
  std::filesystem::create_directories(path_);
}

ScratchDir::~ScratchDir() {
  // The error_code overload reports failure without throwing; an exception leaving a destructor
  // would end the process.
  std::error_code ec;
  std::filesystem::remove_all(path_, ec);
}

namespace {

// Least significant byte first, as RIFF wants: 16 in 4 bytes gives 10 00 00 00. Higher bytes are
// dropped, so a negative sample cast to uint32_t keeps its two's complement form.
void putLe(std::string& out, uint32_t value, int bytes) {
  for (int i = 0; i < bytes; ++i) out.push_back(static_cast<char>((value >> (8 * i)) & 0xff));
}

double tone(uint32_t frame, int frequency) {
  return 0.25 * std::sin(2.0 * std::numbers::pi * 440.0 * frame / frequency);
}

}  // namespace

void writeWav(const std::filesystem::path& file, int frequency, int channels, int bits,
              uint32_t frames) {
  const uint32_t sampleBytes = static_cast<uint32_t>(bits / 8);
  const uint32_t dataBytes = frames * static_cast<uint32_t>(channels) * sampleBytes;
  std::string out;
  out += "RIFF";
  // The RIFF size counts what follows this field: 4 bytes of "WAVE", 24 of the format chunk and 8
  // of the data header make 36.
  putLe(out, 36 + dataBytes, 4);
  out += "WAVEfmt ";
  putLe(out, 16, 4);
  putLe(out, 1, 2);  // PCM
  putLe(out, static_cast<uint32_t>(channels), 2);
  putLe(out, static_cast<uint32_t>(frequency), 4);
  putLe(out, static_cast<uint32_t>(frequency) * static_cast<uint32_t>(channels) * sampleBytes, 4);
  putLe(out, static_cast<uint32_t>(channels) * sampleBytes, 2);
  putLe(out, static_cast<uint32_t>(bits), 2);
  out += "data";
  putLe(out, dataBytes, 4);
  for (uint32_t f = 0; f < frames; ++f) {
    const double s = tone(f, frequency);
    for (int c = 0; c < channels; ++c) {
      // 8-bit WAV samples are unsigned around 128, wider ones signed around zero.
      if (bits == 8) {
        putLe(out, static_cast<uint32_t>(std::lround(128 + s * 127)), 1);
      } else if (bits == 16) {
        putLe(out, static_cast<uint32_t>(static_cast<int32_t>(std::lround(s * 32767))), 2);
      } else {
        putLe(out, static_cast<uint32_t>(static_cast<int32_t>(std::lround(s * 2147483647.0))), 4);
      }
    }
  }
  writeBytes(file, out);
}

void writeBytes(const std::filesystem::path& file, const std::string& bytes) {
  std::ofstream(file, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

#ifdef INK_HAVE_VORBISENC

bool canWriteOgg() { return true; }

bool writeOgg(const std::filesystem::path& file, int frequency, int channels, uint32_t frames) {
  std::ofstream out(file, std::ios::binary);
  vorbis_info vi;
  vorbis_info_init(&vi);
  if (vorbis_encode_init_vbr(&vi, channels, frequency, 0.1f) != 0) {
    vorbis_info_clear(&vi);
    return false;
  }
  vorbis_comment vc;
  vorbis_comment_init(&vc);
  vorbis_dsp_state vd;
  vorbis_analysis_init(&vd, &vi);
  vorbis_block vb;
  vorbis_block_init(&vd, &vb);
  ogg_stream_state os;
  ogg_stream_init(&os, 1);

  ogg_page page;
  auto writePage = [&] {
    out.write(reinterpret_cast<const char*>(page.header), page.header_len);
    out.write(reinterpret_cast<const char*>(page.body), page.body_len);
  };
  ogg_packet header, comments, codebooks;
  vorbis_analysis_headerout(&vd, &vc, &header, &comments, &codebooks);
  ogg_stream_packetin(&os, &header);
  ogg_stream_packetin(&os, &comments);
  // The three header packets come first, and the flush ends their last page, since Vorbis audio
  // must start on a fresh one.
  ogg_stream_packetin(&os, &codebooks);
  while (ogg_stream_flush(&os, &page) != 0) writePage();

  // Pageout hands over full pages; the remainder waits in the stream until the final flush.
  auto drain = [&] {
    ogg_packet packet;
    while (vorbis_analysis_blockout(&vd, &vb) == 1) {
      vorbis_analysis(&vb, nullptr);
      vorbis_bitrate_addblock(&vb);
      while (vorbis_bitrate_flushpacket(&vd, &packet) == 1) {
        ogg_stream_packetin(&os, &packet);
        while (ogg_stream_pageout(&os, &page) != 0) writePage();
      }
    }
  };
  constexpr uint32_t kBlock = 1024;
  for (uint32_t done = 0; done < frames;) {
    const uint32_t n = std::min(kBlock, frames - done);
    float** buffer = vorbis_analysis_buffer(&vd, static_cast<int>(n));
    for (uint32_t i = 0; i < n; ++i) {
      for (int c = 0; c < channels; ++c) buffer[c][i] = static_cast<float>(tone(done + i, frequency));
    }
    vorbis_analysis_wrote(&vd, static_cast<int>(n));
    drain();
    done += n;
  }
  // Zero samples tells the encoder the input has ended, which releases its last blocks.
  vorbis_analysis_wrote(&vd, 0);
  drain();
  while (ogg_stream_flush(&os, &page) != 0) writePage();

  ogg_stream_clear(&os);
  vorbis_block_clear(&vb);
  vorbis_dsp_clear(&vd);
  vorbis_comment_clear(&vc);
  vorbis_info_clear(&vi);
  return static_cast<bool>(out);
}

#else

bool canWriteOgg() { return false; }
bool writeOgg(const std::filesystem::path&, int, int, uint32_t) { return false; }

#endif

}  // namespace engine::test
