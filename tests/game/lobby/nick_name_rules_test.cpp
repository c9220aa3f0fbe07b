// The nickname rules on the shipped word filter.
#include "game/lobby/nick_name_rules.h"

#include <gtest/gtest.h>

#include "engine/assets/resources.h"
#include "engine/core/application.h"
#include "game/text/ui_text_tables.h"
#include "support/engine_fixture.h"

namespace {

using Lobby::CheckNickName;
using Lobby::NickNameVerdict;

constexpr int kKorean = 0;
constexpr int kEnglish = 1;

class NickNameRulesTest : public korvane_test::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        saved_ = engine::Application::builtinResourcesPath();
        engine::Application::SetPaths(engine::Application::persistentDataPath(),
                                      engine::Application::temporaryCachePath(), KORVANE_RESOURCES_DIR);
        engine::Resources::UnloadAll();
        filter = engine::Resources::Load<Infos::UI_Filtering>("Datas/UI_Filtering");
        ASSERT_NE(filter, nullptr);
        ASSERT_FALSE(filter->Entities_Filtering.empty());
    }
    void TearDown() override {
        engine::Resources::UnloadAll();
        engine::Application::SetPaths(engine::Application::persistentDataPath(),
                                      engine::Application::temporaryCachePath(), saved_);
        EngineTest::TearDown();
    }
    const Infos::UI_Filtering* filter = nullptr;
    std::filesystem::path saved_;
};

TEST_F(NickNameRulesTest, EntriesInBothScreensAndLanguages) {
    struct Case {
        const char* typed;
        bool rename;
        int language;
        NickNameVerdict verdict;
        const char* stored;  // when accepted
    };
    const Case cases[] = {
        {"", false, kEnglish, NickNameVerdict::Empty, ""},
        {"a", false, kEnglish, NickNameVerdict::Length, ""},
        {"ab", false, kEnglish, NickNameVerdict::Accepted, "ab"},
        {"abcdefghij", false, kEnglish, NickNameVerdict::Accepted, "abcdefghij"},
        {"abcdefghijk", false, kEnglish, NickNameVerdict::Length, ""},
        // Ten syllables of three bytes each are ten units; a letter outside the basic plane counts two.
        {"가나다라마바사아자차", false, kKorean, NickNameVerdict::Accepted, "가나다라마바사아자차"},
        {"abcdefghi\xF0\x9F\x98\x80", false, kEnglish, NickNameVerdict::Length, ""},
        // A new name loses its spaces and is measured as stored; a rename keeps them and is refused.
        {"a b", false, kEnglish, NickNameVerdict::Accepted, "ab"},
        {"a b", true, kEnglish, NickNameVerdict::Whitespace, ""},
        {"a ", false, kEnglish, NickNameVerdict::Length, ""},
        {"a ", true, kEnglish, NickNameVerdict::Whitespace, ""},
        {"Rookie 7", false, kEnglish, NickNameVerdict::Accepted, "Rookie7"},
        {"ab", true, kEnglish, NickNameVerdict::Accepted, "ab"},
        // Other white space is never dropped: a tab, an ideographic space.
        {"a\tb", false, kEnglish, NickNameVerdict::Whitespace, ""},
        {"a\xE3\x80\x80" "b", false, kKorean, NickNameVerdict::Whitespace, ""},
        {"a\xC2\xA0" "b", false, kEnglish, NickNameVerdict::Whitespace, ""},
        {"a|b", false, kEnglish, NickNameVerdict::Symbol, ""},
        {"a!", false, kEnglish, NickNameVerdict::Symbol, ""},
        {"ab{}", true, kEnglish, NickNameVerdict::Symbol, ""},
        // Lone letters of the Korean alphabet, first and last of the range, against whole syllables.
        {"ㅋㅋ", false, kKorean, NickNameVerdict::LoneJamo, ""},
        {"가ㄱ", false, kKorean, NickNameVerdict::LoneJamo, ""},
        {"가ㅣ", false, kKorean, NickNameVerdict::LoneJamo, ""},
        {"가나", false, kKorean, NickNameVerdict::Accepted, "가나"},
        // A banned word counts only in the player's language, also once the spaces are gone.
        {"xadminx", false, kEnglish, NickNameVerdict::Banned, ""},
        {"xadminx", false, kKorean, NickNameVerdict::Accepted, "xadminx"},
        {"ad min", false, kEnglish, NickNameVerdict::Banned, ""},
        {"운영자1", false, kKorean, NickNameVerdict::Banned, ""},
        {"운영자1", false, kEnglish, NickNameVerdict::Accepted, "운영자1"},
        // Malformed bytes are letters of their own, never a way past the rules.
        {"\xFF\xFE", false, kEnglish, NickNameVerdict::Accepted, "\xEF\xBF\xBD\xEF\xBF\xBD"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string("'") + c.typed + "'" + (c.rename ? " rename" : "") + " language " +
                     std::to_string(c.language));
        const Lobby::NickNameCheck check = CheckNickName(c.typed, c.rename, filter->Entities_Filtering, c.language);
        EXPECT_EQ(check.verdict, c.verdict);
        EXPECT_EQ(check.name, c.stored);
        EXPECT_EQ(check.bannedWord.empty(), c.verdict != NickNameVerdict::Banned);
    }
}

TEST_F(NickNameRulesTest, ALanguageOutsideTheTableBansNothing) {
    EXPECT_TRUE(CheckNickName("admin", false, filter->Entities_Filtering, 19).accepted());
    EXPECT_TRUE(CheckNickName("admin", false, filter->Entities_Filtering, -1).accepted());
}

}  // namespace
