// Shared pieces of the fuzz targets (tests/fuzz/).
#include "tests/fuzz/fuzz_support.h"

#include <unistd.h>
#include <zip.h>

#include <cstdio>
#include <cstdlib>
#include <system_error>

#include "engine/assets/layer_settings.h"
#include "engine/core/application.h"
#include "engine/core/log.h"

namespace korvane_fuzz {

// Gives the targets their common ground: one way to fail, a scratch folder made at its first use,
// the engine's paths and layers, and zip archives built in memory. UseGameSetup draws on both
// folder functions, and the set-up and zip helpers report their own errors through Fail, so
// callers get no error to check.
void Fail(std::string_view what) {
    // The precision bounds the print, as a string_view need not end in a zero byte.
    std::fprintf(stderr, "fuzz target failed: %.*s\n", static_cast<int>(what.size()), what.data());
    std::abort();
}

const std::filesystem::path& ScratchFolder() {
    // Never destroyed: the clean-up registered below runs only after the destructor of this very static.
    static const std::filesystem::path* const folder = [] {
        // With an error code, a machine without /dev/shm gives false here instead of throwing.
        std::error_code ec;
        const std::filesystem::path base = std::filesystem::is_directory("/dev/shm", ec)
                                               ? std::filesystem::path("/dev/shm")
                                               : std::filesystem::temp_directory_path();
        // The process id keeps targets running side by side out of each other's folders; leftovers
        // under a reused id are cleared next.
        auto* made = new std::filesystem::path(base / ("korvane-fuzz-" + std::to_string(::getpid())));
        std::filesystem::remove_all(*made, ec);
        std::filesystem::create_directories(*made);
        std::atexit([] {
            std::error_code ignored;
            std::filesystem::remove_all(ScratchFolder(), ignored);
        });
        return made;
    }();
    return *folder;
}

std::filesystem::path SourceFolder() {
    // The environment variable wins over the path compiled in through the macro of the same name.
    if (const char* set = std::getenv("KORVANE_SOURCE_DIR")) return set;
    return KORVANE_SOURCE_DIR;
}

void QuietLogs() {
    // A level above every level a line has.
    engine::Debug::SetStderrLevel(static_cast<engine::LogLevel>(static_cast<int>(engine::LogLevel::Error) + 1));
}

void UseGameSetup() {
    engine::Application::SetPaths(ScratchFolder() / "data", ScratchFolder() / "cache",
                                  SourceFolder() / "content" / "builtin");
    if (!engine::LayerSettings::ApplyBuiltin()) Fail("the project's layer settings did not load");
}

std::string ZipOf(const std::vector<std::pair<std::string, std::string>>& files) {
    zip_error_t error;
    zip_error_init(&error);
    zip_source_t* out = zip_source_buffer_create(nullptr, 0, 0, &error);
    zip_t* zip = out ? zip_open_from_source(out, ZIP_TRUNCATE, &error) : nullptr;
    zip_error_fini(&error);
    if (!zip) Fail("cannot start a zip archive in memory");
    // zip_close gives up the archive's hold on the source; this extra reference keeps the written
    // bytes alive until zip_source_free below.
    zip_source_keep(out);  // read back after zip_close
    for (const auto& [path, bytes] : files) {
        // The final 0 leaves the bytes owned by the caller. They are not copied, so the entries
        // must stay unchanged until zip_close has read them.
        zip_source_t* data = zip_source_buffer(zip, bytes.data(), bytes.size(), 0);
        if (!data || zip_file_add(zip, path.c_str(), data, ZIP_FL_ENC_UTF_8) < 0) Fail("cannot add to a zip");
    }
    if (zip_close(zip) != 0) Fail("cannot write a zip archive in memory");
    std::string bytes;
    zip_stat_t stat;
    zip_stat_init(&stat);
    if (zip_source_open(out) != 0 || zip_source_stat(out, &stat) != 0) Fail("cannot read a zip back");
    bytes.resize(stat.size);
    // A short read fails as well as an error, which comes back as -1.
    if (zip_source_read(out, bytes.data(), stat.size) != static_cast<zip_int64_t>(stat.size))
        Fail("cannot read a zip back");
    zip_source_close(out);
    zip_source_free(out);
    return bytes;
}

}  // namespace korvane_fuzz
