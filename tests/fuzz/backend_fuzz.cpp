// Requests from a hostile client, served the way the HTTP server serves them: the body's nesting is
// bounded, then it is parsed and handed to the service with the session of a player signed in on this
// device. An input is one request a line, "<operation> <body>" (server functions go through
// "CallServerFunction" with their name in the body). One service serves every input, as loading its
// content costs far more than an input does; each input starts from the same database image (the
// signed-in new player), put back before it runs when the input before committed anything, with the
// service's random source started again from one seed, and comes from an address of its own, so the limit
// on account creations per address starts afresh. An input runs the same way whatever ran before it, so a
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
#include "backend/functions/part_tables.h"
#include "backend/protocol/bounded_json.h"
#include "backend/protocol/operations.h"
#include "backend/service/backend_service.h"
#include "backend/service/clock.h"
#include "backend/service/platform_auth.h"
#include "tests/fuzz/fuzz_support.h"

namespace {

namespace fs = std::filesystem;

sqlite3* Open(const std::string& path, int flags) {
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(path.c_str(), &db, flags, nullptr) != SQLITE_OK)
        korvane_fuzz::Fail("cannot open the database " + path);
    sqlite3_busy_timeout(db, 5000);
    return db;
}

// Every row of every table, as text: what a refused request must leave as it found it.
std::string Snapshot(sqlite3* db) {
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
    return all;
}

// Copies a whole database into another (SQLite's backup, page by page); the target's other connections see
// the copy at their next read.
void Copy(sqlite3* from, sqlite3* to) {
    sqlite3_backup* copy = sqlite3_backup_init(to, "main", from, "main");
    if (!copy || sqlite3_backup_step(copy, -1) != SQLITE_DONE)
        korvane_fuzz::Fail("cannot copy the database: " + std::string(sqlite3_errmsg(to)));
    sqlite3_backup_finish(copy);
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

void Execute(sqlite3* db, const char* sql) {
    if (sqlite3_exec(db, sql, nullptr, nullptr, nullptr) != SQLITE_OK)
        korvane_fuzz::Fail(std::string("cannot run ") + sql + ": " + sqlite3_errmsg(db));
}

// The service's database as the target sees it through connections of its own: the image every input
// starts from (a copy in memory), what it holds now, and what it held before the request now served (a read
// transaction left open, which goes on seeing the database as it was when it began). SQLite's data version,
// as one connection sees it, moves with every commit of another connection: the image is put back, and the
// rows are compared as text, only after something was committed.
class WatchedDatabase {
public:
    explicit WatchedDatabase(const std::string& path)
        : now_(Open(path, SQLITE_OPEN_READONLY)),
          before_(Open(path, SQLITE_OPEN_READONLY)),
          writer_(Open(path, SQLITE_OPEN_READWRITE)),
          image_(Open(":memory:", SQLITE_OPEN_READWRITE)) {
        if (sqlite3_prepare_v2(now_, "PRAGMA data_version", -1, &dataVersion_, nullptr) != SQLITE_OK)
            korvane_fuzz::Fail("cannot read the data version: " + std::string(sqlite3_errmsg(now_)));
    }
    ~WatchedDatabase() {
        sqlite3_finalize(dataVersion_);
        for (sqlite3* db : {now_, before_, writer_, image_}) sqlite3_close(db);
    }
    WatchedDatabase(const WatchedDatabase&) = delete;
    WatchedDatabase& operator=(const WatchedDatabase&) = delete;

    // What the database holds now becomes the image.
    void TakeImage() {
        Copy(now_, image_);
        imageVersion_ = DataVersion();
    }
    // Puts the image back, unless nothing was committed since it was. An input's last request is over: the
    // view of the database before it is let go, so the write-ahead log can be emptied.
    void Restore() {
        if (holdsBefore_) Execute(before_, "COMMIT");
        holdsBefore_ = false;
        if (DataVersion() == imageVersion_) return;
        Copy(image_, writer_);
        imageVersion_ = DataVersion();
    }
    // Keeps the view of the database before a request.
    void KeepBefore() {
        const int64_t now = DataVersion();
        if (holdsBefore_ && now == beforeVersion_) return;
        if (holdsBefore_) Execute(before_, "COMMIT");
        Execute(before_, "BEGIN");
        Execute(before_, "SELECT count(*) FROM sqlite_master");  // the read that fixes the view
        holdsBefore_ = true;
        beforeVersion_ = now;
    }
    // Whether the rows differ from those before the request.
    bool ChangedSinceKept() const { return DataVersion() != beforeVersion_ && Snapshot(now_) != Snapshot(before_); }

private:
    int64_t DataVersion() const {
        if (sqlite3_step(dataVersion_) != SQLITE_ROW) korvane_fuzz::Fail("no data version");
        const int64_t version = sqlite3_column_int64(dataVersion_, 0);
        sqlite3_reset(dataVersion_);
        return version;
    }

    sqlite3* now_;
    sqlite3* before_;
    sqlite3* writer_;
    sqlite3* image_;
    sqlite3_stmt* dataVersion_ = nullptr;
    bool holdsBefore_ = false;
    int64_t imageVersion_ = -1;
    int64_t beforeVersion_ = -1;
};

// The service every input is served by, its random source, the signed-in player's session and its database
// (with the image taken right after the sign-in).
struct Served {
    backend::ServiceOptions options;
    std::unique_ptr<backend::BackendService> service;
    std::shared_ptr<backend::DrawRandom> random;
    std::string session;
    std::unique_ptr<WatchedDatabase> database;
};

constexpr uint64_t kDrawSeed = 1;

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
    made->random = std::make_shared<backend::DrawRandom>(kDrawSeed);
    backend::RegisterGameFunctions(made->service->Functions(), options.contentFolder, {}, made->random);

    const backend::ServiceResponse signedIn = made->service->Handle(
        backend::Operation::SignInWithDeviceId, "", {{"DeviceId", "fuzz-device"}, {"CreateAccount", true}});
    if (signedIn.status != 200) korvane_fuzz::Fail("the device sign-in failed: " + signedIn.body.dump());
    made->session = signedIn.body["data"].value("SessionTicket", "");
    // A player's first request of a day writes the day's start; made here, it is part of the image, and
    // under the fixed clock no input starts another day.
    const backend::ServiceResponse firstRead =
        made->service->Handle(backend::Operation::ReadServerTime, made->session, nlohmann::json::object());
    if (firstRead.status != 200) korvane_fuzz::Fail("the first read failed: " + firstRead.body.dump());
    made->database = std::make_unique<WatchedDatabase>(options.databasePath);
    made->database->TakeImage();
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
    // Every input starts from the image and the same draws.
    served.database->Restore();
    served.random->Reseed(kDrawSeed);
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

        served.database->KeepBefore();
        const backend::ServiceResponse answer = Serve(*served.service, operation, served.session, body, address);
        if (answer.status == 200) continue;
        const std::string code = answer.body.value("error", "");
        if (code.empty()) korvane_fuzz::Fail("a refusal without its code: " + answer.body.dump());
        if (code == backend::ErrorCode::InternalError)
            korvane_fuzz::Fail("the service failed on " + std::string(line) + ": " + answer.body.dump());
        if (served.database->ChangedSinceKept())
            korvane_fuzz::Fail("a refused request changed what is stored: " + std::string(line) + " -> " +
                               answer.body.dump());
    }
    return 0;
}
