/*
 * Checks how a notice table turns its rows into the elements shown to the player: highest idx
 * first, in the player's language, with unreadable columns left out and logged. NoticeRow builds
 * one row as JSON, NoticesFrom loads such rows through the field codec into a new table, and the
 * tests then call GetNoticeElements on it. The fixture holds the account record that chooses the
 * language and the error log that TakeErrors empties.
 */
#include <gtest/gtest.h>

#include "game/text/ui_notice_text.h"
#include "text_fixture.h"

namespace {

using namespace Infos;

// A notice row in the form of the game-wide value "UI_NoticeText": japanese holds the notice, the other
// columns a placeholder object.
nlohmann::json NoticeRow(int idx, const std::string& japanese) {
    // idx goes straight into the month, so it must be a single digit from 1 to 9: 7 gives
    // 2025-07-01.
    nlohmann::json row = {{"idx", idx}, {"dateText", "2025-0" + std::to_string(idx) + "-01"}};
    for (const char* language : UIText_Base::LanguageNames())
        row[language] = R"({"title": "-", "content": "-"})";
    // Comes after the loop, which would otherwise put the placeholder over the notice.
    row["japanese"] = japanese;
    return row;
}

// The notice screen's part: the value's rows read into a new notice table.
std::unique_ptr<UI_NoticeText> NoticesFrom(const nlohmann::json& value) {
    auto notices = std::make_unique<UI_NoticeText>();
    engine::LoadContext ctx("UI_NoticeText");
    // A failed load marks the test as failed but does not stop it; the table is still returned.
    EXPECT_TRUE(engine::FieldCodec<std::vector<UIText_Notice_Entity>>::Load(
        value, notices->Entities_NoticeInfos, ctx));
    return notices;
}

class UINoticeTextTest : public korvane_test::TextTablesTest {};

TEST_F(UINoticeTextTest, NewestFirstInThePlayersLanguage) {
    const std::unique_ptr<UI_NoticeText> owned =
        NoticesFrom({NoticeRow(3, R"({"title": "Three", "content": "third"})"),
                     NoticeRow(7, R"({"title": "Seven", "content": "seventh\nline"})"),
                     NoticeRow(5, R"({"title": "Five", "content": "fifth"})")});
    UI_NoticeText& notices = *owned;
    const std::vector<NoticeElement> elements = notices.GetNoticeElements();
    ASSERT_EQ(elements.size(), 3u);
    EXPECT_EQ(elements[0].dateText, "2025-07-01");
    EXPECT_EQ(elements[0].titleText, "Seven");
    EXPECT_EQ(elements[0].contentText, "seventh\nline");
    EXPECT_EQ(elements[1].titleText, "Five");
    EXPECT_EQ(elements[2].titleText, "Three");
    ASSERT_EQ(notices.Entities_NoticeInfos.size(), 3u);
    EXPECT_EQ(notices.Entities_NoticeInfos[0].idx, 7) << "the rows are sorted in place";
    EXPECT_EQ(notices.Entities_NoticeInfos[2].idx, 3);

    // Language 1 selects a column other than japanese, so the placeholder title comes back.
    User().Language = 1;
    EXPECT_EQ(notices.GetNoticeElements()[0].titleText, "-");
    EXPECT_TRUE(TakeErrors().empty());
}

TEST_F(UINoticeTextTest, UnreadableNotices) {
    const std::unique_ptr<UI_NoticeText> owned =
        NoticesFrom({NoticeRow(1, R"({"title": "Only a title"})"), NoticeRow(2, "not json"),
                     NoticeRow(3, R"(["title", "content"])"), NoticeRow(4, "")});
    UI_NoticeText& notices = *owned;
    const std::vector<NoticeElement> elements = notices.GetNoticeElements();
    ASSERT_EQ(elements.size(), 1u) << "a column that holds no notice object is left out";
    EXPECT_EQ(elements[0].titleText, "Only a title");
    EXPECT_EQ(elements[0].contentText, "") << "a missing member is empty";
    const std::string left = " is no {\"title\", \"content\"} object in the player's language; left out";
    // The order 4, 3, 2 shows that the rows are sorted before their columns are read. Row 3 is
    // valid JSON but an array, and the empty column of row 4 is reported like the others.
    EXPECT_EQ(TakeErrors(),
              (std::vector<std::string>{"UI_NoticeText: notice 4" + left, "UI_NoticeText: notice 3" + left,
                                        "UI_NoticeText: notice 2" + left}));

    // Without an account record there is no language to choose, so the list is empty; Local has to
    // be the first error.
    Infos::PlayerInfo::Get().user.reset();
    EXPECT_TRUE(notices.GetNoticeElements().empty());
    EXPECT_EQ(TakeErrors().front(), "Local");
}

}  // namespace
