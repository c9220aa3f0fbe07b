/*
 * Runs the server as a command-line program. It parses the arguments, settles and checks the
 * database path, creates the service with its game functions, starts the HTTP server and then
 * sleeps until SIGINT or SIGTERM. The order matters: the path is checked before the service is
 * built from it, the functions are registered before requests can arrive, and the signals are
 * blocked before the server starts its threads. It returns 0 for help or a normal stop, 1 when it
 * cannot start and 2 for bad arguments.
 */
#include "backend/server/server_main.h"

#include <signal.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <filesystem>
#include <string>
#include <string_view>

#include "backend/functions/game_functions.h"
#include "backend/server/backend_http_server.h"
#include "engine/core/log.h"

namespace backend {
namespace {

constexpr const char* kUsage =
    "usage: korvane-server --listen HOST:PORT [--db FILE] [--content DIR] [--patch-dir DIR] [--threads N] "
    "[--tables DIR] [--allow-custom-id]\n"
    "  --db FILE   the backend database (default: korvane-server.db in the data folder, "
    "$XDG_DATA_HOME/korvane or ~/.local/share/korvane)\n"
    "  --tables DIR  the game's tables the item functions read (default: the bundle \"local\" beside the "
    "content folder, <content>/../bundles/local/Datas/Local)\n";

struct ServerArguments {
    HttpServerOptions http;
    ServiceOptions service;
    std::string tablesFolder;  // empty: beside the content folder
};

// Digits only, so signs and spaces are refused. At most five digits means at most 99999, which
// cannot overflow an int; "65536" is then refused by the final comparison. port may have been
// changed even when the result is false, so callers must not use it then.
bool ParsePort(std::string_view text, int& port) {
    if (text.empty() || text.size() > 5) return false;
    port = 0;
    for (const char c : text) {
        if (c < '0' || c > '9') return false;
        port = port * 10 + (c - '0');
    }
    return port <= 65535;
}

// Empty when the arguments are good; otherwise what is wrong with them.
std::string ParseArguments(int argc, char** argv, ServerArguments& arguments) {
    // Stops at the first problem. When an option is repeated, the later value replaces the earlier
    // one.
    bool listenGiven = false;
    for (int i = 1; i < argc; ++i) {
        const std::string_view flag = argv[i];
        // The only option without a value, so it is handled before the check that one follows.
        if (flag == "--allow-custom-id") {
            arguments.service.allowCustomIdSignIn = true;
            continue;
        }
        if (i + 1 >= argc) return std::string(flag) + " needs a value";
        const std::string value = argv[++i];
        if (flag == "--listen") {
            // Splits at the last colon, so a host may contain colons itself: "::1:8080" gives the
            // host "::1" and the port 8080. A colon at position 0 would leave the host empty and
            // is refused.
            const size_t colon = value.rfind(':');
            if (colon == std::string::npos || colon == 0 ||
                !ParsePort(value.substr(colon + 1), arguments.http.port)) {
                return "--listen needs HOST:PORT";
            }
            arguments.http.host = value.substr(0, colon);
            listenGiven = true;
        } else if (flag == "--db") {
            arguments.service.databasePath = value;
        } else if (flag == "--content") {
            arguments.service.contentFolder = value;
        } else if (flag == "--tables") {
            arguments.tablesFolder = value;
        } else if (flag == "--patch-dir") {
            arguments.http.patchFolder = value;
        } else if (flag == "--threads") {
            int threads = 0;
            // ParsePort serves here as a plain number parser; it accepts values up to 65535, so
            // the narrower range is checked separately.
            if (!ParsePort(value, threads) || threads < 1 || threads > 1024)
                return "--threads needs 1 to 1024";
            arguments.http.threadCount = static_cast<size_t>(threads);
        } else {
            return "unknown option " + std::string(flag);
        }
    }
    if (!listenGiven) return "--listen is required";
    return {};
}

// The same data folder the game keeps its saves in.
std::filesystem::path DefaultDatabasePath() {
    const char* data = std::getenv("XDG_DATA_HOME");
    const char* home = std::getenv("HOME");
    // A variable that is set but empty counts as unset. With neither variable usable, the folder
    // is relative to the working directory.
    const std::filesystem::path folder = data && *data ? std::filesystem::path(data) / "korvane"
                                         : home && *home
                                             ? std::filesystem::path(home) / ".local/share/korvane"
                                             : std::filesystem::path("korvane");
    return folder / "korvane-server.db";
}

// Empty when the database may be used with these settings; otherwise why not. A database the patch route
// could serve would leak every account, and reading it drops SQLite's locks in this process.
std::string CheckDatabasePlace(const ServerArguments& arguments) {
    if (arguments.http.patchFolder.empty()) return {};
    std::error_code error;
    // weakly_canonical resolves the part of a path that exists and tidies up the rest, so the
    // check also works before the database file has been created.
    auto patch = std::filesystem::weakly_canonical(arguments.http.patchFolder, error);
    if (!patch.has_filename()) patch = patch.parent_path();  // "patch/" names the folder too
    const auto database = std::filesystem::weakly_canonical(arguments.service.databasePath, error);
    if (error) return {};
    const auto [patchEnd, databaseAt] =
        std::mismatch(patch.begin(), patch.end(), database.begin(), database.end());
    // The paths are compared by component. For the folder /srv/patch, the database /srv/patch/k.db
    // matches all of it and is refused below, while /srv/patch2/k.db differs at the last name and
    // is accepted.
    if (patchEnd != patch.end()) return {};
    return "the database \"" + arguments.service.databasePath + "\" lies inside the patch folder \"" +
           arguments.http.patchFolder + "\"; keep it elsewhere";
}

}  // namespace

int RunServerMain(int argc, char** argv) {
    // Looked for before parsing, so --help works beside missing or wrong options.
    for (int i = 1; i < argc; ++i) {
        if (std::string_view(argv[i]) == "--help") {
            std::fputs(kUsage, stdout);
            return 0;
        }
    }
    ServerArguments arguments;
    if (const std::string problem = ParseArguments(argc, argv, arguments); !problem.empty()) {
        std::fprintf(stderr, "korvane-server: %s\n%s", problem.c_str(), kUsage);
        return 2;
    }
    // Filled in before CheckDatabasePlace, so the default path is checked as well. Folders are
    // created only for the default path, not for one given with --db.
    if (arguments.service.databasePath.empty()) {
        const auto path = DefaultDatabasePath();
        std::error_code ignored;
        std::filesystem::create_directories(path.parent_path(), ignored);
        arguments.service.databasePath = path.string();
    }
    if (const std::string problem = CheckDatabasePlace(arguments); !problem.empty()) {
        engine::Debug::LogError("korvane-server cannot start: " + problem);
        return 1;
    }
    arguments.http.logRequests = true;

    std::shared_ptr<BackendService> service;
    try {
        // Construction and registration report failure by throwing. Both finish before the server
        // exists, so no request can meet a half-filled function table.
        service = std::make_shared<BackendService>(arguments.service);
        RegisterGameFunctions(service->Functions(), arguments.service.contentFolder, arguments.tablesFolder);
    } catch (const std::exception& e) {
        engine::Debug::LogError(std::string("korvane-server cannot start: ") + e.what());
        return 1;
    }
    if (arguments.service.allowCustomIdSignIn) {
        engine::Debug::LogWarning("korvane-server: sign-in with a custom id is allowed (developer setting)");
    }
    // Every thread started from here on inherits the blocked signals, so only sigwait below receives them.
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGINT);
    sigaddset(&stopSignals, SIGTERM);
    sigset_t previousSignals;
    // The old mask is kept so that a failed start can give the caller's thread its signals back. A
    // stop signal that arrives before sigwait is reached stays pending and is picked up there.
    pthread_sigmask(SIG_BLOCK, &stopSignals, &previousSignals);
    BackendHttpServer server(service, arguments.http);
    std::string error;
    if (!server.Start(error)) {
        pthread_sigmask(SIG_SETMASK, &previousSignals, nullptr);
        engine::Debug::LogError("korvane-server cannot start: " + error);
        return 1;
    }
    engine::Debug::Log("korvane-server: the database is " + arguments.service.databasePath);
    // Printed only after Start has succeeded, so the address carries the real port. The flush
    // matters when stdout is a pipe: the line would otherwise sit in the buffer while the program
    // waits.
    std::printf("korvane-server listening on %s\n", server.Url().c_str());
    std::fflush(stdout);

    int received = 0;
    sigwait(&stopSignals, &received);
    engine::Debug::Log("korvane-server stopping");
    server.Stop();
    return 0;
}

}  // namespace backend
