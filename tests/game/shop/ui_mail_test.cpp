// The mailbox reader: what "GetMailData" answers becomes mail records in the mailbox's order.
#include "game/shop/ui_mail.h"

#include <gtest/gtest.h>

#include <chrono>

#include "engine/core/log.h"
#include "game/shop/mail_text.h"
#include "game/text/text_fixture.h"

namespace {

using nlohmann::json;

// Feeds JSON straight to the mailbox reader, with no screen and no backend. The first two tests
// cover ReadMailBox, which tells an empty mailbox from an unreadable one and drops single bad
// records without losing the rest. The last goes through ReadMailData and MailText, and needs
// built text tables because titles and messages may name a table entry.
TEST(UIMailTest, TheMailBoxIsReadFromTheResultAsAnObjectOrItsText) {
    const json mail = {{"mailIdx", 7},
                       {"mailKey", "k"},
                       {"title", "#GB_TIER_TITLE"},
                       {"message", "hello"},
                       {"isConfrim", 0},
                       {"receiveDay", "2024-05-01T12:30:05Z"},
                       {"rewardKey1", "Itm_UP_N_Stamp"},
                       {"rewardValue1", 3}};
    // The same mailbox in both forms: "result" as a nested object, then as a string holding that
    // object's JSON text.
    for (const json& result : {json{{"result", {{"m7", mail}}}}, json{{"result", json({{"m7", mail}}).dump()}}}) {
        SCOPED_TRACE(result.dump());
        const auto box = UIMail::ReadMailBox(result);
        ASSERT_TRUE(box.has_value());
        ASSERT_EQ(box->size(), 1u);
        const UIMail::MailData& read = (*box)[0].second;
        EXPECT_EQ((*box)[0].first, "m7");
        EXPECT_EQ(read.mailIdx, 7);
        EXPECT_EQ(read.message, "hello");
        EXPECT_EQ(read.rewardKey1, "Itm_UP_N_Stamp");
        EXPECT_EQ(read.rewardValue1, 3);
        // The expected time is built from its parts: midnight of 2024-05-01 plus 12 hours, 30
        // minutes and 5 seconds, with no local time zone applied.
        EXPECT_EQ(read.receiveDay, std::chrono::sys_days(std::chrono::year(2024) / 5 / 1) + std::chrono::hours(12) +
                                       std::chrono::minutes(30) + std::chrono::seconds(5));
        // isConfrim is 0 in this mail, which is what makes it count as unreceived.
        EXPECT_TRUE(UIMail::HasUnreceived(*box));
    }
}

TEST(UIMailTest, AnswersWithoutAMailBoxAndMailsThatCannotBeReadAreHandledApart) {
    engine::LogCapture log;
    // No "result" is an empty mailbox; a "result" that is no object is none.
    for (const json& empty : {json::object(), json(nullptr), json{{"result", nullptr}}}) {
        const auto box = UIMail::ReadMailBox(empty);
        ASSERT_TRUE(box.has_value()) << empty.dump();
        EXPECT_TRUE(box->empty());
    }
    // No value at all, unlike the empty box above, so a caller can tell a malformed answer from a
    // mailbox without mail.
    for (const json& bad : {json{{"result", json::array()}}, json{{"result", "not json"}}, json{{"result", 5}}})
        EXPECT_FALSE(UIMail::ReadMailBox(bad).has_value()) << bad.dump();
    // A record it cannot read is left out, logged; the others stay.
    const json result = {{"result",
                          {{"a", {{"mailIdx", 1}, {"isConfrim", 1}}},
                           {"b", {{"mailIdx", "two"}}},
                           {"c", {{"mailIdx", 3}, {"receiveDay", "yesterday"}}},
                           {"d", {{"mailIdx", int64_t{1} << 40}}},
                           {"e", 12},
                           {"f", {{"mailIdx", 6}, {"isConfrim", 1}}}}}};
    const auto box = UIMail::ReadMailBox(result);
    ASSERT_TRUE(box.has_value());
    // Only "a" and "f" survive: "b" has text for a number, "c" an unreadable date, "d" an index of
    // 2^40 that does not fit an int, and "e" is no object. "f" comes last to show that reading
    // goes on after the bad ones.
    ASSERT_EQ(box->size(), 2u);
    EXPECT_EQ((*box)[0].first, "a");
    EXPECT_EQ((*box)[1].first, "f");
    // Both remaining mails have isConfrim 1, so nothing is left to receive.
    EXPECT_FALSE(UIMail::HasUnreceived(*box));
    EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "mail \"b\" left out"));
    EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "mail \"e\" left out"));
}

// A title or message that begins with "#" names a text of the mail table, shown in the player's
// language (english when that column is empty); any other text is shown as it comes.
class UIMailTextTest : public korvane_test::TextTablesTest {
protected:
    void SetUp() override {
        TextTablesTest::SetUp();
        WriteSource("UI_Text.Entities_MailTexts.tsv",
                    korvane_test::TextFile({korvane_test::TextLine("GB_TIER_TITLE", "tier"),
                                            korvane_test::TextLine("GB_RK_1_TITLE", "rank", {{kJapanese, ""}})}));
        // Has to follow WriteSource, since the tables are built from the source files on disk.
        BuildTables();
    }
};

TEST_F(UIMailTextTest, TitlesAndMessagesBeginningWithAHashNameAMailText) {
    // Only a leading "#" triggers the lookup, so "Season #3" stays as it is. Once triggered, a "#"
    // inside the name is dropped too: "#GB_TIER#_TITLE" finds GB_TIER_TITLE. Unknown names and END
    // give an empty text.
    const struct {
        std::string text;
        std::string shown;
    } cases[] = {
        {"#GB_TIER_TITLE", "tier:japanese"},
        {"#GB_RK_1_TITLE", "rank:english"},  // the japanese cell is empty
        {"GB_TIER_TITLE", "GB_TIER_TITLE"},
        {"#Nope", ""},
        {"#END", ""},
        {"Season #3", "Season #3"},
        {"#GB_TIER#_TITLE", "tier:japanese"},
        {"", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        std::string why;
        // The same text goes into both fields, so one case checks the rule for title and message
        // alike.
        const auto mail = UIMail::ReadMailData(json{{"title", c.text}, {"message", c.text}}, why);
        ASSERT_TRUE(mail.has_value()) << why;
        EXPECT_EQ(mail->title, c.shown);
        EXPECT_EQ(mail->message, c.shown);
    }
    // Captured only from here, so the error must come from the direct call below and not from the
    // "#Nope" case in the loop.
    engine::LogCapture log;
    EXPECT_EQ(mail_text::MailText("#Nope"), "");
    EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "END by GetMailText"));
}

}  // namespace
