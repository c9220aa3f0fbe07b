// korvane-server against clients that break the rules of HTTP on purpose: bodies nested without end, bodies
// without a length or with a false one, connections that idle or trickle, and patch addresses that lead
// out of the patch folder. Each runs against the real program on loopback, and the server answers a plain
// request afterwards.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <thread>

#include "backend/client/http_transport.h"
#include "backend/server/server_main.h"
#include "backend_test_support.h"
#include "engine/core/log.h"
#include "server_process.h"

namespace backend::testing {
namespace {

using nlohmann::json;
namespace fs = std::filesystem;

struct RawAnswer {
    int status = 0;  // 0: the connection ended without an answer
    std::string body;
};

// A plain TCP connection to the server, for bytes no HTTP library would send.
class RawConnection {
public:
    explicit RawConnection(int port) {
        socket_ = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_port = htons(static_cast<uint16_t>(port));
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        connected_ = ::connect(socket_, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
    }
    ~RawConnection() { ::close(socket_); }
    RawConnection(const RawConnection&) = delete;
    RawConnection& operator=(const RawConnection&) = delete;

    bool Connected() const { return connected_; }
    bool Send(std::string_view bytes) {
        while (!bytes.empty()) {
            const ssize_t sent = ::send(socket_, bytes.data(), bytes.size(), MSG_NOSIGNAL);
            if (sent <= 0) return false;
            bytes.remove_prefix(static_cast<size_t>(sent));
        }
        return true;
    }
    bool Readable() {
        pollfd ready{socket_, POLLIN, 0};
        return ::poll(&ready, 1, 0) > 0;
    }
    // One answer with a Content-Length; waits up to 30 s.
    RawAnswer ReadAnswer() {
        std::string data;
        size_t headerEnd = std::string::npos;
        size_t wanted = std::string::npos;
        char chunk[4096];
        while (wanted == std::string::npos || data.size() < wanted) {
            pollfd ready{socket_, POLLIN, 0};
            if (::poll(&ready, 1, 30'000) <= 0) return {};
            const ssize_t got = ::recv(socket_, chunk, sizeof chunk, 0);
            if (got <= 0) return {};
            data.append(chunk, static_cast<size_t>(got));
            if (headerEnd == std::string::npos && (headerEnd = data.find("\r\n\r\n")) != std::string::npos) {
                std::string headers = data.substr(0, headerEnd);
                for (auto& c : headers) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
                const auto length = headers.find("content-length:");
                wanted = headerEnd + 4 +
                         (length == std::string::npos ? 0 : std::stoul(headers.substr(length + 15)));
            }
        }
        RawAnswer answer;
        answer.status = std::stoi(data.substr(9, 3));
        answer.body = data.substr(headerEnd + 4, wanted - headerEnd - 4);
        return answer;
    }

private:
    int socket_ = -1;
    bool connected_ = false;
};

std::string Nested(size_t depth) {
    return std::string(depth, '[') + std::string(depth, ']');
}

std::string PostHead(std::string_view operation, std::string_view extraHeaders) {
    return "POST /api/" + std::string(operation) + " HTTP/1.1\r\nHost: 127.0.0.1\r\n" +
           std::string(extraHeaders);
}

std::string Post(std::string_view operation, const std::string& body, const std::string& ticket) {
    return PostHead(operation, std::string(kSessionHeader) + ": " + ticket +
                                   "\r\nContent-Length: " + std::to_string(body.size()) + "\r\n\r\n") +
           body;
}

class HostileClientTest : public ::testing::Test {
protected:
    void SetUp() override { WriteTestContent(content); }

    std::vector<std::string> Arguments(const std::string& threads = "4") const {
        return {"--listen", "127.0.0.1:0", "--db", database, "--content", content, "--threads", threads};
    }

    static std::string SignIn(const std::string& url, const std::string& device) {
        HttpTransport transport(url);
        const auto answer =
            transport.Send("SignInWithDeviceId", "", {{"DeviceId", device}, {"CreateAccount", true}});
        return answer.body["data"].value("SessionTicket", "");
    }

    // The server still serves a plain signed-in request.
    static void ExpectStillAnswering(const std::string& url, const std::string& ticket) {
        HttpTransport transport(url);
        const auto answer = transport.Send("ReadServerTime", ticket, json::object());
        EXPECT_EQ(answer.status, 200) << answer.body.dump();
    }

    TempFolder folder;
    std::string database = folder.File("server.db");
    std::string content = folder.File("content");
};

TEST_F(HostileClientTest, BodiesNestedTooDeepAreRefusedBeforeTheyAreRead) {
    ServerProcess server(Arguments());
    ASSERT_FALSE(server.Url().empty());
    const std::string ticket = SignIn(server.Url(), "deep-guest");
    ASSERT_FALSE(ticket.empty());
    const struct {
        const char* why;
        const char* operation;
        std::string body;
        int status;
    } cases[] = {
        {"an event body 66,000 deep", "WritePlayerEvent",
         R"({"EventName":"Deep","Body":{"x":)" + Nested(66'000) + "}}", 400},
        {"a function argument 132,000 deep", "CallServerFunction",
         R"({"FunctionName":"GetCurrency","FunctionArgument":)" + Nested(132'000) + "}", 400},
        {"65 levels", "WritePlayerEvent", R"({"EventName":"Deep","Body":{"x":)" + Nested(63) + "}}", 400},
        {"64 levels are still read", "WritePlayerEvent",
         R"({"EventName":"Deep","Body":{"x":)" + Nested(62) + "}}", 200},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.why);
        RawConnection connection(server.Port());
        ASSERT_TRUE(connection.Send(Post(row.operation, row.body, ticket)));
        const RawAnswer answer = connection.ReadAnswer();
        EXPECT_EQ(answer.status, row.status) << answer.body;
        if (row.status != 200) {
            EXPECT_EQ(json::parse(answer.body).value("error", ""), "InvalidRequest");
        }
    }
    ExpectStillAnswering(server.Url(), ticket);
}

TEST_F(HostileClientTest, BodyLimitHoldsForEveryLengthAndEncoding) {
    ServerProcess server(Arguments());
    ASSERT_FALSE(server.Url().empty());
    const std::string ticket = SignIn(server.Url(), "big-guest");

    // A false length is refused from the headers alone: no body is ever sent on these.
    const struct {
        const char* length;
        int status;
        const char* error;
    } lengths[] = {
        {"-1", 400, "InvalidRequest"},
        {"abc", 400, "InvalidRequest"},
        {"99999999999999999999999", 400, "InvalidRequest"},
        {"400000000", 413, "RequestTooLarge"},
    };
    for (const auto& row : lengths) {
        SCOPED_TRACE(row.length);
        RawConnection connection(server.Port());
        ASSERT_TRUE(connection.Send(
            PostHead("WritePlayerData", std::string("Content-Length: ") + row.length + "\r\n\r\n")));
        const RawAnswer answer = connection.ReadAnswer();
        EXPECT_EQ(answer.status, row.status) << answer.body;
        if (answer.status != 0) {
            EXPECT_EQ(json::parse(answer.body).value("error", ""), row.error);
        }
    }

    // Chunks without end, unauthenticated: the server stops reading soon after the 1 MiB limit.
    constexpr size_t kChunk = 64 * 1024;
    constexpr size_t kMostSent = 64 * 1024 * 1024;
    RawConnection chunked(server.Port());
    ASSERT_TRUE(chunked.Send(PostHead("WritePlayerData", "Transfer-Encoding: chunked\r\n\r\n")));
    char size[16];
    std::snprintf(size, sizeof size, "%zx\r\n", kChunk);
    const std::string chunk = size + std::string(kChunk, 'x') + "\r\n";
    size_t sent = 0;
    RawAnswer answer;
    while (sent < kMostSent) {
        if (chunked.Readable()) {
            answer = chunked.ReadAnswer();
            break;
        }
        if (!chunked.Send(chunk)) break;  // the server closed the connection
        sent += kChunk;
    }
    EXPECT_LT(sent, kMostSent) << "the server read a 64 MiB chunked body";
    if (answer.status != 0) {
        EXPECT_EQ(answer.status, 413);
        EXPECT_EQ(json::parse(answer.body).value("error", ""), "RequestTooLarge");
    }
    ExpectStillAnswering(server.Url(), ticket);
}

TEST_F(HostileClientTest, IdleAndTricklingConnectionsStarveNoOne) {
    // Two workers only: with a thread per connection, the first two slow sockets would hold the server.
    ServerProcess server(Arguments("2"));
    ASSERT_FALSE(server.Url().empty());
    const std::string ticket = SignIn(server.Url(), "patient-guest");

    constexpr int kIdle = 16;
    constexpr int kTrickling = 16;
    std::vector<std::unique_ptr<RawConnection>> slow;
    for (int i = 0; i < kIdle + kTrickling; ++i) {
        slow.push_back(std::make_unique<RawConnection>(server.Port()));
        ASSERT_TRUE(slow.back()->Connected());
        if (i >= kIdle) slow.back()->Send(PostHead("ReadServerTime", ""));
    }
    std::atomic<bool> trickling{true};
    std::thread trickler([&] {
        while (trickling) {
            for (int i = kIdle; i < kIdle + kTrickling; ++i) slow[i]->Send("X");
            std::this_thread::sleep_for(std::chrono::milliseconds(200));
        }
    });

    // Every client of a crowd on keep-alive connections gets its answers meanwhile.
    constexpr int kClients = 64;
    constexpr int kRequestsEach = 3;
    std::atomic<int> answered{0};
    std::vector<std::thread> clients;
    for (int i = 0; i < kClients; ++i) {
        clients.emplace_back([&] {
            HttpTransport transport(server.Url());
            for (int k = 0; k < kRequestsEach; ++k) {
                if (transport.Send("ReadServerTime", ticket, json::object()).status == 200) ++answered;
            }
        });
    }
    for (auto& client : clients) client.join();
    trickling = false;
    trickler.join();
    EXPECT_EQ(answered, kClients * kRequestsEach);
    ExpectStillAnswering(server.Url(), ticket);
}

TEST_F(HostileClientTest, PatchRouteServesOnlyRegularFilesInsideItsFolder) {
    const std::string patch = folder.File("patch");
    const std::string outside = folder.File("outside");
    fs::create_directories(patch + "/Android");
    fs::create_directories(outside);
    std::ofstream(patch + "/Android/ui") << "bundle bytes";
    std::ofstream(outside + "/secret") << "not for the patch route";
    fs::create_symlink(outside + "/secret", patch + "/Android/escape");
    fs::create_directory_symlink(outside, patch + "/Android/away");
    fs::create_symlink(patch + "/Android/ui", patch + "/Android/ui-link");
    ASSERT_EQ(mkfifo((patch + "/Android/pipe").c_str(), 0600), 0);

    auto arguments = Arguments();
    arguments.insert(arguments.end(), {"--patch-dir", patch});
    ServerProcess server(arguments);
    ASSERT_FALSE(server.Url().empty());
    const struct {
        const char* target;
        int status;
    } cases[] = {
        {"/patch/Android/ui", 200},
        {"/patch/Android/ui-link", 200},
        {"/patch/Android/escape", 404},
        {"/patch/Android/away/secret", 404},
        {"/patch/Android/%2e%2e/%2e%2e/outside/secret", 404},
        {"/patch/../outside/secret", 404},
        {"/patch/Android/pipe", 404},
        {"/patch/Android", 404},
        {"/patch//etc/passwd", 404},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.target);
        RawConnection connection(server.Port());
        ASSERT_TRUE(
            connection.Send(std::string("GET ") + row.target + " HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n"));
        const RawAnswer answer = connection.ReadAnswer();
        EXPECT_EQ(answer.status, row.status);
        if (row.status == 200) {
            EXPECT_EQ(answer.body, "bundle bytes");
        }
        EXPECT_EQ(answer.body.find("not for the patch route"), std::string::npos);
    }
    ExpectStillAnswering(server.Url(), SignIn(server.Url(), "patch-guest"));
}

TEST_F(HostileClientTest, RefusesADatabaseInsideThePatchFolderAndABusyPort) {
    const std::string patch = folder.File("patch");
    fs::create_directories(patch + "/data");
    for (const std::string& named : {patch, patch + "/", patch + "/data/.."}) {
        SCOPED_TRACE(named);
        ServerProcess refused({"--listen", "127.0.0.1:0", "--db", patch + "/data/server.db", "--content",
                               content, "--patch-dir", named});
        EXPECT_TRUE(refused.Url().empty());
        EXPECT_EQ(refused.Wait(), 1);
        EXPECT_FALSE(fs::exists(patch + "/data/server.db"));
    }

    ServerProcess first(Arguments());
    ASSERT_FALSE(first.Url().empty());
    engine::LogCapture log;
    std::vector<std::string> second = {"korvane-server",
                                       "--listen",
                                       "127.0.0.1:" + std::to_string(first.Port()),
                                       "--db",
                                       folder.File("second.db"),
                                       "--content",
                                       content};
    std::vector<char*> argv;
    for (auto& argument : second) argv.push_back(argument.data());
    EXPECT_EQ(RunServerMain(static_cast<int>(argv.size()), argv.data()), 1);
    EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "already in use"));
    ExpectStillAnswering(first.Url(), SignIn(first.Url(), "port-guest"));
}

}  // namespace
}  // namespace backend::testing
