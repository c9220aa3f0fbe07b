// Requests from a hostile client, served the way the HTTP server serves them: the body's nesting is
// bounded, then it is parsed and handed to the service with the session of a player signed in on this
// device. An input is one request a line, "<operation> <body>" (server functions go through
// "CallServerFunction" with their name in the body). One service serves every input, as loading its
// content costs far more than an input does; each input starts from the same database image (the
// signed-in new player), restored before it runs, and comes from an address of its own, so the limit on
// account creations per address starts afresh. An input runs the same way whatever ran before it, so a
// finding replays the same way.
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
                               std::string_view session, std::string_view body, std::string_view address) {
    if (backend::JsonNestingDepth(body) > backend::kMaxJsonDepth)
        return backend::BackendService::Refusal(backend::ErrorCode::InvalidRequest, "nested too deep");
    const nlohmann::json request = nlohmann::json::parse(body, nullptr, false);
    if (request.is_discarded())
        return backend::BackendService::Refusal(backend::ErrorCode::InvalidRequest, "not JSON");
    return service.Handle(operation, session, request, address);
}

// Copies a whole database into another, whose other connections see the copy at their next read.
void CopyDatabase(const std::string& from, const std::string& to) {
    sqlite3* source = nullptr;
    sqlite3* target = nullptr;
    if (sqlite3_open_v2(from.c_str(), &source, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK ||
        sqlite3_open_v2(to.c_str(), &target, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) != SQLITE_OK)
        korvane_fuzz::Fail("cannot open the databases to copy " + from);
    sqlite3_busy_timeout(target, 5000);
    sqlite3_backup* copy = sqlite3_backup_init(target, "main", source, "main");
    if (!copy || sqlite3_backup_step(copy, -1) != SQLITE_DONE)
        korvane_fuzz::Fail("cannot copy the database: " + std::string(sqlite3_errmsg(target)));
    sqlite3_backup_finish(copy);
    sqlite3_close(source);
    sqlite3_close(target);
}

// What the database holds, read again only after something was committed to it: SQLite's data version,
// as one connection of our own sees it, moves with every commit of another connection.
class StoredState {
public:
    explicit StoredState(std::string path) : path_(std::move(path)) {
        if (sqlite3_open_v2(path_.c_str(), &reader_, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK)
            korvane_fuzz::Fail("cannot open the database to watch it");
    }
    ~StoredState() { sqlite3_close(reader_); }
    StoredState(const StoredState&) = delete;
    StoredState& operator=(const StoredState&) = delete;

    bool Committed() const { return DataVersion() != version_; }
    const std::string& Text() {
        if (Committed() || !read_) {
            version_ = DataVersion();
            text_ = Snapshot(path_);
            read_ = true;
        }
        return text_;
    }

private:
    int64_t DataVersion() const {
        int64_t version = -1;
        sqlite3_exec(
            reader_, "PRAGMA data_version",
            [](void* out, int, char** values, char**) {
                *static_cast<int64_t*>(out) = std::stoll(values[0]);
                return 0;
            },
            &version, nullptr);
        return version;
    }

    std::string path_;
    sqlite3* reader_ = nullptr;
    int64_t version_ = -1;
    bool read_ = false;
    std::string text_;
};

// The service every input is served by, the signed-in player's session, the image of the database as it
// stood right after the sign-in, and what the database holds.
struct Served {
    backend::ServiceOptions options;
    std::unique_ptr<backend::BackendService> service;
    std::string session;
    std::string image;
    std::unique_ptr<StoredState> stored;
};

// A fresh service on a fresh database. Its per-address creation records only grow under the fixed clock,
// so a long run makes a new one now and then.
Served* MakeService() {
    const fs::path folder = korvane_fuzz::ScratchFolder() / "backend";
    fs::remove_all(folder);
    fs::create_directories(folder);
    auto* made = new Served;
    backend::ServiceOptions& options = made->options;
    options.databasePath = (folder / "backend.db").string();
    options.contentFolder = (korvane_fuzz::SourceFolder() / "content" / "backend").string();
    options.allowCustomIdSignIn = true;
    options.clock = std::make_shared<backend::TestClock>(std::chrono::system_clock::time_point(
        std::chrono::seconds(1'800'000'000)));
    options.platformAuth = std::make_shared<backend::LocalPlatformAuthVerifier>("fuzz-platform-secret");
    made->service = std::make_unique<backend::BackendService>(options);
    backend::RegisterGameFunctions(made->service->Functions(), options.contentFolder);

    const backend::ServiceResponse signedIn = made->service->Handle(
        backend::Operation::SignInWithDeviceId, "", {{"DeviceId", "fuzz-device"}, {"CreateAccount", true}});
    if (signedIn.status != 200) korvane_fuzz::Fail("the device sign-in failed: " + signedIn.body.dump());
    made->session = signedIn.body["data"].value("SessionTicket", "");
    // A player's first request of a day writes the day's start; made here, it is part of the image, and
    // under the fixed clock no input starts another day.
    const backend::ServiceResponse firstRead =
        made->service->Handle(backend::Operation::ReadServerTime, made->session, nlohmann::json::object());
    if (firstRead.status != 200) korvane_fuzz::Fail("the first read failed: " + firstRead.body.dump());
    made->image = (folder / "signed-in.db").string();
    CopyDatabase(options.databasePath, made->image);
    made->stored = std::make_unique<StoredState>(options.databasePath);
    return made;
}

constexpr uint64_t kInputsPerService = 10'000;

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    korvane_fuzz::QuietLogs();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // Never destroyed: inputs run up to the end of the process.
    static Served* service = nullptr;
    static uint64_t inputs = 0;
    if (!service || inputs % kInputsPerService == 0) {
        delete service;
        service = MakeService();
    }
    Served& served = *service;
    CopyDatabase(served.image, served.options.databasePath);
    const std::string address = "2001:db8::" + std::to_string(++inputs);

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

        const std::string before = served.stored->Text();
        const backend::ServiceResponse answer = Serve(*served.service, operation, served.session, body, address);
        if (answer.status == 200) continue;
        const std::string code = answer.body.value("error", "");
        if (code.empty()) korvane_fuzz::Fail("a refusal without its code: " + answer.body.dump());
        if (code == backend::ErrorCode::InternalError)
            korvane_fuzz::Fail("the service failed on " + std::string(line) + ": " + answer.body.dump());
        if (served.stored->Committed() && served.stored->Text() != before)
            korvane_fuzz::Fail("a refused request changed what is stored: " + std::string(line) + " -> " +
                               answer.body.dump());
    }
    return 0;
}
