// Writes that arrive together are committed together: each keeps its own outcome, so a failing one takes
// back only what it wrote, and its neighbours in the same commit keep theirs.
#include <atomic>
#include <thread>

#include "backend/service/database.h"
#include "backend_test_support.h"

namespace backend::testing {
namespace {

TEST(Database, WritesCommittedTogetherKeepTheirOwnOutcomes) {
    TempFolder folder;
    Database database(folder.File("group.db"));
    database.Write(
        [](Connection& db) { db.Execute("CREATE TABLE marks (writer INTEGER NOT NULL, step INTEGER)"); });
    constexpr int kWriters = 16;
    constexpr int kSteps = 25;
    std::vector<std::thread> writers;
    std::atomic<int> refused{0};
    for (int w = 0; w < kWriters; ++w) {
        writers.emplace_back([&, w] {
            for (int step = 0; step < kSteps; ++step) {
                try {
                    database.Write([&](Connection& db) {
                        db.Run("INSERT INTO marks (writer, step) VALUES (?1, ?2)", w, step);
                        if ((w + step) % 3 == 0) throw std::runtime_error("this write gives up");
                    });
                } catch (const std::runtime_error&) {
                    ++refused;
                }
            }
        });
    }
    for (auto& writer : writers) writer.join();

    int kept = 0;
    database.Read([&](Connection& db) {
        auto rows = db.Query("SELECT writer, step FROM marks");
        while (rows.Step()) {
            EXPECT_NE((rows.Int(0) + rows.Int(1)) % 3, 0) << "a refused write was kept";
            ++kept;
        }
    });
    EXPECT_EQ(kept + refused, kWriters * kSteps);
    int expectedRefused = 0;
    for (int w = 0; w < kWriters; ++w) {
        for (int step = 0; step < kSteps; ++step) expectedRefused += (w + step) % 3 == 0;
    }
    EXPECT_EQ(refused, expectedRefused);
}

}  // namespace
}  // namespace backend::testing
