/*
 * Delivers each console line to standard error, to the open log file and to the live captures. A
 * single process-wide sink holds the echo flags, the file and the capture list; write() keeps its
 * mutex for the whole delivery, so lines from several threads reach each place in one order. A
 * capture joins the list in its constructor, leaves it in its destructor, and guards its own lines
 * with a second mutex.
 */
#include "engine/base/console.h"

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <memory>
#include <mutex>

namespace engine {

std::string_view toString(LogLevel level) {
  switch (level) {
    case LogLevel::Info: return "info";
    case LogLevel::Warning: return "warning";
    case LogLevel::Error: return "error";
    case LogLevel::Debug: return "debug";
  }
  return "info";
}

struct ConsoleCapture::State {
  mutable std::mutex mutex;
  std::vector<ConsoleLine> lines;
};

namespace {

struct ConsoleSink {
  std::mutex mutex;
  std::ofstream file;
  bool echo = true;
  bool echoDebug = false;
  std::vector<ConsoleCapture*> captures;
};

ConsoleSink& sink() {
  static ConsoleSink s;  // the process's one console
  return s;
}

}  // namespace

namespace console {

// Locks nest in one order: the sink's mutex here, then the capture's own in push(). The sink's
// mutex is not recursive, so nothing run under it may write to the console.
void write(LogLevel level, std::string_view text) {
  ConsoleSink& s = sink();
  std::lock_guard lock(s.mutex);
  const char* prefix = "";
  switch (level) {
    case LogLevel::Info: break;
    case LogLevel::Warning: prefix = "[warning] "; break;
    case LogLevel::Error: prefix = "[error] "; break;
    case LogLevel::Debug: prefix = "[debug] "; break;
  }
  // A debug line needs both flags: with echo off, echoDebug alone prints nothing.
  if (s.echo && (level != LogLevel::Debug || s.echoDebug)) {
    // The explicit length is needed because a string_view need not end in a null character.
    std::fprintf(stderr, "%s%.*s\n", prefix, static_cast<int>(text.size()), text.data());
  }
  if (s.file.is_open()) {
    s.file << prefix << text << '\n';
    // Flushed per line, so lines already written survive a crash of the process.
    s.file.flush();
  }
  for (ConsoleCapture* c : s.captures) c->push(level, text);
}

void debug(std::string_view text) { write(LogLevel::Debug, text); }
void info(std::string_view text) { write(LogLevel::Info, text); }
void warning(std::string_view text) { write(LogLevel::Warning, text); }
void error(std::string_view text) { write(LogLevel::Error, text); }

bool openLogFile(const std::filesystem::path& file) {
  ConsoleSink& s = sink();
  std::lock_guard lock(s.mutex);
  // Opening a stream that is still open fails, so the earlier file is closed first.
  if (s.file.is_open()) s.file.close();
  std::error_code ec;
  // The error code stops this from throwing; a folder that could not be made shows up as the open
  // below failing.
  if (file.has_parent_path()) std::filesystem::create_directories(file.parent_path(), ec);
  s.file.open(file, std::ios::app);
  return s.file.is_open();
}

void closeLogFile() {
  ConsoleSink& s = sink();
  std::lock_guard lock(s.mutex);
  if (s.file.is_open()) s.file.close();
}

void setEchoToStderr(bool on) {
  ConsoleSink& s = sink();
  std::lock_guard lock(s.mutex);
  s.echo = on;
}

void setDebugToStderr(bool on) {
  ConsoleSink& s = sink();
  std::lock_guard lock(s.mutex);
  s.echoDebug = on;
}

}  // namespace console

// state_ exists before the capture is listed, since another thread may push into it as soon as the
// lock is released.
ConsoleCapture::ConsoleCapture() : state_(std::make_unique<State>()) {
  ConsoleSink& s = sink();
  std::lock_guard lock(s.mutex);
  s.captures.push_back(this);
}

ConsoleCapture::~ConsoleCapture() {
  {
    ConsoleSink& s = sink();
    std::lock_guard lock(s.mutex);
    // Removal waits for a write() in progress, so state_ is not freed during a push. The search
    // covers the whole list, so captures may end in any order.
    s.captures.erase(std::remove(s.captures.begin(), s.captures.end(), this), s.captures.end());
  }
}

void ConsoleCapture::push(LogLevel level, std::string_view text) {
  std::lock_guard lock(state_->mutex);
  state_->lines.push_back({level, std::string(text)});
}

std::vector<ConsoleLine> ConsoleCapture::lines() const {
  std::lock_guard lock(state_->mutex);
  return state_->lines;
}

bool ConsoleCapture::contains(std::string_view needle) const { return count(needle) > 0; }

bool ConsoleCapture::contains(LogLevel level, std::string_view needle) const {
  std::lock_guard lock(state_->mutex);
  return std::any_of(state_->lines.begin(), state_->lines.end(), [&](const ConsoleLine& l) {
    return l.level == level && l.text.find(needle) != std::string::npos;
  });
}

// Counts matching lines, not matches: a line holding the needle twice adds one.
size_t ConsoleCapture::count(std::string_view needle) const {
  std::lock_guard lock(state_->mutex);
  return static_cast<size_t>(std::count_if(state_->lines.begin(), state_->lines.end(), [&](const ConsoleLine& l) {
    return l.text.find(needle) != std::string::npos;
  }));
}

void ConsoleCapture::clear() {
  std::lock_guard lock(state_->mutex);
  state_->lines.clear();
}

}  // namespace engine
