#pragma once
// Audio clips by resource path ("Sound/click": no extension; .wav, then
// .ogg), loaded through the World's AudioDevice service, which caches them
// for the run.
//
//   auto clip = ink::LoadAudioClip("click", "Sound/click");
//
// A clip that cannot be had (no World, no audio device, no such file, a file
// the device cannot read) answers null and logs the error
// "Audio missing - <fileName> - Path: <path>" on the engine console, in
// every build. `fileName` only names the clip in that line. Main thread only.

#include <memory>
#include <string_view>

namespace engine {
class AudioClip;
}

namespace ink {

std::shared_ptr<const engine::AudioClip> LoadAudioClip(std::string_view fileName, std::string_view path);

}  // namespace ink
