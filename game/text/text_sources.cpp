/*
 * Turns the tab-separated text sources into JSON records and checks them on the way. Everything
 * runs on kLists, which ties a list to its asset, file, key column and key test. BuildTextAssets
 * goes through it asset by asset, lets ReadTextSource parse and check each file that exists,
 * writes the rows as JSON objects and then loads the finished record as a test. Problems are
 * appended to the caller's vector, and success means that the call added none, so one vector can
 * collect the problems of many calls.
 */
#include "game/text/text_sources.h"

#include <fstream>
#include <set>
#include <sstream>

#include "engine/assets/asset.h"
#include "engine/core/fields.h"
#include "game/data/data_enums.h"
#include "game/text/text_enums.h"
#include "game/text/ui_text_tables.h"

namespace Infos {
namespace {

// One instance per enum gives a plain function that fits TextListSource::isKey. Only ParseEnum's
// verdict counts; the parsed value is dropped.
template <class E>
bool IsName(std::string_view key) {
    E value{};
    return engine::ParseEnum(key, value);
}

// For lists whose keys are free names with no enum behind them: a misspelt key passes here, while
// a repeated one is still caught by ReadTextSource.
bool IsAnyName(std::string_view key) {
    return !key.empty();
}

// Lists of one asset must stay next to each other, because TextAssetNames compares only with the
// last name it added. The order here is also the field order of the built records. The last entry
// has no key field and no key test: a null keyField makes ReadTextSource take the numbered branch,
// which never calls isKey.
constexpr TextListSource kLists[] = {
    {"UI_Text", "Entities", "UI_Text.Entities.tsv", "key", "UITextKey", IsName<UIText>},
    {"UI_Text", "Entities_Title_Achevements", "UI_Text.Entities_Title_Achevements.tsv", "key", "UITextKey",
     IsName<AchievementsType>},
    {"UI_Text", "Entities_Sub_Achevements", "UI_Text.Entities_Sub_Achevements.tsv", "key", "UITextKey",
     IsName<AchievementsType>},
    {"UI_Text", "Entities_DailyMissions", "UI_Text.Entities_DailyMissions.tsv", "key", "UITextKey",
     IsName<DailyMissionType>},
    {"UI_Text", "Entities_MailTexts", "UI_Text.Entities_MailTexts.tsv", "key", "UITextKey",
     IsName<UIText_Mail>},
    {"UI_Option_Text", "Entities", "UI_Option_Text.Entities.tsv", "key", "optiontype", IsName<ItemOptionKey>},
    {"UI_Pilot_Text", "Entities_Juin", "UI_Pilot_Text.Entities_Juin.tsv", "key", "UIPilotText",
     IsName<UIPilotText>},
    {"UI_Pilot_Text", "Entities_Katie", "UI_Pilot_Text.Entities_Katie.tsv", "key", "UIPilotText",
     IsName<UIPilotText>},
    {"UI_Pilot_Text", "Entities_Lean", "UI_Pilot_Text.Entities_Lean.tsv", "key", "UIPilotText",
     IsName<UIPilotText>},
    {"UI_Pilot_Text", "Entities_Braken", "UI_Pilot_Text.Entities_Braken.tsv", "key", "UIPilotText",
     IsName<UIPilotText>},
    {"UI_Pilot_Text", "Entities_Nana", "UI_Pilot_Text.Entities_Nana.tsv", "key", "UIPilotText",
     IsName<UIPilotText>},
    {"UI_Pilot_Text", "Entities_Rabbit", "UI_Pilot_Text.Entities_Rabbit.tsv", "key", "UIPilotText",
     IsName<UIPilotText>},
    {"UI_Item_Text", "Entities_PartName", "UI_Item_Text.Entities_PartName.tsv", "key", "nameKey", IsAnyName},
    {"UI_Item_Text", "Entities_PartDesc", "UI_Item_Text.Entities_PartDesc.tsv", "key", "descKey",
     IsName<UIRoboPartDescKey>},
    {"UI_Item_Text", "Entities_UseItem", "UI_Item_Text.Entities_UseItem.tsv", "key", "useItemKey",
     IsName<UIUseItemKey>},
    {"UI_Skill_Text", "Entities_SkillName", "UI_Skill_Text.Entities_SkillName.tsv", "key", "skillName",
     IsAnyName},
    {"UI_Skill_Text", "Entities_SkillDesc", "UI_Skill_Text.Entities_SkillDesc.tsv", "key", "skillName",
     IsAnyName},
    {"UI_Filtering", "Entities_Filtering", "UI_Filtering.tsv", "index", nullptr, nullptr},
};

// Keeps empty cells, so n tabs give n + 1 cells: "a", tab, tab, "b" becomes "a", "" and "b". An
// empty line gives one empty cell, not none.
std::vector<std::string> SplitTabs(std::string_view line) {
    std::vector<std::string> cells;
    size_t start = 0;
    for (size_t tab = line.find('\t'); tab != std::string_view::npos; tab = line.find('\t', start)) {
        cells.emplace_back(line.substr(start, tab - start));
        start = tab + 1;
    }
    cells.emplace_back(line.substr(start));
    return cells;
}

}  // namespace

std::span<const TextListSource> TextListSources() {
    return kLists;
}

std::vector<std::string> TextAssetNames() {
    std::vector<std::string> names;
    // Skips a name equal to the one just added, so the five UI_Text entries in a row give a single
    // "UI_Text".
    for (const TextListSource& list : kLists)
        if (names.empty() || names.back() != list.asset) names.push_back(list.asset);
    return names;
}

std::string UnescapeText(std::string_view text) {
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        // The bound on i + 1 lets a backslash at the very end through as an ordinary character. A
        // backslash before anything but n is kept too.
        if (text[i] == '\\' && i + 1 < text.size() && text[i + 1] == 'n') {
            out += '\n';
            ++i;
        } else {
            out += text[i];
        }
    }
    return out;
}

bool ReadTextSource(const std::filesystem::path& file, const TextListSource& list,
                    std::vector<TextSourceRow>& rows, std::vector<std::string>& errors) {
    const std::string name = file.filename().string();
    const size_t errorsBefore = errors.size();
    std::ifstream in(file, std::ios::binary);
    std::ostringstream bytes;
    if (in) bytes << in.rdbuf();
    // Catches a file that did not open. An empty file sets the failure state on bytes, not on in,
    // so it passes here and is reported further down as lacking its header.
    if (!in) {
        errors.push_back(name + ": cannot read the file");
        return false;
    }
    std::string data = std::move(bytes).str();
    if (data.starts_with("\xEF\xBB\xBF")) {
        errors.push_back(name + ": starts with a byte-order mark");
        // Dropped so that the first header cell can still match and the rest of the file is
        // checked as well. It must happen before lines takes its views into data.
        data.erase(0, 3);
    }
    if (data.find('\r') != std::string::npos)
        errors.push_back(name + ": holds carriage returns (lines end with \\n only)");

    std::vector<std::string_view> lines;
    // A final line feed adds no extra line, since the loop ends once start reaches the size. A
    // blank line elsewhere is kept and fails the cell count below, which also keeps the reported
    // line numbers right.
    for (size_t start = 0; start < data.size();) {
        size_t end = data.find('\n', start);
        if (end == std::string::npos) end = data.size();
        lines.push_back(std::string_view(data).substr(start, end - start));
        start = end + 1;
    }
    if (lines.empty()) {
        errors.push_back(name + ": empty (the header is missing)");
        return false;
    }

    std::vector<std::string> header = {list.keyColumn};
    for (const char* language : UIText_Base::LanguageNames()) header.emplace_back(language);
    // Names and order must both match, because the texts are taken by position and not by column
    // name. Reading goes on after a mismatch so that row problems show up in the same run.
    if (SplitTabs(lines[0]) != header) {
        std::string expected;
        for (const std::string& h : header) expected += (expected.empty() ? "" : " ") + h;
        errors.push_back(name + ":1: the header must be the columns " + expected + ", tab separated");
    }

    std::set<std::string> seen;
    const bool numbered = list.keyField == nullptr;
    for (size_t i = 1; i < lines.size(); ++i) {
        const std::string where = name + ":" + std::to_string(i + 1) + ": ";
        std::vector<std::string> cells = SplitTabs(lines[i]);
        if (cells.size() != header.size()) {
            errors.push_back(where + std::to_string(cells.size()) + " cells, expected " +
                             std::to_string(header.size()));
            continue;
        }
        TextSourceRow row;
        row.line = static_cast<int>(i + 1);
        row.key = cells[0];
        if (numbered) {
            const std::string expected = std::to_string(rows.size());
            if (row.key != expected)
                errors.push_back(where + "the row is numbered \"" + row.key + "\", expected " + expected);
        } else if (row.key.empty()) {
            errors.push_back(where + "the key is empty");
        } else if (!list.isKey(row.key)) {
            // An unknown key is not entered in seen, so a second use of it is reported as unknown
            // again, not as a repeat.
            errors.push_back(where + "\"" + row.key + "\" is no key of " + list.asset + "." + list.list);
        } else if (!seen.insert(row.key).second) {
            errors.push_back(where + "the key " + row.key + " appears again");
        }
        // The cell count was checked above, so c + 1 stays within the row: cell 0 is the key and
        // cells 1 to 19 are the texts. A row with a bad key is still added.
        for (size_t c = 0; c < row.texts.size(); ++c) row.texts[c] = UnescapeText(cells[c + 1]);
        rows.push_back(std::move(row));
    }
    return errors.size() == errorsBefore;
}

bool BuildTextAssets(const std::filesystem::path& folder,
                     std::map<std::string, nlohmann::ordered_json>& assets,
                     std::vector<std::string>& errors) {
    namespace fs = std::filesystem;
    const size_t errorsBefore = errors.size();
    std::error_code ec;
    if (!fs::is_directory(folder, ec)) {
        errors.push_back(folder.string() + ": no such folder");
        return false;
    }
    std::set<std::string> known;
    // A misnamed source would otherwise go unnoticed, because its list would merely come out
    // empty.
    for (const TextListSource& list : kLists) known.insert(list.file);
    for (const fs::directory_entry& entry : fs::directory_iterator(folder, ec)) {
        const std::string name = entry.path().filename().string();
        if (entry.path().extension() == ".tsv" && !known.count(name))
            errors.push_back(name + ": belongs to no text table (a list's file is named <table>.<list>.tsv)");
    }

    for (const std::string& asset : TextAssetNames()) {
        nlohmann::ordered_json fields = nlohmann::ordered_json::object();
        for (const TextListSource& list : kLists) {
            if (asset != list.asset) continue;
            // Set before the file is looked for, so a list without a file still appears as an
            // empty array. The reference holds only for this pass: ordered_json keeps its members
            // in a vector, and adding the next list may move them.
            nlohmann::ordered_json& out = fields[list.list] = nlohmann::ordered_json::array();
            const fs::path file = folder / list.file;
            if (!fs::exists(file, ec)) continue;
            std::vector<TextSourceRow> rows;
            // The result can be ignored, since any problem has grown errors and the count at the
            // end turns that into false. Rows read before or despite a problem still go into the
            // record.
            ReadTextSource(file, list, rows, errors);
            for (const TextSourceRow& row : rows) {
                nlohmann::ordered_json record = nlohmann::ordered_json::object();
                for (size_t c = 0; c < row.texts.size(); ++c)
                    record[UIText_Base::LanguageNames()[c]] = row.texts[c];
                // Numbered rows store no key; their place in the array is their number.
                if (list.keyField) record[list.keyField] = row.key;
                out.push_back(std::move(record));
            }
        }
        nlohmann::ordered_json record = {{"record", asset}, {"fields", std::move(fields)}};
        // The game reads the record with the same loader; a table it cannot read is not shipped.
        if (!engine::DataAsset::FromJson(engine::Json::parse(record.dump()), asset))
            errors.push_back(asset + ": the built table does not load (see the errors above)");
        // Stored even when problems were found, so the caller must go by the return value before
        // using the map.
        assets[asset] = std::move(record);
    }
    return errors.size() == errorsBefore;
}

}  // namespace Infos
