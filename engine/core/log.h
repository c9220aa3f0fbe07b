#pragma once
// The engine's debug log: info, warning and error lines to stderr and, when set, to a log file.
// Tests capture the lines with LogCapture and assert on them.
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

enum class LogLevel { Info, Warning, Error };

struct LogLine {
    LogLevel level;
    std::string text;
};

namespace Debug {
void Log(std::string_view text);
void LogWarning(std::string_view text);
void LogError(std::string_view text);
void Write(LogLevel level, std::string_view text);

// Also writes every line to this file (appending); an empty path stops it. Returns false when the file
// cannot be opened.
bool SetLogFile(const std::string& path);
// Lines below this level are dropped from stderr (never from captures or the log file).
void SetStderrLevel(LogLevel level);
}  // namespace Debug

// While alive, keeps a copy of every line logged (from any thread).
class LogCapture {
public:
    LogCapture();
    ~LogCapture();
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    std::vector<LogLine> Lines() const;
    bool Contains(std::string_view fragment) const;
    bool Contains(LogLevel level, std::string_view fragment) const;
    int Count(LogLevel level) const;
    void Clear();

    void Add(LogLevel level, std::string_view text);

private:
    mutable std::mutex mutex_;
    std::vector<LogLine> lines_;
};

}  // namespace engine
