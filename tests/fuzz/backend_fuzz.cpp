// Requests from a hostile client, served the way the HTTP server serves them: the body's nesting is
// bounded, then it is parsed and handed to the service with the session of a player signed in on this
// device. An input is one request a line, "<operation> <body>" (server functions go through
// "CallServerFunction" with their name in the body). Every run starts a fresh service on a fresh
// database, so a finding replays the same way.
//
// Fails on: an internal error (no request may make the service fail; a refusal names what is wrong), an
// answer without its code, and a refused request that changed anything stored.
#include <sqlite3.h>

#include <chrono>
#include <memory>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "backend/functions/game_functions.h"
#include "backend/protocol/bounded_json.h"
#include "backend/protocol/operations.h"
#include "backend/service/backend_service.h"
#include "backend/service/clock.h"
#include "backend/service/platform_auth.h"
#include "tests/fuzz/fuzz_support.h"

namespace {

namespace fs = std::filesystem;

// Every row of every table, as text: what a refused request must leave as it found it.
std::string Snapshot(const std::string& databasePath) {
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(databasePath.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK)
        korvane_fuzz::Fail("cannot open the database to compare it");
    std::string tables;
    std::string all;
    sqlite3_exec(
        db, "SELECT name FROM sqlite_master WHERE type = 'table' ORDER BY name",
        [](void* out, int, char** values, char**) {
            *static_cast<std::string*>(out) += std::string(values[0]) + "\n";
            return 0;
        },
        &tables, nullptr);
    size_t start = 0;
    for (size_t end; (end = tables.find('\n', start)) != std::string::npos; start = end + 1) {
        const std::string table = tables.substr(start, end - start);
        all += "[" + table + "]\n";
        const std::string query = "SELECT * FROM \"" + table + "\" ORDER BY 1";
        sqlite3_exec(
            db, query.c_str(),
            [](void* out, int columns, char** values, char**) {
                auto& text = *static_cast<std::string*>(out);
                for (int i = 0; i < columns; ++i) text += (values[i] ? values[i] : "NULL") + std::string("|");
                text += "\n";
                return 0;
            },
            &all, nullptr);
    }
    sqlite3_close(db);
    return all;
}

backend::ServiceResponse Serve(backend::BackendService& service, std::string_view operation,
                               std::string_view session, std::string_view body) {
    if (backend::JsonNestingDepth(body) > backend::kMaxJsonDepth)
        return backend::BackendService::Refusal(backend::ErrorCode::InvalidRequest, "nested too deep");
    const nlohmann::json request = nlohmann::json::parse(body, nullptr, false);
    if (request.is_discarded())
        return backend::BackendService::Refusal(backend::ErrorCode::InvalidRequest, "not JSON");
    return service.Handle(operation, session, request, "192.0.2.1");
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    korvane_fuzz::QuietLogs();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const fs::path folder = korvane_fuzz::ScratchFolder() / "backend";
    fs::remove_all(folder);
    fs::create_directories(folder);

    backend::ServiceOptions options;
    options.databasePath = (folder / "backend.db").string();
    options.contentFolder = (korvane_fuzz::SourceFolder() / "content" / "backend").string();
    options.allowCustomIdSignIn = true;
    options.clock = std::make_shared<backend::TestClock>(std::chrono::system_clock::time_point(
        std::chrono::seconds(1'800'000'000)));
    options.platformAuth = std::make_shared<backend::LocalPlatformAuthVerifier>("fuzz-platform-secret");
    {
        backend::BackendService service(options);
        backend::RegisterGameFunctions(service.Functions(), options.contentFolder);

        const backend::ServiceResponse signedIn = service.Handle(
            backend::Operation::SignInWithDeviceId, "", {{"DeviceId", "fuzz-device"}, {"CreateAccount", true}});
        if (signedIn.status != 200) korvane_fuzz::Fail("the device sign-in failed: " + signedIn.body.dump());
        const std::string session = signedIn.body["data"].value("SessionTicket", "");

        const std::string_view input = korvane_fuzz::AsText(data, size);
        size_t start = 0;
        while (start <= input.size()) {
            size_t end = input.find('\n', start);
            if (end == std::string_view::npos) end = input.size();
            const std::string_view line = input.substr(start, end - start);
            start = end + 1;
            const size_t space = line.find(' ');
            const std::string_view operation = line.substr(0, space);
            const std::string_view body = space == std::string_view::npos ? "{}" : line.substr(space + 1);

            const std::string before = Snapshot(options.databasePath);
            const backend::ServiceResponse answer = Serve(service, operation, session, body);
            if (answer.status == 200) continue;
            const std::string code = answer.body.value("error", "");
            if (code.empty()) korvane_fuzz::Fail("a refusal without its code: " + answer.body.dump());
            if (code == backend::ErrorCode::InternalError)
                korvane_fuzz::Fail("the service failed on " + std::string(line) + ": " + answer.body.dump());
            if (Snapshot(options.databasePath) != before)
                korvane_fuzz::Fail("a refused request changed what is stored: " + std::string(line) + " -> " +
                                   answer.body.dump());
        }
    }
    fs::remove_all(folder);
    return 0;
}
