/*
 * Sound files are recognised by their leading bytes, not their extension, and then measured
 * without opening an audio device. probeAudioFile sniffs the format, opens the file afresh and
 * hands the stream to the WAV or the Ogg reader. Both read through SDL_RWops, which the opener
 * owns and the readers only borrow. A WAV has its chunk lengths checked before SDL decodes it.
 */
#include "engine/audio/audio_clip.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include <array>
#include <cstring>

#define OV_EXCLUDE_STATIC_CALLBACKS
#include <vorbis/vorbisfile.h>

namespace engine {

std::string_view toString(AudioFormat format) {
  switch (format) {
    case AudioFormat::Wav: return "wav";
    case AudioFormat::Ogg: return "ogg";
  }
  return "wav";
}

namespace {

// Closes the stream on every return path, which is why the helpers taking a raw SDL_RWops must not
// close it.
struct RwClose {
  void operator()(SDL_RWops* rw) const { SDL_RWclose(rw); }
};
using RwPtr = std::unique_ptr<SDL_RWops, RwClose>;

// SDL_RWops reads plain files and, on Android, files packed in the app.
RwPtr openFile(const std::filesystem::path& file) {
  return RwPtr(SDL_RWFromFile(file.string().c_str(), "rb"));
}

// libvorbisfile reads through the same SDL_RWops; the caller closes it.
size_t rwRead(void* out, size_t size, size_t count, void* source) {
  return SDL_RWread(static_cast<SDL_RWops*>(source), out, size, count);
}
// libvorbisfile expects 0 for success, while SDL_RWseek answers the new offset, so a seek to 4096
// has to be turned into 0.
int rwSeek(void* source, ogg_int64_t offset, int whence) {
  return SDL_RWseek(static_cast<SDL_RWops*>(source), offset, whence) < 0 ? -1 : 0;
}
long rwTell(void* source) {
  return static_cast<long>(SDL_RWtell(static_cast<SDL_RWops*>(source)));
}

void setError(std::string* error, std::string text) {
  if (error) *error = std::move(text);
}

// Each byte is widened before it is shifted, so a high top byte can't overflow a signed int. Bytes
// 24 08 00 00 (hex) give 0x824, which is 2084.
uint32_t le32(const unsigned char* b) {
  return uint32_t{b[0]} | (uint32_t{b[1]} << 8) | (uint32_t{b[2]} << 16) | (uint32_t{b[3]} << 24);
}

// Hops from chunk header to chunk header, comparing each claimed length with the bytes left. An
// empty answer means no problem was found, which includes files of 12 bytes or more that aren't
// RIFF/WAVE. The stream position is left wherever the walk ended.
std::string wavProblem(SDL_RWops* rw) {
  const Sint64 size = SDL_RWsize(rw);
  unsigned char head[12];
  if (size < 12 || SDL_RWseek(rw, 0, RW_SEEK_SET) < 0 || SDL_RWread(rw, head, 1, 12) != 12) return "WAV file cut short";
  if (std::memcmp(head, "RIFF", 4) != 0 || std::memcmp(head + 8, "WAVE", 4) != 0) return {};
  for (Sint64 at = 12; at + 8 <= size;) {
    unsigned char chunk[8];
    if (SDL_RWseek(rw, at, RW_SEEK_SET) < 0 || SDL_RWread(rw, chunk, 1, 8) != 8) return "WAV file cut short";
    const Sint64 length = le32(chunk + 4);
    // Both sides are 64-bit, so a claim near 4 GB stays positive. In a 100-byte file a chunk at 36
    // has 56 bytes left, so a claim of 57 is refused.
    if (length > size - at - 8) {
      std::string id;
      for (int i = 0; i < 4; ++i) id += chunk[i] >= 0x20 && chunk[i] < 0x7f ? static_cast<char>(chunk[i]) : '?';
      return "WAV file cut short (its \"" + id + "\" chunk claims " + std::to_string(length) + " bytes, " +
             std::to_string(size - at - 8) + " are left)";
    }
    // A 16-byte chunk at 12 puts the next at 36; a 17-byte one puts it at 38, counting the pad
    // byte.
    at += 8 + length + (length & 1);  // chunks are padded to an even length
  }
  return {};
}

std::optional<AudioFileInfo> probeWav(SDL_RWops* rw, std::string* error) {
  if (std::string problem = wavProblem(rw); !problem.empty()) {
    setError(error, std::move(problem));
    return std::nullopt;
  }
  // The chunk walk moved the stream, and SDL has to read from the RIFF header.
  SDL_RWseek(rw, 0, RW_SEEK_SET);
  SDL_AudioSpec wav{};
  Uint8* samples = nullptr;
  Uint32 bytes = 0;
  // The 0 tells SDL not to close the stream, since the caller's RwPtr will.
  if (!SDL_LoadWAV_RW(rw, 0, &wav, &samples, &bytes)) {
    setError(error, std::string("unreadable WAV: ") + SDL_GetError());
    return std::nullopt;
  }
  SDL_FreeWAV(samples);
  // 16-bit stereo takes 2 x 2 = 4 bytes a frame, so 176400 bytes are 44100 frames, or one second
  // at 44100 Hz. A zero here would divide by zero below.
  const uint32_t frameBytes = (SDL_AUDIO_BITSIZE(wav.format) / 8u) * wav.channels;
  if (frameBytes == 0 || wav.freq <= 0) {
    setError(error, "WAV with no sample format");
    return std::nullopt;
  }
  AudioFileInfo info;
  info.format = AudioFormat::Wav;
  info.frequency = wav.freq;
  info.channels = wav.channels;
  info.frames = bytes / frameBytes;
  info.seconds = static_cast<double>(info.frames) / wav.freq;
  return info;
}

std::optional<AudioFileInfo> probeOgg(SDL_RWops* rw, std::string* error) {
  OggVorbis_File vf;
  // With a null close callback, ov_clear releases only the decoder's state and leaves the stream
  // to its owner.
  const ov_callbacks callbacks{rwRead, rwSeek, nullptr, rwTell};
  if (ov_open_callbacks(rw, &vf, nullptr, 0, callbacks) != 0) {
    setError(error, "not a readable OGG Vorbis stream");
    return std::nullopt;
  }
  AudioFileInfo info;
  info.format = AudioFormat::Ogg;
  const vorbis_info* vi = ov_info(&vf, -1);
  const ogg_int64_t frames = ov_pcm_total(&vf, -1);
  const double seconds = ov_time_total(&vf, -1);
  // vi points into the decoder's state, so its values are copied before ov_clear; afterwards only
  // its nullness is tested.
  if (vi) {
    info.frequency = static_cast<int>(vi->rate);
    info.channels = vi->channels;
  }
  ov_clear(&vf);
  if (!vi || frames < 0 || seconds < 0) {
    setError(error, "OGG Vorbis stream of unknown length");
    return std::nullopt;
  }
  info.frames = static_cast<uint64_t>(frames);
  info.seconds = seconds;
  return info;
}

}  // namespace

std::optional<AudioFormat> sniffAudioFormat(const std::filesystem::path& file) {
  RwPtr rw = openFile(file);
  if (!rw) return std::nullopt;
  std::array<unsigned char, 64> head{};
  const size_t got = SDL_RWread(rw.get(), head.data(), 1, head.size());
  if (got >= 12 && std::memcmp(head.data(), "RIFF", 4) == 0 &&
      std::memcmp(head.data() + 8, "WAVE", 4) == 0) {
    return AudioFormat::Wav;
  }
  // An Ogg page header is 27 bytes plus its segment table; a Vorbis
  // stream's first packet is the identification header "\x01vorbis".
  if (got >= 27 && std::memcmp(head.data(), "OggS", 4) == 0) {
    // Byte 26 holds the segment count, one table byte each. With 1 segment the packet starts at
    // 28; the 64 bytes read suffice for up to 30 segments, as 27 + 30 + 7 = 64.
    const size_t packet = 27u + head[26];
    if (packet + 7 <= got && std::memcmp(head.data() + packet, "\x01vorbis", 7) == 0) {
      return AudioFormat::Ogg;
    }
  }
  return std::nullopt;
}

std::string wavStructureProblem(const std::filesystem::path& file) {
  RwPtr rw = openFile(file);
  // A file that can't be opened also answers empty, so callers must detect that failure
  // separately.
  return rw ? wavProblem(rw.get()) : std::string();
}

std::optional<AudioFileInfo> probeAudioFile(const std::filesystem::path& file,
                                            std::string* error) {
  const std::optional<AudioFormat> format = sniffAudioFormat(file);
  if (!format) {
    std::error_code ec;
    // Sniffing fails alike for a missing file and a foreign format, so the file system is asked
    // which it was. The error_code overload keeps this from throwing.
    setError(error, std::filesystem::is_regular_file(file, ec) ? "not a WAV or OGG Vorbis file"
                                                               : "no such file");
    return std::nullopt;
  }
  RwPtr rw = openFile(file);
  if (!rw) {
    setError(error, std::string("cannot open: ") + SDL_GetError());
    return std::nullopt;
  }
  return *format == AudioFormat::Wav ? probeWav(rw.get(), error) : probeOgg(rw.get(), error);
}

AudioClip::AudioClip(std::string path, AudioFormat format, double length)
    : path_(std::move(path)), format_(format), length_(length) {}

AudioClip::~AudioClip() = default;

// Defined here so that the header needs only a forward declaration of Mix_Chunk.
void AudioClip::ChunkFree::operator()(Mix_Chunk* chunk) const { Mix_FreeChunk(chunk); }

}  // namespace engine
