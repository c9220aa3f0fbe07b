/*
 * Packs folders of source files into zip bundles and copies the built-in resources, after checking
 * their files. Both jobs start with CollectFiles, and only a folder without errors goes on to be
 * written. PackBundle turns the collected files into zip bytes in memory; WritePatch packs all
 * bundles, writes them, clears out what no longer belongs and writes the version list last;
 * CopyResources writes the files loose. Sorted paths, a fixed date and fixed attributes keep
 * directory order and file times out of the bytes, and so out of the checksum BundleVersion takes.
 * Messages gather in errors, so one run can report several problems.
 */
#include "engine/assets/bundle_builder.h"

#include <zip.h>
#include <zlib.h>

#include <algorithm>
#include <fstream>
#include <map>
#include <set>
#include <sstream>

#include "engine/assets/asset_files.h"
#include "engine/assets/bundle_cache.h"

namespace engine {
namespace {

namespace fs = std::filesystem;

// 2000-01-01 00:00:00 in the zip format's DOS date and time.
constexpr zip_uint16_t kDosDate = (20 << 9) | (1 << 5) | 1;
constexpr zip_uint16_t kDosTime = 0;
// A regular file, writable by its owner and readable by all. Zip keeps the Unix mode in the upper
// 16 bits of the external attributes, hence the shift in WriteZip. The source file's own mode
// would make the bytes differ between machines.
constexpr zip_uint32_t kUnixFileMode = 0100644;

struct SourceFile {
    std::string path;  // relative, "/" separated
    std::string bytes;
};

// An empty file succeeds with empty bytes: inserting no characters sets the fail bit on text, not
// on in, and only in is tested.
bool ReadFile(const fs::path& file, std::string& bytes) {
    std::ifstream in(file, std::ios::binary);
    if (!in) return false;
    std::ostringstream text;
    text << in.rdbuf();
    if (in.bad()) return false;
    bytes = std::move(text).str();
    return true;
}

// Reads and checks every file below folder. keyWithFolder: names are told apart by folder too (the
// built-in resources load by path; bundles by name alone).
bool CollectFiles(const fs::path& folder, bool keyWithFolder, std::vector<SourceFile>& files,
                  std::vector<std::string>& errors) {
    // errors may already hold messages about other folders, as WritePatch shares one list, so
    // success means that none were added here.
    const size_t errorsBefore = errors.size();
    std::error_code ec;
    if (!fs::is_directory(folder, ec)) {
        errors.push_back(folder.string() + ": no such folder");
        return false;
    }
    std::vector<std::string> paths;
    for (auto it = fs::recursive_directory_iterator(folder, ec); !ec && it != fs::recursive_directory_iterator();
         it.increment(ec)) {
        const std::string name = it->path().filename().string();
        // Names that start with a dot are skipped without a message, and a folder named so is not
        // entered.
        if (!name.empty() && name.front() == '.') {
            if (it->is_directory()) it.disable_recursion_pending();
            continue;
        }
        if (it->is_regular_file()) paths.push_back(it->path().lexically_relative(folder).generic_string());
    }
    if (ec) {
        errors.push_back(folder.string() + ": " + ec.message());
        return false;
    }
    // Directory order is unspecified. Sorting fixes the order of the zip entries, on which the
    // version depends, and which of two clashing files gets the message.
    std::sort(paths.begin(), paths.end());

    // Different kinds may share a key: "Walk.clip.json" and "Walk.controller.json" pass, while
    // "Hit.wav" and "Hit.ogg" clash because both are audio.
    std::map<std::pair<std::string, std::string>, std::string> seen;  // (key, what it makes) -> file
    std::set<std::string> images;                                       // keys of the images
    std::vector<std::pair<std::string, std::string>> sheetTextures;     // (sheet file, key of its texture)
    for (const std::string& path : paths) {
        const std::string shown = (folder / path).string();
        SourceFile file{path, {}};
        if (!ReadFile(folder / path, file.bytes)) {
            errors.push_back(shown + ": cannot read the file");
            continue;
        }
        const size_t slash = path.find_last_of('/');
        // "Sound/SFX/Hit.wav" gets the key "sound/sfx/hit" in the resources but just "hit" in a
        // bundle, where a second Hit.wav in another folder therefore clashes.
        const std::string keyFolder = keyWithFolder && slash != std::string::npos ? ToLower(path.substr(0, slash + 1)) : "";
        const std::string key = keyFolder + ToLower(AssetNameOf(path));
        const AssetKind kind = AssetKindOf(path);
        std::vector<std::pair<std::string, std::string>> makes;  // (key, what)
        switch (kind) {
            case AssetKind::Unknown:
                errors.push_back(shown + ": unknown asset kind (the kinds are listed in content/bundles/README.md)");
                continue;
            case AssetKind::Image:
                makes = {{key, "texture"}, {key, "sprite"}};
                images.insert(key);
                break;
            case AssetKind::Record:
            case AssetKind::Template:
            case AssetKind::Scene:
            case AssetKind::AnimatorController:
            case AssetKind::AnimationClip:
            case AssetKind::SpriteSheet: {
                Json json;
                std::string error;
                if (!ParseJsonText(file.bytes, json, error)) {
                    errors.push_back(shown + ": " + error);
                    continue;
                }
                if (!CheckJsonAsset(kind, json, error)) {
                    errors.push_back(shown + ": " + error);
                    continue;
                }
                if (kind == AssetKind::SpriteSheet) {
                    std::string texture;
                    std::vector<SheetSprite> sprites;
                    // The result can be ignored: CheckJsonAsset has just run the same reader over
                    // the same json and passed it.
                    ReadSpriteSheet(json, texture, sprites, error);
                    // The texture is named without its ending: "Icons" becomes "icons" and matches
                    // Icons.png, while "Icons.png" would not.
                    sheetTextures.emplace_back(shown, keyFolder + ToLower(texture));
                    for (const SheetSprite& s : sprites) makes.emplace_back(keyFolder + ToLower(s.name), "sprite");
                } else {
                    makes = {{key, std::to_string(static_cast<int>(kind))}};
                }
                break;
            }
            default:
                makes = {{key, std::to_string(static_cast<int>(kind))}};
                break;
        }
        for (const auto& made : makes) {
            auto [it, added] = seen.emplace(made, shown);
            if (added) continue;
            // A file can clash with itself only as a sheet that repeats a sprite name, which
            // includes "Coin" next to "coin".
            if (it->second != shown)
                errors.push_back(shown + ": an asset named \"" + made.first + "\" of this kind is also in " + it->second);
            else
                errors.push_back(shown + ": two sprites named \"" + made.first + "\"");
            break;  // one message a file
        }
        files.push_back(std::move(file));
    }
    // Checked after the loop because a sheet can sort before its image, as "Coins.sprites.json"
    // does before "Icons.png".
    for (const auto& [sheet, texture] : sheetTextures)
        if (!images.count(texture)) errors.push_back(sheet + ": its texture \"" + texture + "\" is not an image here");
    return errors.size() == errorsBefore;
}

// PNG and Ogg data is compressed already, so deflating it again would cost time and save next to
// nothing.
bool Compressed(const std::string& path) {
    const std::string lower = ToLower(path);
    return lower.ends_with(".png") || lower.ends_with(".ogg");
}

// Builds the archive in a growing memory buffer. The entries point at the bytes in files without
// copying them, so files must stay unchanged until zip_close has packed them.
bool WriteZip(const std::vector<SourceFile>& files, std::string& bytes, std::string& error) {
    zip_error_t zerror;
    zip_error_init(&zerror);
    zip_source_t* out = zip_source_buffer_create(nullptr, 0, 0, &zerror);
    if (!out) {
        error = zip_error_strerror(&zerror);
        zip_error_fini(&zerror);
        return false;
    }
    zip_t* zip = zip_open_from_source(out, ZIP_TRUNCATE, &zerror);
    if (!zip) {
        error = zip_error_strerror(&zerror);
        zip_error_fini(&zerror);
        // zip_open_from_source takes over out only when it succeeds, so after a failure it must
        // still be freed here.
        zip_source_free(out);
        return false;
    }
    zip_error_fini(&zerror);
    // This second reference keeps out alive when zip_close or zip_discard drops the archive's own;
    // every return below gives it back with zip_source_free.
    zip_source_keep(out);  // read back after zip_close
    for (const SourceFile& file : files) {
        zip_source_t* data = zip_source_buffer(zip, file.bytes.data(), file.bytes.size(), 0);
        zip_int64_t index = data ? zip_file_add(zip, file.path.c_str(), data, ZIP_FL_ENC_UTF_8) : -1;
        if (index < 0) {
            // zip_file_add owns data only once it succeeds. The error text is copied before
            // zip_discard, which destroys the zip it belongs to.
            if (data) zip_source_free(data);
            error = file.path + ": " + zip_strerror(zip);
            zip_discard(zip);
            zip_source_free(out);
            return false;
        }
        const auto at = static_cast<zip_uint64_t>(index);
        zip_set_file_compression(zip, at, Compressed(file.path) ? ZIP_CM_STORE : ZIP_CM_DEFLATE, 9);
        zip_file_set_dostime(zip, at, kDosTime, kDosDate, 0);
        zip_file_set_external_attributes(zip, at, 0, ZIP_OPSYS_UNIX, kUnixFileMode << 16);
    }
    // The entries are compressed and written here, not when they are added. A failed zip_close
    // leaves the archive open, so it has to be discarded.
    if (zip_close(zip) != 0) {
        error = zip_strerror(zip);
        zip_discard(zip);
        zip_source_free(out);
        return false;
    }
    zip_stat_t stat;
    zip_stat_init(&stat);
    bool ok = zip_source_open(out) == 0;
    ok = ok && zip_source_stat(out, &stat) == 0 && (stat.valid & ZIP_STAT_SIZE);
    if (ok) {
        bytes.resize(stat.size);
        ok = zip_source_read(out, bytes.data(), stat.size) == static_cast<zip_int64_t>(stat.size);
        zip_source_close(out);
    }
    if (!ok) error = "cannot read the packed bundle back";
    zip_source_free(out);
    return ok;
}

}  // namespace

// Folders do not count in a bundle's keys, hence the false. bytes holds a bundle only when this
// returns true.
bool PackBundle(const fs::path& folder, std::string& bytes, std::vector<std::string>& errors) {
    std::vector<SourceFile> files;
    if (!CollectFiles(folder, false, files, errors)) return false;
    if (files.empty()) {
        errors.push_back(folder.string() + ": a bundle needs at least one asset");
        return false;
    }
    std::string error;
    if (!WriteZip(files, bytes, error)) {
        errors.push_back(folder.string() + ": " + error);
        return false;
    }
    return true;
}

uint32_t BundleVersion(std::string_view bytes) {
    uLong crc = crc32(0, nullptr, 0);
    // zlib takes at most 4 GB a call.
    for (size_t at = 0; at < bytes.size();) {
        // 2.5 GiB go in as steps of 1, 1 and 0.5 GiB; carrying crc along gives the same result as
        // a single pass. Empty bytes give 0.
        const uInt n = static_cast<uInt>(std::min<size_t>(bytes.size() - at, 1u << 30));
        crc = crc32(crc, reinterpret_cast<const Bytef*>(bytes.data() + at), n);
        at += n;
    }
    return static_cast<uint32_t>(crc);
}

bool WriteFileIfChanged(const fs::path& file, std::string_view bytes) {
    std::string existing;
    std::error_code ec;
    // Equal content leaves the file untouched, so its modification time stays as it was.
    if (fs::is_regular_file(file, ec) && ReadFile(file, existing) && existing == bytes) return true;
    if (file.has_parent_path()) fs::create_directories(file.parent_path(), ec);
    fs::path temp = file;
    temp += ".writing";
    {
        // The bytes go to a neighbouring file first, so a write that breaks off leaves the old
        // file whole. A stream that could not be opened, for instance because the folder is
        // missing, fails at the flush as well. The block closes the stream before the rename,
        // which some platforms refuse for an open file.
        std::ofstream out(temp, std::ios::binary | std::ios::trunc);
        out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        if (!out.flush()) {
            fs::remove(temp, ec);
            return false;
        }
    }
    fs::rename(temp, file, ec);
    if (ec) fs::remove(temp, ec);
    return !ec;
}

bool WritePatch(const fs::path& bundlesRoot, const fs::path& versionFile, const fs::path& bundleFolder,
                std::vector<std::string>& errors) {
    std::error_code ec;
    if (!fs::is_directory(bundlesRoot, ec)) {
        errors.push_back(bundlesRoot.string() + ": no such folder");
        return false;
    }
    std::vector<std::string> names;
    for (const auto& item : fs::directory_iterator(bundlesRoot, ec))
        if (item.is_directory()) names.push_back(item.path().filename().string());
    std::sort(names.begin(), names.end());

    std::vector<std::pair<std::string, std::string>> bundles;  // name, bytes
    bool ok = true;
    for (const std::string& name : names) {
        if (!IsSafeBundleName(name)) {
            errors.push_back((bundlesRoot / name).string() +
                             ": a bundle's name may hold only lower-case letters, digits, \"_\", \"-\" and \".\"");
            ok = false;
            continue;
        }
        std::string bytes;
        if (PackBundle(bundlesRoot / name, bytes, errors))
            bundles.emplace_back(name, std::move(bytes));
        else
            ok = false;
    }
    // Nothing has been written up to here. One bad bundle stops the whole patch, but only after
    // the others were packed too, so errors covers them all.
    if (!ok) return false;

    std::string versions;
    std::set<std::string> written;
    for (const auto& [name, bytes] : bundles) {
        versions += name + " " + std::to_string(BundleVersion(bytes)) + "\n";
        written.insert(name);
        if (!WriteFileIfChanged(bundleFolder / name, bytes)) {
            errors.push_back((bundleFolder / name).string() + ": cannot write the bundle");
            return false;
        }
    }
    // Whatever is not a bundle of this run goes, subfolders included, so bundleFolder must hold
    // nothing else worth keeping. A version file kept in there is removed as well and written
    // again below.
    for (const auto& item : fs::directory_iterator(bundleFolder, ec))
        if (!written.count(item.path().filename().string())) fs::remove_all(item.path(), ec);
    if (!WriteFileIfChanged(versionFile, versions)) {
        errors.push_back(versionFile.string() + ": cannot write the version file");
        return false;
    }
    return true;
}

bool CopyResources(const fs::path& from, const fs::path& to, const std::vector<std::string>& keep,
                   std::vector<std::string>& errors) {
    std::vector<SourceFile> files;
    if (!CollectFiles(from, true, files, errors)) return false;
    // keep holds paths relative to the target folder, with "/" and in exact case; those files
    // survive the clean-up although the source folder lacks them.
    std::set<std::string> wanted(keep.begin(), keep.end());
    for (const SourceFile& file : files) {
        wanted.insert(file.path);
        if (!WriteFileIfChanged(to / file.path, file.bytes)) {
            errors.push_back((to / file.path).string() + ": cannot write the file");
            return false;
        }
    }
    std::error_code ec;
    // Collected first and deleted afterwards, so the walk does not meet entries vanishing under
    // it. Dot files count as stale here unless keep lists them, and emptied folders remain.
    std::vector<fs::path> stale;
    for (auto it = fs::recursive_directory_iterator(to, ec); !ec && it != fs::recursive_directory_iterator();
         it.increment(ec))
        if (it->is_regular_file() && !wanted.count(it->path().lexically_relative(to).generic_string()))
            stale.push_back(it->path());
    for (const fs::path& file : stale) fs::remove(file, ec);
    return true;
}

}  // namespace engine
