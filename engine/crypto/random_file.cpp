/*
 * Reads a stored hex value back, or makes one and publishes it under its final name in a single
 * step. LoadOrCreateRandomFile loops: an existing file is checked and returned, or renamed away if
 * its content is wrong; a missing one is made through PublishNew. PublishNew has three outcomes
 * that the caller must tell apart: true for made, false with an empty error for a file that was
 * already there, false with a message for a failure.
 */
#include "engine/crypto/random_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <sstream>

#include "engine/core/log.h"
#include "engine/crypto/crypto.h"

namespace engine {
namespace {

namespace fs = std::filesystem;

std::string Describe(const fs::path& file, const std::string& what) {
    return "Cannot " + what + " " + file.string() + ": " + std::strerror(errno);
}

// Writes `value` to a temporary file beside `file` and links it in place; false when `file` already exists.
bool PublishNew(const fs::path& file, const std::string& value, std::string& error) {
    // It has to lie in the same directory, because a hard link cannot cross file systems; mkstemp
    // replaces the six X's with a unique ending.
    std::string temporary = file.string() + ".XXXXXX";
    const int fd = mkstemp(temporary.data());  // mkstemp makes the file 0600
    if (fd < 0) {
        error = Describe(file, "create a temporary file beside");
        return false;
    }
    const std::string line = value + "\n";
    // A short write counts as a failure, and the data is flushed to disk before link makes the
    // final name visible.
    const bool written =
        write(fd, line.data(), line.size()) == static_cast<ssize_t>(line.size()) && fsync(fd) == 0;
    close(fd);
    bool linked = false;
    if (!written) {
        error = Describe(file, "write");
    } else if (link(temporary.c_str(), file.c_str()) == 0) {
        linked = true;
    } else if (errno != EEXIST) {
        error = Describe(file, "create");
    }
    // Removing the temporary name leaves the data in place when the link was made, and cleans up
    // when it was not.
    unlink(temporary.c_str());
    return linked;
}

}  // namespace

std::optional<RandomFileValue> LoadOrCreateRandomFile(const fs::path& file, size_t byteCount) {
    // Two hex digits stand for one byte: 32 bytes make 64 digits.
    const size_t length = byteCount * 2;
    // Three passes settle it: a corrupt file is moved aside, another process may win the race to create it.
    for (int attempt = 0; attempt < 3; ++attempt) {
        std::error_code ec;
        if (fs::exists(file, ec)) {
            struct stat info {};
            if (stat(file.c_str(), &info) == 0 && (info.st_mode & (S_IRWXG | S_IRWXO)) != 0) {
                Debug::LogWarning(file.string() +
                                  " could be read by others; it is now readable by its owner only");
                chmod(file.c_str(), S_IRUSR | S_IWUSR);
            }
            std::ifstream in(file);
            if (!in) {
                Debug::LogError(Describe(file, "read"));
                return std::nullopt;
            }
            std::stringstream text;
            text << in.rdbuf();
            std::string value = text.str();
            // Just one newline is taken off; other trailing space makes the check below fail.
            if (!value.empty() && value.back() == '\n') value.pop_back();
            if (IsLowerHex(value, length)) return RandomFileValue{value, false};
            const fs::path aside = file.string() + ".corrupt";
            Debug::LogError(file.string() + " does not hold a value of " + std::to_string(length) +
                            " hex digits; it is moved aside to " + aside.string() + " and a new one is made");
            // The rename replaces an earlier .corrupt file, so the latest bad one is kept.
            fs::rename(file, aside, ec);
            if (ec) {
                Debug::LogError("Cannot move " + file.string() + " aside: " + ec.message());
                return std::nullopt;
            }
            continue;
        }
        fs::create_directories(file.parent_path().empty() ? fs::path(".") : file.parent_path(), ec);
        const std::string value = RandomHex(byteCount);
        std::string error;
        if (PublishNew(file, value, error)) return RandomFileValue{value, true};
        if (!error.empty()) {
            Debug::LogError(error);
            return std::nullopt;
        }
        // Another process made it first: read its value on the next pass.
    }
    Debug::LogError("Cannot settle the value kept in " + file.string());
    return std::nullopt;
}

}  // namespace engine
