/*
 * Checks the HTTP client against a loopback server and against file addresses. Requests are
 * started first and finish only while frames are run, so a test pumps frames until a request is
 * done and then reads its result, status, error text, body and headers. Bodies may go to memory or
 * to a file, and the tables of cases for failures and status codes run both ways because the rules
 * for what is left behind differ. A coroutine test covers waiting for a request inside a
 * behaviour, and a last test covers building and accepting addresses.
 */
#include <gtest/gtest.h>

#include <thread>

#include "engine/core/log.h"
#include "engine/net/http.h"
#include "engine/net/loopback_server.h"
#include "support/engine_fixture.h"

namespace {

using namespace engine;
using korvane_test::LoopbackServer;
using korvane_test::RunFramesUntilDone;

// GoogleTest builds a new fixture object for each test, so replies, the request log and the
// folder's files do not carry over from one test to the next.
class HttpTest : public korvane_test::EngineTest {
protected:
    LoopbackServer server;
    korvane_test::TempFolder folder;
};

TEST_F(HttpTest, GetsIntoMemoryAndIntoFiles) {
    const std::string body(300000, 'k');
    server.Set("/Korvane/big", body);
    // The space in the name makes the request depend on FileUrl encoding it as %20.
    korvane_test::WriteFile(folder / "local copy.ver", "ui 1\n");

    // All three requests are started before any frame runs, so they are under way together.
    auto memory = HttpRequest::Get(server.Url("/Korvane/big"));
    auto file = HttpRequest::Get(server.Url("/Korvane/big"), {.bodyFile = folder / "big"});
    auto local = HttpRequest::Get(Http::FileUrl(folder / "local copy.ver"));
    EXPECT_FALSE(memory->isDone()) << "results come on the main thread's next turn, never inside the call";
    for (const auto& request : {memory, file, local}) {
        ASSERT_TRUE(RunFramesUntilDone(request)) << request->url();
        EXPECT_TRUE(request->succeeded()) << request->error();
        EXPECT_EQ(request->error(), "");
    }
    EXPECT_EQ(memory->body(), body);
    EXPECT_EQ(memory->responseCode(), 200);
    EXPECT_EQ(file->body(), "") << "a body written to a file is not kept in memory";
    EXPECT_EQ(file->downloadedBytes(), body.size());
    EXPECT_EQ(korvane_test::ReadFile(folder / "big"), body);
    EXPECT_EQ(local->body(), "ui 1\n");
    // A file address has no HTTP status, so the code stays 0 even though the request succeeds.
    EXPECT_EQ(local->responseCode(), 0);
    EXPECT_EQ(korvane_test::FilesBelow(folder.path()), (std::vector<std::string>{"big", "local copy.ver"}))
        << "no temporary file is left behind";
}

TEST_F(HttpTest, HeadGivesTheSizesWithoutTheBody) {
    server.Set("/Android/ui", std::string(1048576, 'u'));
    server.Set("/Android/local", std::string(524288, 'l'));
    korvane_test::WriteFile(folder / "stage", std::string(4096, 's'));
    struct Case {
        std::string url;
        uint64_t size;
    };
    const Case cases[] = {
        {server.Url("/Android/ui"), 1048576},
        {server.Url("/Android/local"), 524288},
        {Http::FileUrl(folder / "stage"), 4096},
    };
    for (const Case& c : cases) {
        auto request = HttpRequest::Head(c.url);
        ASSERT_TRUE(RunFramesUntilDone(request));
        ASSERT_TRUE(request->succeeded()) << request->error();
        // File addresses report their size through the same header as HTTP ones, so a caller can
        // ask either for a size in one way.
        EXPECT_EQ(request->GetResponseHeader("Content-Length"), std::to_string(c.size)) << c.url;
        EXPECT_EQ(request->GetResponseHeader("content-length"), std::to_string(c.size)) << "names ignore case";
        EXPECT_EQ(request->body(), "");
        EXPECT_EQ(request->downloadedBytes(), 0u);
    }
    // Only the two HTTP requests show up, each as a HEAD: the sizes were not found out by a GET,
    // and the file request did not reach the server.
    EXPECT_EQ(server.requestLog(), (std::vector<std::string>{"HEAD /Android/ui", "HEAD /Android/local"}));
    auto request = HttpRequest::Head(server.Url("/Android/ui"));
    ASSERT_TRUE(RunFramesUntilDone(request));
    // A header that was not sent gives nullopt, which a caller can tell from a header with an
    // empty value.
    EXPECT_EQ(request->GetResponseHeader("X-Not-There"), std::nullopt);
}

// Network failures and HTTP error statuses are told apart, and a failed download leaves no file.
TEST_F(HttpTest, FailuresAreToldApartWithTheirErrorText) {
    server.Set("/gone", LoopbackServer::Reply{404, "no such bundle"});
    server.Set("/broken", LoopbackServer::Reply{500, "oops"});
    server.Set("/cut", LoopbackServer::Reply{200, std::string(100000, 'c'), true});
    server.Set("/slow", LoopbackServer::Reply{200, "late", false, 3000});
    const std::string refused = "http://127.0.0.1:" + std::to_string(LoopbackServer::ClosedPort()) + "/x";
    struct Case {
        std::string url;
        double timeout;
        RequestResult result;
        long code;
        const char* error;
    };
    // The code tells how far the exchange got. The cut reply has already delivered its 200 when
    // the connection drops, so it is a connection error with a status, while the slow one waits 3
    // seconds against a timeout of 0.2 and has none. The error column is only a piece of text to
    // look for in the message.
    const Case cases[] = {
        {server.Url("/gone"), 0, RequestResult::ProtocolError, 404, "HTTP/1.1 404 Not Found"},
        {server.Url("/broken"), 0, RequestResult::ProtocolError, 500, "500 Internal Server Error"},
        {refused, 0, RequestResult::ConnectionError, 0, "Couldn't connect to server"},
        {server.Url("/cut"), 0, RequestResult::ConnectionError, 200, "partial file"},
        {server.Url("/slow"), 0.2, RequestResult::ConnectionError, 0, "Timeout was reached"},
        {Http::FileUrl(folder / "missing"), 0, RequestResult::ConnectionError, 0, "file"},
        {"ftp://127.0.0.1/x", 0, RequestResult::ConnectionError, 0, "Unsupported address"},
    };
    for (const Case& c : cases) {
        for (bool toFile : {false, true}) {
            HttpOptions options;
            options.timeoutSeconds = c.timeout;
            if (toFile) options.bodyFile = folder / "download";
            auto request = HttpRequest::Get(c.url, options);
            ASSERT_TRUE(RunFramesUntilDone(request)) << c.url;
            EXPECT_EQ(request->result(), c.result) << c.url << ": " << request->error();
            EXPECT_EQ(request->responseCode(), c.code) << c.url;
            EXPECT_NE(request->error().find(c.error), std::string::npos)
                << c.url << ": wanted '" << c.error << "' in '" << request->error() << "'";
            // An error reply's own text, such as "oops", is withheld as well, so a caller cannot
            // take it for the content it asked for.
            EXPECT_EQ(request->body(), "") << c.url;
            EXPECT_TRUE(korvane_test::FilesBelow(folder.path()).empty()) << c.url << " left a file";
        }
    }
}

// Only a final 2xx answer is the file asked for: a redirect that cannot be followed hands back its own
// body, which must never pass for a version file.
TEST_F(HttpTest, OnlyAFinal2xxAnswerIsSuccess) {
    const std::string versions = "ui 1\nlocal 2\n";
    server.Set("/ServerAssetBundles.ver", versions);
    server.Set("/moved", LoopbackServer::Reply{302, versions, false, 0, {{"Location", "/ServerAssetBundles.ver"}}});
    // Carries the version text but no Location header, so there is nowhere to follow it to and the
    // 302 itself is the final answer.
    server.Set("/nowhere", LoopbackServer::Reply{302, versions});
    server.Set("/see-other", LoopbackServer::Reply{303, versions});
    server.Set("/unchanged", LoopbackServer::Reply{304, ""});
    server.Set("/empty", LoopbackServer::Reply{204, ""});
    server.Set("/accepted", LoopbackServer::Reply{202, versions});
    struct Case {
        const char* path;
        RequestResult result;
        long code;
        std::string body;
    };
    // The status is that of the last answer: "/moved" is followed and ends as 200 with the
    // target's body, while the 303 and 304 stay what they are and count as protocol errors.
    const Case cases[] = {
        {"/ServerAssetBundles.ver", RequestResult::Success, 200, versions},
        {"/moved", RequestResult::Success, 200, versions},
        {"/nowhere", RequestResult::ProtocolError, 302, ""},
        {"/see-other", RequestResult::ProtocolError, 303, ""},
        {"/unchanged", RequestResult::ProtocolError, 304, ""},
        {"/empty", RequestResult::Success, 204, ""},
        {"/accepted", RequestResult::Success, 202, versions},
    };
    for (const Case& c : cases) {
        for (bool toFile : {false, true}) {
            HttpOptions options;
            if (toFile) options.bodyFile = folder / "download";
            auto request = HttpRequest::Get(server.Url(c.path), options);
            ASSERT_TRUE(RunFramesUntilDone(request)) << c.path;
            EXPECT_EQ(request->result(), c.result) << c.path << ": " << request->error();
            EXPECT_EQ(request->responseCode(), c.code) << c.path;
            const bool ok = c.result == RequestResult::Success;
            EXPECT_EQ(request->error().empty(), ok) << c.path << ": " << request->error();
            if (!ok) {
                EXPECT_NE(request->error().find(std::to_string(c.code)), std::string::npos) << request->error();
            }
            if (toFile) {
                EXPECT_EQ(request->body(), "");
                // Success leaves exactly the requested file, even for the 204, whose file exists
                // and is empty. Failure leaves nothing.
                EXPECT_EQ(korvane_test::FilesBelow(folder.path()),
                          ok ? std::vector<std::string>{"download"} : std::vector<std::string>{})
                    << c.path;
                if (ok) {
                    EXPECT_EQ(korvane_test::ReadFile(folder / "download"), c.body) << c.path;
                }
                // Cleared before the next case, whose check would otherwise count this file.
                // Removing a file that does not exist is no error, so failed cases need no branch.
                std::filesystem::remove(folder / "download");
            } else {
                EXPECT_EQ(request->body(), c.body) << c.path;
            }
        }
    }
}

// Runs a request from a coroutine and notes what it sees after resuming. The url must be set
// before Fetch is started, and the other fields mean something only once finished is true.
class Fetcher : public Behaviour {
    KORVANE_COMPONENT(Fetcher, Behaviour)

public:
    std::string url;
    std::string body;
    std::thread::id resumedOn;
    bool finished = false;

    Routine Fetch() {
        auto request = HttpRequest::Get(url);
        // Suspends the routine until the request is done. The local request lives in the
        // coroutine's frame across the wait, so its body can be read afterwards.
        co_await request;
        resumedOn = std::this_thread::get_id();
        body = request->body();
        finished = true;
    }
};

TEST_F(HttpTest, RoutinesWaitForRequestsAndResumeOnTheMainThread) {
    server.Set("/ServerAssetBundles.ver", "ui 7\nlocal 9\n");
    SceneObject* object = SceneObject::Create("Fetcher");
    auto* fetcher = object->AddComponent<Fetcher>();
    fetcher->url = server.Url("/ServerAssetBundles.ver");
    fetcher->StartRoutine(fetcher->Fetch());
    // The sleep gives the transfer real time to proceed; 5000 bare frames could be over before the
    // answer arrives. With it the wait lasts at least 5 seconds before giving up.
    for (int frame = 0; frame < 5000 && !fetcher->finished; ++frame) {
        Frames(1);
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ASSERT_TRUE(fetcher->finished);
    EXPECT_EQ(fetcher->body, "ui 7\nlocal 9\n");
    // The test itself runs the frames, so equal ids mean that the routine was resumed from within
    // one of them.
    EXPECT_EQ(fetcher->resumedOn, std::this_thread::get_id());
}

TEST(HttpUrlTest, FileUrlsEncodeWhatAnAddressCannotHold) {
    EXPECT_EQ(Http::FileUrl("/srv/patch"), "file:///srv/patch");
    // An unencoded '#' would start a fragment and cut the path short, so it becomes %23, while the
    // slashes stay as separators.
    EXPECT_EQ(Http::FileUrl("/srv/my patch/#1"), "file:///srv/my%20patch/%231");
    // The scheme is compared without regard to case, and text without a scheme is refused.
    for (const char* url : {"http://a", "HTTPS://a", "file:///a"}) EXPECT_TRUE(Http::IsSupportedUrl(url)) << url;
    for (const char* url : {"ftp://a", "a/b", "", "javascript:x"}) EXPECT_FALSE(Http::IsSupportedUrl(url)) << url;
}

}  // namespace
