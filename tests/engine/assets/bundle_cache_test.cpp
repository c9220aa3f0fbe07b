/*
 * Runs BundleCache and HttpRequest against a loopback server and checks what comes from disk, what
 * is requested and what stays in the cache folder. A cached bundle is found by its address
 * together with its version. Requests finish while engine frames run, so the tests keep running
 * frames until one is done. The server's request count and log show whether the network was used.
 * One test walks through a whole patch from a routine, twice, and the last one covers the bundle
 * names that may become part of an address.
 */
#include <gtest/gtest.h>

#include <map>
#include <sstream>
#include <thread>

#include "engine/assets/asset_test_files.h"
#include "engine/assets/bundle_cache.h"
#include "engine/core/application.h"
#include "engine/core/log.h"
#include "engine/net/loopback_server.h"
#include "support/engine_fixture.h"

namespace {

using namespace engine;
using korvane_test::LoopbackServer;
using korvane_test::RunFramesUntilDone;

// Two tests rely on these exact bytes: one compares the cached file with them, the other adds
// their size to the expected download size.
const std::string kUiBundle = korvane_test::ZipFiles({{"UI/UIBattery.template.json", R"({"name": "UIBattery"})"}});

// Each test gets its own cache folder and patch server.
class BundleCacheTest : public korvane_test::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        // A path without a reply set here or in a test is answered with 404, which the failure
        // test uses.
        server.Set("/Android/ui", kUiBundle);
    }

    // Waits for the end of the request, whether good or bad. A failed download passes the check
    // here too, so callers must look at succeeded() or result() themselves.
    std::shared_ptr<BundleRequest> Fetch(const std::string& url, Hash128 version, double timeout = 0) {
        auto request = BundleCache::Fetch(url, version, timeout);
        EXPECT_TRUE(RunFramesUntilDone(request)) << url;
        return request;
    }

    // The order of these two matters: folders is built from folder.path(), and members are
    // destroyed in reverse, so folders is gone before the temp folder it uses.
    korvane_test::TempFolder folder;
    korvane_test::ApplicationFoldersIn folders{folder.path()};
    LoopbackServer server;
};

TEST_F(BundleCacheTest, ACachedVersionIsServedWithoutARequest) {
    const std::string url = server.Url("/Android/ui");
    const Hash128 v1(1, 0, 0, 0), v2(2, 0, 0, 0);
    EXPECT_FALSE(BundleCache::IsVersionCached(url, v1));

    auto first = Fetch(url, v1);
    ASSERT_TRUE(first->succeeded()) << first->error();
    EXPECT_FALSE(first->fromCache());
    EXPECT_EQ(first->responseCode(), 200);
    ASSERT_NE(first->bundle(), nullptr);
    EXPECT_NE(first->bundle()->LoadAsset<TemplateAsset>("UIBattery"), nullptr);
    // Asking IsVersionCached before the fetch made no request, so the download is the first one
    // counted.
    EXPECT_EQ(server.requestCount(), 1);
    EXPECT_TRUE(BundleCache::IsVersionCached(url, v1));
    EXPECT_FALSE(BundleCache::IsVersionCached(url, v2));
    EXPECT_FALSE(BundleCache::IsVersionCached(server.Url("/Android/effect"), v1)) << "keyed by address too";

    auto again = Fetch(url, v1);
    ASSERT_TRUE(again->succeeded()) << again->error();
    EXPECT_TRUE(again->fromCache());
    // Ownership moves to the caller, and the request's own bundle() is null from then on. This
    // bundle is kept to see how it fares once its version is replaced.
    std::unique_ptr<AssetBundle> bundle = again->TakeBundle();
    ASSERT_TRUE(bundle);
    EXPECT_EQ(again->bundle(), nullptr);
    EXPECT_NE(bundle->LoadAsset<TemplateAsset>("UIBattery"), nullptr);
    EXPECT_EQ(server.requestCount(), 1) << "the cached version made no request";

    // A new version is downloaded and replaces the old one.
    auto newer = Fetch(url, v2);
    ASSERT_TRUE(newer->succeeded()) << newer->error();
    EXPECT_FALSE(newer->fromCache());
    EXPECT_EQ(server.requestCount(), 2);
    EXPECT_TRUE(BundleCache::IsVersionCached(url, v2));
    EXPECT_FALSE(BundleCache::IsVersionCached(url, v1));
    // This bundle came from the cached copy of v1, which is gone by now, so an open bundle may not
    // depend on that copy staying in the cache.
    EXPECT_NE(bundle->LoadAsset<TemplateAsset>("UIBattery"), nullptr) << "a bundle already open keeps working";
    EXPECT_EQ(korvane_test::FilesBelow(BundleCache::Folder()).size(), 1u);
}

// Each failure gives its own kind of error and text, and leaves nothing in the cache.
TEST_F(BundleCacheTest, FailedDownloadsLeaveTheCacheClean) {
    // The true flag ends the reply before the whole body is sent, which the client reports as a
    // partial file despite status 200.
    server.Set("/Android/cut", LoopbackServer::Reply{200, kUiBundle + kUiBundle, true});
    server.Set("/Android/page", "<html>Maintenance</html>");
    server.Set("/Android/empty", "");
    // The last value delays the reply well beyond the 0.3 timeout used in the loop below.
    server.Set("/Android/slow", LoopbackServer::Reply{200, kUiBundle, false, 3000});
    struct Case {
        std::string url;
        RequestResult result;
        const char* error;
    };
    // The kinds differ by how far a request got: ProtocolError is an answer with an error status,
    // ConnectionError means no complete answer, and DataProcessingError is a complete 200 reply
    // whose body is not a bundle.
    const Case cases[] = {
        {server.Url("/Android/missing"), RequestResult::ProtocolError, "404 Not Found"},
        {"http://127.0.0.1:" + std::to_string(LoopbackServer::ClosedPort()) + "/Android/ui",
         RequestResult::ConnectionError, "Couldn't connect to server"},
        {server.Url("/Android/cut"), RequestResult::ConnectionError, "partial file"},
        {server.Url("/Android/slow"), RequestResult::ConnectionError, "Timeout was reached"},
        {server.Url("/Android/page"), RequestResult::DataProcessingError, "is not an asset bundle"},
        {server.Url("/Android/empty"), RequestResult::DataProcessingError, "is not an asset bundle"},
    };
    for (const Case& c : cases) {
        // The short timeout applies to each case, so the replies without a delay must arrive
        // within it as well.
        auto request = Fetch(c.url, Hash128(3, 0, 0, 0), 0.3);
        EXPECT_EQ(request->result(), c.result) << c.url << ": " << request->error();
        EXPECT_NE(request->error().find(c.error), std::string::npos)
            << c.url << ": wanted '" << c.error << "' in '" << request->error() << "'";
        EXPECT_EQ(request->bundle(), nullptr);
        EXPECT_FALSE(BundleCache::IsVersionCached(c.url, Hash128(3, 0, 0, 0)));
        // A half-written file need not count as a cached version, so the folder itself is checked
        // as well. Since the cases share it, a file left by one also fails those after it.
        EXPECT_TRUE(korvane_test::FilesBelow(BundleCache::Folder()).empty()) << c.url << " left a file";
    }
}

TEST_F(BundleCacheTest, ADamagedCachedCopyIsDownloadedAgain) {
    const std::string url = server.Url("/Android/ui");
    // Puts a broken file where the cache would keep this version. The next check shows that
    // IsVersionCached goes by the file being there, not by its content, so true does not promise a
    // bundle that opens.
    korvane_test::WriteFile(BundleCache::PathFor(url, Hash128(5, 0, 0, 0)), "half a zip");
    ASSERT_TRUE(BundleCache::IsVersionCached(url, Hash128(5, 0, 0, 0)));
    LogCapture capture;
    auto request = Fetch(url, Hash128(5, 0, 0, 0));
    ASSERT_TRUE(request->succeeded()) << request->error();
    EXPECT_FALSE(request->fromCache());
    EXPECT_EQ(server.requestCount(), 1);
    EXPECT_TRUE(capture.Contains(LogLevel::Warning, "downloading it again"));
    // The new download took the place of the broken file, and the cache keeps the reply's body
    // byte for byte.
    EXPECT_EQ(korvane_test::ReadFile(BundleCache::PathFor(url, Hash128(5, 0, 0, 0))), kUiBundle);
}

TEST_F(BundleCacheTest, HostileAddressesStayInsideTheCache) {
    // The slash at the end matters: without it, a sibling folder whose name merely begins like the
    // cache folder's would pass the prefix check.
    const std::string root = BundleCache::Folder().lexically_normal().string() + "/";
    for (const char* url : {"http://x/Korvane/../../../etc/passwd", "http://x/a?name=/../../../../tmp/evil",
                            "file:///etc/passwd", "http://x/..", "http://x/", "http://x/UI Bundle"}) {
        // lexically_normal resolves ".." in the text without touching the disk, so a path that
        // climbs out loses the root prefix.
        const std::filesystem::path path = BundleCache::PathFor(url, Hash128(1, 2, 3, 4)).lexically_normal();
        EXPECT_TRUE(path.string().starts_with(root)) << url << " -> " << path;
        // The file lies exactly two levels down: one folder for the address, then the file for the
        // version.
        EXPECT_EQ(path.parent_path().parent_path(), BundleCache::Folder().lexically_normal()) << url;
    }
    // Both addresses end in "ui" and have the same version, so the host has to be part of the path
    // too.
    EXPECT_NE(BundleCache::PathFor("http://a/ui", Hash128(1, 0, 0, 0)),
              BundleCache::PathFor("http://b/ui", Hash128(1, 0, 0, 0)));
    // Each of the four parts takes eight digits: 1, 0, 0, 0 gives 00000001 followed by 24 zeros.
    EXPECT_EQ(BundleCache::PathFor("http://a/ui", Hash128(1, 0, 0, 0)).filename(), "00000001000000000000000000000000");
}

// The calls a patch step makes, from a routine: the version file, HEAD sizes of what is not cached,
// then every bundle. Names that are not safe are skipped and never reach an address.
class Patcher : public Behaviour {
    KORVANE_COMPONENT(Patcher, Behaviour)

public:
    std::string base;
    uint64_t downloadSize = 0;
    std::map<std::string, std::unique_ptr<AssetBundle>> bundles;
    bool finished = false;

    // Each co_await suspends the routine until its request is done, so the requests run one after
    // another in table order. The results go into members, which the test reads once finished is
    // true.
    Routine Patch() {
        auto versions = HttpRequest::Get(base + "ServerAssetBundles.ver");
        co_await versions;
        std::vector<std::pair<std::string, Hash128>> table;
        std::istringstream lines(versions->body());
        // Reads pairs split by any white space and stops at the first incomplete one, so an empty
        // body gives an empty table.
        for (std::string name, version; lines >> name >> version;) {
            if (!IsSafeBundleName(name)) {
                Debug::LogError("Skipping the bundle name '" + name + "'");
                continue;
            }
            // The version fills the first part of the hash and the others stay 0. A CRC-32 fits
            // the 32 bits, so the cast loses nothing of it.
            table.emplace_back(name, Hash128(static_cast<uint32_t>(std::stoul(version)), 0, 0, 0));
        }
        for (const auto& [name, hash] : table) {
            if (BundleCache::IsVersionCached(base + "Android/" + name, hash)) continue;
            auto head = HttpRequest::Head(base + "Android/" + name);
            co_await head;
            // A reply without the header counts as 0 bytes.
            downloadSize += std::stoull(head->GetResponseHeader("Content-Length").value_or("0"));
        }
        for (const auto& [name, hash] : table) {
            auto request = BundleCache::Fetch(base + "Android/" + name, hash);
            co_await request;
            // The request ends with this pass of the loop, so the bundle is moved into the map to
            // outlive it. A failed bundle is simply absent from the map.
            if (request->succeeded()) bundles[name] = request->TakeBundle();
        }
        finished = true;
    }
};

TEST_F(BundleCacheTest, RoutinesPatchThroughTheCache) {
    const std::string effect = korvane_test::ZipFiles({{"Prefabs/Effect/Hit.template.json", R"({"name": "Hit"})"}});
    server.Set("/Korvane/ServerAssetBundles.ver", "ui 1\n../../evil 2\neffect 3\n");
    server.Set("/Korvane/Android/ui", kUiBundle);
    server.Set("/Korvane/Android/effect", effect);
    // The first run fills the cache. The second uses a new component but the same cache, so its
    // download size has to be 0.
    for (int run = 0; run < 2; ++run) {
        SceneObject* object = SceneObject::Create("Patcher");
        auto* patcher = object->AddComponent<Patcher>();
        patcher->base = server.Url("/Korvane/");
        LogCapture capture;
        patcher->StartRoutine(patcher->Patch());
        // The sleep gives the transfers time between frames, and the frame limit ends a stuck
        // routine after 5 seconds or a little more.
        for (int frame = 0; frame < 5000 && !patcher->finished; ++frame) {
            Frames(1);
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        ASSERT_TRUE(patcher->finished);
        ASSERT_EQ(patcher->bundles.size(), 2u);
        EXPECT_NE(patcher->bundles["effect"]->LoadAsset<TemplateAsset>("Hit"), nullptr);
        EXPECT_TRUE(capture.Contains(LogLevel::Error, "Skipping the bundle name '../../evil'"));
        EXPECT_EQ(patcher->downloadSize, run == 0 ? kUiBundle.size() + effect.size() : 0u);
        Destroy(object);
        Frames(1);
    }
    // The first run makes five requests: the version file, two HEAD and two GET. The second adds
    // just the version file. An address built from "../../evil" would show up as a further line.
    EXPECT_EQ(server.requestLog(),
              (std::vector<std::string>{"GET /Korvane/ServerAssetBundles.ver", "HEAD /Korvane/Android/ui",
                                        "HEAD /Korvane/Android/effect", "GET /Korvane/Android/ui",
                                        "GET /Korvane/Android/effect", "GET /Korvane/ServerAssetBundles.ver"}))
        << "the second run found everything cached";
}

// The accepted names use lower-case letters, digits, "_", "-" and single dots inside the name.
TEST(BundleNameTest, OnlyPlainLowerCaseNamesAreSafe) {
    for (const char* name : {"ui", "chapter1", "global_battle", "robo-part", "local.v2", "a"})
        EXPECT_TRUE(IsSafeBundleName(name)) << name;
    // Two dots in a row are refused even inside a name, and "%2e%2e" is refused as well, since
    // decoding an address would turn it into "..".
    for (const char* name : {"", ".", "..", "../ui", "ui/..", "a..b", "sub/ui", "UI", "Chapter1", "ui bundle",
                             "ui\\x", "%2e%2e", "ui\n", "\xc3\xa9t\xc3\xa9"})
        EXPECT_FALSE(IsSafeBundleName(name)) << name;
    // The limit is inclusive: 128 characters pass, 129 do not.
    EXPECT_TRUE(IsSafeBundleName(std::string(128, 'a')));
    EXPECT_FALSE(IsSafeBundleName(std::string(129, 'a')));
}

}  // namespace
