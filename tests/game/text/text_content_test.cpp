// The shipped texts (content/text/): every key the game looks up has a text in all 19 languages, and
// the languages of a row agree on their placeholders and rich-text tags.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <fstream>
#include <set>
#include <sstream>

#include "game/text/ui_notice_text.h"
#include "text_fixture.h"

namespace Infos {
// Test names and messages show the list's file.
inline void PrintTo(const TextListSource& list, std::ostream* os) {
    *os << list.file;
}
}  // namespace Infos

namespace {

using namespace Infos;
namespace fs = std::filesystem;

// Taken from the source tree, so the result does not depend on the working directory.
fs::path ContentFolder() {
    return korvane_test::SourceTree() / "content";
}

// The enumeration has to be spelled out at the call, as in NamesOf<UIText>, since it cannot be
// deduced from a lambda. The lambda becomes a plain function pointer, so it cannot capture
// anything.
template <class E>
std::set<std::string> NamesOf(bool (*wanted)(E)) {
    std::set<std::string> names;
    for (const auto& [name, value] : EnumEntries(E{}))
        if (wanted(value)) names.insert(name);
    return names;
}

// The "fields" of a table record of the bundle "local" ("Datas/Local/<asset>.json"); none when it is not
// there yet.
std::optional<nlohmann::json> LocalTable(const std::string& asset) {
    std::ifstream in(ContentFolder() / "bundles/local/Datas/Local" / (asset + ".json"), std::ios::binary);
    // A missing file, text that is no JSON and a record without "fields" all give the same empty
    // result, and callers report each of them as definitions that are not there.
    if (!in) return std::nullopt;
    std::stringstream text;
    text << in.rdbuf();
    // With false as the last argument a syntax error gives a discarded value instead of an
    // exception, and the is_object check below turns that away.
    nlohmann::json json = nlohmann::json::parse(text.str(), nullptr, false);
    if (!json.is_object() || !json.contains("fields")) return std::nullopt;
    return json["fields"];
}

// The keys the game looks the list's rows up by; none when they cannot be told (problem says why).
std::optional<std::set<std::string>> KeysOf(const TextListSource& list, std::string& problem) {
    // An empty optional and an empty set mean different things to the caller: the first is
    // reported as a problem and skips the key checks, the second says that no key is required.
    const std::string file = list.file;
    if (file == "UI_Text.Entities.tsv") return NamesOf<UIText>([](UIText k) { return k != UIText::END; });
    if (file == "UI_Text.Entities_MailTexts.tsv")
        return NamesOf<UIText_Mail>([](UIText_Mail k) { return k != UIText_Mail::END; });
    // Both achievement lists use one enumeration, so every achievement needs a row in each.
    if (file == "UI_Text.Entities_Title_Achevements.tsv" || file == "UI_Text.Entities_Sub_Achevements.tsv")
        return NamesOf<AchievementsType>([](AchievementsType k) { return k != AchievementsType::End; });
    if (file == "UI_Text.Entities_DailyMissions.tsv")
        return NamesOf<DailyMissionType>([](DailyMissionType) { return true; });
    if (file == "UI_Option_Text.Entities.tsv")  // the options a part shows: the stat options, not the markers
        return NamesOf<ItemOptionKey>([](ItemOptionKey k) {
            // This goes by the numeric order of the enumeration: everything up to and including
            // PartOptionStart is left out. Moving an entry across that marker changes which rows
            // are required.
            return k > ItemOptionKey::PartOptionStart && k != ItemOptionKey::PartOption_SpecialStart &&
                   k != ItemOptionKey::End;
        });
    // Every list of this table shares one key set, so each must hold all of its keys.
    if (file.starts_with("UI_Pilot_Text."))
        return NamesOf<UIPilotText>([](UIPilotText k) { return k != UIPilotText::End; });
    if (file == "UI_Item_Text.Entities_PartDesc.tsv")
        return NamesOf<UIRoboPartDescKey>([](UIRoboPartDescKey k) { return k != UIRoboPartDescKey::End; });
    if (file == "UI_Item_Text.Entities_UseItem.tsv")
        return NamesOf<UIUseItemKey>(
            [](UIUseItemKey) { return true; });  // None too: a definition may hold it
    if (file == "UI_Item_Text.Entities_PartName.tsv") {
        const std::optional<nlohmann::json> parts = LocalTable("RoboPartInfos");
        if (!parts) {
            problem =
                "the part definitions (Datas/Local/RoboPartInfos of the bundle local) are not there to name "
                "the parts";
            return std::nullopt;
        }
        std::set<std::string> names;
        // A record without the array gives an empty set, and then every row of the file is
        // reported as not looked up. A part without an itemName adds an empty key, which is
        // reported as having no row.
        for (const nlohmann::json& part : parts->value("roboPart_Infos", nlohmann::json::array()))
            names.insert(part.value("itemName", ""));
        return names;
    }
    if (file == "UI_Skill_Text.Entities_SkillName.tsv" || file == "UI_Skill_Text.Entities_SkillDesc.tsv") {
        const std::optional<nlohmann::json> skills = LocalTable("SkillInfos");
        if (!skills) {
            problem =
                "the skill definitions (Datas/Local/SkillInfos of the bundle local) are not there to name "
                "the skills";
            return std::nullopt;
        }
        std::set<std::string> names;  // the skill system gives texts to the implemented skills
        // A skill without the flag counts as implemented. One that has it set is left out, so a
        // text written for it is reported as not looked up.
        for (const nlohmann::json& skill : skills->value("infos", nlohmann::json::array()))
            if (!skill.value("Unimplemented", false)) names.insert(skill.value("skillName", ""));
        return names;
    }
    // A keyed list that no branch above names also ends here, and then each of its rows is
    // reported as not looked up. A new keyed list needs a branch of its own.
    return std::set<std::string>();  // numbered rows: no keys
}

// Format placeholders ("{0}", "{1:n0}", "{0,5}"; "{{" and "}}" are literal braces), sorted.
std::vector<std::string> Placeholders(const std::string& text) {
    std::vector<std::string> found;
    for (size_t i = 0; i < text.size(); ++i) {
        // Pairs are skipped before a placeholder is looked for, so "{{0}}" gives nothing and
        // "{{{0}}}" gives "{0}". At the last character compare sees only one character and cannot
        // match.
        if (text.compare(i, 2, "{{") == 0 || text.compare(i, 2, "}}") == 0) {
            ++i;
        } else if (text[i] == '{' && i + 1 < text.size() &&
                   std::isdigit(static_cast<unsigned char>(text[i + 1]))) {
            // Without a closing brace the rest of the text is taken as the placeholder and the
            // scan ends, so "{0" in one language differs from "{0}" in another.
            const size_t end = text.find('}', i);
            found.push_back(text.substr(i, end == std::string::npos ? std::string::npos : end - i + 1));
            if (end == std::string::npos) break;
            i = end;
        }
    }
    // Languages may put the placeholders in a different order. Sorted, only which ones there are
    // and how often each occurs is compared.
    std::sort(found.begin(), found.end());
    return found;
}

// Rich-text tags ("<b>", "</color>", "<color=#FFD700>"), sorted.
std::vector<std::string> Tags(const std::string& text) {
    std::vector<std::string> found;
    // The search goes on from the character after the "<" and not from the end of the tag, so a
    // stray "<" does not hide a tag behind it: "a < <b>" still gives "<b>".
    for (size_t i = text.find('<'); i != std::string::npos; i = text.find('<', i + 1)) {
        size_t j = i + 1;
        if (j < text.size() && text[j] == '/') ++j;
        const size_t letters = j;
        while (j < text.size() && std::isalpha(static_cast<unsigned char>(text[j]))) ++j;
        // Without a letter after the "<" or "</" it is ordinary text, as in "<3".
        if (j == letters || j >= text.size()) continue;
        // The value is part of the recorded tag, so two languages with different colours differ.
        // If another "<" comes before the ">", the tag was never closed and is not recorded.
        if (text[j] == '=') j = text.find_first_of("<>", j);
        if (j != std::string::npos && text[j] == '>') found.push_back(text.substr(i, j - i + 1));
    }
    std::sort(found.begin(), found.end());
    return found;
}

std::string Joined(const std::vector<std::string>& items) {
    std::string out;
    for (const std::string& item : items) out += (out.empty() ? "" : " ") + item;
    return "[" + out + "]";
}

// Each list is a parameter, so each source file passes or fails as a test of its own.
class TextContentTest : public ::testing::TestWithParam<TextListSource> {};

TEST_P(TextContentTest, EveryKeyHasATextInEveryLanguage) {
    const TextListSource& list = GetParam();
    const fs::path file = ContentFolder() / "text" / list.file;
    ASSERT_TRUE(fs::exists(file)) << list.file << ": missing (the list " << list.asset << "." << list.list
                                  << " is empty)";
    std::vector<TextSourceRow> rows;
    std::vector<std::string> problems;
    // Problems in the file's format go into the same list as those found below. The result is not
    // used, so the rows that were read are still checked.
    ReadTextSource(file, list, rows, problems);

    std::string unknown;
    const std::optional<std::set<std::string>> keys = KeysOf(list, unknown);
    if (!keys) problems.push_back(list.file + std::string(": ") + unknown);
    std::set<std::string> written;
    for (const TextSourceRow& row : rows) written.insert(row.key);
    if (keys) {
        for (const std::string& key : *keys)
            if (!written.count(key)) problems.push_back(list.file + std::string(": no row for ") + key);
        // Numbered lists have no keyField and an empty key set, so without this condition each of
        // their rows would be reported.
        if (list.keyField)
            for (const TextSourceRow& row : rows)
                if (!keys->count(row.key))
                    problems.push_back(list.file + std::string(":") + std::to_string(row.line) + ": " +
                                       row.key + " is not looked up by the game");
    }
    // With no keys to ask for, this is what notices a numbered list that holds only its header.
    if (!list.keyField && rows.empty()) problems.push_back(list.file + std::string(": no rows"));

    const auto& languages = UIText_Base::LanguageNames();
    for (const TextSourceRow& row : rows) {
        const std::string where =
            list.file + std::string(":") + std::to_string(row.line) + " " + row.key + ": ";
        // Column 1 is english, the language that all the others are measured against.
        const std::vector<std::string> placeholders = Placeholders(row.texts[1]);
        const std::vector<std::string> tags = Tags(row.texts[1]);
        for (int c = 0; c < UIText_Base::LanguageCount; ++c) {
            const std::string& text = row.texts[c];
            // An empty text and one made only of spaces both count as missing.
            if (text.find_first_not_of(" ") == std::string::npos)
                problems.push_back(where + "no text in " + languages[c]);
            if (Placeholders(text) != placeholders)
                problems.push_back(where + "the placeholders of " + languages[c] + " " +
                                   Joined(Placeholders(text)) + " differ from english " +
                                   Joined(placeholders));
            if (Tags(text) != tags)
                problems.push_back(where + "the tags of " + languages[c] + " " + Joined(Tags(text)) +
                                   " differ from english " + Joined(tags));
        }
    }
    // Everything found in the file is reported in one failure, so a single run shows all that is
    // left to do.
    std::string report;
    for (const std::string& p : problems) report += "\n  " + p;
    EXPECT_TRUE(problems.empty()) << problems.size() << " problems:" << report;
}

INSTANTIATE_TEST_SUITE_P(Lists, TextContentTest,
                         ::testing::ValuesIn(TextListSources().begin(), TextListSources().end()),
                         [](const ::testing::TestParamInfo<TextListSource>& info) {
                             // Test names may hold only letters, digits and underscores. The
                             // extension is cut at the last dot and the remaining dots are
                             // replaced: "UI_Text.Entities_MailTexts.tsv" becomes
                             // "UI_Text_Entities_MailTexts".
                             std::string name = info.param.file;
                             name = name.substr(0, name.rfind('.'));
                             std::replace(name.begin(), name.end(), '.', '_');
                             return name;
                         });

// The notices are backend data (the game-wide value "UI_NoticeText"): every notice reads as a title and a
// content in every language.
class NoticeContentTest : public korvane_test::TextTablesTest {};

TEST_F(NoticeContentTest, EveryNoticeHasATitleAndContentInEveryLanguage) {
    std::ifstream in(ContentFolder() / "backend/game_data/UI_NoticeText.txt", std::ios::binary);
    ASSERT_TRUE(in) << "content/backend/game_data/UI_NoticeText.txt is missing";
    std::stringstream text;
    text << in.rdbuf();
    const nlohmann::json value = nlohmann::json::parse(text.str(), nullptr, false);
    // Text that cannot be parsed fails here too, since a discarded value is no array.
    ASSERT_TRUE(value.is_array()) << "the notice value is no JSON array";

    UI_NoticeText notices;
    engine::LoadContext ctx("UI_NoticeText");
    ASSERT_TRUE(engine::FieldCodec<std::vector<UIText_Notice_Entity>>::Load(
        value, notices.Entities_NoticeInfos, ctx));
    // An empty list would let the loops below pass without checking anything.
    ASSERT_FALSE(notices.Entities_NoticeInfos.empty());
    for (int language = 0; language < UIText_Base::LanguageCount; ++language) {
        SCOPED_TRACE(UIText_Base::LanguageNames()[language]);
        // GetNoticeElements takes no language and goes by the user's, so this has to be set before
        // the call.
        User().Language = static_cast<uint8_t>(language);
        const std::vector<NoticeElement> elements = notices.GetNoticeElements();
        // No notice may drop out in one of the languages.
        EXPECT_EQ(elements.size(), notices.Entities_NoticeInfos.size());
        for (const NoticeElement& element : elements) {
            EXPECT_FALSE(element.dateText.empty());
            EXPECT_FALSE(element.titleText.empty()) << element.dateText;
            EXPECT_FALSE(element.contentText.empty()) << element.dateText;
        }
    }
    // Called once after the loop, this covers the errors logged for all the languages.
    EXPECT_TRUE(TakeErrors().empty());
    EXPECT_EQ(ctx.errorCount(), 0);
    // The current patch note ("PatchNoteIdx") is one of the notices, and no notice is newer than it.
    std::ifstream patchNote(ContentFolder() / "backend/game_data/PatchNoteIdx.txt");
    int current = 0;
    ASSERT_TRUE(patchNote >> current) << "PatchNoteIdx.txt holds no number";
    int newest = 0;
    bool found = false;
    for (const UIText_Notice_Entity& row : notices.Entities_NoticeInfos) {
        newest = std::max(newest, row.idx);
        found = found || row.idx == current;
    }
    // Both checks are needed. With notices 3, 4 and 5, a current number of 4 is found but is not
    // the newest, and 6 is not found at all.
    EXPECT_TRUE(found) << "no notice " << current;
    EXPECT_EQ(newest, current);
}

}  // namespace
