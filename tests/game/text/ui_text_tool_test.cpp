/*
 * Checks the look-ups of UITextTool, which loads the text tables on first use and returns texts in
 * the player's language. The first fixture writes small source files, builds the tables from them
 * and then lets the tests vary key and language; further fixtures leave the tables out or give
 * every interface key its own name as text. The tool, its language seam and the DataTexts hooks
 * are shared state, so a test that changes the seam has to put it back. TakeErrors empties the
 * error log, which ties each group of messages to the calls just before it.
 */
#include <gtest/gtest.h>

#include <functional>
#include <optional>

#include "game/data/data_texts.h"
#include "game/text/text.h"
#include "text_fixture.h"

namespace {

using namespace Infos;
using korvane_test::TextFile;
using korvane_test::TextLine;

// Every kind of look-up has a found row, a row whose japanese column is empty, and a missing key.
class UITextToolTest : public korvane_test::TextTablesTest {
protected:
    // The sources must be written before BuildTables and the tables built before the first
    // UITextTool::Get, which loads them. TextLine makes each column from its text and the column's
    // name, so "OK" reads "OK:japanese" or "OK:english" and a result shows which column was used.
    void SetUp() override {
        TextTablesTest::SetUp();
        // Replaces just the japanese column with an empty one; the other columns keep their text,
        // which lets a fallback to english show up.
        const std::map<int, std::string> noJapanese = {{kJapanese, ""}};
        WriteSource("UI_Text.Entities.tsv",
                    TextFile({TextLine("OK", "OK"), TextLine("SELECT", "SELECT", noJapanese)}));
        WriteSource("UI_Text.Entities_MailTexts.tsv",
                    TextFile({TextLine("GB_RK_1_TITLE", "mail"),
                              TextLine("GB_RK_1_CONTENT", "content", noJapanese)}));
        WriteSource(
            "UI_Text.Entities_Title_Achevements.tsv",
            TextFile({TextLine("START_GAME", "title"), TextLine("PART_LEVELUP_1", "title", noJapanese)}));
        WriteSource("UI_Text.Entities_Sub_Achevements.tsv",
                    TextFile({TextLine("START_GAME", "sub"), TextLine("PART_LEVELUP_1", "sub", noJapanese)}));
        WriteSource(
            "UI_Text.Entities_DailyMissions.tsv",
            TextFile({TextLine("KillMonster", "Kill {0}"), TextLine("KillBoss", "Boss {0}", noJapanese)}));
        WriteSource("UI_Option_Text.Entities.tsv",
                    TextFile({TextLine("damage", "+{0}"), TextLine("critical", "crit {0}", noJapanese)}));
        WriteSource("UI_Item_Text.Entities_UseItem.tsv",
                    TextFile({TextLine("Gold", "gold"), TextLine("Core", "core", noJapanese)}));
        WriteSource("UI_Item_Text.Entities_PartName.tsv", TextFile({TextLine("Itm_Soul_Body", "Soul body")}));
        WriteSource("UI_Item_Text.Entities_PartDesc.tsv", TextFile({TextLine("Part_Body", "body desc")}));
        WriteSource("UI_Skill_Text.Entities_SkillName.tsv", TextFile({TextLine("Skill_Shield", "Shield")}));
        WriteSource("UI_Skill_Text.Entities_SkillDesc.tsv",
                    TextFile({TextLine("Skill_Shield", "Shield desc")}));
        WriteSource(
            "UI_Pilot_Text.Entities_Juin.tsv",
            TextFile({TextLine("PilotName", "Juin"), TextLine("PilotDesc", "Juin desc", noJapanese)}));
        BuildTables();
        // Messages from the build would otherwise turn up in the first TakeErrors of a test.
        log.Clear();
    }

    // The language of the account record; none: no record.
    void SetLanguage(std::optional<int> language) {
        if (!language) {
            Infos::PlayerInfo::Get().user.reset();
            return;
        }
        // An earlier case may have removed the record, so it is made again before the language is
        // set.
        if (!Infos::PlayerInfo::Get().user) Infos::PlayerInfo::Get().user = std::make_unique<Infos::User>();
        // The record stores the language in eight bits: 19 and 255 fit and arrive unchanged, while
        // a negative number would wrap to a large one.
        User().Language = static_cast<uint8_t>(*language);
    }
};

// Gives a missing row a text of its own, since an existing row can also return an empty string,
// for example when the language is out of range.
std::string RowText(const UIText_Base* row) {
    return row ? row->GetText() : "(no row)";
}

// The look-ups do not agree on what a miss returns, and the cases pin down each one. With language
// 19, GetUIText gives an empty string, the achievement and daily mission titles give "None
// Language", GetMailText falls back to english and GetPilotText gives "EmptyText". An empty column
// differs again: the daily mission title still gives "None Language" and mail still gives english,
// but achievements and pilots give an empty string.
TEST_F(UITextToolTest, ColumnChoiceAndMisses) {
    const std::optional<int> none;
    // One past the last column, 18, so it is the smallest index that must be refused.
    const int outside = 19;
    Text label;
    // This text must turn up in the second error when a key is missing and the label is passed
    // along; without a label just the key is logged.
    label.text = "old label";
    struct Case {
        const char* name;
        std::optional<int> language;  // the account record's; none: no record
        // Held as a function so that the look-up runs after SetLanguage has set the case's
        // language, not while the array is being built.
        std::function<std::string(UITextTool&)> lookUp;
        std::string expected;
        // Compared as a whole and in order. An empty list therefore requires that the look-up logs
        // nothing, as with a language out of range or an empty column.
        std::vector<std::string> errors;
    };
    // clang-format off
    const Case cases[] = {
        // GetUIText(key, language): the language given, whatever the account says
        {"by index: found", none, [](UITextTool& t) { return t.GetUIText(UIText::OK, 1); }, "OK:english", {}},
        {"by index: key missing", kJapanese, [](UITextTool& t) { return t.GetUIText(UIText::ATK, 1); }, "", {"ATK"}},
        {"by index: reserved key", kJapanese, [](UITextTool& t) { return t.GetUIText(static_cast<UIText>(631), 1); },
         "", {"631"}},
        {"by index: outside 0 to 18", kJapanese, [](UITextTool& t) { return t.GetUIText(UIText::OK, 19); }, "", {}},
        {"by index: negative", kJapanese, [](UITextTool& t) { return t.GetUIText(UIText::OK, -1); }, "", {}},
        {"by index: column empty", kJapanese, [](UITextTool& t) { return t.GetUIText(UIText::SELECT, kJapanese); },
         "", {}},
        // GetUIText(key, txt): the player's language
        {"player: found", kJapanese, [](UITextTool& t) { return t.GetUIText(UIText::OK); }, "OK:japanese", {}},
        {"player: key missing, with the text", kJapanese,
         [&label](UITextTool& t) { return t.GetUIText(UIText::ATK, &label); },
         "", {"ATK", "None UIText Key : old label"}},
        {"player: key missing, no text", kJapanese, [](UITextTool& t) { return t.GetUIText(UIText::ATK); },
         "", {"ATK"}},
        {"player: END", kJapanese, [](UITextTool& t) { return t.GetUIText(UIText::END); }, "", {"END"}},
        {"player: outside 0 to 18", outside, [](UITextTool& t) { return t.GetUIText(UIText::OK); }, "", {}},
        {"player: index 255", 255, [](UITextTool& t) { return t.GetUIText(UIText::OK); }, "", {}},
        {"player: column empty", kJapanese, [](UITextTool& t) { return t.GetUIText(UIText::SELECT); }, "", {}},
        {"player: no account record", none, [](UITextTool& t) { return t.GetUIText(UIText::OK); }, "", {"Local"}},
        // GetUIText(ItemOptionKey)
        {"option: found", kJapanese, [](UITextTool& t) { return t.GetUIText(ItemOptionKey::damage); },
         "+{0}:japanese", {}},
        {"option: key missing", kJapanese, [](UITextTool& t) { return t.GetUIText(ItemOptionKey::health); },
         "", {"health 없음"}},
        {"option: outside 0 to 18", outside, [](UITextTool& t) { return t.GetUIText(ItemOptionKey::damage); }, "", {}},
        {"option: column empty", kJapanese, [](UITextTool& t) { return t.GetUIText(ItemOptionKey::critical); }, "", {}},
        // GetUIUseItemText
        {"use item: found", kJapanese, [](UITextTool& t) { return t.GetUIUseItemText(UIUseItemKey::Gold); },
         "gold:japanese", {}},
        {"use item: key missing", kJapanese, [](UITextTool& t) { return t.GetUIUseItemText(UIUseItemKey::Stamp_Name); },
         "", {"Stamp_Name, by UseItem"}},
        {"use item: outside 0 to 18", outside, [](UITextTool& t) { return t.GetUIUseItemText(UIUseItemKey::Gold); },
         "", {}},
        {"use item: column empty", kJapanese, [](UITextTool& t) { return t.GetUIUseItemText(UIUseItemKey::Core); },
         "", {}},
        // GetUITitleAchievements, GetUISubAchievements
        {"title: found", kJapanese,
         [](UITextTool& t) { return t.GetUITitleAchievements(AchievementsType::START_GAME); },
         "title:japanese", {}},
        {"title: key missing", kJapanese,
         [](UITextTool& t) { return t.GetUITitleAchievements(AchievementsType::PART_LEVELUP_5); },
         "", {"PART_LEVELUP_5 by AchievementsType"}},
        {"title: outside 0 to 18", outside,
         [](UITextTool& t) { return t.GetUITitleAchievements(AchievementsType::START_GAME); },
         "None Language", {}},
        {"title: column empty", kJapanese,
         [](UITextTool& t) { return t.GetUITitleAchievements(AchievementsType::PART_LEVELUP_1); },
         "", {}},
        {"sub: found", kJapanese, [](UITextTool& t) { return t.GetUISubAchievements(AchievementsType::START_GAME); },
         "sub:japanese", {}},
        {"sub: key missing", kJapanese, [](UITextTool& t) { return t.GetUISubAchievements(AchievementsType::End); },
         "", {"End by AchievementsType"}},
        {"sub: outside 0 to 18", outside,
         [](UITextTool& t) { return t.GetUISubAchievements(AchievementsType::START_GAME); },
         "None Language", {}},
        {"sub: column empty", kJapanese,
         [](UITextTool& t) { return t.GetUISubAchievements(AchievementsType::PART_LEVELUP_1); },
         "", {}},
        // GetUIDailyMissionTitle
        {"daily: found, count in {0}", kJapanese,
         [](UITextTool& t) { return t.GetUIDailyMissionTitle(DailyMissionType::KillMonster, 30); },
         "Kill 30:japanese", {}},
        {"daily: key missing", kJapanese,
         [](UITextTool& t) { return t.GetUIDailyMissionTitle(DailyMissionType::SpendBattery, 30); },
         "", {"SpendBattery by DailyMissionType"}},
        {"daily: outside 0 to 18", outside,
         [](UITextTool& t) { return t.GetUIDailyMissionTitle(DailyMissionType::KillMonster, 30); },
         "None Language", {}},
        {"daily: column empty", kJapanese,
         [](UITextTool& t) { return t.GetUIDailyMissionTitle(DailyMissionType::KillBoss, 30); },
         "None Language", {}},
        // GetMailText
        {"mail: found", kJapanese, [](UITextTool& t) { return t.GetMailText(UIText_Mail::GB_RK_1_TITLE); },
         "mail:japanese", {}},
        {"mail: key missing", kJapanese, [](UITextTool& t) { return t.GetMailText(UIText_Mail::END); },
         "", {"END by GetMailText"}},
        {"mail: outside 0 to 18", outside, [](UITextTool& t) { return t.GetMailText(UIText_Mail::GB_RK_1_TITLE); },
         "mail:english", {}},
        {"mail: column empty", kJapanese, [](UITextTool& t) { return t.GetMailText(UIText_Mail::GB_RK_1_CONTENT); },
         "content:english", {}},
        // GetPilotText
        {"pilot: found", kJapanese, [](UITextTool& t) { return t.GetPilotText("Juin", UIPilotText::PilotName); },
         "Juin:japanese", {}},
        {"pilot: another pilot", kJapanese,
         [](UITextTool& t) { return t.GetPilotText("Edwin", UIPilotText::PilotName); },
         "EmptyText", {}},
        {"pilot: a pilot without rows", kJapanese,
         [](UITextTool& t) { return t.GetPilotText("Katie", UIPilotText::PilotName); },
         "EmptyText", {}},
        {"pilot: row missing", kJapanese, [](UITextTool& t) { return t.GetPilotText("Juin", UIPilotText::PilotAge); },
         "EmptyText", {}},
        {"pilot: outside 0 to 18", outside,
         [](UITextTool& t) { return t.GetPilotText("Juin", UIPilotText::PilotName); },
         "EmptyText", {}},
        {"pilot: column empty", kJapanese, [](UITextTool& t) { return t.GetPilotText("Juin", UIPilotText::PilotDesc); },
         "", {}},
        // the rows the definitions hold
        {"part name: found", kJapanese, [](UITextTool& t) { return RowText(t.GetUIRoboPartNameText("Itm_Soul_Body")); },
         "Soul body:japanese", {}},
        {"part name: missing", kJapanese, [](UITextTool& t) { return RowText(t.GetUIRoboPartNameText("Itm_None")); },
         "(no row)", {"Itm_None by Robopart Name"}},
        {"part desc: found", kJapanese,
         [](UITextTool& t) { return RowText(t.GetUIRoboPartDescText(UIRoboPartDescKey::Part_Body)); },
         "body desc:japanese", {}},
        {"part desc: missing", kJapanese,
         [](UITextTool& t) { return RowText(t.GetUIRoboPartDescText(UIRoboPartDescKey::Part_Leg)); },
         "(no row)", {"Part_Leg by Robopart desc"}},
        {"skill name: found", kJapanese, [](UITextTool& t) { return RowText(t.GetUISkillNameText("Skill_Shield")); },
         "Shield:japanese", {}},
        {"skill name: missing", kJapanese, [](UITextTool& t) { return RowText(t.GetUISkillNameText("Skill_None")); },
         "(no row)", {"Skill_None by skillname"}},
        {"skill desc: found", kJapanese, [](UITextTool& t) { return RowText(t.GetUISkillDescText("Skill_Shield")); },
         "Shield desc:japanese", {}},
        {"skill desc: missing", kJapanese, [](UITextTool& t) { return RowText(t.GetUISkillDescText("Skill_None")); },
         "(no row)", {"Skill_None by skilldesc"}},
        {"use item row: found", kJapanese,
         [](UITextTool& t) { return RowText(t.GetUIUseItemTextEntity(UIUseItemKey::Gold)); },
         "gold:japanese", {}},
        {"use item row: missing, nothing logged", kJapanese,
         [](UITextTool& t) { return RowText(t.GetUIUseItemTextEntity(UIUseItemKey::Stamp_Name)); },
         "(no row)", {}},
        // a row's own text
        {"row: outside 0 to 18", outside, [](UITextTool& t) { return t.GetUISkillNameText("Skill_Shield")->GetText(); },
         "", {}},
        {"row: no account record", none, [](UITextTool& t) { return t.GetUISkillNameText("Skill_Shield")->GetText(); },
         "", {"Local"}},
    };
    // clang-format on
    UITextTool& tool = UITextTool::Get();
    // The Get above may have been the call that loaded the tables; anything it logged is dropped
    // here so that it does not count against the first case.
    TakeErrors();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case sets its own language, because the record keeps the value, or the absence,
        // left by the case before.
        SetLanguage(c.language);
        EXPECT_EQ(c.lookUp(tool), c.expected);
        // Taking the errors also empties the log for the next case. A missing key is logged by
        // name, with a suffix in some look-ups such as "END by GetMailText"; the reserved value
        // 631 has no name and is logged as its number.
        EXPECT_EQ(TakeErrors(), c.errors);
    }
}

// No look-up may keep a text from an earlier language. The tool is asked again after each change,
// and the row fetched at the start is asked through the same pointer.
TEST_F(UITextToolTest, ALanguageChangeShowsAtTheNextLookUp) {
    UITextTool& tool = UITextTool::Get();
    // Fetched once and kept through the language change, the way a definition holds its row.
    const UIText_Base* shield = tool.GetUISkillNameText("Skill_Shield");
    ASSERT_NE(shield, nullptr);
    EXPECT_EQ(tool.GetUIText(UIText::OK), "OK:japanese");
    EXPECT_EQ(shield->GetText(), "Shield:japanese");

    User().Language = 5;
    EXPECT_EQ(tool.GetUIText(UIText::OK), "OK:germany");
    // Mail falls back to english when a column can't be used, so the german text shows that the
    // chosen column was really read.
    EXPECT_EQ(tool.GetMailText(UIText_Mail::GB_RK_1_TITLE), "mail:germany");
    EXPECT_EQ(tool.GetPilotText("Juin", UIPilotText::PilotName), "Juin:germany");
    EXPECT_EQ(shield->GetText(), "Shield:germany") << "a row held by a definition follows too";

    // Callers ahead of the account start-up read the language through the seam.
    UITextTool::languageIndex = [] { return std::optional<int>(18); };
    EXPECT_EQ(tool.GetUIText(UIText::OK), "OK:turkey");
    // languageIndex is static and outlives this test, so the account's function has to be put back
    // or later look-ups would stay at column 18.
    UITextTool::languageIndex = &UITextTool::AccountLanguageIndex;
    EXPECT_EQ(tool.GetUIText(UIText::OK), "OK:germany");
    EXPECT_TRUE(TakeErrors().empty());
}

// The data tables reach the texts through function hooks in DataTexts. This test follows the hooks
// through their life: empty at first, filled by the first UITextTool::Get and emptied again by
// Release.
TEST_F(UITextToolTest, InitInstallsTheDataTableHooks) {
    DataTexts& hooks = DataTexts::Get();
    // Has to run before the first UITextTool::Get in this test, since that call fills the hooks.
    EXPECT_FALSE(hooks.GetOptionFormat) << "nothing before the tables are loaded";
    UITextTool& tool = UITextTool::Get();
    // Stops the test if a hook is missing, because calling an empty std::function below would
    // throw.
    ASSERT_TRUE(hooks.GetOptionFormat && hooks.GetUIRoboPartNameText && hooks.GetUIRoboPartDescText &&
                hooks.GetUIUseItemTextEntity);
    // The option text comes back as a format: the {0} is still in it for the caller to fill.
    EXPECT_EQ(hooks.GetOptionFormat(ItemOptionKey::damage), "+{0}:japanese");
    // Compares addresses, not texts: the hook must hand out the very row that the tool holds, not
    // a copy.
    EXPECT_EQ(hooks.GetUIRoboPartNameText("Itm_Soul_Body"), tool.GetUIRoboPartNameText("Itm_Soul_Body"));
    EXPECT_EQ(hooks.GetUIRoboPartDescText(UIRoboPartDescKey::Part_Body),
              tool.GetUIRoboPartDescText(UIRoboPartDescKey::Part_Body));
    EXPECT_EQ(hooks.GetUIUseItemTextEntity(UIUseItemKey::Gold),
              tool.GetUIUseItemTextEntity(UIUseItemKey::Gold));
    // A missing use item gives a null row, so users of this hook have to check for null.
    EXPECT_EQ(hooks.GetUIUseItemTextEntity(UIUseItemKey::Stamp_Name), nullptr);

    // The tool reference is not used after this call; just the hooks are looked at.
    UITextTool::Release();
    // Joined with "or", so the check fails if even one hook is still set.
    EXPECT_FALSE(hooks.GetOptionFormat || hooks.GetUIRoboPartNameText || hooks.GetUIRoboPartDescText ||
                 hooks.GetUIUseItemTextEntity);
}

// A second Get must return the same object. The sizes below follow the sources written in SetUp,
// so a row added there changes a number here.
TEST_F(UITextToolTest, TheTablesLoadOnceOnFirstUse) {
    UITextTool& tool = UITextTool::Get();
    EXPECT_EQ(&UITextTool::Get(), &tool);
    // Two rows, OK and SELECT: a row with an empty japanese column is still stored, and the empty
    // text shows up at the look-up instead.
    EXPECT_EQ(tool.valuePairs.size(), 2u);
    EXPECT_EQ(tool.valuePairs_MailTexts.size(), 2u);
    EXPECT_EQ(tool.valuePairs_TitleAchievements.size(), 2u);
    EXPECT_EQ(tool.valuePairs_SubAchievements.size(), 2u);
    EXPECT_EQ(tool.valuePairs_DailyMissions.size(), 2u);
    EXPECT_EQ(tool.valuePairs_Options.size(), 2u);
    EXPECT_EQ(tool.valuePairs_UseItems.size(), 2u);
    // The part and skill lists have one row each in SetUp; their misses are tested with keys that
    // have no row.
    EXPECT_EQ(tool.valuePairs_RoboPart_Names.size(), 1u);
    EXPECT_EQ(tool.valuePairs_RoboPart_Descs.size(), 1u);
    EXPECT_EQ(tool.valuePairs_SkillNames.size(), 1u);
    EXPECT_EQ(tool.valuePairs_SkillDescs.size(), 1u);
    // Stops here when the pilot table is missing, since the next lines read through this pointer.
    ASSERT_NE(tool.pilot_Text, nullptr);
    EXPECT_EQ(tool.pilot_Text->Entities_Juin.size(), 2u);
    EXPECT_TRUE(tool.pilot_Text->Entities_Rabbit.empty()) << "a list without a source is empty";
    // Loading logs no error for the pilot lists that have no source file, as long as the table
    // itself exists.
    EXPECT_TRUE(TakeErrors().empty());
}

// ---- tables the build did not make ----

class UITextToolTablesTest : public korvane_test::TextTablesTest {};

// No table is built here, so loading logs one error for each of the five tables and the tool still
// comes up. The look-ups then act as if the key were missing.
TEST_F(UITextToolTablesTest, MissingTablesAreLoggedAndEveryLookUpMisses) {
    UITextTool& tool = UITextTool::Get();
    // Lists the tables in the order in which they are loaded. Taking these errors now keeps them
    // apart from those of the look-ups below.
    EXPECT_EQ(TakeErrors(), (std::vector<std::string>{
                                "Datas/UI_Text: no such text table; its texts stay empty",
                                "Datas/UI_Option_Text: no such text table; its texts stay empty",
                                "Datas/UI_Pilot_Text: no such text table; its texts stay empty",
                                "Datas/UI_Item_Text: no such text table; its texts stay empty",
                                "Datas/UI_Skill_Text: no such text table; its texts stay empty",
                            }));
    EXPECT_EQ(tool.GetUIText(UIText::OK), "");
    EXPECT_EQ(tool.GetPilotText("Juin", UIPilotText::PilotName), "EmptyText");
    EXPECT_EQ(tool.GetMailText(UIText_Mail::GB_TIER_TITLE), "");
    // Two errors for three look-ups: the pilot look-up returns "EmptyText" without logging
    // anything.
    EXPECT_EQ(TakeErrors(), (std::vector<std::string>{"OK", "GB_TIER_TITLE by GetMailText"}));
}

TEST_F(UITextToolTablesTest, AKeyMetAgainKeepsTheFirstRow) {
    // The build refuses such a source; a table written by hand still loads.
    nlohmann::json first = {{"UITextKey", "OK"}, {"japanese", "first"}};
    // Same key as the first row with another text, so the result shows which of the two was kept.
    nlohmann::json second = {{"UITextKey", "OK"}, {"japanese", "second"}};
    // Writes the finished table file directly in place of a source and a build. It has to exist
    // before the Get below, which does the loading.
    korvane_test::WriteFile(
        folder / "resources/Datas/UI_Text.json",
        nlohmann::json({{"record", "UI_Text"}, {"fields", {{"Entities", {first, second}}}}}).dump());
    UITextTool& tool = UITextTool::Get();
    EXPECT_EQ(tool.GetUIText(UIText::OK), "first");
    // Searches the log for this one message and does not compare the whole list, because the
    // tables that were not written are reported as errors too.
    EXPECT_TRUE(log.Contains(engine::LogLevel::Error,
                             "UI_Text.Entities: the key OK appears again; the first row keeps it"));
}

// ---- the texts named by value ----

// Every interface key's text is its own name, so a look-up shows which key it took.
class UITextToolKeysTest : public korvane_test::TextTablesTest {
protected:
    // Writes a row for each named key of the enum, so a key added to UIText is covered without a
    // change here. The japanese column is replaced by the bare name, since the usual column text
    // would carry the language name behind it.
    void SetUp() override {
        TextTablesTest::SetUp();
        std::vector<std::string> lines;
        // END marks the end of the enum and gets no row, which leaves 631 rows from the 632
        // entries.
        for (const auto& [name, key] : EnumEntries(UIText{}))
            if (key != UIText::END) lines.push_back(TextLine(name, name, {{kJapanese, name}}));
        WriteSource("UI_Text.Entities.tsv", TextFile(lines));
        BuildTables();
        log.Clear();
    }
};

// Pins which interface key each enum value leads to, including names that don't match: Dark takes
// ELEMENT_TOXIC, Lighting takes ELEMENT_BOLT, and Full_hp and Hp share HP. Values outside the
// known ones end differently: rarity 5 or -1 and StatType::End give the text of CRI, while element
// 6 and tiers 5 and -1 give an empty string.
TEST_F(UITextToolKeysTest, RarityStatElementAndTierTexts) {
    UITextTool& tool = UITextTool::Get();
    struct Case {
        // Filled while the array is being built, so all look-ups run before the first comparison.
        // That works here because the language stays the same throughout.
        std::string text;
        const char* expected;
    };
    // clang-format off
    const Case cases[] = {
        {tool.GetRarityText(RoboPartRarity::Normal), "NORMAL_RANK"},
        {tool.GetRarityText(RoboPartRarity::High), "HIGH_RANK"},
        {tool.GetRarityText(RoboPartRarity::Rare), "RARE_RANK"},
        {tool.GetRarityText(RoboPartRarity::Epic), "EPIC_RANK"},
        {tool.GetRarityText(RoboPartRarity::Legend), "LEGEND_RANK"},
        {tool.GetRarityText(static_cast<RoboPartRarity>(5)), "CRI"},
        {tool.GetRarityText(static_cast<RoboPartRarity>(-1)), "CRI"},
        {tool.GetStatText(StatType::Critical), "CRI"},
        {tool.GetStatText(StatType::CriticalDamage), "CRI_DMG"},
        {tool.GetStatText(StatType::Def_ranged), "DEF_RANGED"},
        {tool.GetStatText(StatType::Evasion), "EVASION"},
        {tool.GetStatText(StatType::Move_spd), "MOVE_SPD"},
        {tool.GetStatText(StatType::Full_hp), "HP"},
        {tool.GetStatText(StatType::Hp), "HP"},
        {tool.GetStatText(StatType::Atk), "ATK"},
        {tool.GetStatText(StatType::Atk_spd), "ATK_SPD"},
        {tool.GetStatText(StatType::Recovery), "RECOVERY"},
        {tool.GetStatText(StatType::Def_melee), "DEF_MELEE"},
        {tool.GetStatText(StatType::Recovery_and_lv_up), "LVUP_RECOVERY"},
        {tool.GetStatText(StatType::Buff_parts), "PART_UP"},
        {tool.GetStatText(StatType::End), "CRI"},
        {tool.GetElementText(ElementType::None), "ELEMENT_NONE"},
        {tool.GetElementText(ElementType::Fire), "ELEMENT_FIRE"},
        {tool.GetElementText(ElementType::Ice), "ELEMENT_ICE"},
        {tool.GetElementText(ElementType::Lighting), "ELEMENT_BOLT"},
        {tool.GetElementText(ElementType::Dark), "ELEMENT_TOXIC"},
        {tool.GetElementText(ElementType::FireLighting), "ELEMENT_FIRELIGHTING"},
        {tool.GetElementText(static_cast<ElementType>(6)), ""},
        {tool.GetTierText(0), "GB_BRONE_TIER"},
        {tool.GetTierText(1), "GB_SLVER_TIER"},
        {tool.GetTierText(2), "GB_GOLD_TIER"},
        {tool.GetTierText(3), "GB_PLE_TIER"},
        {tool.GetTierText(4), "GB_DIA_TIER"},
        {tool.GetTierText(5), ""},
        {tool.GetTierText(-1), ""},
    };
    // clang-format on
    for (const Case& c : cases) EXPECT_EQ(c.text, c.expected);
    // Covers the values out of range as well: they must give their fallback without logging a
    // missing key.
    EXPECT_TRUE(TakeErrors().empty());
}

// Needs no fixture, as it reads just the enums. The numbers must stay fixed because a key can be
// stored as one, for example in the textKeyIdx of a UITextCaller. A key inserted in the middle
// would move those after it, and a stored number would then lead to another text.
TEST(UITextKeysTest, ValuesOtherPartsHoldAsNumbers) {
    EXPECT_EQ(static_cast<int>(UIText::ATK), 0);
    EXPECT_EQ(static_cast<int>(UIText::DONTPILOTSKILL), 145);
    EXPECT_EQ(static_cast<int>(UIText::REWARDITEM), 319);
    EXPECT_EQ(static_cast<int>(UIText::DAY), 437);
    EXPECT_EQ(static_cast<int>(UIText::DAILYREWARD_3), 472);
    EXPECT_EQ(static_cast<int>(UIText::NONE_CURRENY), 575);
    EXPECT_EQ(static_cast<int>(UIText::NORMAL_RANK), 578);
    EXPECT_EQ(static_cast<int>(UIText::REFRESH_DATA), 614);
    EXPECT_EQ(static_cast<int>(UIText::DEL_ACCOUNT_4), 629);
    EXPECT_EQ(static_cast<int>(UIText::END), 632);
    // The last named key before the reserved value 631, with END following at 632.
    EXPECT_EQ(static_cast<int>(UIText::REWARD_RETRY), 630);
    // The values 0 to 630 make 631 names and END is one more. The reserved value has no entry, so
    // the count equals the value of END and not one more than it.
    EXPECT_EQ(EnumEntries(UIText{}).size(), 632u) << "631 named keys and END; 631 is reserved";
    EXPECT_EQ(engine::EnumName(static_cast<UIText>(631)), nullptr);
    EXPECT_EQ(static_cast<int>(UIText_Mail::GB_TIER_TITLE), 11);
    // END comes directly after GB_TIER_TITLE at 11, so a mail key added before it changes this
    // number.
    EXPECT_EQ(static_cast<int>(UIText_Mail::END), 12);
    EXPECT_EQ(static_cast<int>(UIPilotText::PilotHoby), 13);
    EXPECT_EQ(static_cast<int>(UIPilotText::End), 14);
}

}  // namespace
