#pragma once
// The device the game runs on: screen, persistent data folder, network
// reachability, language, identifiers and vibration. On a desktop these
// are settings (command line or tests); the platform name is "android", as
// the game reports it.

#include <cstdint>
#include <filesystem>
#include <string>

#include "engine/base/math.h"

namespace engine {

enum class NetworkReachability { NotReachable, ViaCarrier, ViaLocalArea };

class Device {
 public:
  explicit Device(std::filesystem::path dataFolder);

  // Pixels. The safe area is in screen pixels with a bottom-left origin.
  int screenWidth() const { return width_; }
  int screenHeight() const { return height_; }
  void setScreenSize(int width, int height);
  float dpi() const { return dpi_; }
  void setDpi(float dpi) { dpi_ = dpi; }
  Rect safeArea() const { return safeArea_; }
  void setSafeArea(Rect area) { safeArea_ = area; safeAreaSet_ = true; }

  const std::filesystem::path& persistentDataPath() const { return dataFolder_; }

  NetworkReachability reachability() const { return reachability_; }
  void setReachability(NetworkReachability r) { reachability_ = r; }
  bool online() const { return reachability_ != NetworkReachability::NotReachable; }

  // "English", "Vietnamese", "Chinese Simplified", ..., "Unknown" (from the
  // locale, see localeFromEnvironment, unless set).
  const std::string& systemLanguage() const { return language_; }
  void setSystemLanguage(std::string language) { language_ = std::move(language); }

  // Generated once per data folder and kept there.
  const std::string& uniqueId() const { return uniqueId_; }
  const std::string& advertisingId() const { return advertisingId_; }

  std::string platformName() const { return "android"; }

  // Counted, and written as a console debug line ("Device: vibrate").
  void vibrate();
  int vibrationCount() const { return vibrations_; }

 private:
  void loadOrCreateIds();

  std::filesystem::path dataFolder_;
  int width_ = 640;
  int height_ = 1136;
  float dpi_ = 326;
  Rect safeArea_{0, 0, 640, 1136};
  bool safeAreaSet_ = false;
  NetworkReachability reachability_ = NetworkReachability::ViaLocalArea;
  std::string language_;
  std::string uniqueId_;
  std::string advertisingId_;
  int vibrations_ = 0;
};

// Maps a POSIX locale name ("vi_VN.UTF-8") to the language's English name
// ("Vietnamese"); "Unknown" for a language outside the table (and for "C").
std::string languageFromLocale(const std::string& locale);
// The locale that names the language of messages: LC_ALL, else
// LC_MESSAGES, else LANG (the first that is set and not empty); "" if none.
std::string localeFromEnvironment();

}  // namespace engine
