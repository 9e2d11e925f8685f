#pragma once
// PrefStore: the game's persistent preferences (settings, progress flags,
// counters) as typed values by key.
//
//   PrefStore prefs(dataFolder / "prefs");
//   int level = prefs.getInt("level", 1);
//   prefs.setInt("level", level + 1);
//   if (!prefs.save()) console::warning(prefs.lastError());
//
// Values. A key (any UTF-8 text; any bytes work) holds one 32-bit integer,
// float or text (any bytes, NUL and newlines included) at a time. Setting
// another type replaces it; reading a key as a type it does not hold, or a
// missing key, answers the default. Floats keep their exact bits (NaN
// payloads, -0 included).
//
// Durability. set/delete calls change memory only. save() appends the
// changes since the last successful save to the store's log with one write
// on the calling thread and answers true once the bytes are in the operating
// system's hands: from then on they survive the process being killed at any
// instant (SIGKILL included). Syncing to the storage device (fsync) happens
// on the store's background thread right after, so a power loss can cost
// the last fraction of a second of saves but never corrupts the store. No
// call except flush() and the destructor ever waits for a disk sync.
//
// Errors. save() answers false when its write failed (a full disk): the
// values stay in memory, nothing saved earlier is lost and the next save()
// writes them again. When a background sync fails, the next save() or
// flush() answers false even if its own write went through, and the store
// rewrites everything from memory on its background thread. lastError()
// tells why the last false answer was given. No failure is ever answered
// with true.
//
// Opening. The constructor locks the folder and loads its log (creating the
// folder when missing). A log cut short or damaged is loaded up to the last
// intact record; a console warning names what was dropped. A log that is
// not a preference log is set aside (prefs.log.unreadable, then
// prefs.log.unreadable-2, ...; never over an earlier one). A store that
// cannot open its folder starts empty and keeps retrying on save().
//
// One store per folder. The folder is locked (flock) while the store lives;
// a second store on it, in this process or another, gets folderInUse():
// it starts empty and never writes (save() answers false), and the engine
// refuses to run on that data folder. A folder that cannot be written
// (read-only) is read as it is: readOnly() is true, every value can be
// read, and save() answers false with a warning instead of writing.
//
// Threads. Use a store from one thread (the main thread); the background
// thread is the store's own. dumpPrefsAsJson takes no lock: it may read a
// folder at any time, also while a store has it open.

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

#include "engine/prefs/pref_file_system.h"

namespace engine {

class PrefStore {
 public:
  struct Options {
    // Null means the real file system.
    std::shared_ptr<PrefFileSystem> fileSystem;
    // The log is compacted (rewritten as one record per live key) when it is
    // at least this many bytes and `compactFactor` times a snapshot of the
    // live values. Tests set it low to compact often.
    uint64_t compactMinBytes = 64 * 1024;
    uint32_t compactFactor = 4;
  };

  explicit PrefStore(std::filesystem::path folder);
  PrefStore(std::filesystem::path folder, Options options);
  // Saves what is unsaved and waits for the sync (flush); failures go to the console.
  ~PrefStore();
  PrefStore(const PrefStore&) = delete;
  PrefStore& operator=(const PrefStore&) = delete;

  int32_t getInt(std::string_view key, int32_t def = 0) const;
  float getFloat(std::string_view key, float def = 0.0f) const;
  std::string getString(std::string_view key, std::string_view def = {}) const;
  bool hasKey(std::string_view key) const;

  void setInt(std::string_view key, int32_t value);
  void setFloat(std::string_view key, float value);
  void setString(std::string_view key, std::string_view value);
  void deleteKey(std::string_view key);
  void deleteAll();

  // Makes every change so far survive a process kill (see above). Cheap when
  // nothing changed. Never waits for a disk sync.
  bool save();
  // Blocks until everything saved so far is synced to the storage device.
  // Does not save: call save() first. Answers false when a sync failed since
  // the last save()/flush() or the data is still not synced.
  bool flush();
  // Why the last save()/flush() answered false; empty after a true answer.
  const std::string& lastError() const;

  const std::filesystem::path& folder() const;
  // Another store holds the folder's lock (see above).
  bool folderInUse() const;
  // The folder could not be written when the store opened (see above).
  bool readOnly() const;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

// Reads a store folder without changing anything (a damaged tail is skipped
// with a console warning, as the store would on open) and renders it as a
// JSON object: integers as JSON integers, floats as JSON numbers (the
// shortest decimal that reads back as the same float; NaN and infinities as
// null, which JSON cannot spell), texts as strings (bytes that are not UTF-8
// become U+FFFD). A missing folder or log is the empty object "{}".
struct PrefDump {
  bool ok = false;
  std::string json;   // set when ok
  std::string error;  // set when not ok
};
PrefDump dumpPrefsAsJson(const std::filesystem::path& folder,
                         std::shared_ptr<PrefFileSystem> fileSystem = nullptr);

}  // namespace engine
