/*
 * Fetches asset bundles by address and version, keeping each stored version as one file in a
 * folder that belongs to its address. Fetch opens that file on a later main-thread turn when it
 * exists; otherwise Download writes the body to a marked temporary file beside it, checks that it
 * opens as a bundle and renames it into place. Either way the request ends in
 * BundleRequest::Finish. The file's existence is the only record of what is cached, so a body must
 * not get the final name before it has been checked.
 */
#include "engine/assets/bundle_cache.h"

#include <unistd.h>

#include <atomic>
#include <cstdio>

#include "engine/core/application.h"
#include "engine/core/log.h"
#include "engine/core/main_thread_queue.h"

namespace engine {
namespace {

// Part of every temporary name. Downloads in progress share the folder with finished versions, and
// RemoveOtherVersions spares them by this mark.
constexpr const char* kDownloadMark = ".download-";

// 64-bit FNV-1a, with the multiplication wrapping on overflow. The result is part of folder names
// on disk, so a change here would orphan everything cached earlier.
uint64_t Fnv1a64(std::string_view text) {
    uint64_t hash = 0xcbf29ce484222325ull;
    for (unsigned char c : text) {
        hash ^= c;
        hash *= 0x100000001b3ull;
    }
    return hash;
}

// After a new version is stored, the address's older versions go.
void RemoveOtherVersions(const std::filesystem::path& keep) {
    std::error_code ec;
    for (const auto& item : std::filesystem::directory_iterator(keep.parent_path(), ec)) {
        const std::string name = item.path().filename().string();
        if (item.path() == keep || name.find(kDownloadMark) != std::string::npos) continue;
        std::filesystem::remove_all(item.path(), ec);
    }
}

void Download(const std::shared_ptr<BundleRequest>& request, const std::filesystem::path& file, double timeoutSeconds,
              const std::function<void(RequestResult, std::string, long, std::unique_ptr<AssetBundle>)>& finish) {
    std::error_code ec;
    std::filesystem::create_directories(file.parent_path(), ec);
    if (ec) {
        std::string error = "Cannot create the cache folder " + file.parent_path().string() + ": " + ec.message();
        // Posted, not called directly, so that the caller of Fetch holds the request before it
        // completes.
        MainThreadQueue::Main().Post([finish, error] { finish(RequestResult::DataProcessingError, error, 0, nullptr); });
        return;
    }
    static std::atomic<uint64_t> counter{0};
    std::filesystem::path temp = file;
    // The process id and the counter keep two downloads of the same version, in one process or in
    // two, from writing to the same file.
    temp += kDownloadMark + std::to_string(getpid()) + "-" + std::to_string(++counter);

    HttpOptions options;
    options.timeoutSeconds = timeoutSeconds;
    options.bodyFile = temp;
    auto http = HttpRequest::Get(request->url(), options);
    // The worker holds the request until it has run its completion, so a plain pointer is enough here.
    HttpRequest* raw = http.get();
    http->OnCompleted([raw, file, temp, finish] {
        const long code = raw->responseCode();
        if (!raw->succeeded()) {
            finish(raw->result(), raw->error(), code, nullptr);
            return;
        }
        std::error_code ec;
        std::string reason;
        // This bundle is dropped at once; opening it only proves the data before it takes the
        // final name.
        if (!AssetBundle::TryLoadFromFile(temp, reason)) {
            std::filesystem::remove(temp, ec);
            finish(RequestResult::DataProcessingError,
                   "Downloaded data from " + raw->url() + " is not an asset bundle (" + reason + ")", code, nullptr);
            return;
        }
        // Both names are in one folder, so this is a plain rename and not a copy: a reader finds a
        // complete bundle under the final name or none.
        std::filesystem::rename(temp, file, ec);
        if (ec) {
            std::filesystem::remove(temp, ec);
            finish(RequestResult::DataProcessingError, "Cannot store " + file.string() + " in the bundle cache", code,
                   nullptr);
            return;
        }
        RemoveOtherVersions(file);
        auto bundle = AssetBundle::TryLoadFromFile(file, reason);
        if (!bundle) {
            finish(RequestResult::DataProcessingError, "Cannot open the cached bundle " + file.string() + ": " + reason,
                   code, nullptr);
            return;
        }
        finish(RequestResult::Success, "", code, std::move(bundle));
    });
}

}  // namespace

bool IsSafeBundleName(std::string_view name) {
    // Two dots in a row are refused anywhere, so "a..b" fails like "..".
    if (name.empty() || name.size() > 128 || name == "." || name.find("..") != std::string_view::npos) return false;
    for (char c : name) {
        bool ok = (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' || c == '-' || c == '.';
        if (!ok) return false;
    }
    return true;
}

void BundleRequest::Finish(RequestResult result, std::string error, std::unique_ptr<AssetBundle> bundle) {
    result_ = result;
    error_ = std::move(error);
    bundle_ = std::move(bundle);
    // Last, because whoever waits on the request may read the result, error and bundle as soon as
    // it completes.
    Complete();
}

std::filesystem::path BundleCache::Folder() { return Application::temporaryCachePath() / "AssetBundles"; }

std::filesystem::path BundleCache::PathFor(const std::string& url, const Hash128& version) {
    std::string_view last = url;
    // The query goes first, since it may hold slashes: "a/ui.ab?x=1/2" becomes "a/ui.ab", then
    // "ui.ab". Without a slash, npos + 1 wraps to 0 and the whole text stays.
    last = last.substr(0, last.find_first_of("?#"));
    last = last.substr(last.find_last_of('/') + 1);
    char hash[17];
    // Hashes the whole address, query included, so addresses that end in the same name still get
    // separate folders.
    std::snprintf(hash, sizeof hash, "%016llx", static_cast<unsigned long long>(Fnv1a64(url)));
    std::string folder = (IsSafeBundleName(last) ? std::string(last) : std::string("bundle")) + "-" + hash;
    return Folder() / folder / version.ToString();
}

bool BundleCache::IsVersionCached(const std::string& url, const Hash128& version) {
    std::error_code ec;
    return std::filesystem::is_regular_file(PathFor(url, version), ec);
}

std::shared_ptr<BundleRequest> BundleCache::Fetch(const std::string& url, const Hash128& version,
                                                  double timeoutSeconds) {
    std::shared_ptr<BundleRequest> request(new BundleRequest(url, version));
    const std::filesystem::path file = PathFor(url, version);
    // The captured pointer keeps the request alive until it completes, even when the caller drops
    // its own.
    auto finish = [request](RequestResult result, std::string error, long code, std::unique_ptr<AssetBundle> bundle) {
        request->responseCode_ = code;
        request->Finish(result, std::move(error), std::move(bundle));
    };
    if (!IsVersionCached(url, version)) {
        Download(request, file, timeoutSeconds, finish);
        return request;
    }
    // Served on the main thread's next turn, like a download, never inside this call.
    MainThreadQueue::Main().Post([request, file, timeoutSeconds, finish] {
        std::string reason;
        // This path does not go through finish, so responseCode stays 0 for a bundle served from
        // the cache.
        if (auto bundle = AssetBundle::TryLoadFromFile(file, reason)) {
            request->fromCache_ = true;
            request->Finish(RequestResult::Success, "", std::move(bundle));
            return;
        }
        Debug::LogWarning("Cached bundle " + file.string() + " is damaged (" + reason + "); downloading it again");
        std::error_code ec;
        // Removed before the download starts, so that a failed download does not leave the damaged
        // file counting as cached.
        std::filesystem::remove(file, ec);
        Download(request, file, timeoutSeconds, finish);
    });
    return request;
}

bool BundleCache::Clear() {
    std::error_code ec;
    // A folder that does not exist is no error here, so clearing an empty cache returns true.
    std::filesystem::remove_all(Folder(), ec);
    return !ec;
}

}  // namespace engine
