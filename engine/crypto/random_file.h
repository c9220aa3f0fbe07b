#pragma once
// A random value kept in a file of its own, made once and read back on every later run: the device id, the
// push token, the secret the platform's sign-in shares with the backend.
//
// The file holds the value as lower-case hex and one newline. It is created readable and writable by its
// owner only (0600) and appears whole or not at all: the value is written to a temporary file that is then
// linked in place, so two processes starting at once end up with the same value.
#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>

namespace engine {

struct RandomFileValue {
    std::string value;
    bool created = false;  // made by this call rather than read back
};

// The value kept in `file`, or a new one of `byteCount` random bytes written there. A file that holds
// anything but a value of that length is logged as an error and moved aside to "<file>.corrupt", and a new
// value is made. A file that others may read is logged and narrowed to its owner. None (with the reason
// logged) when the file cannot be read or written.
std::optional<RandomFileValue> LoadOrCreateRandomFile(const std::filesystem::path& file, size_t byteCount);

}  // namespace engine
