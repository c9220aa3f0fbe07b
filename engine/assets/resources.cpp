/*
 * Built-in assets are served from one shared catalog, made on demand by listing the resources
 * folder. Load and LoadAll turn the caller's path into a key, then ask that catalog, whose reader
 * callback opens a file by its index. A changed root path replaces the catalog, so asset pointers
 * must not be kept across that change.
 */
#include "engine/assets/resources.h"

#include <algorithm>
#include <fstream>
#include <sstream>

#include "engine/core/application.h"

namespace engine {
namespace {

struct BuiltinState {
    std::filesystem::path root;
    std::unique_ptr<AssetCatalog> catalog;
};

BuiltinState& State() {
    static BuiltinState state;
    return state;
}

}  // namespace

std::string Resources::Key(std::string_view path) {
    std::string key = ToLower(path);
    std::replace(key.begin(), key.end(), '\\', '/');
    while (!key.empty() && key.front() == '/') key.erase(key.begin());
    while (!key.empty() && key.back() == '/') key.pop_back();
    // The folder stays; the last element loses its kind's ending, as the catalog's keys do.
    const size_t slash = key.find_last_of('/');
    // "sound/sfx/hit.wav" has its last slash at 9, so the name starts at 10; the name "hit" leaves
    // 13 characters. Cutting from the end relies on AssetNameOf giving a leading part of the name.
    const size_t nameStart = slash == std::string::npos ? 0 : slash + 1;
    key.resize(nameStart + AssetNameOf(std::string_view(key).substr(nameStart)).size());
    return key;
}

void Resources::UnloadAll() {
    State().catalog.reset();
    State().root.clear();
}

AssetCatalog& Resources::Catalog() {
    BuiltinState& state = State();
    const std::filesystem::path& root = Application::builtinResourcesPath();
    if (state.catalog && state.root == root) return *state.catalog;

    state.root = root;
    auto files = std::make_shared<std::vector<std::filesystem::path>>();
    // The reader holds its own copy of root and shares the list, which is filled only further
    // down.
    state.catalog = std::make_unique<AssetCatalog>(
        "resources", [files, root](const AssetCatalog::Entry& entry, std::string& bytes, std::string& error) {
            std::ifstream in(root / (*files)[entry.file], std::ios::binary);
            std::ostringstream text;
            // An empty file sets the fail bit on text, not on in, so it counts as read, with no
            // bytes.
            if (in) text << in.rdbuf();
            if (!in || in.bad()) {
                error = "cannot read the file";
                return false;
            }
            bytes = std::move(text).str();
            return true;
        });
    std::error_code ec;
    if (!root.empty() && std::filesystem::is_directory(root, ec)) {
        std::vector<std::string> paths;
        for (auto it = std::filesystem::recursive_directory_iterator(root, ec);
             !ec && it != std::filesystem::recursive_directory_iterator(); it.increment(ec)) {
            if (it->is_regular_file(ec)) paths.push_back(it->path().lexically_relative(root).generic_string());
        }
        // Directory order is unspecified; sorting gives the same files the same indices on each
        // scan.
        std::sort(paths.begin(), paths.end());
        for (const std::string& path : paths) {
            files->push_back(path);
            size_t slash = path.find_last_of('/');
            std::string folder = slash == std::string::npos ? "" : ToLower(path.substr(0, slash + 1));
            state.catalog->AddFile(path, static_cast<int64_t>(files->size() - 1), folder);
        }
    }
    return *state.catalog;
}

}  // namespace engine
