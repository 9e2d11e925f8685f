#include "tools/synth/recipes.h"

#include <algorithm>
#include <cmath>

#include "tools/synth/dsp.h"
#include "tools/synth/instruments.h"
#include "tools/synth/sequencer.h"

namespace ink::synth {

namespace {

// Calls body(t) for every frame of `out` and adds what it returns.
template <typename Body>
void addOver(Buffer& out, double sampleRate, Body&& body) {
  for (size_t i = 0; i < out.size(); ++i) out[i] += body(static_cast<double>(i) / sampleRate);
}

void lowpassInPlace(Buffer& out, double hz, double sampleRate) {
  Biquad lp = Biquad::lowpass(hz, 0.707, sampleRate);
  for (double& s : out) s = lp.process(s);
}

// A voice for a one-off note in an effect.
Voice voiceAt(double midi, double seconds, double velocity, double sampleRate, uint64_t seed = 0) {
  Voice v;
  v.hz = midiToHz(midi);
  v.seconds = seconds;
  v.velocity = velocity;
  v.seed = seed;
  v.sampleRate = sampleRate;
  return v;
}

// click: a tiny wooden tick, 1.25 kHz body with a faint 2.9 kHz edge.
Buffer renderClick(double sr) {
  Buffer out(framesFor(0.07, sr), 0.0);
  Oscillator body(Wave::Sine, sr), edge(Wave::Sine, sr);
  Noise noise(101);
  Biquad air = Biquad::bandpass(3200.0, 1.2, sr);
  addOver(out, sr, [&](double t) {
    return strikeEnvelope(t, 0.0006, 0.006) * body.next(1250.0) +
           0.3 * strikeEnvelope(t, 0.0004, 0.0025) * edge.next(2900.0) +
           0.25 * strikeEnvelope(t, 0.0003, 0.0015) * air.process(noise.next());
  });
  lowpassInPlace(out, 7000.0, sr);
  return out;
}

// tap_to_object: a soft pop, a sine falling fast from ~760 Hz to 240 Hz.
Buffer renderTapToObject(double sr) {
  Buffer out(framesFor(0.2, sr), 0.0);
  Oscillator tone(Wave::Sine, sr), second(Wave::Sine, sr);
  Noise noise(102);
  OnePole puff(1500.0, sr);
  addOver(out, sr, [&](double t) {
    const double hz = 240.0 + 520.0 * std::exp(-t / 0.012);
    return strikeEnvelope(t, 0.002, 0.05) * tone.next(hz) +
           0.15 * strikeEnvelope(t, 0.002, 0.03) * second.next(2.0 * hz) +
           0.3 * strikeEnvelope(t, 0.001, 0.008) * puff.lowpass(noise.next());
  });
  lowpassInPlace(out, 4000.0, sr);
  return out;
}

// true: a bright two-note chime, A5 then E6, on a small bell.
Buffer renderTrue(double sr) {
  Buffer out(framesFor(1.0, sr), 0.0);
  bell(out, 0, voiceAt(81, 0.8, 0.85, sr));
  bell(out, framesFor(0.11, sr), voiceAt(88, 0.75, 1.0, sr));
  addReverb(out, sr, 0.5, 0.5, 0.2);
  return out;
}

// appear: a rising shimmer, a quick pentatonic run C5..D6 over a faint
// tremolo glide.
Buffer renderAppear(double sr) {
  Buffer out(framesFor(1.0, sr), 0.0);
  const double run[] = {72, 74, 76, 79, 81, 84, 86};
  for (int i = 0; i < 7; ++i) {
    const double vel = 0.45 + 0.55 * i / 6.0;
    bell(out, framesFor(0.045 * i, sr), voiceAt(run[i], i == 6 ? 0.55 : 0.25, vel, sr));
  }
  Oscillator glide(Wave::Sine, sr), tremolo(Wave::Sine, sr);
  addOver(out, sr, [&](double t) {
    const double hz = 600.0 * std::pow(3.0, std::min(t / 0.4, 1.0));
    const double level = 0.12 * strikeEnvelope(t, 0.2, 0.2) * (0.75 + 0.25 * tremolo.next(18.0));
    return level * glide.next(hz);
  });
  addReverb(out, sr, 0.6, 0.5, 0.3);
  return out;
}

// typing: a soft keyboard tick, key-down noise tap with a small thump and a
// fainter key-up tap 28 ms later.
Buffer renderTyping(double sr) {
  Buffer out(framesFor(0.08, sr), 0.0);
  Noise noise(103);
  Biquad down = Biquad::bandpass(2400.0, 1.4, sr), up = Biquad::bandpass(3000.0, 1.4, sr);
  Oscillator thump(Wave::Sine, sr);
  addOver(out, sr, [&](double t) {
    const double n = noise.next();
    return 1.6 * strikeEnvelope(t, 0.0005, 0.004) * down.process(n) +
           0.5 * strikeEnvelope(t, 0.001, 0.012) * thump.next(170.0 - 30.0 * std::min(t / 0.02, 1.0)) +
           0.6 * strikeEnvelope(t - 0.028, 0.0005, 0.003) * up.process(n);
  });
  lowpassInPlace(out, 6500.0, sr);
  return out;
}

// bubble: two bubble pops whose pitch glides up (380 -> 1100 Hz, then a
// smaller one 520 -> 1450 Hz).
Buffer renderBubble(double sr) {
  Buffer out(framesFor(0.3, sr), 0.0);
  struct Pop {
    double at, from, to, amp;
  };
  for (const Pop& pop : {Pop{0.0, 380.0, 1100.0, 1.0}, Pop{0.075, 520.0, 1450.0, 0.55}}) {
    Oscillator tone(Wave::Sine, sr);
    const size_t start = framesFor(pop.at, sr);
    for (size_t i = start; i < out.size(); ++i) {
      const double t = static_cast<double>(i - start) / sr;
      const double hz = pop.from * std::pow(pop.to / pop.from, std::min(t / 0.07, 1.0));
      out[i] += pop.amp * strikeEnvelope(t, 0.003, 0.045) * tone.next(hz);
    }
  }
  addReverb(out, sr, 0.3, 0.6, 0.1);
  return out;
}

// answer_false: a gentle low "bonk", 185 Hz sagging to 160 Hz with a soft
// woody overtone, low-passed.
Buffer renderAnswerFalse(double sr) {
  Buffer out(framesFor(0.5, sr), 0.0);
  Oscillator f1(Wave::Sine, sr), f2(Wave::Sine, sr), wood(Wave::Sine, sr);
  addOver(out, sr, [&](double t) {
    const double hz = 185.0 - 25.0 * (1.0 - std::exp(-t / 0.08));
    const double s = f1.next(hz) + 0.45 * f2.next(2.0 * hz) +
                     0.25 * std::exp(-t / 0.03) * wood.next(2.9 * hz);
    return strikeEnvelope(t, 0.004, 0.12) * s;
  });
  lowpassInPlace(out, 1800.0, sr);
  return out;
}

// result_win: a cheerful fanfare, G4 C5 E5 G5 up on marimba and bell, then
// a ringing C major chord with a warm pad under it and a few soft sparkles.
Buffer renderResultWin(double sr) {
  Buffer out(framesFor(2.0, sr), 0.0);
  const double run[] = {67, 72, 76, 79};
  for (int i = 0; i < 4; ++i) {
    const size_t at = framesFor(0.075 * i, sr);
    marimba(out, at, voiceAt(run[i], 0.3, 0.7, sr));
    bell(out, at, voiceAt(run[i], 0.25, 0.35, sr));
  }
  const size_t chordAt = framesFor(0.33, sr);
  for (double midi : {72.0, 76.0, 79.0, 84.0}) {
    bell(out, chordAt, voiceAt(midi, 1.2, midi == 84.0 ? 0.6 : 0.45, sr));
  }
  Buffer warm(out.size(), 0.0);
  for (double midi : {60.0, 64.0, 67.0}) pad(warm, chordAt, voiceAt(midi, 0.5, 1.0, sr, 7));
  mixInto(out, warm, 0.18);
  Rng rng(104);
  const double sparkle[] = {96, 91, 88, 93, 96, 91};
  for (double midi : sparkle) {
    const double at = rng.range(0.4, 1.2);
    bell(out, framesFor(at, sr), voiceAt(midi, 0.2, rng.range(0.08, 0.16), sr));
  }
  addReverb(out, sr, 0.6, 0.5, 0.25);
  return out;
}

// result_lose: a soft descending "wah wah waah", G4 F#4 F4 on a low-passed
// triangle, the last note sagging with a slow vibrato.
Buffer renderResultLose(double sr) {
  Buffer out(framesFor(1.2, sr), 0.0);
  struct Step {
    double at, midi, held, release;
  };
  // The first two notes stop short so that the semitones never overlap and beat.
  for (const Step& step : {Step{0.0, 67, 0.17, 0.03}, Step{0.2, 66, 0.17, 0.03}, Step{0.4, 65, 0.45, 0.3}}) {
    const bool last = step.midi == 65;
    const Adsr env{0.03, 0.2, 0.8, step.release};
    Oscillator tone(Wave::Triangle, sr), vib(Wave::Sine, sr);
    OnePole lp1(1400.0, sr), lp2(1400.0, sr);
    const size_t start = framesFor(step.at, sr);
    const size_t frames = framesFor(env.length(step.held), sr);
    for (size_t i = 0; i < frames && start + i < out.size(); ++i) {
      const double t = static_cast<double>(i) / sr;
      double midi = step.midi;
      if (last) midi += -0.7 * std::min(t / 0.6, 1.0) + 0.12 * std::min(t / 0.2, 1.0) * vib.next(4.5);
      const double s = lp2.lowpass(lp1.lowpass(tone.next(midiToHz(midi))));
      out[start + i] += env.at(t, step.held) * s;
    }
  }
  addReverb(out, sr, 0.5, 0.6, 0.18);
  return out;
}

// clap: a short round of applause, four people clapping four to six
// times a second each at their own pace, swelling in and dying away; the
// peaks where hands meet together are rounded off.
Buffer renderClap(double sr) {
  Buffer out(framesFor(2.2, sr), 0.0);
  Rng rng(105);
  uint64_t hit = 0;
  const double paces[] = {0.16, 0.23, 0.19, 0.21};
  for (double pace : paces) {
    double at = rng.range(0.0, 0.1);
    while (at < 1.75) {
      const double swell = std::min(1.0, 0.45 + at / 0.25);
      const double fall = at < 1.0 ? 1.0 : 1.0 - 0.7 * (at - 1.0) / 0.75;
      Voice v = voiceAt(60, 0.2, rng.range(0.7, 1.0) * swell * fall, sr, mixSeed(105, hit++));
      clapHit(out, framesFor(at, sr), v);
      at += pace + rng.range(-0.02, 0.02);
    }
  }
  saturate(out, 2.0);
  addReverb(out, sr, 0.3, 0.5, 0.12);
  return out;
}

// Effects sit at one momentary loudness, so a win and a bonk feel equally
// present; the tiny UI ticks are a little under it. Music is measured over
// the whole loop and kept well under the effects.
constexpr double kEffectLoudness = -7.0;
constexpr double kTickLoudness = -13.0;
constexpr double kMusicLoudness = -18.0;

NormalizeTarget effectLevel(double loudness = kEffectLoudness) {
  return NormalizeTarget{NormalizeTarget::Measure::Momentary, loudness, -1.0};
}

NormalizeTarget musicLevel() {
  return NormalizeTarget{NormalizeTarget::Measure::Integrated, kMusicLoudness, -1.0};
}

std::vector<ClipRecipe> buildCatalogue() {
  std::vector<ClipRecipe> clips;
  auto add = [&clips](std::string name, std::string path, ClipKind kind, std::string description,
                      std::function<Buffer(double)> render, NormalizeTarget level) {
    ClipRecipe r;
    r.name = std::move(name);
    r.path = std::move(path);
    r.kind = kind;
    r.description = std::move(description);
    r.render = std::move(render);
    r.level = level;
    clips.push_back(std::move(r));
  };
  add("ingame", "music/ingame", ClipKind::Music,
      "relaxed loop, 90 BPM F major, 12 bars: pad, kalimba arpeggio, bass, flute tune, shaker",
      renderIngameMusic, musicLevel());
  add("home", "music/home", ClipKind::Music,
      "brighter loop, 112 BPM C major, 12 bars: marimba arpeggio, bell tune, bass, kick, snaps, shaker",
      renderHomeMusic, musicLevel());
  add("result_win", "UI/result_win", ClipKind::Effect,
      "fanfare: G4 C5 E5 G5 run on marimba and bell, ringing C major chord over a pad, sparkles",
      renderResultWin, effectLevel());
  add("result_lose", "UI/result_lose", ClipKind::Effect,
      "soft descending G4 F#4 F4 on a low-passed triangle, the last note sagging",
      renderResultLose, effectLevel());
  add("clap", "UI/clap", ClipKind::Effect,
      "four clappers at their own pace, filtered noise bursts, swelling in and dying away",
      renderClap, effectLevel());
  add("click", "UI/click", ClipKind::Effect, "tiny wooden tick, 1.25 kHz sine with a faint edge",
      renderClick, effectLevel(kTickLoudness));
  add("tap_to_object", "UI/tap_to_object", ClipKind::Effect, "soft pop, sine falling 760 -> 240 Hz",
      renderTapToObject, effectLevel());
  add("true", "UI/true", ClipKind::Effect, "bright two-note chime, A5 then E6 on a small bell",
      renderTrue, effectLevel());
  add("appear", "UI/appear", ClipKind::Effect,
      "rising shimmer, pentatonic bell run C5..D6 over a tremolo glide", renderAppear, effectLevel());
  add("typing", "UI/typing", ClipKind::Effect,
      "soft key tick, band-passed noise tap and thump, fainter key-up", renderTyping,
      effectLevel(kTickLoudness));
  add("bubble", "UI/bubble", ClipKind::Effect,
      "bubble pop, two sines gliding up 380 -> 1100 Hz and 520 -> 1450 Hz", renderBubble, effectLevel());
  add("answer_false", "UI/answer_false", ClipKind::Effect,
      "gentle low bonk, 185 Hz sagging to 160 Hz with a woody overtone", renderAnswerFalse,
      effectLevel());
  return clips;
}

}  // namespace

const std::vector<ClipRecipe>& clipCatalogue() {
  static const std::vector<ClipRecipe> clips = buildCatalogue();
  return clips;
}

const ClipRecipe* findClip(std::string_view name) {
  for (const ClipRecipe& r : clipCatalogue()) {
    if (r.name == name) return &r;
  }
  return nullptr;
}

WavClip renderClip(const ClipRecipe& recipe) {
  const double sr = recipe.sampleRate;
  Buffer samples = recipe.render(sr);
  if (recipe.kind == ClipKind::Effect) {
    fadeIn(samples, framesFor(kEffectFadeIn, sr));
    fadeOut(samples, framesFor(kEffectFadeOut, sr));
  }
  normalize(samples, sr, recipe.level);
  WavClip clip;
  clip.sampleRate = recipe.sampleRate;
  clip.channels = 1;
  clip.samples = toPcm16(samples);
  return clip;
}

}  // namespace ink::synth
