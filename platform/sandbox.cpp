/*
 * Turns a JSON settings document into checked, typed settings for the service clients. Text goes
 * from loadFile() through parse() to fromJson(), which checks the outer shape; section() then
 * hands out one client's object, whose getters check each value as it is read. Problems inside
 * travel as SandboxError, with the document's origin in the message, until validateSandbox() or
 * the command-line handlers turn them into a returned text, where empty means success. Misspelt
 * names only cause console warnings.
 */
#include "platform/sandbox.h"

#include <cmath>
#include <fstream>
#include <sstream>

#include "engine/app/command_line.h"
#include "engine/base/console.h"
#include "platform/ad_sandbox.h"
#include "engine/base/json_document.h"
#include "platform/analytics_client.h"
#include "platform/attribution_client.h"
#include "platform/crash_reporter.h"
#include "platform/dependency_checker.h"
#include "platform/push_client.h"
#include "platform/remote_config_client.h"
#include "platform/social_client.h"

namespace platform {

// Renders a value for an error message. The replace handler matters: with the default one, dump()
// throws on text that is not valid UTF-8, and the real complaint would be lost. Scalars longer
// than 40 bytes are cut, so the result has at most 43 with the dots.
std::string shownValue(const nlohmann::json& value) {
  if (value.is_structured()) return engine::describeJson(value);
  std::string text = value.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
  if (text.size() > 40) {
    text.resize(40);
    text += "...";
  }
  return text;
}

// ---------------------------------------------------------------- section

SandboxSection::SandboxSection(std::string name, nlohmann::json values, std::string origin)
    : name_(std::move(name)), values_(std::move(values)), origin_(std::move(origin)) {
  // Sections taken from a Sandbox pass, since fromJson() has refused non-objects; this guards
  // sections built directly. The empty key makes the message name the section alone.
  if (!values_.is_object()) fail({}, "must be a JSON object");
}

// Builds messages such as "box.json: remote_config.fetch_hang must be true or false, not 3". It
// has to throw on every path: the getters use their value right after the check, and getInt() ends
// on this call with no return.
void SandboxSection::fail(std::string_view key, std::string_view problem) const {
  std::string where = origin_ + ": " + name_;
  if (!key.empty()) where += "." + std::string(key);
  throw SandboxError(where + " " + std::string(problem));
}

// The pointer leads into values_, so it is good only while this section lives. A key set to JSON
// null is found, not missing: has() answers true and the typed getters refuse it instead of using
// the fallback.
const nlohmann::json* SandboxSection::find(std::string_view key) const {
  auto it = values_.find(std::string(key));
  return it == values_.end() ? nullptr : &*it;
}

bool SandboxSection::has(std::string_view key) const { return find(key) != nullptr; }

// The fallback stands in for a missing key only; a present value of another type, such as 1 or
// "true", throws.
bool SandboxSection::getBool(std::string_view key, bool fallback) const {
  const nlohmann::json* v = find(key);
  if (!v) return fallback;
  if (!v->is_boolean()) fail(key, "must be true or false, not " + shownValue(*v));
  return v->get<bool>();
}

// Takes integers as well, so 3 reads as 3.0. Ranges are left to the caller.
double SandboxSection::getDouble(std::string_view key, double fallback) const {
  const nlohmann::json* v = find(key);
  if (!v) return fallback;
  if (!v->is_number()) fail(key, "must be a number, not " + shownValue(*v));
  return v->get<double>();
}

int64_t SandboxSection::getInt(std::string_view key, int64_t fallback) const {
  const nlohmann::json* v = find(key);
  if (!v) return fallback;
  if (v->is_number_integer()) {
    // The parser keeps non-negative integers as unsigned, so 9223372036854775808 is a valid JSON
    // integer that would turn negative in the int64_t conversion below.
    if (v->is_number_unsigned() && v->get<uint64_t>() > static_cast<uint64_t>(INT64_MAX)) {
      fail(key, "is too large");
    }
    return v->get<int64_t>();
  }
  if (v->is_number_float()) {
    const double d = v->get<double>();
    // Whole numbers written as floats count: 3e2 gives 300, while 3.5 falls through to the
    // failure. The 9.0e18 bound lies below 2^63 (about 9.22e18), which keeps the cast defined.
    if (std::isfinite(d) && std::floor(d) == d && std::fabs(d) < 9.0e18) return static_cast<int64_t>(d);
  }
  fail(key, "must be a whole number, not " + shownValue(*v));
}

std::string SandboxSection::getString(std::string_view key, std::string fallback) const {
  const nlohmann::json* v = find(key);
  if (!v) return fallback;
  if (!v->is_string()) fail(key, "must be a text, not " + shownValue(*v));
  return v->get<std::string>();
}

// Warns without throwing, so a file with an extra key still loads. The list of accepted keys is
// rebuilt for each unknown one.
void SandboxSection::warnUnknownKeys(std::span<const std::string_view> known) const {
  for (const auto& [key, value] : values_.items()) {
    bool found = false;
    for (std::string_view k : known) found = found || k == key;
    if (found) continue;
    std::string list;
    for (std::string_view k : known) list += (list.empty() ? "" : ", ") + std::string(k);
    engine::console::warning(origin_ + ": " + name_ + "." + key + " is not a setting (known: " + list + ")");
  }
}

// ---------------------------------------------------------------- sandbox

const std::vector<std::string_view>& Sandbox::knownSections() {
  // A new client needs its name here, or fromJson() warns that nobody reads its section, and a
  // fromSection() call in validateSandbox(), or its values go unchecked there.
  static const std::vector<std::string_view> sections = {
      "analytics", "remote_config", "crash", "dependencies", "ads", "attribution", "push", "social",
  };
  return sections;
}

namespace {

// A settings file: small, and a key given twice is a mistake to point out.
engine::JsonLimits sandboxLimits() {
  engine::JsonLimits limits;
  // 4 MiB, as 4 shifted left by 20 bits is 4194304 bytes.
  limits.maxBytes = 4u << 20;
  limits.maxDepth = 64;
  limits.rejectDuplicateKeys = true;
  return limits;
}

}  // namespace

Sandbox Sandbox::loadFile(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  if (!in) throw SandboxError("sandbox file " + file.string() + " cannot be read");
  std::error_code ec;
  // Opening a folder as a stream can succeed on some systems and then yield no text, which would
  // surface as a puzzling JSON error; hence this separate check.
  if (std::filesystem::is_directory(file, ec)) throw SandboxError("sandbox file " + file.string() + " is a folder");
  std::stringstream text;
  text << in.rdbuf();
  return parse(text.str(), file.string());
}

Sandbox Sandbox::parse(std::string_view text, std::string origin) {
  engine::JsonReadResult read = engine::parseJson(text, "", sandboxLimits());
  if (!read) {
    // parseJson puts "JSON document: " in front when it has no source name.
    std::string why = read.error;
    // The origin already leads the message, so the parser's own prefix is dropped. The 15 is the
    // length of that literal, with its final space; change both together.
    if (why.rfind("JSON document: ", 0) == 0) why.erase(0, 15);
    throw SandboxError(origin + " is not valid JSON: " + why);
  }
  return fromJson(std::move(*read.value), std::move(origin));
}

// A section that is not an object, null included, stops the load, while an unknown section name
// only warns. The document is moved into the sandbox after the loop, because the loop reads it in
// place.
Sandbox Sandbox::fromJson(nlohmann::json document, std::string origin) {
  if (!document.is_object()) {
    throw SandboxError(origin + " must be a JSON object with a section per client, such as {\"analytics\": {}}");
  }
  for (const auto& [name, section] : document.items()) {
    if (!section.is_object()) throw SandboxError(origin + ": section " + name + " must be a JSON object");
    bool known = false;
    for (std::string_view k : knownSections()) known = known || k == name;
    if (!known) engine::console::warning(origin + ": no client reads the section \"" + name + "\"");
  }
  Sandbox sandbox;
  sandbox.document_ = std::move(document);
  sandbox.origin_ = std::move(origin);
  return sandbox;
}

bool Sandbox::hasSection(std::string_view name) const { return document_.contains(std::string(name)); }

// Answers an empty object for an absent section, so clients read their fallbacks without a special
// case; hasSection() tells absent from empty. The values are copied out of the document.
SandboxSection Sandbox::section(std::string_view name) const {
  auto it = document_.find(std::string(name));
  return SandboxSection(std::string(name), it == document_.end() ? nlohmann::json::object() : *it, origin_);
}

// The settings built here are thrown away: the calls are made for the exceptions they raise. Only
// the first error is reported, and because the unknown-key warnings come after the first seven
// sections have been read, an error in one of those suppresses them.
std::string validateSandbox(const Sandbox& sandbox) {
  try {
    AnalyticsSettings::fromSection(sandbox.section("analytics"));
    RemoteConfigSettings::fromSection(sandbox.section("remote_config"));
    CrashSettings::fromSection(sandbox.section("crash"));
    DependencySettings::fromSection(sandbox.section("dependencies"));
    AttributionSettings::fromSection(sandbox.section("attribution"));
    SocialSettings::fromSection(sandbox.section("social"));
    PushSettings::fromSection(sandbox.section("push"));
    sandbox.section("analytics").warnUnknownKeys(AnalyticsSettings::KEYS);
    sandbox.section("remote_config").warnUnknownKeys(RemoteConfigSettings::KEYS);
    sandbox.section("crash").warnUnknownKeys(CrashSettings::KEYS);
    sandbox.section("dependencies").warnUnknownKeys(DependencySettings::KEYS);
    sandbox.section("attribution").warnUnknownKeys(AttributionSettings::KEYS);
    sandbox.section("social").warnUnknownKeys(SocialSettings::KEYS);
    sandbox.section("push").warnUnknownKeys(PushSettings::KEYS);
    AdSandboxSettings::fromSection(sandbox, true);
  } catch (const SandboxError& e) {
    return e.what();
  }
  return {};
}

// ------------------------------------------------------------ command line

void RegisterPlatformOptions(engine::CommandLine& commandLine, PlatformSettings& settings) {
  // Both handlers keep a reference to settings, so it must outlive the command line's use of them.
  commandLine.addOption({"sandbox", "FILE", "sandbox settings of the service stand-ins (JSON, see docs/sandbox.md)",
                         [&settings](const std::string& value) -> std::string {
                           if (value.empty()) return "needs a JSON file";
                           try {
                             Sandbox sandbox = Sandbox::loadFile(value);
                             if (std::string error = validateSandbox(sandbox); !error.empty()) {
                               return error;
                             }
                             // Assigned only after validation, so a refused file leaves the
                             // earlier sandbox in place. A second accepted file replaces the first
                             // whole; nothing is merged.
                             settings.sandbox = std::move(sandbox);
                           } catch (const SandboxError& e) {
                             return e.what();
                           }
                           return {};
                         }});
  commandLine.addOption({"remote-config", "URL|FILE", "remote configuration server: an http(s) URL or a JSON file",
                         [&settings](const std::string& value) -> std::string {
                           if (value.empty()) return "needs an http(s) URL or a JSON file";
                           if (value.starts_with("http://") || value.starts_with("https://")) {
                             settings.remoteConfigSource = value;
                             return {};
                           }
                           if (value.find("://") != std::string::npos) {
                             return "only http:// and https:// URLs are served: " + value;
                           }
                           std::error_code ec;
                           if (!std::filesystem::is_regular_file(value, ec)) {
                             return "no such file: " + value;
                           }
                           // Made absolute so that a later change of the working directory does
                           // not redirect the source. If that fails, absolute() gives an empty
                           // path, which would mean no server, so the text as typed is kept.
                           settings.remoteConfigSource = std::filesystem::absolute(value, ec).string();
                           if (ec) settings.remoteConfigSource = value;
                           return {};
                         }});
}

}  // namespace platform
