#pragma once
// The readable sources of the text tables: one tab-separated UTF-8 file per list in content/text/
// (content/text/README.md). The build (tools/textbuild) turns them into the table records of the
// built-in resources, "Datas/<asset>.json"; the content checks read them with the same reader.
//
// A source's first line is the header: the key column ("key", or "index" for rows numbered 0, 1, 2, ...),
// then the 19 language columns in language-index order. Every other line is a key and 19 texts, tab
// separated. "\n" written as two characters is a line break.
#include <array>
#include <filesystem>
#include <map>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "game/text/ui_text_base.h"

namespace Infos {

// One list of a text table and the file it is written in.
struct TextListSource {
    const char* asset;                    // the table's record type and asset name: "UI_Text"
    const char* list;                     // "Entities"
    const char* file;                     // "UI_Text.Entities.tsv"
    const char* keyColumn;                // "key", or "index" for numbered rows
    const char* keyField;                 // the row's key field ("UITextKey"); nullptr for numbered rows
    bool (*isKey)(std::string_view key);  // whether a key names a row of this list
};

// Every list, grouped by table in the tables' field order.
std::span<const TextListSource> TextListSources();
// The tables, in order: UI_Text, UI_Option_Text, UI_Pilot_Text, UI_Item_Text, UI_Skill_Text, UI_Filtering.
std::vector<std::string> TextAssetNames();

struct TextSourceRow {
    int line = 0;  // in the file, from 1
    std::string key;
    std::array<std::string, UIText_Base::LanguageCount> texts;  // line breaks already turned back
};

// Reads one list's source. False, with the problems appended as "file:line: what", when the file cannot
// be read or is no well-formed table: a byte-order mark or carriage return, a header other than the key
// column and the 19 languages, a line without 20 cells, an empty or unknown key, a key met twice,
// numbered rows out of order. Empty texts are read as they are (the content checks report them).
bool ReadTextSource(const std::filesystem::path& file, const TextListSource& list,
                    std::vector<TextSourceRow>& rows, std::vector<std::string>& errors);

// "\n" (two characters) becomes a line break.
std::string UnescapeText(std::string_view text);

// The record of every table built from the sources in folder, by asset name ({"record": "UI_Text",
// "fields": {...}}, rows in file order). A list without its file is empty. False, with the problems
// appended, when a source is malformed, a ".tsv" file in the folder belongs to no list, or a built
// record does not load as its table.
bool BuildTextAssets(const std::filesystem::path& folder,
                     std::map<std::string, nlohmann::ordered_json>& assets, std::vector<std::string>& errors);

}  // namespace Infos
