#pragma once
// The numbered save sequence shared by prefs_crash_writer and its test.

#include <string>

#include "engine/prefs/pref_store.h"

namespace engine::crash_sequence {

inline constexpr int32_t kWindow = 16;  // k<i> lives for this many saves

inline std::string key(int64_t i) { return "k" + std::to_string(i); }

inline std::string text(int64_t i) {
  using namespace std::string_literals;
  return "save " + std::to_string(i) + "\n\0and a NUL"s;
}

// The changes of save i.
inline void apply(PrefStore& p, int32_t i) {
  p.setInt(key(i), i);
  if (i > kWindow) p.deleteKey(key(i - kWindow));
  p.setInt("last", i);
  p.setString("s", text(i));
  p.setFloat("f", static_cast<float>(i));
}

}  // namespace engine::crash_sequence
