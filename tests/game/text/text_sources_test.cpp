/*
 * Follows texts from tab-separated source files to the look-ups of the game: faulty sources must
 * be reported, and good ones must come back as written. The sources, written by a test or shipped,
 * go through BuildTextAssets into one JSON record per table, which Resources and UITextTool then
 * load from the test's own folder. The records have to be in place before the first load, since
 * loaded tables are kept until they are released. Look-ups without a language argument follow the
 * language of the shared user record, which starts as japanese.
 */
#include <gtest/gtest.h>

#include "engine/assets/resources.h"
#include "text_fixture.h"

namespace {

using namespace Infos;
using korvane_test::TextFile;
using korvane_test::TextLine;

class TextSourcesTest : public korvane_test::TextTablesTest {
protected:
    // The problems the build reports for the sources written so far.
    std::vector<std::string> BuildProblems() {
        // The built records are dropped, since only the problems matter here.
        std::map<std::string, nlohmann::ordered_json> assets;
        std::vector<std::string> errors;
        // Makes sure that the folder exists even when no source was written or the last one was
        // removed.
        std::filesystem::create_directories(folder / "text");
        const bool built = BuildTextAssets(folder / "text", assets, errors);
        // The result and the list must agree: false exactly when there is at least one problem. It
        // is an EXPECT because ASSERT cannot be used in a function that returns a value.
        EXPECT_EQ(built, errors.empty());
        return errors;
    }
};

TEST_F(TextSourcesTest, MalformedSourcesFailTheBuild) {
    const std::string good = TextLine("OK", "OK");
    std::string header = TextFile({});
    // Takes off the line end so that the cases can put their own after the header.
    header.pop_back();
    struct Case {
        const char* name;
        std::string file;
        std::string content;
        // The start of the first message. Lines are counted with the header as 1, so the first row
        // is 2 and a key repeated in the third row is reported at 4. A full row has 20 cells, the
        // key and 19 languages: cutting at the last tab leaves 19, an extra cell makes 21, and a
        // blank line counts as 1.
        std::string problem;
    };
    // clang-format off
    const Case cases[] = {
        {"a byte-order mark", "UI_Text.Entities.tsv", "\xEF\xBB\xBF" + TextFile({good}),
         "UI_Text.Entities.tsv: starts with a byte-order mark"},
        {"carriage returns", "UI_Text.Entities.tsv", header + "\r\n" + good + "\r\n",
         "UI_Text.Entities.tsv: holds carriage returns (lines end with \\n only)"},
        {"an empty file", "UI_Text.Entities.tsv", "", "UI_Text.Entities.tsv: empty (the header is missing)"},
        {"languages out of order", "UI_Text.Entities.tsv",
         "key\tenglish\tkorean" + header.substr(header.find("\tjapanese")) + "\n",
         "UI_Text.Entities.tsv:1: the header must be the columns key korean english japanese"},
        {"the wrong key column", "UI_Filtering.tsv", TextFile({}, "key"),
         "UI_Filtering.tsv:1: the header must be the columns index korean"},
        {"a missing cell", "UI_Text.Entities.tsv", TextFile({good.substr(0, good.rfind('\t'))}),
         "UI_Text.Entities.tsv:2: 19 cells, expected 20"},
        {"a cell too many", "UI_Text.Entities.tsv", TextFile({good + "\textra"}),
         "UI_Text.Entities.tsv:2: 21 cells, expected 20"},
        {"a blank line", "UI_Text.Entities.tsv", TextFile({good, "", TextLine("CANCEL", "C")}),
         "UI_Text.Entities.tsv:3: 1 cells, expected 20"},
        {"an empty key", "UI_Text.Entities.tsv", TextFile({TextLine("", "x")}),
         "UI_Text.Entities.tsv:2: the key is empty"},
        {"an unknown key", "UI_Text.Entities.tsv", TextFile({TextLine("OKAY", "x")}),
         "UI_Text.Entities.tsv:2: \"OKAY\" is no key of UI_Text.Entities"},
        {"a key of another list", "UI_Text.Entities_MailTexts.tsv", TextFile({TextLine("OK", "x")}),
         "UI_Text.Entities_MailTexts.tsv:2: \"OK\" is no key of UI_Text.Entities_MailTexts"},
        {"a key twice", "UI_Text.Entities.tsv", TextFile({good, TextLine("CANCEL", "C"), good}),
         "UI_Text.Entities.tsv:4: the key OK appears again"},
        {"a part name twice", "UI_Item_Text.Entities_PartName.tsv",
         TextFile({TextLine("Gun", "a"), TextLine("Gun", "b")}),
         "UI_Item_Text.Entities_PartName.tsv:3: the key Gun appears again"},
        {"filter rows out of order", "UI_Filtering.tsv", TextFile({TextLine("0", "a"), TextLine("2", "b")}, "index"),
         "UI_Filtering.tsv:3: the row is numbered \"2\", expected 1"},
        {"a file of no list", "UI_Text.Entitie.tsv", TextFile({good}),
         "UI_Text.Entitie.tsv: belongs to no text table (a list's file is named <table>.<list>.tsv)"},
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The source of the case before would otherwise be built as well and could supply the
        // first problem.
        std::filesystem::remove_all(folder / "text");
        WriteSource(c.file, c.content);
        const std::vector<std::string> problems = BuildProblems();
        // The next line reads problems[0], so the test has to stop here if there is none.
        ASSERT_FALSE(problems.empty());
        // Only the beginning is compared, because a message may go on, as the header's does with
        // the remaining languages.
        EXPECT_EQ(problems[0].substr(0, c.problem.size()), c.problem) << testing::PrintToString(problems);
    }
}

TEST_F(TextSourcesTest, TheBuiltTablesHoldTheTextsAsWritten) {
    // Only the japanese column, the one the user reads, is given; the others hold ":" and their
    // language. The source has a backslash and an n as two characters, which the table turns into
    // a line break, while a backslash before a space stays.
    WriteSource("UI_Text.Entities.tsv", TextFile({TextLine("DAY", "", {{kJapanese, " day "}}),
                                                  TextLine("OK", "", {{kJapanese, "two\\nlines \\ kept"}}),
                                                  TextLine("CANCEL", "", {{kJapanese, ""}})}));
    WriteSource("UI_Filtering.tsv", TextFile({TextLine("0", "admin"), TextLine("1", "gm")}, "index"));
    // A name that does not end in .tsv is passed over, whereas a .tsv file that belongs to no list
    // is an error.
    WriteSource("README.md", "other files are left alone");
    BuildTables();

    UITextTool& tool = UITextTool::Get();
    EXPECT_EQ(tool.GetUIText(UIText::DAY), " day ") << "leading and trailing spaces are part of the text";
    EXPECT_EQ(tool.GetUIText(UIText::OK), "two\nlines \\ kept");
    EXPECT_EQ(tool.GetUIText(UIText::CANCEL), "") << "an empty cell is read as it is";
    // The second argument picks the language whatever the user's is. The english cell is filled,
    // so the empty japanese one above was not replaced by it.
    EXPECT_EQ(tool.GetUIText(UIText::CANCEL, 1), ":english");

    const UI_Filtering* filter = engine::Resources::Load<UI_Filtering>("Datas/UI_Filtering");
    ASSERT_NE(filter, nullptr);
    ASSERT_EQ(filter->Entities_Filtering.size(), 2u);
    EXPECT_EQ(filter->Entities_Filtering[1].GetText(), "gm:japanese");
    EXPECT_EQ(filter->Entities_Filtering[0].turkey, "admin:turkey");
}

TEST_F(TextSourcesTest, AbsentSourcesGiveEmptyTables) {
    // No source is written first, so the build sees an empty folder and must still give a record
    // for every table.
    BuildTables();
    for (const std::string& name : TextAssetNames())
        EXPECT_TRUE(std::filesystem::exists(folder / "resources/Datas" / (name + ".json"))) << name;
    UITextTool& tool = UITextTool::Get();
    EXPECT_TRUE(tool.valuePairs.empty());
    ASSERT_NE(tool.pilot_Text, nullptr);
    EXPECT_TRUE(tool.pilot_Text->Entities_Juin.empty());
    EXPECT_TRUE(TakeErrors().empty()) << "every table loads, empty";
}

// The shipped sources, built as the build builds them and read back by the game: every text of a list
// comes back from its look-up as the source writes it.
TEST_F(TextSourcesTest, TheShippedSourcesRoundTrip) {
    // The sources are only read from the tree. The records go into the test's temporary folder.
    const std::filesystem::path sources = korvane_test::SourceTree() / "content/text";
    std::map<std::string, nlohmann::ordered_json> assets;
    std::vector<std::string> errors;
    ASSERT_TRUE(BuildTextAssets(sources, assets, errors)) << testing::PrintToString(errors);
    for (const auto& [name, record] : assets)
        korvane_test::WriteFile(folder / "resources/Datas" / (name + ".json"), record.dump());
    UITextTool& tool = UITextTool::Get();

    for (const TextListSource& list : TextListSources()) {
        // A list without a source is built as an empty one, so there is nothing to compare.
        if (!std::filesystem::exists(sources / list.file)) continue;
        std::vector<TextSourceRow> rows;
        ASSERT_TRUE(ReadTextSource(sources / list.file, list, rows, errors));
        const std::string which = list.file;
        for (const TextSourceRow& row : rows) {
            for (int language = 0; language < UIText_Base::LanguageCount; ++language) {
                // The mail, option and filter look-ups below take no language, so it has to be set
                // before each of them.
                User().Language = static_cast<uint8_t>(language);
                const std::string& expected = row.texts[language];
                std::string found;
                if (which == "UI_Text.Entities.tsv") {
                    UIText key{};
                    // A key that did not parse would leave the value at zero and look up some
                    // other text.
                    ASSERT_TRUE(engine::ParseEnum(row.key, key));
                    found = tool.GetUIText(key, language);
                } else if (which == "UI_Text.Entities_MailTexts.tsv") {
                    UIText_Mail key{};
                    ASSERT_TRUE(engine::ParseEnum(row.key, key));
                    found = tool.valuePairs_MailTexts.at(key)->GetText();
                } else if (which == "UI_Option_Text.Entities.tsv") {
                    ItemOptionKey key{};
                    ASSERT_TRUE(engine::ParseEnum(row.key, key));
                    found = tool.GetUIText(key);
                } else if (which == "UI_Filtering.tsv") {
                    const UI_Filtering* filter = engine::Resources::Load<UI_Filtering>("Datas/UI_Filtering");
                    ASSERT_NE(filter, nullptr);
                    // The build accepts these rows only when they are numbered from 0 without
                    // gaps, so the key is also the index.
                    found = filter->Entities_Filtering.at(std::stoul(row.key)).GetText();
                } else {
                    continue;  // the other lists' look-ups are covered with the fixtures above
                }
                EXPECT_EQ(found, expected)
                    << which << ":" << row.line << " " << UIText_Base::LanguageNames()[language];
            }
        }
    }
}

}  // namespace
