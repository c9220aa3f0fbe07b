#pragma once
// The bundle cache: downloaded bundles kept in Application::temporaryCachePath()/"AssetBundles", one
// version per address. A request for an address and a 128-bit version hash is served from the cache when
// that version is there, without any network request; otherwise the bundle is downloaded, checked (it
// must open as a bundle), stored and served. A failed or interrupted download leaves nothing behind.
//
//     auto request = BundleCache::Fetch(baseUrl + name, Hash128(version, 0, 0, 0));
//     co_await request;
//     if (!request->succeeded()) Debug::LogError(request->error());
//     else registry[name] = request->TakeBundle();
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

#include "engine/assets/asset_bundle.h"
#include "engine/assets/hash128.h"
#include "engine/net/http.h"

namespace engine {

// Whether a bundle name taken from outside (a downloaded version file) may become part of an address and
// of a file name: 1 to 128 characters of lower-case letters, digits, "_", "-" and ".", never "..", and
// not "." alone. Anything else is to be logged and skipped.
bool IsSafeBundleName(std::string_view name);

class BundleRequest : public AsyncOperation {
public:
    const std::string& url() const { return url_; }
    const Hash128& version() const { return version_; }

    // Valid once done.
    RequestResult result() const { return result_; }
    bool succeeded() const { return result_ == RequestResult::Success; }
    const std::string& error() const { return error_; }
    long responseCode() const { return responseCode_; }
    // Served from the cache without a download.
    bool fromCache() const { return fromCache_; }
    // The bundle, until taken; released with the request otherwise.
    AssetBundle* bundle() const { return bundle_.get(); }
    std::unique_ptr<AssetBundle> TakeBundle() { return std::move(bundle_); }

private:
    friend class BundleCache;
    BundleRequest(std::string url, Hash128 version) : url_(std::move(url)), version_(version) {}
    void Finish(RequestResult result, std::string error, std::unique_ptr<AssetBundle> bundle);

    std::string url_;
    Hash128 version_;
    RequestResult result_ = RequestResult::InProgress;
    std::string error_;
    long responseCode_ = 0;
    bool fromCache_ = false;
    std::unique_ptr<AssetBundle> bundle_;
};

class BundleCache {
public:
    static bool IsVersionCached(const std::string& url, const Hash128& version);
    // Serves the version from the cache or downloads it; completes on the main thread. A time-out of 0
    // uses Http::DefaultTimeoutSeconds().
    static std::shared_ptr<BundleRequest> Fetch(const std::string& url, const Hash128& version,
                                                double timeoutSeconds = 0);

    static std::filesystem::path Folder();
    // Deletes every cached bundle; false when something could not be deleted.
    static bool Clear();

    // Where a version of an address is kept. The folder is named from a hash of the address (and, for
    // readers, its last element when that is a safe name), so no address can point outside the cache.
    static std::filesystem::path PathFor(const std::string& url, const Hash128& version);
};

}  // namespace engine
