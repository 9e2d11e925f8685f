#pragma once
// A seeded mutator for the hostile-input runs: the same seed gives the same
// mutants, so every finding can be reproduced by its seed as well as by the
// file written before each run.
//
// Byte-level mutations (bit flips, interesting bytes and 16/32-bit values
// in both byte orders, inserted, erased, repeated and spliced ranges) serve
// every format; for JSON the mutator also works on tokens: numbers become
// extremes (1e400, -3.4e38, 99999999999, ...), values change type or are
// wrapped in deep nesting (up to 100000 levels), keys are given twice,
// elements are repeated thousands of times and strings grow huge.

#include <cstdint>
#include <random>
#include <string>
#include <vector>

namespace fuzz {

class Mutator {
 public:
  explicit Mutator(uint64_t seed) : rng_(seed) {}

  // One mutant of `input`: one to three stacked mutations, JSON-aware ones
  // when `json` is set. `others` are spliced from.
  std::string mutate(const std::string& input, bool json, const std::vector<std::string>& others);

  // A uniformly drawn index below `n` (n > 0).
  size_t below(size_t n) { return std::uniform_int_distribution<size_t>(0, n - 1)(rng_); }

 private:
  void mutateBytes(std::string& s, const std::vector<std::string>& others);
  bool mutateJson(std::string& s);

  std::mt19937_64 rng_;
};

}  // namespace fuzz
