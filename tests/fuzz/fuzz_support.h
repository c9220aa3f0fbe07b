#pragma once
// Pieces the fuzz targets share. A target calls the same code the game or the server calls on bytes from
// outside and fails (abort, so both libFuzzer and the corpus replay see it) when a reader breaks a promise
// that no input may break.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace korvane_fuzz {

inline std::string_view AsText(const uint8_t* data, size_t size) {
    return {reinterpret_cast<const char*>(data), size};
}

// Prints what went wrong and aborts.
[[noreturn]] void Fail(std::string_view what);

// A folder of this process's own for readers that read files, on a memory file system when the machine
// has one; removed at exit.
const std::filesystem::path& ScratchFolder();

// The repository's folder (content/ is read from there).
std::filesystem::path SourceFolder();

// Engine log lines are dropped from stderr: nearly every input is logged as bad, millions of times a run.
// Failures still print (Fail, the sanitizers, libFuzzer).
void QuietLogs();

// The game's start-up set-up that readers depend on: the data and cache folders (in the scratch folder),
// the built-in resources read from content/builtin/, and the project's layers in use.
void UseGameSetup();

// A zip archive of these (path, bytes) entries, as a bundle holds them.
std::string ZipOf(const std::vector<std::pair<std::string, std::string>>& files);

}  // namespace korvane_fuzz
