/*
 * Checks app events and appends the accepted ones as JSON lines. The constructor settles once
 * whether the client runs; a disabled one opens no file. logAppEvent checks, reads the clock and
 * appends under one mutex, keeps the first broken rule as text and prints it once the lock is
 * released. The line is written only after the whole event has passed, so a bad parameter leaves
 * nothing half recorded.
 */
#include "platform/social_client.h"

#include <algorithm>
#include <cmath>
#include <set>
#include <string>
#include <variant>

#include "engine/base/console.h"

namespace platform {

namespace {

bool isLetterOrDigit(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'); }
bool isNameChar(char c) { return isLetterOrDigit(c) || c == '_' || c == '-' || c == ' '; }

// The rule `name` breaks, empty when none. `what` opens the text.
std::string checkName(std::string_view what, std::string_view name) {
  std::string problem(what);
  if (name.empty()) return problem.append(" is empty");
  problem.append(" \"").append(name).append("\" ");
  // Counts bytes. For a name that passes the next check these equal characters, since only ASCII
  // is let through.
  if (name.size() > SocialClient::MAX_NAME) {
    return problem.append("is longer than ").append(std::to_string(SocialClient::MAX_NAME)).append(" characters");
  }
  if (!std::all_of(name.begin(), name.end(), isNameChar)) {
    return problem.append("may hold only letters, digits, '_', '-' and spaces");
  }
  // front() is valid because an empty name has already returned. At this point only '-' and ' '
  // can fail: "_a" passes, "-a" does not.
  if (!isLetterOrDigit(name.front()) && name.front() != '_') {
    return problem.append("must start with a letter, a digit or '_'");
  }
  // Not `problem`, which already holds the opening words and would read as an error.
  return {};
}

}  // namespace

SocialSettings SocialSettings::fromSection(const SandboxSection& section) {
  SocialSettings s;
  s.enabled = section.getBool("enabled", s.enabled);
  return s;
}

SocialClient::SocialClient(std::filesystem::path dataFolder, SocialSettings settings, RealClock clock)
    : folder_(std::move(dataFolder) / "social"),
      clock_(clock ? std::move(clock) : steadyClockFromNow()),
      initialized_(settings.enabled) {
  // Leaves before any file is touched.
  if (!initialized_) return;
  if (const std::string error = appEvents_.open(appEventsFile()); !error.empty()) {
    engine::console::warning("Social: " + error);
  }
  engine::console::info("Social: initialised");
}

std::filesystem::path SocialClient::appEventsFile() const { return folder_ / "app_events.jsonl"; }

// Needs no lock: the member is const and set during construction.
bool SocialClient::isInitialized() const { return initialized_; }

bool SocialClient::logAppEvent(std::string_view name, std::optional<double> valueToSum,
                               const std::vector<EventParameter>& parameters) {
  std::string problem;
  {
    std::lock_guard lock(mutex_);
    if (!initialized_) {
      // The flag is read and set under the lock, so of several threads arriving together just one
      // gets to warn.
      if (warnedNotInitialized_) return false;
      warnedNotInitialized_ = true;
      problem = "app event \"" + std::string(name) +
                "\" is ignored: the client is not initialised (later calls are ignored without a warning)";
    } else {
      problem = checkName("app event name", name);
      // nlohmann::json writes NaN and infinity as null, which in this record stands for "no
      // value".
      if (problem.empty() && valueToSum && !std::isfinite(*valueToSum)) {
        problem = "app event \"" + std::string(name) + "\": the value to sum is not a finite number";
      }
      if (problem.empty() && parameters.size() > MAX_PARAMETERS) {
        problem = "app event \"" + std::string(name) + "\" has " + std::to_string(parameters.size()) +
                  " parameters; at most " + std::to_string(MAX_PARAMETERS) + " are allowed";
      }
      nlohmann::ordered_json params = nlohmann::ordered_json::array();
      // Holds views of the names in the caller's vector, which outlives the set. The comparison is
      // exact, so "Level" and "level" are two parameters.
      std::set<std::string_view> seen;
      for (const EventParameter& p : parameters) {
        // An event already refused above skips the parameter checks, so the first problem is the
        // one reported.
        if (!problem.empty()) break;
        const std::string of = "app event \"" + std::string(name) + "\": ";
        if (std::string bad = checkName("parameter name", p.name); !bad.empty()) {
          problem = of + bad;
          break;
        }
        if (!seen.insert(p.name).second) {
          problem = of + "the parameter \"" + p.name + "\" appears twice";
          break;
        }
        nlohmann::ordered_json entry;
        entry["name"] = p.name;
        // Whole numbers and doubles are stored as their own types: 3 is written as 3, not as 3.0.
        if (const auto* i = std::get_if<int64_t>(&p.value)) {
          entry["value"] = *i;
        } else if (const auto* d = std::get_if<double>(&p.value)) {
          if (!std::isfinite(*d)) {
            problem = of + "the parameter \"" + p.name + "\" is not a finite number";
            break;
          }
          entry["value"] = *d;
        } else {
          const std::string& text = std::get<std::string>(p.value);
          // Validity is tested first, so the length is only asked of well-formed text. The limit
          // is on characters: 100 two-byte letters fit, although they take 200 bytes.
          if (!isValidUtf8(text) || utf8Length(text) > MAX_TEXT_VALUE) {
            problem = of + "the text of the parameter \"" + p.name + "\" is not UTF-8 of at most " +
                      std::to_string(MAX_TEXT_VALUE) + " characters";
            break;
          }
          entry["value"] = text;
        }
        params.push_back(std::move(entry));
      }
      if (problem.empty()) {
        nlohmann::ordered_json line;
        // Read under the same lock as the append, so the lines stand in the order in which their
        // times were taken.
        line["t"] = clock_();
        line["name"] = name;
        line["value_to_sum"] = valueToSum ? nlohmann::ordered_json(*valueToSum) : nlohmann::ordered_json(nullptr);
        line["params"] = std::move(params);
        appEvents_.append(line);
        return true;
      }
    }
  }
  // Runs after the lock's scope has ended, so console output does not hold up other threads'
  // events. Both the first ignored call and dropped events end here.
  engine::console::warning("Social: " + problem);
  return false;
}

}  // namespace platform
