// The interrupted run is written while the game may be killed at any moment (a phone ends a game in the
// background without warning). A game writing two records back to back through the in-process backend is
// killed at seeded moments; the database then holds one of the two records, whole.
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <random>
#include <string>
#include <thread>

#include "account_fixture.h"
#include "backend/protocol/operations.h"
#include "game/battle/quit_game_info.h"
#include "game/battle/quit_game_writer.h"

namespace {

namespace fs = std::filesystem;

constexpr const char* kDevice = "kill-device";

// Long records, so that a write takes a while and a kill can fall inside one.
std::string RunRecord(const std::string& skillPrefix, int stage) {
    QuitGameInfo run;
    run.Chapter = 1;
    run.Stage = stage;
    run.Level = 3;
    run.Exp = 77;
    for (int i = 0; i < 400; ++i) run.Skills.push_back(skillPrefix + std::to_string(i));
    run.DropSkills = {skillPrefix + "offer"};
    return run.ToJson();
}

backend::ServiceOptions Options(const fs::path& folder) {
    backend::ServiceOptions options;
    options.databasePath = (folder / "backend.db").string();
    options.contentFolder = (folder / "content").string();
    return options;
}

// The game in the child process: signs in, stores the first record, says so on `ready`, then keeps
// storing the two records in turn until it is killed.
[[noreturn]] void WriteUntilKilled(const fs::path& folder, int ready, const std::string& first,
                                   const std::string& second) {
    engine::Engine::Get().Reset();
    auto service = std::make_shared<backend::BackendService>(Options(folder));
    backend::RegisterGameFunctions(service->Functions(), (folder / "content").string());
    auto client = std::make_shared<backend::BackendClient>(
        std::make_shared<backend::InProcessTransport>(service), engine::MainThreadQueue::Main(), 1);
    bool signedIn = false;
    client->SignInWithDeviceId(kDevice, true, [&](const backend::SignInResult&) { signedIn = true; },
                               [](const backend::BackendError&) { _exit(2); });
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    const auto pumpUntil = [&](const std::function<bool()>& done) {
        while (!done()) {
            if (std::chrono::steady_clock::now() > giveUp) _exit(3);
            engine::MainThreadQueue::Main().RunPending();
            engine::Engine::Get().RunFrames(1, 0.02f);
        }
    };
    pumpUntil([&] { return signedIn; });
    Infos::PlayerInfo::Get().backendClient = client;
    Infos::PlayerInfo::Get().user = std::make_unique<Infos::User>();
    QuitGameWriter* writer = QuitGameWriter::GetManager();
    writer->Write(first);
    pumpUntil([&] { return writer->Idle(); });
    const char byte = 1;
    if (write(ready, &byte, 1) != 1) _exit(4);
    for (int turn = 1;; ++turn) {
        writer->Write(turn % 2 ? second : first);
        pumpUntil([&] { return writer->Idle(); });
    }
}

// What the backend holds as the player's "QuitGame", read as the server reads it for any request.
std::string StoredRun(const fs::path& folder) {
    backend::BackendService service(Options(folder));
    const backend::ServiceResponse signedIn =
        service.Handle(backend::Operation::SignInWithDeviceId, "", {{"DeviceId", kDevice}, {"CreateAccount", false}});
    EXPECT_EQ(signedIn.status, 200) << signedIn.body.dump();
    const nlohmann::json& session = signedIn.body["data"];
    const backend::ServiceResponse read = service.Handle(
        backend::Operation::ReadCombined, session.value("SessionTicket", ""),
        {{"PlayerId", session.value("PlayerId", "")}, {"GetPlayerData", true}});
    EXPECT_EQ(read.status, 200) << read.body.dump();
    const nlohmann::json data = read.body["data"]["PlayerData"];
    return data.contains("QuitGame") ? data["QuitGame"].get<std::string>() : "(none)";
}

TEST(QuitGameWriterKillTest, AGameKilledWhileStoringItsRunLeavesTheOldOrTheNewRecordWhole) {
    const korvane_test::TempFolder temp;
    const fs::path folder = temp.path();
    korvane_test::WriteAccountContent(folder / "content");
    const std::string first = RunRecord("Skill_First_", 3), second = RunRecord("Skill_Second_", 4);

    std::mt19937 random(20261228);
    std::uniform_int_distribution<int> delay(0, 30'000);  // microseconds after the first record landed
    for (int attempt = 0; attempt < 50; ++attempt) {
        SCOPED_TRACE("kill " + std::to_string(attempt));
        int ready[2];
        ASSERT_EQ(pipe(ready), 0);
        const pid_t child = fork();
        ASSERT_NE(child, -1);
        if (child == 0) {
            close(ready[0]);
            WriteUntilKilled(folder, ready[1], first, second);
        }
        close(ready[1]);
        pollfd readable{ready[0], POLLIN, 0};
        char byte = 0;
        const bool started = poll(&readable, 1, 60'000) == 1 && read(ready[0], &byte, 1) == 1;
        close(ready[0]);
        if (started) std::this_thread::sleep_for(std::chrono::microseconds(delay(random)));
        kill(child, SIGKILL);
        int status = 0;
        waitpid(child, &status, 0);
        ASSERT_TRUE(started) << "the game did not store its first record (exit " << WEXITSTATUS(status) << ")";

        const std::string stored = StoredRun(folder);
        EXPECT_TRUE(stored == first || stored == second) << stored.substr(0, 200);
        EXPECT_TRUE(QuitGameInfo::Read(stored));
    }
}

}  // namespace
