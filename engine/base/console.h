#pragma once
// The engine console: debug, information, warning and error lines.
//
// Lines go to standard error and, once a log file is opened, to that file
// (the engine opens "<persistent data folder>/inktrail.log" at boot).
// Debug lines (what a stand-in did, routine traces) go to the file and to
// captures, and to standard error only when asked (setDebugToStderr, the
// command line's --verbose). Tests capture lines with ConsoleCapture. Safe
// to call from any thread.

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

enum class LogLevel { Info, Warning, Error, Debug };

std::string_view toString(LogLevel level);

struct ConsoleLine {
  LogLevel level;
  std::string text;
};

namespace console {

void debug(std::string_view text);
void info(std::string_view text);
void warning(std::string_view text);
void error(std::string_view text);
void write(LogLevel level, std::string_view text);

// Opens (appends to) a log file; replaces any file opened before.
// Answers false, and keeps logging to standard error, when it cannot.
bool openLogFile(const std::filesystem::path& file);
void closeLogFile();

// Silences standard error (the file and captures still get every line).
void setEchoToStderr(bool on);
// Debug lines on standard error too (off by default).
void setDebugToStderr(bool on);

}  // namespace console

// Records every console line while it lives (nesting allowed). Lines written
// by any thread are captured; read them on the thread that owns the capture.
class ConsoleCapture {
 public:
  ConsoleCapture();
  ~ConsoleCapture();
  ConsoleCapture(const ConsoleCapture&) = delete;
  ConsoleCapture& operator=(const ConsoleCapture&) = delete;

  std::vector<ConsoleLine> lines() const;
  // True when some captured line of that level contains `needle`.
  bool contains(std::string_view needle) const;
  bool contains(LogLevel level, std::string_view needle) const;
  size_t count(std::string_view needle) const;
  void clear();

 private:
  friend void console::write(LogLevel, std::string_view);
  void push(LogLevel level, std::string_view text);
  struct State;
  std::unique_ptr<State> state_;
};

}  // namespace engine
