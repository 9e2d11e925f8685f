#pragma once
// The game's sound clips, one recipe each, and how a recipe becomes a
// finished clip.
//
// A recipe renders raw mono samples; renderClip() then masters them: an
// effect gets a short fade at both ends, every clip is brought to its
// level (NormalizeTarget) and rounded to 16-bit PCM. Music recipes render
// a loop that joins end to start (kLoopPasses in sequencer.h) and get no
// fades, which would put a dip at the joint. Everything is seeded, so a
// recipe always gives the same bytes.

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "tools/synth/buffer.h"
#include "tools/synth/wav.h"

namespace ink::synth {

enum class ClipKind { Effect, Music };

struct ClipRecipe {
  std::string name;         // "click"
  std::string path;         // under the Audio resource folder, without ".wav": "UI/click"
  ClipKind kind = ClipKind::Effect;
  std::string description;  // one line, for --list and the docs
  int sampleRate = 44100;
  std::function<Buffer(double sampleRate)> render;
  NormalizeTarget level;
};

// Every clip of the game, music first, in a fixed order.
const std::vector<ClipRecipe>& clipCatalogue();
// The recipe named `name`, or nullptr.
const ClipRecipe* findClip(std::string_view name);

// Fade lengths renderClip() gives effects, in seconds.
inline constexpr double kEffectFadeIn = 0.001;
inline constexpr double kEffectFadeOut = 0.02;

// Renders and masters one clip.
WavClip renderClip(const ClipRecipe& recipe);

// The two music loops (songs.cpp): raw samples of exactly one loop.
Buffer renderIngameMusic(double sampleRate);
Buffer renderHomeMusic(double sampleRate);

}  // namespace ink::synth
