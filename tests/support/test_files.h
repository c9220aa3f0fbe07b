#pragma once
// Files, folders and waiting helpers shared by the tests.
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/routine.h"

namespace korvane_test {

// Runs engine frames until the condition holds (at most `seconds` of wall time, since fetches finish on
// worker threads); false when it never did.
bool RunFramesUntil(const std::function<bool()>& done, double seconds = 10);
bool RunFramesUntilDone(const std::shared_ptr<engine::AsyncOperation>& operation, double seconds = 10);

// A fresh folder under the system's temporary folder, removed with everything in it at the end.
class TempFolder {
public:
    TempFolder();
    ~TempFolder();
    const std::filesystem::path& path() const { return path_; }
    std::filesystem::path operator/(const std::string& part) const { return path_ / part; }

private:
    std::filesystem::path path_;
};

// Points the application's folders (data, cache, built-in resources) into `folder` while it lives, and
// back to what they were after.
class ApplicationFoldersIn {
public:
    explicit ApplicationFoldersIn(const std::filesystem::path& folder);
    ~ApplicationFoldersIn();
    ApplicationFoldersIn(const ApplicationFoldersIn&) = delete;
    ApplicationFoldersIn& operator=(const ApplicationFoldersIn&) = delete;

private:
    std::filesystem::path data_, cache_, resources_;
};

void WriteFile(const std::filesystem::path& file, const std::string& bytes);
std::string ReadFile(const std::filesystem::path& file);
// The source tree (ctest names it; run by hand, it is found from this file's place in it).
std::filesystem::path SourceTree();
// Every regular file below folder (relative paths, sorted).
std::vector<std::string> FilesBelow(const std::filesystem::path& folder);

}  // namespace korvane_test
