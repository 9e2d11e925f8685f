#pragma once
// Share-sheet stand-in: the platform's sheet that hands one file to
// another app (a messenger, the photo gallery, ...).
//
//   platform::ShareSheet* sheet = platform::ShareSheet::Current();
//   sheet->shareFile({.file = path, .mimeType = "image/png", .subject = "My picture"});
//
// On a phone the person picks an app in the sheet, or dismisses it. Here
// the outcome comes from the sandbox ({"share": {"outcome": "shared"}},
// docs/sandbox.md), and every share is recorded under "<data>/share/":
// - a copy of the shared file, "<n>-<name>" (n counts up over the copies
//   already there, so a copy is never overwritten, also across runs; the
//   name keeps letters, digits, '.', '-' and '_' of the file's name, at
//   most 64 of them): what the receiving app got, even when the game
//   overwrites its own file later;
// - one line in shares.jsonl per share, in call order:
//     {"t": 3.25, "outcome": "shared", "file": "3-ScreenShot.png",
//      "source": "<the path given>", "bytes": 12345, "mime": "image/png",
//      "subject": "", "text": ""}
//   "t" is real seconds from the injected clock (default: since the sheet
//   was made); "file" is the copy beside the record (shared only); a share
//   that fails has "error" instead. The record holds one run (the
//   previous run's moves to shares.previous.jsonl); the copies stay until
//   someone deletes them.
//
// Outcomes: "shared" (the default: the file is copied and recorded),
// "cancelled" (the person dismissed the sheet: recorded, nothing copied),
// "failed" (no app takes the file: recorded with an error). A file that is
// missing, not a regular file, empty or larger than MAX_FILE_BYTES, or
// that cannot be copied, fails whatever the setting; so does an empty
// MIME type. Each failure also writes one console warning "ShareSheet: ...".
//
// Current() answers the running World's sheet, making it on first use (a
// persistent scene object "ShareSheet" owns it) from the World's
// platform::PlatformSettings. Main thread only.

#include <array>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

#include "platform/clock.h"
#include "platform/record_files.h"
#include "platform/sandbox.h"

namespace platform {

enum class ShareOutcome { Shared, Cancelled, Failed };
// "shared", "cancelled", "failed"
std::string_view toString(ShareOutcome outcome);

// The "share" section of the sandbox.
struct ShareSettings {
  ShareOutcome outcome = ShareOutcome::Shared;  // what the person does with the sheet

  static constexpr std::array<std::string_view, 1> KEYS = {"outcome"};
  // Throws SandboxError on a value of the wrong type or an unknown outcome.
  static ShareSettings fromSection(const SandboxSection& section);
};

struct ShareRequest {
  std::filesystem::path file;
  std::string mimeType = "application/octet-stream";
  std::string subject;
  std::string text;
};

struct ShareResult {
  ShareOutcome outcome = ShareOutcome::Failed;
  std::filesystem::path copy;  // the recorded copy (shared only)
  std::string error;           // why it failed (failed only)
};

class ShareSheet {
 public:
  static constexpr std::uintmax_t MAX_FILE_BYTES = 64u << 20;
  static constexpr size_t MAX_NAME = 64;

  explicit ShareSheet(std::filesystem::path dataFolder, ShareSettings settings = {}, RealClock clock = {});
  ShareSheet(const ShareSheet&) = delete;
  ShareSheet& operator=(const ShareSheet&) = delete;

  ShareResult shareFile(const ShareRequest& request);

  std::filesystem::path folder() const { return folder_; }
  std::filesystem::path recordFile() const { return folder_ / "shares.jsonl"; }
  int sharesMade() const { return shares_; }

  static ShareSheet* Current();

 private:
  ShareResult fail(const ShareRequest& request, nlohmann::ordered_json line, std::string error);
  std::string copyName(const std::filesystem::path& source);

  const std::filesystem::path folder_;
  const ShareSettings settings_;
  RealClock clock_;
  JsonLinesFile record_;
  uint64_t nextCopy_ = 1;
  int shares_ = 0;
};

}  // namespace platform
