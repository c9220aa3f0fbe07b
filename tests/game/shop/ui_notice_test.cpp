// The notice screen on the real lobby with the in-process backend: the notices of the game-wide value
// "UI_NoticeText", newest first in the player's language, and the patch note marked as seen.
#include "game/shop/ui_notice.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/data/robo_static.h"
#include "game/lobby/lobby_fixture.h"
#include "game/lobby/ui_lobby.h"

namespace {

using korvane_test::LobbyTest;

// A notice row: every language holds {"title": "<title>:<language>", "content": "<title> text"}.
nlohmann::json NoticeRow(int idx, const std::string& title) {
    // The month is a "0" followed by idx, so idx 3 gives "2025-03"; keep idx between 1 and 9 for a
    // well-formed date.
    nlohmann::json row = {{"idx", idx}, {"dateText", "2025-0" + std::to_string(idx)}};
    // Each language column holds its object dumped to a string, not a nested object.
    for (const char* language : Infos::UIText_Base::LanguageNames())
        row[language] = nlohmann::json{{"title", title + ":" + language}, {"content", title + " text"}}.dump();
    return row;
}

// Gives each test a loaded lobby and a known patch note index. Tests call Open, look at the
// returned screen, and call CloseScreen before opening another one.
class NoticeTest : public LobbyTest {
protected:
    void SetUp() override {
        LobbyTest::SetUp();
        Record().IsShowPopup = false;
        lobby = LoadLobby();
        ASSERT_NE(lobby, nullptr);
        // A fixed index, so the patch note cases below don't depend on the value the game ships
        // with.
        RoboStatic::PatchNoteIdx = 3;
        // Drops what loading the lobby logged, so that the log checks see only the notice screen.
        log.Clear();
    }
    void TearDown() override {
        // The index is static and outlives the test; left at 3 it would leak into later tests in
        // the same process.
        RoboStatic::PatchNoteIdx = savedPatchNoteIdx_;
        LobbyTest::TearDown();
    }

    // Opens the notices from the lobby and waits for the backend's answer.
    UINotice* Open() {
        lobby->OnClickNotice();
        UINotice* screen = Find<UINotice>("UINotice");
        EXPECT_NE(screen, nullptr);
        if (!screen) return nullptr;
        // Frames run during the wait and could destroy the screen. The reference lets the wait
        // notice that, and Open then returns null, which the callers assert on.
        engine::Ref<UINotice> held(screen);
        // Either outcome ends the wait: notices that were read, or the empty panel for a failed or
        // empty answer.
        EXPECT_TRUE(RunUntil([&] { return held && (held->noticeInfo || held->emptyPanel->activeInHierarchy()); }));
        Answered();
        return held.get();
    }
    void CloseScreen(UINotice* screen) {
        screen->Close();
        // Waits until the object is really gone; otherwise the next Open in a loop could find the
        // old screen.
        EXPECT_TRUE(RunUntil([] { return engine::SceneObject::Find("UINotice") == nullptr; }));
    }
    // The titles listed, top to bottom.
    static std::vector<std::string> Titles(UINotice& screen) {
        std::vector<std::string> titles;
        engine::Transform* grid = screen.grid.get();
        for (int i = 0; grid && i < grid->childCount(); ++i) {
            engine::SceneObject* child = grid->GetChild(i)->sceneObject();
            auto* element = child->GetComponent<UINoticeElement>();
            // The hidden template may sit in the same grid, so inactive children are skipped, as
            // are children that are no notice element.
            if (element && child->activeInHierarchy()) titles.push_back(element->titleText->text);
        }
        return titles;
    }

    UILobby* lobby = nullptr;

private:
    // Initialised when the fixture is constructed, before SetUp overwrites the static.
    int savedPatchNoteIdx_ = RoboStatic::PatchNoteIdx;
};

class ShippedNoticeTest : public NoticeTest {
protected:
    // Puts the shipped notices into this backend's content; the plain NoticeTest runs without
    // them.
    void AddContent(const std::filesystem::path& content) override {
        std::filesystem::copy_file(korvane_test::SourceTree() / "content" / "backend" / "game_data" / "UI_NoticeText.txt",
                                   content / "game_data" / "UI_NoticeText.txt",
                                   std::filesystem::copy_options::overwrite_existing);
    }
};

TEST_F(ShippedNoticeTest, TheShippedNoticesShowNewestFirstInThePlayersLanguage) {
    // Set before Open, so the notices are built in this language.
    Record().Language = 2;  // japanese
    UINotice* screen = Open();
    ASSERT_NE(screen, nullptr);
    EXPECT_EQ(Titles(*screen), (std::vector<std::string>{"パッチノート 1.1", "メールボックス開放", "パイロット、ようこそ！"}));
    EXPECT_FALSE(screen->emptyPanel->activeInHierarchy());
    EXPECT_FALSE(screen->uiNoticeElement->sceneObject()->activeSelf()) << "the template stays hidden";
    const UINoticeElement* first = nullptr;
    // Stops at the first active child, the top notice on screen, passing over the hidden template.
    for (int i = 0; i < screen->grid->childCount() && !first; ++i)
        if (screen->grid->GetChild(i)->sceneObject()->activeSelf())
            first = screen->grid->GetChild(i)->sceneObject()->GetComponent<UINoticeElement>();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->dateText->text, "2025-02-01");
    EXPECT_FALSE(first->contentText->text.empty());
    EXPECT_FALSE(log.Contains(engine::LogLevel::Error, "UI_NoticeText")) << "every notice reads";
}

TEST_F(ShippedNoticeTest, OpeningMarksTheCurrentPatchNoteAsSeenOnce) {
    // The current index is 3 in each case. Seen 1 is raised and written, seen 3 needs nothing, and
    // seen 2 is raised in the record although its write fails.
    const struct {
        const char* what;
        int seen;
        bool writeFails;
        int stored;  // "PatchNoteIdx" on the backend afterwards; -1: never written
    } cases[] = {
        {"a lower index is raised and written", 1, false, 3},
        {"an equal index writes nothing", 3, false, -1},
        {"a failed write keeps the index raised", 2, true, -1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Record().PatchNoteIdx = c.seen;
        // The cases share one backend, so after the first one it already holds 3. The stored value
        // alone can't show whether a later case wrote, which is why the log is checked as well.
        const std::string before = PlayerData("PatchNoteIdx");
        // Injected before Open, because opening the screen is what triggers the write.
        if (c.writeFails) client->FailNext("WritePlayerData", backend::InjectedFault::TransportFailure);
        log.Clear();
        UINotice* screen = Open();
        ASSERT_NE(screen, nullptr);
        EXPECT_EQ(Record().PatchNoteIdx, 3);
        EXPECT_EQ(PlayerData("PatchNoteIdx"), c.stored < 0 ? before : std::to_string(c.stored));
        EXPECT_EQ(log.Contains(engine::LogLevel::Info, "Check PatchNote"), c.stored >= 0);
        EXPECT_EQ(log.Contains(engine::LogLevel::Error, "Error Check PatchNote"), c.writeFails);
        CloseScreen(screen);
    }
}

TEST_F(ShippedNoticeTest, AFailedReadShowsTheEmptyPanel) {
    // The lobby has already loaded, so the next read of game data is the one the notice screen
    // makes.
    client->FailNext("ReadGameData", backend::InjectedFault::TransportFailure);
    UINotice* screen = Open();
    ASSERT_NE(screen, nullptr);
    EXPECT_TRUE(screen->emptyPanel->activeInHierarchy());
    EXPECT_TRUE(Titles(*screen).empty());
    EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "the notices were not read"));
}

// Each row: the game-wide value and the titles listed (none: the empty panel).
TEST_F(NoticeTest, EachValueListsItsNoticesNewestFirst) {
    // Only the backend writes game-wide values; here a function of the tests' own does.
    service->Functions().Register("StoreNotices", [](backend::ServerFunctionContext& context) {
        // Stored as text, the form in which game-wide values are kept, so the screen has to parse
        // it.
        context.SetGameData("UI_NoticeText", context.Argument().dump());
        return nlohmann::json();
    });
    // The first value is out of order on purpose: 3, 7, 5 must be listed as 7, 5, 3. The others
    // hold nothing to list, each for a different reason, and must all end in the empty panel.
    const struct {
        const char* what;
        nlohmann::json value;
        std::vector<std::string> titles;
    } cases[] = {
        {"3, 7, 5", nlohmann::json::array({NoticeRow(3, "Three"), NoticeRow(7, "Seven"), NoticeRow(5, "Five")}),
         {"Seven:english", "Five:english", "Three:english"}},
        {"no notice", nlohmann::json::array(), {}},
        {"no list", nlohmann::json::object(), {}},
        {"rows that are no notices", nlohmann::json::array({1, 2}), {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        bool stored = false;
        client->CallServerFunction(
            "StoreNotices", nlohmann::ordered_json(c.value), false, [&](const backend::FunctionResult&) { stored = true; },
            [&](const backend::BackendError& error) { ADD_FAILURE() << error.ErrorReport(); });
        // The value must be stored before the screen opens. After a backend error the flag stays
        // false, so the case stops here.
        ASSERT_TRUE(Pump([&] { return stored; }));
        UINotice* screen = Open();
        ASSERT_NE(screen, nullptr);
        EXPECT_EQ(Titles(*screen), c.titles);
        // The panel and the list exclude each other: it shows exactly when no title is expected.
        EXPECT_EQ(screen->emptyPanel->activeInHierarchy(), c.titles.empty());
        CloseScreen(screen);
    }
}

TEST_F(NoticeTest, NoNoticesOnTheBackendShowTheEmptyPanel) {
    // Unlike the failed read above, no fault is injected here; a missing value alone must lead to
    // the same empty panel.
    UINotice* screen = Open();  // this backend holds no "UI_NoticeText"
    ASSERT_NE(screen, nullptr);
    EXPECT_TRUE(screen->emptyPanel->activeInHierarchy());
    EXPECT_TRUE(Titles(*screen).empty());
}

}  // namespace
