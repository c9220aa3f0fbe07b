/*
 * Helpers that let tests wait for engine work and keep their files apart from each other. The
 * waiting functions step the engine frame by frame, and the two folder classes undo their changes
 * in their destructors, so a test that leaves early still cleans up.
 */
#include "support/test_files.h"

#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <random>
#include <sstream>
#include <thread>

#include "engine/core/application.h"
#include "engine/core/engine.h"

namespace korvane_test {

bool RunFramesUntil(const std::function<bool()>& done, double seconds) {
    auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    // The condition is tested before the first frame, so nothing runs if it already holds. The
    // short sleep gives worker threads time to finish.
    while (!done() && std::chrono::steady_clock::now() < deadline) {
        engine::Engine::Get().RunFrame(1.0f / 60.0f);
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    // Asked once more, so a condition met by the last frame before the deadline still counts.
    return done();
}

bool RunFramesUntilDone(const std::shared_ptr<engine::AsyncOperation>& operation, double seconds) {
    return RunFramesUntil([&] { return operation->isDone(); }, seconds);
}

TempFolder::TempFolder() {
    std::random_device random;
    // The process id and a random number keep apart test programs running side by side and several
    // folders in one program.
    path_ = std::filesystem::temp_directory_path() /
            ("korvane-test-" + std::to_string(getpid()) + "-" + std::to_string(random()));
    std::filesystem::create_directories(path_);
}

TempFolder::~TempFolder() {
    // The error code form is used because an exception must not leave a destructor.
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
}

// The current paths are saved in the initialiser list, before the body replaces them.
ApplicationFoldersIn::ApplicationFoldersIn(const std::filesystem::path& folder)
    : data_(engine::Application::persistentDataPath()),
      cache_(engine::Application::temporaryCachePath()),
      resources_(engine::Application::builtinResourcesPath()) {
    engine::Application::SetPaths(folder / "data", folder / "cache", folder / "resources");
}

ApplicationFoldersIn::~ApplicationFoldersIn() { engine::Application::SetPaths(data_, cache_, resources_); }

void WriteFile(const std::filesystem::path& file, const std::string& bytes) {
    // A bare file name has no parent, and there is then no folder to create.
    if (file.has_parent_path()) std::filesystem::create_directories(file.parent_path());
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out << bytes;
}

std::string ReadFile(const std::filesystem::path& file) {
    // A file that cannot be opened gives an empty string, the same as an empty file.
    std::ifstream in(file, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

std::filesystem::path SourceTree() {
    const char* root = std::getenv("KORVANE_SOURCE_DIR");
    return root ? std::filesystem::path(root) : std::filesystem::path(__FILE__).parent_path().parent_path().parent_path();
}

std::vector<std::string> FilesBelow(const std::filesystem::path& folder) {
    std::vector<std::string> files;
    std::error_code ec;
    for (auto it = std::filesystem::recursive_directory_iterator(folder, ec);
         !ec && it != std::filesystem::recursive_directory_iterator(); it.increment(ec))
        if (it->is_regular_file()) files.push_back(it->path().lexically_relative(folder).generic_string());
    // Directory order is unspecified, so sorting makes the result comparable.
    std::sort(files.begin(), files.end());
    return files;
}

}  // namespace korvane_test
