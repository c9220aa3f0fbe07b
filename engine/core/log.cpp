/*
 * Sends each logged line to stderr, an optional file and the live LogCapture objects. The
 * convenience functions all go through Write, which holds the shared state's mutex for the whole
 * delivery, so lines from different threads don't interleave. A capture registers itself on
 * construction, unregisters on destruction, and guards its own lines with a second mutex. The lock
 * order is shared state first, then capture.
 */
#include "engine/core/log.h"

#include <algorithm>
#include <cstdio>
#include <fstream>

namespace engine {
namespace {

struct LogState {
    std::mutex mutex;
    std::ofstream file;
    // Not owned: each pointer is added by a capture's constructor and removed by its destructor.
    std::vector<LogCapture*> captures;
    LogLevel stderrLevel = LogLevel::Info;
};

LogState& State() {
    static LogState state;
    return state;
}

const char* Prefix(LogLevel level) {
    switch (level) {
        case LogLevel::Info:
            return "[info] ";
        case LogLevel::Warning:
            return "[warning] ";
        case LogLevel::Error:
            return "[error] ";
    }
    return "";
}

// One logged line stays one line: a text that came from outside (a name, an id) cannot start a forged line
// or hide the rest of its own with control characters.
std::string Escaped(std::string_view text) {
    std::string line;
    line.reserve(text.size());
    for (const char c : text) {
        // Unsigned, so that bytes from 0x80 up, as in UTF-8 text, pass the test below instead of
        // comparing as negative where char is signed.
        const auto byte = static_cast<unsigned char>(c);
        if (byte >= 0x20 && byte != 0x7f) {
            line += c;
        } else if (c == '\n') {
            line += "\\n";
        } else if (c == '\r') {
            line += "\\r";
        } else if (c == '\t') {
            line += "\\t";
        } else {
            static constexpr char kHex[] = "0123456789abcdef";
            line += "\\x";
            // High four bits first, then the low four: byte 0x1b is written as \x1b.
            line += kHex[byte >> 4];
            line += kHex[byte & 15];
        }
    }
    return line;
}

}  // namespace

namespace Debug {

void Write(LogLevel level, std::string_view text) {
    const std::string line = Escaped(text);
    LogState& state = State();
    std::lock_guard lock(state.mutex);
    // Relies on LogLevel being declared in rising severity; with Warning set, Info lines skip
    // stderr but still reach the file and captures.
    if (level >= state.stderrLevel) {
        std::fprintf(stderr, "%s%s\n", Prefix(level), line.c_str());
    }
    if (state.file.is_open()) {
        state.file << Prefix(level) << line << '\n';
        // Flushed per line so that text doesn't sit in the stream's buffer if the process dies.
        state.file.flush();
    }
    // Captures get the raw text, not the escaped line, so a search for a real newline matches. Add
    // runs under the state mutex, which isn't recursive, so it must not log.
    for (LogCapture* capture : state.captures) capture->Add(level, text);
}

void Log(std::string_view text) {
    Write(LogLevel::Info, text);
}
void LogWarning(std::string_view text) {
    Write(LogLevel::Warning, text);
}
void LogError(std::string_view text) {
    Write(LogLevel::Error, text);
}

bool SetLogFile(const std::string& path) {
    LogState& state = State();
    std::lock_guard lock(state.mutex);
    // The old file is closed before the new one is tried, so a failed open leaves file logging
    // off.
    if (state.file.is_open()) state.file.close();
    if (path.empty()) return true;
    state.file.open(path, std::ios::app);
    return state.file.is_open();
}

void SetStderrLevel(LogLevel level) {
    LogState& state = State();
    std::lock_guard lock(state.mutex);
    state.stderrLevel = level;
}

}  // namespace Debug

LogCapture::LogCapture() {
    LogState& state = State();
    std::lock_guard lock(state.mutex);
    state.captures.push_back(this);
}

LogCapture::~LogCapture() {
    LogState& state = State();
    // Waits for a Write in progress, so no thread is still calling Add on this object once its
    // members are destroyed.
    std::lock_guard lock(state.mutex);
    std::erase(state.captures, this);
}

void LogCapture::Add(LogLevel level, std::string_view text) {
    std::lock_guard lock(mutex_);
    lines_.push_back({level, std::string(text)});
}

std::vector<LogLine> LogCapture::Lines() const {
    // Returns a copy, which the caller can walk while other threads go on logging.
    std::lock_guard lock(mutex_);
    return lines_;
}

bool LogCapture::Contains(std::string_view fragment) const {
    std::lock_guard lock(mutex_);
    // An empty fragment is found in any text, so it only asks whether something was logged.
    return std::any_of(lines_.begin(), lines_.end(),
                       [&](const LogLine& l) { return l.text.find(fragment) != std::string::npos; });
}

bool LogCapture::Contains(LogLevel level, std::string_view fragment) const {
    std::lock_guard lock(mutex_);
    return std::any_of(lines_.begin(), lines_.end(), [&](const LogLine& l) {
        return l.level == level && l.text.find(fragment) != std::string::npos;
    });
}

int LogCapture::Count(LogLevel level) const {
    std::lock_guard lock(mutex_);
    return static_cast<int>(
        std::count_if(lines_.begin(), lines_.end(), [&](const LogLine& l) { return l.level == level; }));
}

void LogCapture::Clear() {
    std::lock_guard lock(mutex_);
    lines_.clear();
}

}  // namespace engine
