// The interrupted run's writer against the in-process backend: writes land in the order they were asked
// for with only the newest waiting, a failed write is tried again 2 s later, and after three retries the
// backend keeps what it had.
#include "account_fixture.h"
#include "engine/core/time.h"
#include "game/battle/quit_game_writer.h"

namespace {

class QuitGameWriterTest : public korvane_test::AccountTest {
protected:
    // Engine frames of 0.1 s (the retries wait real seconds) with the backend's answers in between; after
    // the last frame an answer still on its way is waited for, so a busy machine does not fail it.
    static void RunFrames(int frames, const std::function<bool()>& done = [] { return false; }) {
        for (int i = 0; i < frames && !done(); ++i) {
            engine::MainThreadQueue::Main().RunPending();
            engine::Engine::Get().RunFrames(1, 0.1f);
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    }
    static bool RunUntil(const std::function<bool()>& done, int frames) {
        RunFrames(frames, done);
        return done() || Pump(done);
    }
};

TEST_F(QuitGameWriterTest, AClearAskedForAfterARecordIsWhatTheBackendKeeps) {
    QuitGameWriter* writer = QuitGameWriter::GetManager();
    writer->Write(R"({"run":"first"})");
    writer->Write(R"({"run":"overtaken"})");
    writer->Write("");
    EXPECT_FALSE(writer->Idle());
    ASSERT_TRUE(Pump([&] { return writer->Idle(); }));
    Settle();
    const std::string cleared = PlayerData("QuitGame");
    EXPECT_TRUE(cleared.empty() || cleared == "(none)") << cleared;

    writer->Write(R"({"run":"second"})");
    ASSERT_TRUE(Pump([&] { return writer->Idle(); }));
    EXPECT_EQ(PlayerData("QuitGame"), R"({"run":"second"})");
}

TEST_F(QuitGameWriterTest, AFailedWriteIsTriedAgainTwoSecondsApartThreeTimes) {
    QuitGameWriter* writer = QuitGameWriter::GetManager();
    std::shared_ptr<backend::BackendClient> kept = Player().backendClient;
    Player().backendClient = nullptr;  // every write fails until it comes back
    writer->Write(R"({"run":"kept"})");
    RunFrames(5);
    EXPECT_TRUE(log.Contains("no backend client"));
    EXPECT_FALSE(writer->Idle()) << "waiting for its retry";
    Player().backendClient = kept;
    ASSERT_TRUE(RunUntil([&] { return writer->Idle(); }, 40)) << "the retry 2 s later goes through";
    Settle();
    EXPECT_EQ(PlayerData("QuitGame"), R"({"run":"kept"})");

    Player().backendClient = nullptr;
    writer->Write(R"({"run":"lost"})");
    ASSERT_TRUE(RunUntil([&] { return writer->Idle(); }, 100));
    EXPECT_TRUE(log.Contains("failed 4 times"));
    Player().backendClient = kept;
    EXPECT_EQ(PlayerData("QuitGame"), R"({"run":"kept"})") << "the old value stays, whole";
}

}  // namespace
