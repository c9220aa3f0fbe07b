/*
 * Opens zip archives with libzip, from a file or from memory, and serves their entries as assets.
 * Both ways in end in Open, which lists the entries in an AssetCatalog and gives it a callback
 * that reads an entry's bytes when they are needed. That callback points into the archive, so the
 * archive has to outlive the catalog. Assets kept on unloading move to a list shared by all
 * bundles.
 */
#include "engine/assets/asset_bundle.h"

#include <zip.h>

#include <algorithm>

#include "engine/core/log.h"

namespace engine {
namespace {

// Entries larger than this are taken for damage, not content.
constexpr zip_uint64_t kMaxEntryBytes = 512ull << 20;
// The smallest zip file is its 22-byte end record.
constexpr size_t kMinZipBytes = 22;

// Holds assets that outlive their bundle. It is one list for the whole process and has no lock.
std::vector<std::unique_ptr<Asset>>& Detached() {
    static std::vector<std::unique_ptr<Asset>> detached;
    return detached;
}

std::string ZipErrorText(int code) {
    zip_error_t error;
    zip_error_init_with_code(&error, code);
    // The text is copied because zip_error_fini may free the string it comes from.
    std::string text = zip_error_strerror(&error);
    zip_error_fini(&error);
    return text;
}

}  // namespace

struct AssetBundle::Archive {
    zip_t* zip = nullptr;
    // libzip reads straight from this string without copying it. The destructor's body discards
    // zip before the members go, so the buffer is still there at that point.
    std::string memory;  // the bytes of a bundle loaded from memory

    ~Archive() {
        if (zip) zip_discard(zip);
    }

    // Succeeds only if the entry yields exactly the size its record states; shorter or longer data
    // is an error.
    bool Read(int64_t index, std::string& bytes, std::string& error) const {
        zip_stat_t stat;
        zip_stat_init(&stat);
        if (zip_stat_index(zip, static_cast<zip_uint64_t>(index), 0, &stat) != 0 || !(stat.valid & ZIP_STAT_SIZE)) {
            error = zip_strerror(zip);
            return false;
        }
        // Checked before the resize below, since the size comes from the archive and would decide
        // how much is allocated.
        if (stat.size > kMaxEntryBytes) {
            error = "entry claims " + std::to_string(stat.size) + " bytes";
            return false;
        }
        zip_file_t* file = zip_fopen_index(zip, static_cast<zip_uint64_t>(index), 0);
        if (!file) {
            error = zip_strerror(zip);
            return false;
        }
        bytes.resize(stat.size);
        zip_uint64_t done = 0;
        bool ok = true;
        while (done < stat.size) {
            // One call may return fewer bytes than asked for. Zero here means the data ended
            // early, a negative value a read error.
            zip_int64_t n = zip_fread(file, bytes.data() + done, stat.size - done);
            if (n <= 0) {
                ok = false;
                break;
            }
            done += static_cast<zip_uint64_t>(n);
        }
        // Reading to the end is what checks the entry's CRC.
        char extra;
        // Zero is the expected answer; 1 would mean data beyond the stated size, a negative value
        // an error.
        if (ok && zip_fread(file, &extra, 1) != 0) ok = false;
        if (!ok) error = zip_file_strerror(file);
        if (zip_fclose(file) != 0 && ok) {
            ok = false;
            error = "entry data is damaged";
        }
        if (!ok && error.empty()) error = "entry data is cut short";
        return ok;
    }
};

AssetBundle::AssetBundle(std::string name, std::unique_ptr<Archive> archive)
    : name_(std::move(name)), archive_(std::move(archive)) {}

// After an earlier Unload(false) this does nothing, so the detached assets stay alive.
AssetBundle::~AssetBundle() { Unload(true); }

std::unique_ptr<AssetBundle> AssetBundle::Open(std::string name, std::unique_ptr<Archive> archive,
                                               std::string& error) {
    std::unique_ptr<AssetBundle> bundle(new AssetBundle(name, std::move(archive)));
    // Taken after the move, from the bundle that now owns the archive. The archive itself stays in
    // place on the heap, so the pointer holds until Unload.
    const Archive* zipArchive = bundle->archive_.get();
    bundle->catalog_ = std::make_unique<AssetCatalog>(
        name, [zipArchive](const AssetCatalog::Entry& entry, std::string& bytes, std::string& error) {
            return zipArchive->Read(entry.file, bytes, error);
        });
    zip_int64_t count = zip_get_num_entries(zipArchive->zip, 0);
    std::vector<std::pair<std::string, int64_t>> files;
    for (zip_int64_t i = 0; i < count; ++i) {
        const char* entryName = zip_get_name(zipArchive->zip, static_cast<zip_uint64_t>(i), ZIP_FL_ENC_GUESS);
        if (!entryName) {
            error = std::string("damaged: ") + zip_strerror(zipArchive->zip);
            return nullptr;
        }
        std::string path = entryName;
        std::replace(path.begin(), path.end(), '\\', '/');
        // A path ending in a slash is a folder entry and is skipped; "UI\" counts too after the
        // replacement.
        if (!path.empty() && path.back() != '/') files.emplace_back(std::move(path), i);
    }
    // Makes the catalog order independent of the order in the zip. Each path keeps its zip index,
    // which Read needs.
    std::sort(files.begin(), files.end());
    // The result is ignored on purpose of keeping the rest: a file of unknown kind or a broken
    // sprite sheet is left out and the bundle still opens.
    for (const auto& [path, index] : files) bundle->catalog_->AddFile(path, index, "");
    return bundle;
}

std::unique_ptr<AssetBundle> AssetBundle::LoadFromFile(const std::filesystem::path& file) {
    std::string error;
    auto bundle = TryLoadFromFile(file, error);
    if (!bundle) Debug::LogError("Cannot open asset bundle " + file.string() + ": " + error);
    return bundle;
}

std::unique_ptr<AssetBundle> AssetBundle::TryLoadFromFile(const std::filesystem::path& file, std::string& error) {
    std::error_code ec;
    auto size = std::filesystem::file_size(file, ec);
    if (ec) {
        error = ec.message();
        return nullptr;
    }
    if (size < kMinZipBytes) {
        error = "not a bundle (" + std::to_string(size) + " bytes)";
        return nullptr;
    }
    auto archive = std::make_unique<Archive>();
    int code = 0;
    archive->zip = zip_open(file.c_str(), ZIP_RDONLY | ZIP_CHECKCONS, &code);
    if (!archive->zip) {
        error = ZipErrorText(code);
        return nullptr;
    }
    return Open(file.filename().string(), std::move(archive), error);
}

std::unique_ptr<AssetBundle> AssetBundle::LoadFromMemory(std::string bytes, std::string name) {
    if (bytes.size() < kMinZipBytes) {
        Debug::LogError("Cannot open asset bundle " + name + ": not a bundle (" + std::to_string(bytes.size()) +
                        " bytes)");
        return nullptr;
    }
    auto archive = std::make_unique<Archive>();
    // The bytes must be in their final place before the source is made, because the source keeps a
    // pointer to them.
    archive->memory = std::move(bytes);
    zip_error_t error;
    zip_error_init(&error);
    zip_source_t* source = zip_source_buffer_create(archive->memory.data(), archive->memory.size(), 0, &error);
    if (source) archive->zip = zip_open_from_source(source, ZIP_RDONLY | ZIP_CHECKCONS, &error);
    if (!archive->zip) {
        Debug::LogError("Cannot open asset bundle " + name + ": " + zip_error_strerror(&error));
        // libzip takes over the source only when opening succeeds, so after a failure it is still
        // ours to free.
        if (source) zip_source_free(source);
        zip_error_fini(&error);
        return nullptr;
    }
    zip_error_fini(&error);
    std::string reason;
    auto bundle = Open(name, std::move(archive), reason);
    if (!bundle) Debug::LogError("Cannot open asset bundle " + name + ": " + reason);
    return bundle;
}

std::vector<std::string> AssetBundle::GetAllAssetNames() const {
    std::vector<std::string> paths;
    if (!catalog_) return paths;
    // An image makes two entries and a sheet one per sprite, all with the same path and next to
    // each other, so comparing with the last path is enough to list each file once.
    for (const auto& e : catalog_->entries())
        if (paths.empty() || paths.back() != e.path) paths.push_back(e.path);
    return paths;
}

void AssetBundle::Unload(bool unloadAllLoadedObjects) {
    if (!catalog_) return;
    if (!unloadAllLoadedObjects)
        for (auto& asset : catalog_->TakeLoaded()) Detached().push_back(std::move(asset));
    // The catalog goes first because its reader uses the archive. Assets not taken out above are
    // freed with it.
    catalog_.reset();
    archive_.reset();
}

void AssetBundle::FreeDetachedAssets() { Detached().clear(); }
size_t AssetBundle::detachedAssetCount() { return Detached().size(); }

// Must give the same form as the keys AddFile builds with an empty folder:
// "UI/UIBattery.template.json" becomes "uibattery".
std::string AssetBundle::Key(std::string_view name) { return ToLower(AssetNameOf(name)); }

}  // namespace engine
