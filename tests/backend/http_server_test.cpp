// The HTTP side of korvane-server: what reaches it that no well-behaved client sends (broken JSON, oversized
// bodies, unknown paths, escapes out of the patch folder) gets a JSON error and changes nothing.
#include <curl/curl.h>

#include <filesystem>
#include <fstream>

#include "backend/client/http_transport.h"
#include "backend_test_support.h"
#include "engine/core/log.h"

namespace backend::testing {
namespace {

using nlohmann::json;

struct RawAnswer {
    long status = 0;
    std::string body;
};

RawAnswer Raw(const std::string& url, const std::string* postBody, const std::string& ticket = "") {
    RawAnswer answer;
    CURL* curl = curl_easy_init();
    curl_slist* headers = curl_slist_append(nullptr, "Expect:");
    if (!ticket.empty())
        headers = curl_slist_append(headers, (std::string(kSessionHeader) + ": " + ticket).c_str());
    curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
    curl_easy_setopt(curl, CURLOPT_PATH_AS_IS, 1L);
    curl_easy_setopt(curl, CURLOPT_HTTPHEADER, headers);
    if (postBody) {
        curl_easy_setopt(curl, CURLOPT_POSTFIELDS, postBody->c_str());
        curl_easy_setopt(curl, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(postBody->size()));
    }
    curl_easy_setopt(
        curl, CURLOPT_WRITEFUNCTION, +[](char* data, size_t size, size_t count, void* target) {
            static_cast<std::string*>(target)->append(data, size * count);
            return size * count;
        });
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &answer.body);
    EXPECT_EQ(curl_easy_perform(curl), CURLE_OK);
    curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &answer.status);
    curl_slist_free_all(headers);
    curl_easy_cleanup(curl);
    return answer;
}

TEST(HttpServer, RefusesWhatNoClientShouldSend) {
    TestBackend backend(TransportKind::Http);
    auto client = backend.SignedIn("raw-device");
    ASSERT_TRUE(AwaitDone(backend.Queue(), [&](auto ok, auto fail) {
                    client->WritePlayerData({{"Nickname", "Raw"}}, ok, fail);
                }).value);
    const auto ticket = [&] {
        // The client keeps its ticket to itself; sign in a second session for the raw requests.
        auto signIn = backend.NewTransport()->Send("SignInWithDeviceId", "",
                                                   {{"DeviceId", "raw-device"}, {"CreateAccount", false}});
        return signIn.body["data"]["SessionTicket"].get<std::string>();
    }();

    const std::string broken = R"({"Data": {"Nickname": "Overwritten")";
    const std::string huge = json{{"Data", {{"Nickname", std::string(2 * 1024 * 1024, 'x')}}}}.dump();
    const std::string notObject = R"(["Data"])";
    const struct {
        const char* why;
        std::string path;
        const std::string* body;
        long status;
        std::string error;
    } cases[] = {
        {"broken JSON", "/api/WritePlayerData", &broken, 400, "InvalidRequest"},
        {"body above the size limit", "/api/WritePlayerData", &huge, 413, "RequestTooLarge"},
        {"body not an object", "/api/WritePlayerData", &notObject, 400, "InvalidRequest"},
        {"GET on an operation", "/api/ReadCombined", nullptr, 404, "UnknownOperation"},
        {"unknown path", "/admin", nullptr, 404, "UnknownOperation"},
        {"out of the patch folder", "/patch/../backend.db", nullptr, 404, "UnknownOperation"},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.why);
        const RawAnswer answer = Raw(backend.Url() + row.path, row.body, ticket);
        EXPECT_EQ(answer.status, row.status);
        const auto body = json::parse(answer.body, nullptr, false);
        ASSERT_TRUE(body.is_object()) << answer.body;
        EXPECT_EQ(body.value("error", ""), row.error);
    }
    auto combined = Await<CombinedInfo>(backend.Queue(), [&](auto ok, auto fail) {
        client->ReadCombined(CombinedInfoRequest{client->PlayerId()}, ok, fail);
    });
    ASSERT_TRUE(combined.value);
    EXPECT_EQ(combined.value->PlayerData, (StringMap{{"Nickname", "Raw"}}));
}

TEST(HttpServer, LogsOneLinePerRequestWithoutTicketsOrCodes) {
    TestBackend backend;
    HttpServerOptions options;
    options.logRequests = true;
    BackendHttpServer server(std::make_shared<BackendService>(ServiceOptions{
                                 backend.DatabasePath(), backend.ContentFolder(), false, nullptr, nullptr}),
                             options);
    std::string error;
    ASSERT_TRUE(server.Start(error)) << error;
    engine::LogCapture log;
    HttpTransport transport(server.Url());
    const auto signIn =
        transport.Send("SignInWithDeviceId", "", {{"DeviceId", "logged-device"}, {"CreateAccount", true}});
    const std::string ticket = signIn.body["data"].value("SessionTicket", "");
    ASSERT_FALSE(ticket.empty());
    EXPECT_EQ(transport.Send("WritePlayerData", ticket, {{"Data", {{"Nickname", "Logged"}}}}).status, 200);
    EXPECT_EQ(transport.Send("ReadCombined", "not-a-ticket", json::object()).status, 401);
    server.Stop();

    std::vector<std::string> requests;
    for (const auto& line : log.Lines()) {
        EXPECT_EQ(line.text.find(ticket), std::string::npos) << line.text;
        EXPECT_EQ(line.text.find("logged-device"), std::string::npos) << line.text;
        if (line.text.rfind("request ", 0) == 0) requests.push_back(line.text);
    }
    ASSERT_EQ(requests.size(), 3u);
    // "request <UTC time> <operation> <status> <milliseconds> ms"
    const char* expected[] = {"SignInWithDeviceId 200 ", "WritePlayerData 200 ", "ReadCombined 401 "};
    for (size_t i = 0; i < requests.size(); ++i) {
        EXPECT_EQ(requests[i].substr(8 + 24, std::string(expected[i]).size() + 1),
                  std::string(" ") + expected[i])
            << requests[i];
        EXPECT_EQ(requests[i].substr(requests[i].size() - 3), " ms");
    }
}

}  // namespace
}  // namespace backend::testing
