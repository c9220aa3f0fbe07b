/*
 * Keeps typed settings in one process-wide map behind a mutex and mirrors it to a JSON file. Open
 * saves the old file, then loads the new one through ReadRegularFile and ReadEntry; a bad file
 * goes to MoveAside, and the store stays unbound when that fails too. Setters refuse what could
 * not be written and read back, since one bad entry makes Load reject the whole file. Saving runs
 * Serialize and WriteAtomically with the lock held, so other threads wait for the disk.
 */
#include "engine/core/preferences.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cfloat>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <map>
#include <mutex>
#include <optional>
#include <system_error>
#include <variant>

#include <nlohmann/json.hpp>

#include "engine/core/log.h"

namespace engine {
namespace {

using Json = nlohmann::json;
using Value = std::variant<int, float, std::string>;

struct Store {
    std::mutex mutex;
    std::map<std::string, Value> values;  // sorted, so the file keeps a stable order between saves
    std::optional<std::filesystem::path> file;
};

Store& State() {
    static Store store;
    return store;
}

std::string Quoted(const std::filesystem::path& path) {
    return "\"" + path.string() + "\"";
}

// The file must stay valid JSON, which holds only UTF-8 text.
bool IsUtf8(const std::string& text) {
    // The JSON writer throws on an invalid byte sequence, so a trial dump serves as the test.
    try {
        (void)Json(text).dump();
        return true;
    } catch (const Json::exception&) {
        return false;
    }
}

// A bad key is stopped here because, once in the map, it would make the dump in Serialize throw.
bool CheckKey(const std::string& key) {
    if (IsUtf8(key)) return true;
    Debug::LogError("Preferences: key is not UTF-8 text; value not stored");
    return false;
}

// Reads one entry of the file; an empty optional with `reason` set when it has the wrong shape.
std::optional<Value> ReadEntry(const std::string& key, const Json& entry, std::string& reason) {
    const auto bad = [&](const std::string& what) {
        reason = "key \"" + key + "\" " + what;
        return std::nullopt;
    };
    if (!entry.is_object()) return bad("is not an object");
    const auto type = entry.find("type");
    const auto value = entry.find("value");
    if (type == entry.end() || !type->is_string()) return bad("has no \"type\" text");
    if (value == entry.end()) return bad("has no \"value\"");
    const std::string& kind = type->get_ref<const std::string&>();
    if (kind == "int") {
        // The parser keeps numbers without a sign as unsigned and negative ones as signed, so each
        // range is checked in its own type before narrowing: 2147483647 passes, 2147483648 fails
        // here and is kept out of the next test, and 3.0 is neither.
        if (value->is_number_unsigned() && value->get<std::uint64_t>() <= INT_MAX) return value->get<int>();
        if (value->is_number_integer() && !value->is_number_unsigned()) {
            const std::int64_t v = value->get<std::int64_t>();
            if (v >= INT_MIN && v <= INT_MAX) return static_cast<int>(v);
        }
        return bad("is not an int");
    }
    if (kind == "float") {
        if (value->is_number()) {
            const double v = value->get<double>();
            // 1e39 is finite as a double but beyond FLT_MAX, so it is refused before the cast.
            // Whole numbers are accepted: 1 reads as 1.0f.
            if (std::isfinite(v) && std::fabs(v) <= FLT_MAX) return static_cast<float>(v);
        }
        return bad("is not a float");
    }
    if (kind == "string") {
        if (value->is_string()) return value->get<std::string>();
        return bad("is not a string");
    }
    return bad("has unknown type \"" + kind + "\"");
}

// Reads errno at the moment of the call, so it has to come before a close or other call that may
// overwrite it.
std::string ErrnoText() {
    return std::strerror(errno);
}

// Reads a regular file whole; false with `reason` for anything else (a folder, a pipe, no permission, a
// read error), never an exception.
bool ReadRegularFile(const std::filesystem::path& file, std::string& text, std::string& reason) {
    // Non-blocking, so a pipe in its place cannot stall the start-up.
    const int fd = ::open(file.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        reason = "cannot be opened (" + ErrnoText() + ")";
        return false;
    }
    struct stat info {};
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        reason = S_ISDIR(info.st_mode) ? "is a folder, not a file" : "is not a regular file";
        ::close(fd);
        return false;
    }
    char buffer[16384];
    while (true) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n == 0) break;
        if (n < 0) {
            if (errno == EINTR) continue;
            reason = "cannot be read (" + ErrnoText() + ")";
            ::close(fd);
            return false;
        }
        text.append(buffer, static_cast<size_t>(n));
    }
    ::close(fd);
    return true;
}

// Missing file: true with no values. Unreadable or malformed: false with `reason`.
bool Load(const std::filesystem::path& file, std::map<std::string, Value>& values, std::string& reason) {
    std::error_code error;
    // The link itself is examined, not its target, so a link to nowhere is not taken for a missing
    // file: it fails to open and is moved aside.
    if (std::filesystem::symlink_status(file, error).type() == std::filesystem::file_type::not_found)
        return true;
    std::string text;
    if (!ReadRegularFile(file, text, reason)) return false;
    // With exceptions off, broken text gives a discarded value. An empty file does too, so it
    // counts as malformed, unlike a missing one.
    const Json json = Json::parse(text, nullptr, false);
    if (json.is_discarded()) {
        reason = "is not JSON";
        return false;
    }
    if (!json.is_object()) {
        reason = "is not a JSON object";
        return false;
    }
    for (const auto& [key, entry] : json.items()) {
        std::optional<Value> value = ReadEntry(key, entry, reason);
        if (!value) {
            // All or nothing: entries read before the bad one are dropped, so the store starts
            // empty.
            values.clear();
            return false;
        }
        values.emplace(key, std::move(*value));
    }
    return true;
}

// Renames the unreadable file to "<file>.corrupt", or "<file>.corrupt-2", "-3", ... when older copies are
// there, so every bad file is kept for a look later. False with `error` when it cannot be moved.
bool MoveAside(const std::filesystem::path& file, std::filesystem::path& aside, std::string& error) {
    // Bounds the search: copy 1 tries .corrupt, copy 2 .corrupt-2, and after .corrupt-1000 it
    // gives up, with aside left at the last name tried for the message in Open.
    constexpr int kMostCopies = 1000;
    for (int copy = 1; copy <= kMostCopies; ++copy) {
        aside = file;
        aside += copy == 1 ? std::string(".corrupt") : ".corrupt-" + std::to_string(copy);
        // Never over an older copy, even if another process makes one meanwhile.
        if (::renameat2(AT_FDCWD, file.c_str(), AT_FDCWD, aside.c_str(), RENAME_NOREPLACE) == 0) return true;
        if (errno == EEXIST) continue;
        if (errno == EINVAL || errno == ENOSYS) {
            // A file system without such renames: look first, then rename.
            std::error_code ec;
            // A dangling link counts as taken, and so does a name whose status cannot be read.
            if (std::filesystem::symlink_status(aside, ec).type() != std::filesystem::file_type::not_found) continue;
            if (::rename(file.c_str(), aside.c_str()) == 0) return true;
        }
        error = ErrnoText();
        return false;
    }
    error = "there are already " + std::to_string(kMostCopies) + " copies";
    return false;
}

// Each entry carries its type because a JSON number alone would not tell an int setting from a
// float one. The dump throws on text that is not UTF-8, which the setters and the parser keep out
// of the map.
std::string Serialize(const std::map<std::string, Value>& values) {
    Json json = Json::object();
    for (const auto& [key, value] : values) {
        if (const int* i = std::get_if<int>(&value)) {
            json[key] = {{"type", "int"}, {"value", *i}};
        } else if (const float* f = std::get_if<float>(&value)) {
            // Widening is exact and the writer prints the shortest text of that double, which reads back
            // as the same double and so the same float.
            json[key] = {{"type", "float"}, {"value", static_cast<double>(*f)}};
        } else {
            json[key] = {{"type", "string"}, {"value", std::get<std::string>(value)}};
        }
    }
    return json.dump(2) + "\n";
}

// write may take only part of the text: if 4096 of 10000 bytes go out, the next round starts at
// offset 4096 with 5904 left.
bool WriteAll(int fd, const std::string& text) {
    size_t written = 0;
    while (written < text.size()) {
        const ssize_t n = ::write(fd, text.data() + written, text.size() - written);
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        written += static_cast<size_t>(n);
    }
    return true;
}

// Writes a synced temporary file beside the target and renames it over the target, so readers and crashes
// only ever see a whole file.
bool WriteAtomically(const std::filesystem::path& file, const std::string& text) {
    const std::filesystem::path folder = file.parent_path();
    std::error_code error;
    if (!folder.empty()) std::filesystem::create_directories(folder, error);
    if (error) {
        Debug::LogError("Preferences: cannot create folder " + Quoted(folder) + ": " + error.message());
        return false;
    }
    // mkstemp fills in the six X in place, so afterwards the string holds the real name. Staying
    // in the target's folder keeps both on one file system, which rename needs.
    std::string temporary = file.string() + ".tmp-XXXXXX";
    const int fd = ::mkstemp(temporary.data());
    if (fd < 0) {
        Debug::LogError("Preferences: cannot create a temporary file beside " + Quoted(file) + ": " +
                        ErrnoText());
        return false;
    }
    // The data must reach the disk before the rename; otherwise a power cut could leave the final
    // name on an incomplete file.
    const bool written = WriteAll(fd, text) && ::fsync(fd) == 0;
    // Saved now because close may change errno.
    const std::string writeError = written ? "" : ErrnoText();
    // Closed even after a failed write, so the descriptor is not leaked. A failing close counts as
    // a failed write, since some file systems report errors only then.
    const bool closed = ::close(fd) == 0;
    if (!written || !closed) {
        Debug::LogError("Preferences: cannot write " + Quoted(temporary) + ": " +
                        (written ? ErrnoText() : writeError));
        ::unlink(temporary.c_str());
        return false;
    }
    if (::rename(temporary.c_str(), file.c_str()) != 0) {
        Debug::LogError("Preferences: cannot replace " + Quoted(file) + ": " + ErrnoText());
        ::unlink(temporary.c_str());
        return false;
    }
    // The rename lives in the folder; syncing it makes the new file survive a power cut too.
    const int folderFd = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY);
    if (folderFd >= 0) {
        ::fsync(folderFd);
        ::close(folderFd);
    }
    return true;
}

// The caller must hold the mutex. It is not recursive, so Open and Close call this instead of
// Save, which would lock it again. WriteAtomically logs a failure and it goes no further.
void SaveLocked(Store& store) {
    if (store.file) WriteAtomically(*store.file, Serialize(store.values));
}

// T must be exactly int, float or std::string, the types Value holds. Assigning replaces the key's
// old type too, so SetFloat after SetInt leaves only the float.
template <class T>
void Set(const std::string& key, T value) {
    if (!CheckKey(key)) return;
    Store& store = State();
    std::lock_guard lock(store.mutex);
    store.values[key] = std::move(value);
}

// Returns a copy made under the lock. A missing key and a key of another type both give the
// default: after SetFloat stores 2, GetInt with default 7 gives 7.
template <class T>
T Get(const std::string& key, T defaultValue) {
    Store& store = State();
    std::lock_guard lock(store.mutex);
    const auto found = store.values.find(key);
    if (found == store.values.end()) return defaultValue;
    const T* value = std::get_if<T>(&found->second);
    return value ? *value : defaultValue;
}

}  // namespace

void Preferences::Open(const std::filesystem::path& file) {
    if (file.empty()) {
        Debug::LogError("Preferences: Open needs a file path; keeping settings in memory only");
        return;
    }
    Store& store = State();
    std::lock_guard lock(store.mutex);
    // Comes before the unbind and the clear, since it needs the old path and the old values.
    // Reopening the same file therefore writes it and reads it back.
    SaveLocked(store);
    // Stays unbound until a load or a move succeeds, which keeps a later save from replacing a
    // file that could not be read.
    store.file.reset();
    store.values.clear();
    std::string reason;
    if (Load(file, store.values, reason)) {
        store.file = file;
        return;
    }
    std::filesystem::path aside;
    std::string error;
    if (!MoveAside(file, aside, error)) {
        // Saving would overwrite the only copy, so this run keeps settings in memory only.
        Debug::LogError("Preferences: " + Quoted(file) + " " + reason + " and cannot be moved to " +
                        Quoted(aside) + " (" + error + "); settings will not be saved this run");
        return;
    }
    Debug::LogError("Preferences: " + Quoted(file) + " " + reason + "; moved it to " + Quoted(aside) +
                    " and starting with no settings");
    store.file = file;
}

void Preferences::Close() {
    Store& store = State();
    std::lock_guard lock(store.mutex);
    SaveLocked(store);
    store.file.reset();
}

void Preferences::Save() {
    Store& store = State();
    std::lock_guard lock(store.mutex);
    SaveLocked(store);
}

void Preferences::SetInt(const std::string& key, int value) {
    Set(key, value);
}

void Preferences::SetFloat(const std::string& key, float value) {
    // JSON has no NaN or infinity: the writer would print null, and the next Load would reject the
    // whole file over it.
    if (!std::isfinite(value)) {
        Debug::LogError("Preferences: " + key + " cannot be stored as " + std::to_string(value) +
                        " (not a finite number); value not stored");
        return;
    }
    Set(key, value);
}

void Preferences::SetString(const std::string& key, const std::string& value) {
    if (!IsUtf8(value)) {
        Debug::LogError("Preferences: value for " + key + " is not UTF-8 text; value not stored");
        return;
    }
    Set(key, value);
}

int Preferences::GetInt(const std::string& key, int defaultValue) {
    return Get(key, defaultValue);
}
float Preferences::GetFloat(const std::string& key, float defaultValue) {
    return Get(key, defaultValue);
}
std::string Preferences::GetString(const std::string& key, std::string defaultValue) {
    return Get(key, std::move(defaultValue));
}

bool Preferences::HasKey(const std::string& key) {
    Store& store = State();
    std::lock_guard lock(store.mutex);
    return store.values.contains(key);
}

void Preferences::DeleteKey(const std::string& key) {
    Store& store = State();
    std::lock_guard lock(store.mutex);
    store.values.erase(key);
}

// Clears memory only; the file keeps its entries until the next save.
void Preferences::DeleteAll() {
    Store& store = State();
    std::lock_guard lock(store.mutex);
    store.values.clear();
}

void Preferences::ResetForTests() {
    Store& store = State();
    std::lock_guard lock(store.mutex);
    store.values.clear();
    store.file.reset();
}

}  // namespace engine
