// The game executable started as a player starts it, with an environment of its own.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include <nlohmann/json.hpp>

#include "backend/client/backend_client.h"
#include "backend/client/in_process_transport.h"
#include "backend/functions/game_functions.h"
#include "backend/server_process.h"
#include "backend/service/backend_service.h"
#include "engine/core/main_thread_queue.h"
#include "engine/assets/png.h"
#include "support/test_files.h"
#include "support/virtual_display.h"

namespace {

namespace fs = std::filesystem;

// A running korvane; killed if a test leaves it running.
class GameProcess {
public:
    GameProcess(const std::vector<std::string>& args, const std::vector<std::string>& environment,
                const fs::path& output) {
        std::vector<std::string> argv = {KORVANE_EXECUTABLE};
        argv.insert(argv.end(), args.begin(), args.end());
        std::vector<char*> argvPointers, envPointers;
        for (std::string& a : argv) argvPointers.push_back(a.data());
        argvPointers.push_back(nullptr);
        std::vector<std::string> env = environment;
        for (std::string& e : env) envPointers.push_back(e.data());
        envPointers.push_back(nullptr);
        posix_spawn_file_actions_t files;
        posix_spawn_file_actions_init(&files);
        posix_spawn_file_actions_addopen(&files, STDOUT_FILENO, output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        posix_spawn_file_actions_adddup2(&files, STDOUT_FILENO, STDERR_FILENO);
        if (posix_spawn(&pid_, argvPointers[0], &files, nullptr, argvPointers.data(), envPointers.data()) != 0)
            pid_ = -1;
        posix_spawn_file_actions_destroy(&files);
    }
    ~GameProcess() {
        if (pid_ <= 0) return;
        kill(pid_, SIGKILL);
        waitpid(pid_, nullptr, 0);
    }

    bool started() const { return pid_ > 0; }
    bool Running() const {
        int status = 0;
        return pid_ > 0 && waitpid(pid_, &status, WNOHANG) == 0;
    }
    void Signal(int signal) const { kill(pid_, signal); }

    // The wait status once it ended; nullopt if it is still running after a (generous) while.
    std::optional<int> WaitForExit() {
        for (int i = 0; i < 6000; ++i) {
            int status = 0;
            if (waitpid(pid_, &status, WNOHANG) == pid_) {
                pid_ = -1;
                return status;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        return std::nullopt;
    }

private:
    pid_t pid_ = -1;
};

// A game's own environment: a home inside the test folder, no display, the sanitizers' settings kept.
std::vector<std::string> OwnEnvironment(const fs::path& home) {
    std::vector<std::string> environment = {"HOME=" + home.string(), "PATH=/usr/bin:/bin"};
    for (const char* keep : {"ASAN_OPTIONS", "UBSAN_OPTIONS", "LSAN_OPTIONS"})
        if (const char* value = std::getenv(keep)) environment.push_back(std::string(keep) + "=" + value);
    return environment;
}

// The player taps the download confirmation's OK button (the right one) every half second for a minute,
// until it has opened and closed. Later taps there can only open the store page or retry a failed sign-in,
// neither of which moves the boot past where the tests look. Answers the input script.
fs::path WriteDownloadConfirmTaps(const fs::path& folder) {
    const fs::path taps = folder / "taps.txt";
    std::string script;
    for (int i = 1; i <= 120; ++i) script += std::to_string(i * 0.5) + " tap 765 740\n";
    korvane_test::WriteFile(taps, script);
    return taps;
}

// Polls until the file holds the text; false if it never does within a (generous) while.
bool WaitForText(const fs::path& file, const std::string& text) {
    for (int i = 0; i < 6000; ++i) {
        if (korvane_test::ReadFile(file).find(text) != std::string::npos) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return false;
}

// What a stop signal does: the frame loop ends, the preferences are saved, the log says "stopped", and the
// exit status is 0; in every way the game may end up running headless.
TEST(GameExecutableTest, StopsCleanlyOnStopSignalsInEveryHeadlessWay) {
    struct Case {
        const char* what;
        std::vector<std::string> args;
        std::vector<std::string> environment;
        int signal;
        const char* mode;
    };
    const Case cases[] = {
        {"--headless and SIGTERM", {"--headless"}, {}, SIGTERM, "Running headless (--headless)"},
        {"--headless and SIGINT", {"--headless"}, {}, SIGINT, "Running headless (--headless)"},
        {"no display", {}, {}, SIGTERM, "Running headless (no display: DISPLAY and WAYLAND_DISPLAY are not set)"},
        {"only the off-screen driver", {}, {"DISPLAY=:99", "SDL_VIDEODRIVER=offscreen"}, SIGTERM,
         "Running headless (no display: the window library found only its \"offscreen\" video driver)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        korvane_test::TempFolder folder;
        const fs::path data = folder / "data";
        const fs::path log = folder / "korvane.log";
        // Its own environment: a home inside the test folder, no display unless the case gives one.
        std::vector<std::string> environment = OwnEnvironment(folder.path());
        environment.insert(environment.end(), c.environment.begin(), c.environment.end());
        std::vector<std::string> args = {"--data-dir", data.string(), "--log", log.string(), "--seed", "3"};
        args.insert(args.end(), c.args.begin(), c.args.end());

        GameProcess game(args, environment, folder / "output.txt");
        ASSERT_TRUE(game.started());
        ASSERT_TRUE(WaitForText(log, "Running ")) << korvane_test::ReadFile(folder / "output.txt");
        EXPECT_NE(korvane_test::ReadFile(log).find(c.mode), std::string::npos) << korvane_test::ReadFile(log);
        game.Signal(c.signal);
        const std::optional<int> status = game.WaitForExit();
        ASSERT_TRUE(status) << "still running after the signal:\n" << korvane_test::ReadFile(log);
        ASSERT_TRUE(WIFEXITED(*status)) << "ended by signal " << (WIFSIGNALED(*status) ? WTERMSIG(*status) : 0);
        EXPECT_EQ(WEXITSTATUS(*status), 0) << korvane_test::ReadFile(folder / "output.txt");
        const std::string text = korvane_test::ReadFile(log);
        EXPECT_NE(text.find(c.signal == SIGINT ? "Stopping on SIGINT" : "Stopping on SIGTERM"), std::string::npos)
            << text;
        EXPECT_NE(text.find("Korvane stopped"), std::string::npos) << text;
        EXPECT_TRUE(fs::is_regular_file(data / "preferences.json")) << "the preferences were saved";
    }
}

// On a display the game opens its window at the asked size, draws, and writes the last frame as a PNG;
// without one a screenshot cannot be taken, and says so.
TEST(GameExecutableTest, WritesAScreenshotOfItsWindowAndRefusesOneHeadless) {
    korvane_test::VirtualDisplay display;
    ASSERT_TRUE(display.ok()) << display.error();
    struct Case {
        const char* what;
        bool headless;
        int exitStatus;
        const char* logged;
    };
    const Case cases[] = {
        {"in a window", false, 0, "Screenshot written to"},
        {"headless", true, 1, "Cannot take a screenshot without a window (--headless)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        korvane_test::TempFolder folder;
        const fs::path log = folder / "korvane.log";
        const fs::path shot = folder / "frame.png";
        std::vector<std::string> environment = {"HOME=" + folder.path().string(), "PATH=/usr/bin:/bin",
                                                "DISPLAY=" + display.display(), "LIBGL_ALWAYS_SOFTWARE=1",
                                                "LP_NUM_THREADS=0"};
        for (const char* keep : {"ASAN_OPTIONS", "UBSAN_OPTIONS", "LSAN_OPTIONS"})
            if (const char* value = std::getenv(keep)) environment.push_back(std::string(keep) + "=" + value);
        std::vector<std::string> args = {"--data-dir", (folder / "data").string(), "--log", log.string(),
                                         "--window", "270x480", "--frames", "3", "--screenshot", shot.string()};
        if (c.headless) args.push_back("--headless");
        GameProcess game(args, environment, folder / "output.txt");
        ASSERT_TRUE(game.started());
        const std::optional<int> status = game.WaitForExit();
        ASSERT_TRUE(status) << korvane_test::ReadFile(log);
        ASSERT_TRUE(WIFEXITED(*status)) << "ended by signal " << (WIFSIGNALED(*status) ? WTERMSIG(*status) : 0);
        EXPECT_EQ(WEXITSTATUS(*status), c.exitStatus) << korvane_test::ReadFile(folder / "output.txt");
        EXPECT_NE(korvane_test::ReadFile(log).find(c.logged), std::string::npos) << korvane_test::ReadFile(log);
        if (c.headless) {
            EXPECT_FALSE(fs::exists(shot));
            continue;
        }
        EXPECT_NE(korvane_test::ReadFile(log).find("Running windowed"), std::string::npos);
        engine::PngHeader header;
        std::string error;
        ASSERT_TRUE(engine::ReadPngHeader(korvane_test::ReadFile(shot), header, error)) << error;
        EXPECT_EQ(header.width, 270u);
        EXPECT_EQ(header.height, 480u);
    }
}

// As a player starts it, headless: against the patch folder the build made from content/ (the default), and
// against korvane-server serving that folder (--patch-url). The first start downloads and registers every
// listed bundle and loads the nineteen tables without a single error or warning; the second start finds every
// bundle in the cache and downloads nothing.
TEST(GameExecutableTest, PatchesEveryBundleOnceFromThePatchFolderOrAPatchServer) {
    const fs::path patch = fs::path(KORVANE_RESOURCES_DIR).parent_path().parent_path() / "patch";
    const std::string versionFile = korvane_test::ReadFile(patch / "Korvane/Patches_0.4/ServerAssetBundles.ver");
    const size_t listed = static_cast<size_t>(std::count(versionFile.begin(), versionFile.end(), '\n'));
    ASSERT_GE(listed, 10u);
    auto count = [](const std::string& text, const std::string& part) {
        size_t n = 0;
        for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
        return n;
    };

    for (const bool server : {false, true}) {
        SCOPED_TRACE(server ? "korvane-server --patch-dir" : "the build's patch folder");
        korvane_test::TempFolder folder;
        std::unique_ptr<backend::testing::ServerProcess> patchServer;
        std::vector<std::string> patchUrl;
        if (server) {
            const char* source = std::getenv("KORVANE_SOURCE_DIR");
            ASSERT_NE(source, nullptr);
            patchServer = std::make_unique<backend::testing::ServerProcess>(std::vector<std::string>{
                "--listen", "127.0.0.1:0", "--db", (folder / "server.db").string(), "--content",
                (fs::path(source) / "content" / "backend").string(), "--patch-dir", patch.string()});
            ASSERT_FALSE(patchServer->Url().empty());
            patchUrl = {"--patch-url", patchServer->Url() + "/patch"};
        }
        const fs::path data = folder / "data";
        std::vector<std::string> environment = OwnEnvironment(folder.path());
        const fs::path taps = WriteDownloadConfirmTaps(folder.path());

        auto start = [&](const std::string& name) {
            const fs::path log = folder / (name + ".log");
            std::vector<std::string> args = {"--headless", "--data-dir", data.string(), "--log",
                                             log.string(), "--seed",     "3",           "--input",
                                             taps.string()};
            args.insert(args.end(), patchUrl.begin(), patchUrl.end());
            GameProcess game(args, environment, folder / (name + ".txt"));
            EXPECT_TRUE(game.started());
            EXPECT_TRUE(WaitForText(log, "Patching done: ")) << korvane_test::ReadFile(log);
            game.Signal(SIGTERM);
            EXPECT_TRUE(game.WaitForExit());
            return korvane_test::ReadFile(log);
        };

        const std::string first = start("first");
        EXPECT_EQ(count(first, "[error]"), 0u) << first;
        EXPECT_EQ(count(first, "[warning]"), 0u) << first;
        EXPECT_EQ(count(first, "Patching done: " + std::to_string(listed) + " of " + std::to_string(listed)), 1u)
            << first;
        EXPECT_EQ(count(first, " octets, downloaded"), listed) << first;
        if (server) {
            EXPECT_EQ(count(first, "Copy: " + patchServer->Url() + "/patch/"), 1u) << "the server was asked" << first;
        }

        const std::string second = start("second");
        EXPECT_EQ(count(second, "[error]"), 0u) << second;
        EXPECT_EQ(count(second, " octets, downloaded"), 0u) << second;
        EXPECT_EQ(count(second, " octets, from the cache"), listed) << second;
    }
}

// A device that signed in as a guest before: after patching the boot signs in by itself and starts the
// account, the same player every time; with the backend inside the game and with korvane-server.
std::string SignedInPlayer(const std::string& log) {
    const size_t at = log.find("Signed in: ");
    if (at == std::string::npos) return "";
    const size_t start = at + std::string("Signed in: ").size();
    return log.substr(start, log.find('\n', start) - start);
}

struct BootRun {
    korvane_test::TempFolder folder;
    std::unique_ptr<backend::testing::ServerProcess> server;
    std::vector<std::string> backendUrl;

    // serverVersion: run korvane-server with the shipped content but this "ServerVersion".
    void UseServer(const std::optional<std::string>& serverVersion = std::nullopt) {
        const char* source = std::getenv("KORVANE_SOURCE_DIR");
        ASSERT_NE(source, nullptr);
        fs::path content = fs::path(source) / "content" / "backend";
        if (serverVersion) {
            fs::copy(content, folder / "backend", fs::copy_options::recursive);
            korvane_test::WriteFile(folder / "backend" / "game_data" / "ServerVersion.txt", *serverVersion);
            content = folder / "backend";
        }
        server = std::make_unique<backend::testing::ServerProcess>(std::vector<std::string>{
            "--listen", "127.0.0.1:0", "--db", (folder / "server.db").string(), "--content", content.string()});
        ASSERT_FALSE(server->Url().empty());
        backendUrl = {"--backend-url", server->Url()};
    }
    void RememberGuest() {
        korvane_test::WriteFile(folder / "data" / "preferences.json",
                                R"({"LoginType": {"type": "string", "value": "Guest"}})");
    }
    // Starts the game, waits for the text in its log, stops it and answers the log.
    std::string Start(const std::string& name, const std::string& waitFor, bool expectRunning = true) {
        const fs::path log = folder / (name + ".log");
        std::vector<std::string> environment = OwnEnvironment(folder.path());
        // A fresh data folder: the first start asks to confirm the download.
        std::vector<std::string> args = {"--headless", "--data-dir", (folder / "data").string(), "--log",
                                         log.string(), "--input", WriteDownloadConfirmTaps(folder.path()).string()};
        args.insert(args.end(), backendUrl.begin(), backendUrl.end());
        GameProcess game(args, environment, folder / (name + ".txt"));
        EXPECT_TRUE(game.started());
        EXPECT_TRUE(WaitForText(log, waitFor)) << korvane_test::ReadFile(log);
        // A moment more: the game must still be there, whatever went wrong.
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
        EXPECT_EQ(game.Running(), expectRunning) << korvane_test::ReadFile(log);
        game.Signal(SIGTERM);
        const std::optional<int> status = game.WaitForExit();
        EXPECT_TRUE(status && WIFEXITED(*status) && WEXITSTATUS(*status) == 0);
        return korvane_test::ReadFile(log);
    }
};

TEST(GameExecutableTest, SignsInAsTheRememberedGuestAndStartsTheAccountAsTheSamePlayerEachTime) {
    for (const bool server : {false, true}) {
        SCOPED_TRACE(server ? "korvane-server" : "the backend inside the game");
        BootRun run;
        if (server) run.UseServer();
        run.RememberGuest();
        const std::string first = run.Start("first", "GetPlayerCombinedInfo...");
        const std::string player = SignedInPlayer(first);
        EXPECT_FALSE(player.empty()) << first;
        EXPECT_NE(first.find("UpdateUserData Init....."), std::string::npos) << first;
        const std::string second = run.Start("second", "GetPlayerCombinedInfo...");
        EXPECT_EQ(SignedInPlayer(second), player) << second;
    }
}

TEST(GameExecutableTest, RegistersThePushTokenInTheFirstStartUpOnly) {
    for (const bool server : {false, true}) {
        SCOPED_TRACE(server ? "korvane-server" : "the backend inside the game");
        BootRun run;
        if (server) run.UseServer();
        run.RememberGuest();
        const std::string first = run.Start("first", "Push registration succeeded");
        const size_t language = first.find("Update Local Code");
        ASSERT_NE(language, std::string::npos) << first;
        EXPECT_LT(language, first.find("Push registration succeeded")) << first;
        const nlohmann::json preferences =
            nlohmann::json::parse(korvane_test::ReadFile(run.folder / "data" / "preferences.json"));
        ASSERT_TRUE(preferences.contains("FCM")) << preferences.dump();
        EXPECT_EQ(preferences["FCM"].value("value", -1), 0) << preferences.dump();

        const std::string second = run.Start("second", "GetPlayerCombinedInfo...");
        EXPECT_EQ(second.find("Update Local Code"), std::string::npos) << second;
        EXPECT_EQ(second.find("Push registration succeeded"), std::string::npos) << second;
    }
}

TEST(GameExecutableTest, StopsAtTheStoreUpdatePanelForANewerServerAndWaitsOnItsRetryWithoutOne) {
    {
        SCOPED_TRACE("server version 10");
        BootRun run;
        run.UseServer("10");
        run.RememberGuest();
        const std::string log = run.Start("newer", "Server version :10");
        EXPECT_EQ(log.find("UpdateUserData Init"), std::string::npos) << log;
    }
    {
        SCOPED_TRACE("no server");
        BootRun run;
        run.backendUrl = {"--backend-url", "http://127.0.0.1:9"};
        run.RememberGuest();
        const std::string log = run.Start("unreachable", "Google Failed to login");
        EXPECT_EQ(log.find("The retry popup could not open"), std::string::npos) << log;
    }
}

// The player's account as the game's own backend keeps it in the data folder, signed in again by the same
// device.
class StoredAccount {
public:
    explicit StoredAccount(const fs::path& data) {
        backend::ServiceOptions options;
        options.databasePath = (data / "korvane-backend.db").string();
        options.contentFolder = (fs::path(KORVANE_EXECUTABLE).parent_path() / "backend").string();
        auto service = std::make_shared<backend::BackendService>(options);
        backend::RegisterGameFunctions(service->Functions(), options.contentFolder);
        // What a test puts into the account, straight into its store of balances.
        service->Functions().Register("TestAddCurrency", [](backend::ServerFunctionContext& context) {
            const nlohmann::json& argument = context.Argument();
            context.AddCurrency(argument.at("Code").get<std::string>(), argument.at("Amount").get<int64_t>());
            return nlohmann::json();
        });
        client_ = std::make_unique<backend::BackendClient>(std::make_shared<backend::InProcessTransport>(service),
                                                           queue_, 1);
        std::string deviceId = korvane_test::ReadFile(data / "device_id");
        while (!deviceId.empty() && (deviceId.back() == '\n' || deviceId.back() == '\r')) deviceId.pop_back();
        client_->SignInWithDeviceId(deviceId, false, [this](const backend::SignInResult&) { signedIn_ = true; },
                                    [](const backend::BackendError& error) { ADD_FAILURE() << error.ErrorReport(); });
        EXPECT_TRUE(Await([this] { return signedIn_; }));
    }
    backend::CombinedInfo Read() {
        std::optional<backend::CombinedInfo> account;
        backend::CombinedInfoRequest request;
        request.PlayerId = client_->PlayerId();
        client_->ReadCombined(request, [&](const backend::CombinedInfo& info) { account = info; },
                              [](const backend::BackendError& error) { ADD_FAILURE() << error.ErrorReport(); });
        EXPECT_TRUE(Await([&] { return account.has_value(); }));
        return account.value_or(backend::CombinedInfo{});
    }
    void AddCurrency(const std::string& code, int64_t amount) {
        bool done = false;
        client_->CallServerFunction(
            "TestAddCurrency", nlohmann::ordered_json{{"Code", code}, {"Amount", amount}}, false,
            [&](const backend::FunctionResult& result) {
                EXPECT_FALSE(result.Failed());
                done = true;
            },
            [&](const backend::BackendError& error) {
                ADD_FAILURE() << error.ErrorReport();
                done = true;
            });
        EXPECT_TRUE(Await([&] { return done; }));
    }
    backend::StringMap ReadOnly() {
        std::optional<backend::StringMap> data;
        client_->ReadReadOnlyData(client_->PlayerId(), std::nullopt, [&](const backend::StringMap& read) { data = read; },
                                  [](const backend::BackendError& error) { ADD_FAILURE() << error.ErrorReport(); });
        EXPECT_TRUE(Await([&] { return data.has_value(); }));
        return data.value_or(backend::StringMap{});
    }
    void Write(const backend::StringMap& data) {
        bool done = false;
        client_->WritePlayerData(data, [&] { done = true; },
                                 [](const backend::BackendError& error) { ADD_FAILURE() << error.ErrorReport(); });
        EXPECT_TRUE(Await([&] { return done; }));
    }

private:
    bool Await(const std::function<bool()>& done) {
        for (int i = 0; i < 5000 && !done(); ++i) {
            queue_.RunPending();
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        return done();
    }
    engine::MainThreadQueue queue_;
    std::unique_ptr<backend::BackendClient> client_;
    bool signedIn_ = false;
};

fs::path SourceFile(const fs::path& relative) {
    const char* source = std::getenv("KORVANE_SOURCE_DIR");
    EXPECT_NE(source, nullptr);
    return fs::path(source ? source : "") / relative;
}

// Plays the script on the data folder until `last` appears in the log after `after`, then stops the game
// with SIGTERM; returns the whole log.
std::string PlayAndStop(const fs::path& folder, const fs::path& script, const std::string& after, const std::string& last) {
    const fs::path log = folder / "korvane.log";
    std::filesystem::remove(log);
    GameProcess game({"--headless", "--data-dir", (folder / "data").string(), "--log", log.string(), "--seed", "5",
                      "--input", script.string()},
                     OwnEnvironment(folder), folder / "output.txt");
    EXPECT_TRUE(game.started());
    bool seen = false;
    for (int i = 0; i < 6000 && !seen; ++i) {
        const std::string text = korvane_test::ReadFile(log);
        const size_t start = text.find(after);
        seen = start != std::string::npos && text.find(last, start) != std::string::npos;
        if (!seen) std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    EXPECT_TRUE(seen) << korvane_test::ReadFile(log);
    game.Signal(SIGTERM);
    const std::optional<int> status = game.WaitForExit();
    EXPECT_TRUE(status && WIFEXITED(*status) && WEXITSTATUS(*status) == 0) << korvane_test::ReadFile(log);
    return korvane_test::ReadFile(log);
}

// Plays the script until the battle scene has loaded and `afterBattle` appears in the log, then stops the
// game as a desktop does (SIGTERM); returns the whole log.
std::string PlayIntoTheBattleAndStop(const fs::path& folder, const fs::path& script, const std::string& afterBattle) {
    return PlayAndStop(folder, script, "Scene loaded: BattleScene", afterBattle);
}

fs::path LobbyScript(const char* name) { return SourceFile(fs::path("tests") / "game" / "lobby" / name); }

// A new player's first session as the input script plays it: a guest sign-in on a fresh data folder, the
// nickname ("R" refused, "Rookie 7" stored as "Rookie7"), Katie's kit, the lobby, and chapter 1 started.
// The backend inside the game keeps what it was told in the data folder's database.
TEST(GameExecutableTest, ANewGuestNamesItselfTakesKatieAndStartsTheFirstChapter) {
    korvane_test::TempFolder folder;
    const std::string text =
        PlayIntoTheBattleAndStop(folder.path(), LobbyScript("new_account_chapter1.input"), "Scene loaded: BattleScene");
    const size_t lobby = text.find("Scene loaded: LobbyScene");
    ASSERT_NE(lobby, std::string::npos) << text;
    EXPECT_LT(lobby, text.find("Scene loaded: BattleScene")) << text;
    // The game-wide achievements and missions were read once the account was made.
    EXPECT_NE(text.find("Content data: "), std::string::npos) << text;
    EXPECT_EQ(text.find("Achievements Error"), std::string::npos) << text;

    const backend::CombinedInfo account = StoredAccount(folder / "data").Read();
    EXPECT_EQ(account.DisplayName, "Rookie7");
    EXPECT_EQ(account.PlayerData.at("LastClickChapter"), "1");
    EXPECT_EQ(account.Currencies.at("BA"), 4);
    // Katie's kit: her assault rifle and the MacArthur arm, body and legs.
    std::vector<std::string> owned;
    for (const backend::ItemInstance& item : account.Inventory) {
        for (const char* key : {"ItemName", "PilotName"})
            if (const auto found = item.CustomData.find(key); found != item.CustomData.end()) owned.push_back(found->second);
    }
    std::sort(owned.begin(), owned.end());
    EXPECT_EQ(owned, (std::vector<std::string>{"Arm_MacArthur", "Body_MacArthur", "Cha_AL_AssaultRifle01", "Katie",
                                               "Leg_MacArthur"}));
}

// From the lobby into the inventory: the weapon slot opens its part's detail, which closes, and the second
// part-set button makes that set current, as the backend in the data folder keeps it.
TEST(GameExecutableTest, TheInventoryOpensTheWeaponAndSwitchesToTheSecondSet) {
    korvane_test::TempFolder folder;
    const fs::path log = folder.path() / "korvane.log";
    GameProcess game({"--headless", "--data-dir", (folder.path() / "data").string(), "--log", log.string(), "--seed",
                      "5", "--input", LobbyScript("inventory_partset.input").string()},
                     OwnEnvironment(folder.path()), folder.path() / "output.txt");
    ASSERT_TRUE(game.started());
    ASSERT_TRUE(WaitForText(log, "Scene loaded: LobbyScene")) << korvane_test::ReadFile(log);
    std::string current;
    for (int i = 0; i < 120 && current != "1"; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
        const backend::StringMap data = StoredAccount(folder.path() / "data").ReadOnly();
        const auto found = data.find("CurrentpartsetIDX");
        current = found == data.end() ? "" : found->second;
    }
    game.Signal(SIGTERM);
    game.WaitForExit();
    EXPECT_EQ(current, "1") << korvane_test::ReadFile(log);
}

// A desktop quit in a chapter battle goes the way a phone sent to the background goes: the run is stored
// before the game stops, and the next start offers it. (A first chapter in the tutorial stores nothing, so
// the second session plays as a player past it.)
TEST(GameExecutableTest, QuittingTheDesktopGameInABattleStoresTheRunForTheNextStart) {
    korvane_test::TempFolder folder;
    PlayIntoTheBattleAndStop(folder.path(), LobbyScript("new_account_chapter1.input"), "Scene loaded: BattleScene");
    {
        StoredAccount account(folder / "data");
        const backend::StringMap data = account.Read().PlayerData;
        EXPECT_TRUE(!data.contains("QuitGame") || data.at("QuitGame").empty()) << "the tutorial's run is not stored";
        account.Write({{"IsTutorial", "1"}});
    }
    const std::string text =
        PlayIntoTheBattleAndStop(folder.path(), LobbyScript("existing_account_chapter1.input"), "Stage 0 layout");
    EXPECT_NE(text.find("Stopping on SIGTERM"), std::string::npos) << text;
    const backend::StringMap data = StoredAccount(folder / "data").Read().PlayerData;
    ASSERT_TRUE(data.contains("QuitGame")) << text;
    const std::string& stored = data.at("QuitGame");
    const nlohmann::json run = nlohmann::json::parse(stored, nullptr, false);
    ASSERT_TRUE(run.is_object()) << stored;
    EXPECT_EQ(run["PlayType"], 0);
    EXPECT_EQ(run["Chapter"], 1);
    EXPECT_EQ(run["Stage"], 1) << "the start room, a character's stage, is passed";
}

// A guest made on a fresh data folder reaches the lobby; with 100 cores and one normal part key put into its
// account it buys the first gold pack in the shop and draws a normal part, which the key pays.
TEST(GameExecutableTest, AGuestBuysGoldAndDrawsAPartWithItsKey) {
    korvane_test::TempFolder folder;
    korvane_test::WriteFile(folder / "data" / "preferences.json", R"({"LoginType": {"type": "string", "value": "Guest"}})");
    PlayAndStop(folder.path(), SourceFile("tests/support/new_account_lobby.input"), "Scene loaded: LobbyScene",
                "Success UpdateUserTitleData");
    int64_t gold = 0;
    size_t parts = 0;
    auto countParts = [](const backend::CombinedInfo& account) {
        size_t count = 0;
        for (const backend::ItemInstance& item : account.Inventory) count += item.ItemClass == "RoboPart";
        return count;
    };
    {
        StoredAccount account(folder / "data");
        account.AddCurrency("CO", 100);
        account.AddCurrency("RN", 1);
        const backend::CombinedInfo before = account.Read();
        gold = before.Currencies.at("GD");
        parts = countParts(before);
        EXPECT_EQ(before.Currencies.at("CO"), 100);
    }
    const std::string text = PlayAndStop(folder.path(), SourceFile("tests/game/shop/shop_gacha.input"),
                                         "Scene loaded: LobbyScene", "Purchase GachaItems Success");
    EXPECT_EQ(text.find("Error Store Items"), std::string::npos) << text;
    EXPECT_EQ(text.find("Error Purchase GachaItems"), std::string::npos) << text;
    EXPECT_NE(text.find("GachaNormalPart_Key"), std::string::npos) << text;
    const backend::CombinedInfo account = StoredAccount(folder / "data").Read();
    EXPECT_EQ(account.Currencies.at("CO"), 90);
    EXPECT_EQ(account.Currencies.at("GD"), gold + 1000);
    EXPECT_EQ(account.Currencies.at("RN"), 0);
    EXPECT_EQ(countParts(account), parts + 1) << "one part of the normal part table";
}

// A new player's whole first run of chapter 1, headless: from a fresh data folder the sign-in, the name,
// Juin's kit and the lobby, the chapter started, the start roulette, the gate into the first fight, a robot
// that only walks until it falls, the revive offer running out, the reward panel and the lobby again. What
// the run reports paying is what the backend in the data folder then holds.
TEST(GameExecutableTest, ANewPlayersFirstRunEndsInTheLobbyWithWhatItEarnedPaid) {
    korvane_test::TempFolder folder;
    // A frame count makes the run go flat out (a fight lasts minutes of game time); it is stopped once back
    // in the lobby.
    const fs::path log = folder.path() / "korvane.log";
    GameProcess game({"--headless", "--data-dir", (folder.path() / "data").string(), "--log", log.string(), "--seed",
                      "5", "--input", SourceFile("tests/game/battle/chapter1_fall.input").string(), "--frames",
                      "10000000"},
                     OwnEnvironment(folder.path()), folder.path() / "output.txt");
    ASSERT_TRUE(game.started());
    std::string text;
    for (int i = 0; i < 12000; ++i) {
        text = korvane_test::ReadFile(log);
        const size_t end = text.find("Run result ");
        if (end != std::string::npos && text.find("Scene loaded: LobbyScene", end) != std::string::npos) break;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    game.Signal(SIGTERM);
    EXPECT_TRUE(game.WaitForExit());
    text = korvane_test::ReadFile(log);
    const size_t firstFight = text.find("Stage 1 layout ");
    const size_t result = text.find("Run result ");
    ASSERT_NE(firstFight, std::string::npos) << text;
    ASSERT_NE(result, std::string::npos) << text;
    EXPECT_LT(firstFight, result);
    EXPECT_EQ(text.find("Run result ", result + 1), std::string::npos) << "one result a run";
    EXPECT_NE(text.find("Scene loaded: LobbyScene", result), std::string::npos) << text;
    EXPECT_EQ(text.find("[error]"), std::string::npos) << text;

    const std::string line = text.substr(result, text.find('\n', result) - result);
    // A whole number after "<key>=" in the result line, -1 when there is none.
    const auto field = [&line](const std::string& key) {
        const size_t at = line.find(" " + key + "=");
        const size_t digits = at == std::string::npos ? at : at + key.size() + 2;
        return digits == std::string::npos || digits >= line.size() || !std::isdigit(static_cast<unsigned char>(line[digits]))
                   ? -1
                   : std::stoi(line.substr(digits));
    };
    EXPECT_NE(line.find("chapter=1 "), std::string::npos) << line;
    EXPECT_EQ(field("allClear"), 0) << line;
    const int gold = field("gold"), exp = field("exp");
    ASSERT_GE(gold, 0) << line;
    ASSERT_GE(exp, 0) << line;
    const backend::CombinedInfo account = StoredAccount(folder / "data").Read();
    EXPECT_EQ(account.DisplayName, "Rookie7");
    EXPECT_EQ(account.Currencies.at("BA"), 4) << "one battery for the chapter";
    EXPECT_EQ(account.Currencies.at("GD"), gold) << line;
    EXPECT_EQ(account.PlayerData.at("UserLevel"), std::to_string(exp)) << line;
    EXPECT_EQ(account.PlayerData.at("IsTutorial"), "1");
}

}  // namespace
