// Engine log: fan-out to listeners and stderr.
#include "platform/core/log.h"

#include <cstdio>
#include <map>
#include <mutex>

namespace hp {
namespace {
// Turns log calls into lines and delivers them: the level helpers and Exception go through Write,
// which echoes to stderr and then calls the listeners. The listeners, the id counter and the echo
// switch sit in one function-local state guarded by its mutex. LogCapture ties a listener to an
// object's lifetime, adding it in the constructor and removing it in the destructor.
struct LogState {
  std::mutex mutex;
  std::map<int, Log::Listener> listeners;
  int nextId = 1;
  bool echo = true;
};
LogState& State() {
  static LogState state;
  return state;
}
}  // namespace

const char* LogLevelName(LogLevel level) {
  switch (level) {
    case LogLevel::Info:
      return "info";
    case LogLevel::Warning:
      return "warning";
    case LogLevel::Error:
      return "error";
  }
  return "info";
}

void Log::Info(const std::string& text) { Write(LogLevel::Info, text); }
void Log::Warning(const std::string& text) { Write(LogLevel::Warning, text); }
void Log::Error(const std::string& text) { Write(LogLevel::Error, text); }

void Log::Write(LogLevel level, const std::string& text) {
  LogLine line{level, text};
  // Copied under the lock and called after its release, so a listener may itself log or add and
  // remove listeners without deadlocking on the mutex.
  std::map<int, Listener> listeners;
  bool echo;
  {
    std::lock_guard lock(State().mutex);
    listeners = State().listeners;
    echo = State().echo;
  }
  if (echo) std::fprintf(stderr, "[%s] %s\n", LogLevelName(level), text.c_str());
  for (auto& [id, fn] : listeners) fn(line);
}

void Log::Exception(const std::exception& e, const std::string& context) {
  Write(LogLevel::Error, context + ": " + e.what());
}

int Log::AddListener(Listener listener) {
  std::lock_guard lock(State().mutex);
  // Ids count up from 1 and the map iterates by id, so listeners run in the order they were added.
  int id = State().nextId++;
  State().listeners[id] = std::move(listener);
  return id;
}

void Log::RemoveListener(int id) {
  std::lock_guard lock(State().mutex);
  State().listeners.erase(id);
}

void Log::SetEcho(bool on) {
  std::lock_guard lock(State().mutex);
  State().echo = on;
}

LogCapture::LogCapture() {
  id_ = Log::AddListener([this](const LogLine& line) { lines.push_back(line); });
}
LogCapture::~LogCapture() { Log::RemoveListener(id_); }

bool LogCapture::Contains(LogLevel level, const std::string& fragment) const {
  for (const auto& l : lines)
    if (l.level == level && l.text.find(fragment) != std::string::npos) return true;
  return false;
}

}  // namespace hp
