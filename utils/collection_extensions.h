#pragma once
// Small collection helpers.
//
//   auto recent = MiscExtensions::TakeLast(events, 10);          // the last 10, in order
//   int n = DictionaryCustomExtensions::GetOrDefault(counts, "hint", 0);

#include <algorithm>
#include <cstddef>
#include <iterator>
#include <vector>

namespace ink {

class MiscExtensions {
 public:
  // The last N elements in order (all of them when there are fewer; none for N <= 0).
  template <class Range>
  static auto TakeLast(const Range& source, int N) {
    using T = std::decay_t<decltype(*std::begin(source))>;
    std::vector<T> out;
    if (N <= 0) return out;
    const auto count = static_cast<size_t>(std::distance(std::begin(source), std::end(source)));
    const size_t take = std::min(count, static_cast<size_t>(N));
    auto first = std::begin(source);
    std::advance(first, static_cast<std::ptrdiff_t>(count - take));
    out.assign(first, std::end(source));
    return out;
  }
};

class DictionaryCustomExtensions {
 public:
  // The value of `key`, or defaultValue when the dictionary is missing (null) or lacks the key.
  template <class Map, class Key, class V>
  static typename Map::mapped_type GetOrDefault(const Map* dictionary, const Key& key, const V& defaultValue) {
    if (!dictionary) return defaultValue;
    auto it = dictionary->find(key);
    return it == dictionary->end() ? typename Map::mapped_type(defaultValue) : it->second;
  }
  template <class Map, class Key, class V>
  static typename Map::mapped_type GetOrDefault(const Map& dictionary, const Key& key, const V& defaultValue) {
    return GetOrDefault(&dictionary, key, defaultValue);
  }
};

}  // namespace ink
