/*
 * Holds the device's screen size, language and identifiers for the game. Construction takes the
 * language from the environment's locale and then reads the ids from device.json in the data
 * folder, making and storing those that are missing. Failure to store them is only logged, so the
 * ids still serve for the current run.
 */
#include "engine/core/device.h"

#include <cstdlib>
#include <fstream>
#include <random>
#include <sstream>

#include <nlohmann/json.hpp>

#include "engine/base/console.h"
#include "engine/base/stored_file.h"

namespace engine {

namespace {

// Fills a version 4 UUID template: x becomes a random hex digit, y one of 8, 9, a or b, and the
// dashes and the 4 stay. For y, a draw of 13 gives 8 + 13 % 4 = 9.
std::string randomUuid() {
  std::random_device rd;
  std::mt19937_64 gen((static_cast<uint64_t>(rd()) << 32) ^ rd());
  std::uniform_int_distribution<int> nib(0, 15);
  const char* hex = "0123456789abcdef";
  std::string s = "xxxxxxxx-xxxx-4xxx-yxxx-xxxxxxxxxxxx";
  for (char& c : s) {
    if (c == 'x') c = hex[nib(gen)];
    else if (c == 'y') c = hex[8 + nib(gen) % 4];
  }
  return s;
}

}  // namespace

std::string languageFromLocale(const std::string& locale) {
  // ISO 639 codes (some with their older forms) -> the platform's language names.
  static const std::pair<const char*, const char*> kNames[] = {
      {"af", "Afrikaans"}, {"ar", "Arabic"},     {"eu", "Basque"},    {"be", "Belarusian"}, {"bg", "Bulgarian"},
      {"ca", "Catalan"},   {"cs", "Czech"},      {"da", "Danish"},    {"nl", "Dutch"},      {"en", "English"},
      {"et", "Estonian"},  {"fo", "Faroese"},    {"fi", "Finnish"},   {"fr", "French"},     {"de", "German"},
      {"el", "Greek"},     {"he", "Hebrew"},     {"iw", "Hebrew"},    {"hu", "Hungarian"},  {"is", "Icelandic"},
      {"id", "Indonesian"}, {"in", "Indonesian"}, {"it", "Italian"},  {"ja", "Japanese"},   {"ko", "Korean"},
      {"lv", "Latvian"},   {"lt", "Lithuanian"}, {"no", "Norwegian"}, {"nb", "Norwegian"},  {"nn", "Norwegian"},
      {"pl", "Polish"},    {"pt", "Portuguese"}, {"ro", "Romanian"},  {"ru", "Russian"},    {"sh", "Serbo-Croatian"},
      {"sr", "Serbo-Croatian"}, {"hr", "Serbo-Croatian"}, {"bs", "Serbo-Croatian"}, {"sk", "Slovak"},
      {"sl", "Slovenian"}, {"es", "Spanish"},    {"sv", "Swedish"},   {"th", "Thai"},       {"tr", "Turkish"},
      {"uk", "Ukrainian"}, {"vi", "Vietnamese"}};
  // Cuts at the first separator, so "vi_VN.UTF-8" gives "vi"; without one, npos keeps the whole
  // string. The match against the table is exact and case-sensitive.
  const std::string code = locale.substr(0, locale.find_first_of("_-.@"));
  if (code == "zh") {
    // zh_CN, zh_SG, zh_Hans: simplified; zh_TW, zh_HK, zh_MO, zh_Hant: traditional.
    const std::string region = locale.size() > 3 ? locale.substr(3, locale.find_first_of(".@", 3) - 3) : "";
    if (region == "CN" || region == "SG" || region == "Hans") return "Chinese Simplified";
    if (region == "TW" || region == "HK" || region == "MO" || region == "Hant") return "Chinese Traditional";
    return "Chinese";
  }
  for (auto& [c, n] : kNames) {
    if (code == c) return n;
  }
  return "Unknown";
}

std::string localeFromEnvironment() {
  // The variables that decide the language of messages, strongest first.
  for (const char* variable : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
    // A variable that is set but empty counts as unset, and the search moves on to the next.
    if (const char* value = std::getenv(variable); value && *value) return value;
  }
  return "";
}

Device::Device(std::filesystem::path dataFolder) : dataFolder_(std::move(dataFolder)) {
  language_ = languageFromLocale(localeFromEnvironment());
  // Needs dataFolder_, which the initializer list has already set.
  loadOrCreateIds();
}

void Device::setScreenSize(int width, int height) {
  width_ = width;
  height_ = height;
  // The safe area follows the full screen until setSafeArea is called; after that a resize leaves
  // it alone.
  if (!safeAreaSet_) safeArea_ = Rect{0, 0, static_cast<float>(width), static_cast<float>(height)};
}

namespace {

// A stored id: a non-empty text of printable ASCII, as randomUuid() makes them.
bool validId(const nlohmann::json& doc, const char* key) {
  auto it = doc.find(key);
  // The type test must come before get_ref, which throws when the value is not a string.
  if (it == doc.end() || !it->is_string()) return false;
  const auto& s = it->get_ref<const std::string&>();
  if (s.empty() || s.size() > 128) return false;
  for (unsigned char c : s) {
    if (c < 0x21 || c > 0x7e) return false;
  }
  return true;
}

}  // namespace

void Device::loadOrCreateIds() {
  std::error_code ec;
  // Passing ec keeps a failure from throwing; if the folder cannot be made, opening the file below
  // fails and is logged.
  std::filesystem::create_directories(dataFolder_, ec);
  const auto file = dataFolder_ / "device.json";
  // A damaged file is set aside (readStoredJson reports it); the ids that
  // still read are kept, the others made anew.
  if (auto doc = readStoredJson(file, "Device")) {
    // is_object comes first so that validId looks up keys only in an object.
    const bool unique = doc->is_object() && validId(*doc, "unique_id");
    const bool advertising = doc->is_object() && validId(*doc, "advertising_id");
    if (unique) uniqueId_ = (*doc)["unique_id"].get<std::string>();
    if (advertising) advertisingId_ = (*doc)["advertising_id"].get<std::string>();
    // With both ids valid nothing is written, so a normal start leaves the file untouched.
    if (unique && advertising) return;
    std::string problem = !doc->is_object() ? "is not a JSON object"
                          : !unique && !advertising ? "has no valid \"unique_id\" nor \"advertising_id\""
                          : !unique                 ? "has no valid \"unique_id\""
                                                    : "has no valid \"advertising_id\"";
    // The old file is moved out of the way before a new one is written, so its content is not
    // overwritten.
    setAsideStoredFile(file, "Device", problem + ", making new device ids where needed");
  }
  // Only ids still empty are made, so one that was read survives the loss of the other.
  if (uniqueId_.empty()) uniqueId_ = randomUuid();
  if (advertisingId_.empty()) advertisingId_ = randomUuid();
  nlohmann::json j{{"unique_id", uniqueId_}, {"advertising_id", advertisingId_}};
  const auto tmp = dataFolder_ / "device.json.tmp";
  {
    // The text goes to a temporary file first, so an interrupted write does not leave a
    // half-written device.json. The enclosing block closes the stream before the rename.
    std::ofstream out(tmp, std::ios::trunc);
    out << j.dump(2) << '\n';
    if (!out) {
      console::warning("cannot store device ids in " + dataFolder_.string());
      return;
    }
  }
  // The temporary file sits in the same folder, so the rename stays on one file system and needs
  // no copy.
  std::filesystem::rename(tmp, file, ec);
  if (ec) console::warning("cannot store device ids: " + ec.message());
}

void Device::vibrate() {
  ++vibrations_;
  console::debug("Device: vibrate");
}

}  // namespace engine
