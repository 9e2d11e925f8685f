/*
 * Carries out a share by copying the file into a numbered slot and appending one JSON line about
 * it. shareFile fills that line as its checks go by, so whichever exit it takes records what was
 * known by then; refusals leave through fail(). The constructor looks through the folder first,
 * which lets copyName number on from the copies found there. Current() builds the sheet on demand,
 * gives it to a component on a persistent object and registers a plain pointer to it with the
 * World.
 */
#include "platform/share_sheet.h"

#include <cmath>
#include <memory>
#include <system_error>

#include "engine/base/console.h"
#include "engine/core/component.h"
#include "engine/core/scene_object.h"
#include "engine/core/world.h"

namespace platform {

namespace {

// The persistent object that owns the running World's sheet.
class ShareSheetHost : public engine::Component {
 public:
  // Sole owner of the sheet. The World's service entry points at the same object without owning
  // it.
  std::unique_ptr<ShareSheet> sheet;

 protected:
  void onDestroy() override {
    // Withdraws the service only while it is still this sheet, so another one registered since
    // then stays. This must come before reset(), or the World would hold a dangling pointer.
    if (sheet && world().service<ShareSheet>() == sheet.get()) world().setService<ShareSheet>(nullptr);
    sheet.reset();
  }
};

bool isCopyNameChar(char c) {
  // Plain ranges instead of std::isalnum: the answer does not depend on the locale, and bytes
  // above 127, negative where char is signed, are simply refused.
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' || c == '-' ||
         c == '_';
}

// The number in front of "<n>-<name>", 0 when there is none.
uint64_t copyNumber(const std::string& name) {
  uint64_t n = 0;
  size_t i = 0;
  // Reading stops after 18 digits, so n stays below 10^18 and cannot overflow. A longer run then
  // meets a digit where '-' is expected and counts as no number. "12-a.png" gives 12; "12a" and
  // "12" give 0.
  for (; i < name.size() && i < 18 && name[i] >= '0' && name[i] <= '9'; ++i) n = n * 10 + static_cast<uint64_t>(name[i] - '0');
  return i > 0 && i < name.size() && name[i] == '-' ? n : 0;
}

}  // namespace

std::string_view toString(ShareOutcome outcome) {
  switch (outcome) {
    case ShareOutcome::Shared: return "shared";
    case ShareOutcome::Cancelled: return "cancelled";
    case ShareOutcome::Failed: return "failed";
  }
  // Reached only by a value outside the enumerators.
  return "failed";
}

ShareSettings ShareSettings::fromSection(const SandboxSection& section) {
  ShareSettings s;
  // The fallback is the struct's own default turned into text, so an absent key runs through the
  // same comparisons as a given one.
  const std::string outcome = section.getString("outcome", std::string(toString(s.outcome)));
  if (outcome == "shared") {
    s.outcome = ShareOutcome::Shared;
  } else if (outcome == "cancelled") {
    s.outcome = ShareOutcome::Cancelled;
  } else if (outcome == "failed") {
    s.outcome = ShareOutcome::Failed;
  } else {
    section.fail("outcome", "must be \"shared\", \"cancelled\" or \"failed\", not " + shownValue(outcome));
  }
  return s;
}

ShareSheet::ShareSheet(std::filesystem::path dataFolder, ShareSettings settings, RealClock clock)
    : folder_(std::move(dataFolder) / "share"), settings_(settings), clock_(clock ? std::move(clock) : steadyClockFromNow()) {
  std::error_code ec;
  // A folder that does not exist yet sets ec and ends the scan at once, leaving nextCopy_ at 1.
  for (std::filesystem::directory_iterator it(folder_, ec), end; !ec && it != end; it.increment(ec)) {
    const uint64_t n = copyNumber(it->path().filename().string());
    // Ends one above the highest number found: copies 1, 2 and 7 give 8. A name without a number
    // yields 0 and changes nothing.
    if (n >= nextCopy_) nextCopy_ = n + 1;
  }
}

std::string ShareSheet::copyName(const std::filesystem::path& source) {
  std::string name;
  // Works on bytes, so a two-byte UTF-8 letter turns into two '_'. "My pic.png" becomes
  // "My_pic.png".
  for (char c : source.filename().string()) {
    if (name.size() == MAX_NAME) break;
    name += isCopyNameChar(c) ? c : '_';
  }
  if (name.empty() || name == "." || name == "..") name = "file";
  // The number is used up even when the copy then fails, so a second call for the same file gets a
  // new name.
  return std::to_string(nextCopy_++) + "-" + name;
}

ShareResult ShareSheet::fail(const ShareRequest& request, nlohmann::ordered_json line, std::string error) {
  engine::console::warning("ShareSheet: cannot share " + request.file.string() + ": " + error);
  line["outcome"] = toString(ShareOutcome::Failed);
  // Copied here because the string is moved into the result below.
  line["error"] = error;
  record_.append(line);
  ShareResult result;
  result.error = std::move(error);
  return result;
}

ShareResult ShareSheet::shareFile(const ShareRequest& request) {
  // Opened by the first share and not by the constructor, so a sheet that is never used leaves the
  // record file alone. A failed open only warns; the share goes on.
  if (record_.path().empty()) {
    if (const std::string error = record_.open(recordFile()); !error.empty()) {
      engine::console::warning("ShareSheet: " + error);
    }
  }
  // Counts attempts, including cancelled and failed ones.
  ++shares_;
  nlohmann::ordered_json line;
  line["t"] = std::round(clock_() * 1000) / 1000;
  // Holds the second place in the line: ordered_json keeps insertion order, and the later
  // assignment replaces the null where it stands.
  line["outcome"] = nullptr;
  line["source"] = request.file.string();
  line["mime"] = request.mimeType;
  line["subject"] = request.subject;
  line["text"] = request.text;

  std::error_code ec;
  if (!std::filesystem::is_regular_file(request.file, ec)) return fail(request, line, "no such file");
  const std::uintmax_t size = std::filesystem::file_size(request.file, ec);
  if (ec) return fail(request, line, "cannot be read (" + ec.message() + ")");
  line["bytes"] = size;
  if (size == 0) return fail(request, line, "the file is empty");
  if (size > MAX_FILE_BYTES) {
    return fail(request, line, "the file has " + std::to_string(size) + " bytes; at most " +
                                   std::to_string(MAX_FILE_BYTES) + " are shared");
  }
  if (request.mimeType.empty()) return fail(request, line, "no MIME type");
  // The sandbox outcome is applied after the file checks, so a bad file fails even when the
  // setting says "cancelled".
  if (settings_.outcome == ShareOutcome::Failed) return fail(request, line, "no app takes the file (sandbox)");
  if (settings_.outcome == ShareOutcome::Cancelled) {
    line["outcome"] = toString(ShareOutcome::Cancelled);
    record_.append(line);
    ShareResult result;
    result.outcome = ShareOutcome::Cancelled;
    return result;
  }

  std::filesystem::create_directories(folder_, ec);
  if (ec) return fail(request, line, "cannot create " + folder_.string() + ": " + ec.message());
  std::filesystem::path copy;
  for (int attempt = 0; attempt < 1000; ++attempt) {  // names taken since the sheet was made are skipped
    copy = folder_ / copyName(request.file);
    ec.clear();
    // With copy_options::none an existing target is an error and is not overwritten. Only that
    // error leads to another round, with the next number.
    if (std::filesystem::copy_file(request.file, copy, std::filesystem::copy_options::none, ec)) break;
    if (ec != std::errc::file_exists) return fail(request, line, "cannot copy it: " + ec.message());
  }
  // Still set here only when all 1000 names were taken.
  if (ec) return fail(request, line, "cannot copy it: " + ec.message());
  line["outcome"] = toString(ShareOutcome::Shared);
  line["file"] = copy.filename().string();
  record_.append(line);
  engine::console::info("ShareSheet: shared " + request.file.filename().string() + " (" + request.mimeType + ")");
  ShareResult result;
  result.outcome = ShareOutcome::Shared;
  result.copy = copy;
  return result;
}

ShareSheet* ShareSheet::Current() {
  engine::World* world = engine::World::current();
  if (!world) return nullptr;
  if (auto* sheet = world->service<ShareSheet>()) return sheet;
  ShareSettings settings;
  if (const auto* platformSettings = world->service<PlatformSettings>()) {
    try {
      settings = ShareSettings::fromSection(platformSettings->sandbox.section("share"));
    } catch (const SandboxError& e) {
      // The exception comes before the assignment, so settings keeps its default, Shared.
      engine::console::error(std::string("ShareSheet: ") + e.what() + "; every share goes through");
    }
  }
  engine::SceneObject& object = world->createObject("ShareSheet");
  // Keeps the object, and with it the sheet, alive when the scene changes.
  world->dontDestroyOnLoad(object);
  auto& host = object.addComponent<ShareSheetHost>();
  host.sheet = std::make_unique<ShareSheet>(world->device().persistentDataPath(), settings);
  world->setService<ShareSheet>(host.sheet.get());
  return host.sheet.get();
}

}  // namespace platform
