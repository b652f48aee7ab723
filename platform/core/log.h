// Engine log: info, warning and error lines, with listeners (the sim, tests) that see every line.
#pragma once
#include <exception>
#include <functional>
#include <string>
#include <vector>

namespace hp {

enum class LogLevel { Info, Warning, Error };

const char* LogLevelName(LogLevel level);

struct LogLine {
  LogLevel level;
  std::string text;
};

class Log {
 public:
  using Listener = std::function<void(const LogLine&)>;

  static void Info(const std::string& text);
  static void Warning(const std::string& text);
  static void Error(const std::string& text);
  static void Write(LogLevel level, const std::string& text);
  // An exception caught at a module boundary, with what was being done.
  static void Exception(const std::exception& e, const std::string& context);

  // Listeners are keyed so that a tool can remove its own again.
  static int AddListener(Listener listener);
  static void RemoveListener(int id);

  // When on (the default), lines are also written to stderr.
  static void SetEcho(bool on);
};

// Collects every log line while alive; tests read `lines`.
class LogCapture {
 public:
  LogCapture();
  ~LogCapture();
  LogCapture(const LogCapture&) = delete;
  LogCapture& operator=(const LogCapture&) = delete;
  std::vector<LogLine> lines;
  bool Contains(LogLevel level, const std::string& fragment) const;

 private:
  int id_;
};

}  // namespace hp
