#pragma once
// Sandbox settings of the vendor stand-ins (analytics, remote config, crash
// reports, dependencies; later adverts, attribution, push, social).
//
// One JSON file, given by `--sandbox FILE`, holds a section per client:
//
//   { "remote_config": { "fetch_delay_seconds": 2, "fetch_hang": false },
//     "dependencies": { "status": "unavailable_missing", "repairable": false } }
//
// Without a file, or for a section the file leaves out, every getter answers
// its default: the behaviour of a healthy service. Every setting is listed
// in docs/sandbox.md.
//
// The file is read and parsed once (Sandbox::loadFile). A section is a copy
// of its JSON object; sections and sandboxes are plain values, safe to read
// from any thread once built. A file that cannot be read, is not JSON, is
// not an object, or has a section that is not an object throws
// SandboxError with the file name and the reason; so does a typed getter
// whose key holds a value of another type.

#include <cstdint>
#include <filesystem>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

namespace engine {
class CommandLine;
}

namespace platform {

// A value as shown in an error text: a scalar as its JSON text (cut at 40
// characters), an object or array by its size; never a whole tree.
std::string shownValue(const nlohmann::json& value);

class SandboxError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

class SandboxSection {
 public:
  // An empty section: every getter answers its default.
  SandboxSection() = default;
  SandboxSection(std::string name, nlohmann::json values, std::string origin);

  const std::string& name() const { return name_; }
  const nlohmann::json& json() const { return values_; }
  bool has(std::string_view key) const;

  // The value under `key`, or `fallback` when the key is absent. A value of
  // another type throws SandboxError. getInt takes whole numbers only
  // (2.0 is accepted, 2.5 is not); getDouble any number.
  bool getBool(std::string_view key, bool fallback) const;
  double getDouble(std::string_view key, double fallback) const;
  int64_t getInt(std::string_view key, int64_t fallback) const;
  std::string getString(std::string_view key, std::string fallback) const;

  // Writes one engine console warning per key that is not in `known`.
  void warnUnknownKeys(std::span<const std::string_view> known) const;

  // Throws SandboxError "<origin>: <section>.<key> <problem>".
  [[noreturn]] void fail(std::string_view key, std::string_view problem) const;

 private:
  const nlohmann::json* find(std::string_view key) const;

  std::string name_;
  nlohmann::json values_ = nlohmann::json::object();
  std::string origin_ = "sandbox";
};

class Sandbox {
 public:
  // No settings: every client healthy.
  Sandbox() = default;

  // Throws SandboxError when the file cannot be read or is malformed.
  static Sandbox loadFile(const std::filesystem::path& file);
  // `origin` names the source in error texts.
  static Sandbox parse(std::string_view text, std::string origin = "sandbox");
  static Sandbox fromJson(nlohmann::json document, std::string origin = "sandbox");

  bool hasSection(std::string_view name) const;
  // The section, or an empty one when the file has none of that name.
  SandboxSection section(std::string_view name) const;
  const std::string& origin() const { return origin_; }

  // The section names the stand-ins read; others draw a warning on load.
  static const std::vector<std::string_view>& knownSections();

 private:
  nlohmann::json document_ = nlohmann::json::object();
  std::string origin_ = "sandbox";
};

// What the platform options of the command line set.
struct PlatformSettings {
  Sandbox sandbox;
  // `--remote-config`: an http:// or https:// URL, or a file path (made
  // absolute); empty when not given.
  std::string remoteConfigSource;
};

// Reads every section of the stand-ins in this library, so that a bad
// value is reported at start-up rather than when a client is made, and
// warns (engine console) about keys no client reads. Answers the error
// text, empty when all is well.
std::string validateSandbox(const Sandbox& sandbox);

// Adds `--sandbox FILE` (loads and checks the file into settings.sandbox)
// and `--remote-config URL|FILE` (settings.remoteConfigSource) to the
// command line. `settings` must outlive every parse() of `commandLine`.
void RegisterPlatformOptions(engine::CommandLine& commandLine, PlatformSettings& settings);

}  // namespace platform
