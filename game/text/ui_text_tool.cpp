/*
 * Turns text keys into strings through dictionaries that Init fills from the text tables; the rows
 * stay in the assets and the dictionaries only point at them. Get creates the one instance and
 * runs Init, which also installs hooks in DataTexts that lead back through Get. A look-up first
 * finds the row by key and then the column by language, so a missing row and a missing column can
 * give different results. Pilot texts have no dictionary: their lists are searched at each call.
 * Release drops the instance and the hooks together.
 */
#include "game/text/ui_text_tool.h"

#include "engine/assets/resources.h"
#include "engine/core/log.h"
#include "engine/core/text_format.h"
#include "game/account/player_info.h"
#include "game/data/data_texts.h"
#include "game/data/table_support.h"
#include "game/text/text.h"

using namespace Infos;

namespace {

// Adds every row of a list under its key; a key met again keeps the first row.
template <class Key, class Row, class GetKey>
void AddRows(std::unordered_map<Key, const Row*>& dictionary, const std::vector<Row>& rows, GetKey getKey,
             const std::string& list) {
    // The row is taken by reference because its address is stored; a copy would leave the
    // dictionary with a dangling pointer.
    for (const Row& row : rows) {
        const Key key = getKey(row);
        // emplace leaves an existing entry alone and reports false. With one key in rows 0 and 3,
        // row 0 stays in the dictionary and row 3 is only logged.
        if (!dictionary.emplace(key, &row).second) {
            std::string name;
            // Decided at compile time, since an enum key needs NameOf while a string key is its
            // own name; an ordinary if would have to compile both assignments for each key type.
            if constexpr (std::is_enum_v<Key>)
                name = NameOf(key);
            else
                name = key;
            engine::Debug::LogError(list + ": the key " + name + " appears again; the first row keeps it");
        }
    }
}

// Returns null for a missing table, and callers must allow for it: Init skips that table's rows
// and goes on with the next, and GetPilotText tests the pointer.
template <class Asset>
const Asset* LoadTable(const char* path) {
    const Asset* asset = engine::Resources::Load<Asset>(path);
    if (!asset) engine::Debug::LogError(std::string(path) + ": no such text table; its texts stay empty");
    return asset;
}

// Gives null for an unknown key without adding an entry, as operator[] would. The return type
// comes from the map, so callers get the exact row type.
template <class Map, class Key>
auto FindRow(const Map& dictionary, const Key& key) -> typename Map::mapped_type {
    auto it = dictionary.find(key);
    return it == dictionary.end() ? nullptr : it->second;
}

}  // namespace

UITextTool::LanguageIndex UITextTool::languageIndex = &UITextTool::AccountLanguageIndex;

std::optional<int> UITextTool::AccountLanguageIndex() {
    // The record can be absent, so it is tested before Language is read. The index is passed on
    // without a range check.
    const std::unique_ptr<User>& user = PlayerInfo::Get().user;
    if (!user) return std::nullopt;
    return user->Language;
}

std::optional<int> UITextTool::PlayerLanguage() {
    // An unset function and one that returns none end the same way. The test below is on the
    // optional, not on the number, so language 0 counts as present.
    std::optional<int> language = languageIndex ? languageIndex() : std::nullopt;
    if (!language) engine::Debug::LogError("Local");
    return language;
}

UITextTool& UITextTool::Get() {
    if (!instance) {
        // The instance is stored before Init runs, so a call to Get during Init finds it and does
        // not start a second load.
        instance = std::make_unique<UITextTool>();
        instance->Init();
    }
    return *instance;
}

void UITextTool::Release() {
    // The hooks must go as well: each of them calls Get, so one left in place would create and
    // load a new instance at its next use.
    instance.reset();
    DataTexts& hooks = DataTexts::Get();
    hooks.GetUIRoboPartNameText = nullptr;
    hooks.GetUIRoboPartDescText = nullptr;
    hooks.GetUIUseItemTextEntity = nullptr;
    hooks.GetOptionFormat = nullptr;
}

// The dictionaries are not cleared first, so a second run on the same instance would log the keys
// already present as repeats.
void UITextTool::Init() {
    if (const UI_Text* texts = LoadTable<UI_Text>("Datas/UI_Text")) {
        AddRows(
            valuePairs, texts->Entities, [](const auto& row) { return row.UITextKey; }, "UI_Text.Entities");
        AddRows(
            valuePairs_MailTexts, texts->Entities_MailTexts, [](const auto& row) { return row.UITextKey; },
            "UI_Text.Entities_MailTexts");
        // Titles and subtitles use the same keys, so each list needs its own dictionary.
        AddRows(
            valuePairs_TitleAchievements, texts->Entities_Title_Achevements,
            [](const auto& row) { return row.UITextKey; }, "UI_Text.Entities_Title_Achevements");
        AddRows(
            valuePairs_SubAchievements, texts->Entities_Sub_Achevements,
            [](const auto& row) { return row.UITextKey; }, "UI_Text.Entities_Sub_Achevements");
        AddRows(
            valuePairs_DailyMissions, texts->Entities_DailyMissions,
            [](const auto& row) { return row.UITextKey; }, "UI_Text.Entities_DailyMissions");
    }
    if (const UI_Option_Text* options = LoadTable<UI_Option_Text>("Datas/UI_Option_Text"))
        AddRows(
            valuePairs_Options, options->Entities, [](const auto& row) { return row.optiontype; },
            "UI_Option_Text.Entities");
    // Kept as the whole asset, because a UIPilotText key alone does not say which pilot's list is
    // meant. Stays null when the table is missing.
    pilot_Text = LoadTable<UI_Pilot_Text>("Datas/UI_Pilot_Text");
    if (const UI_Item_Text* items = LoadTable<UI_Item_Text>("Datas/UI_Item_Text")) {
        AddRows(
            valuePairs_RoboPart_Names, items->Entities_PartName, [](const auto& row) { return row.nameKey; },
            "UI_Item_Text.Entities_PartName");
        AddRows(
            valuePairs_RoboPart_Descs, items->Entities_PartDesc, [](const auto& row) { return row.descKey; },
            "UI_Item_Text.Entities_PartDesc");
        AddRows(
            valuePairs_UseItems, items->Entities_UseItem, [](const auto& row) { return row.useItemKey; },
            "UI_Item_Text.Entities_UseItem");
    }
    if (const UI_Skill_Text* skills = LoadTable<UI_Skill_Text>("Datas/UI_Skill_Text")) {
        AddRows(
            valuePairs_SkillNames, skills->Entities_SkillName, [](const auto& row) { return row.skillName; },
            "UI_Skill_Text.Entities_SkillName");
        AddRows(
            valuePairs_SkillDescs, skills->Entities_SkillDesc, [](const auto& row) { return row.skillName; },
            "UI_Skill_Text.Entities_SkillDesc");
    }

    DataTexts& hooks = DataTexts::Get();
    // The lambdas capture nothing and ask Get at each call, so they hold no pointer to an instance
    // that Release may destroy. The two part hooks log a missing key; the use-item hook returns
    // null silently.
    hooks.GetUIRoboPartNameText = [](const std::string& itemName) -> const UIText_Base* {
        return UITextTool::Get().GetUIRoboPartNameText(itemName);
    };
    hooks.GetUIRoboPartDescText = [](UIRoboPartDescKey key) -> const UIText_Base* {
        return UITextTool::Get().GetUIRoboPartDescText(key);
    };
    hooks.GetUIUseItemTextEntity = [](UIUseItemKey key) -> const UIText_Base* {
        return UITextTool::Get().GetUIUseItemTextEntity(key);
    };
    // Unlike the three hooks above, which give rows, this one gives a string already in the
    // current language. A caller that stores it will not follow a later change of language.
    hooks.GetOptionFormat = [](ItemOptionKey key) { return UITextTool::Get().GetUIText(key); };
}

// ---- interface texts ----

std::string UITextTool::GetUIText(UIText key, int language) {
    const UIText_Entity* row = FindRow(valuePairs, key);
    if (!row) {
        engine::Debug::LogError(NameOf(key));
        return "";
    }
    // Column gives null for an index it does not have. The text is returned as a copy, so it does
    // not depend on the table afterwards.
    const std::string* text = row->Column(language);
    return text ? *text : "";
}

std::string UITextTool::GetUIText(UIText key, const Text* txt) {
    const UIText_Entity* row = FindRow(valuePairs, key);
    if (!row) {
        engine::Debug::LogError(NameOf(key));
        // txt is null by default, hence the test; it is read only after a miss, and the result is
        // never written into it.
        if (txt) engine::Debug::LogError("None UIText Key : " + txt->text);
        return "";
    }
    return row->GetText();
}

std::string UITextTool::GetUIText(ItemOptionKey key) {
    const UIText_Option_Entity* row = FindRow(valuePairs_Options, key);
    if (!row) {
        engine::Debug::LogError(NameOf(key) + " 없음");
        return "";
    }
    return row->GetText();
}

std::string UITextTool::GetRarityText(RoboPartRarity rarity) {
    const int value = static_cast<int>(rarity);
    // The range is tested before the addition below, which could otherwise land on an unrelated
    // key.
    if (value < 0 || value > static_cast<int>(RoboPartRarity::Legend)) return GetUIText(UIText::CRI);
    // Works only while the rank keys in UIText follow NORMAL_RANK without gaps, in the order of
    // the rarities: value 2 gives the second key after NORMAL_RANK.
    return GetUIText(static_cast<UIText>(static_cast<int>(UIText::NORMAL_RANK) + value));
}

std::string UITextTool::GetStatText(StatType statType) {
    UIText key = UIText::CRI;
    switch (statType) {
        case StatType::Critical:
            key = UIText::CRI;
            break;
        case StatType::CriticalDamage:
            key = UIText::CRI_DMG;
            break;
        case StatType::Def_ranged:
            key = UIText::DEF_RANGED;
            break;
        case StatType::Evasion:
            key = UIText::EVASION;
            break;
        case StatType::Move_spd:
            key = UIText::MOVE_SPD;
            break;
        // Full_hp and Hp share one text, so the two cannot be told apart on screen by it.
        case StatType::Full_hp:
            key = UIText::HP;
            break;
        case StatType::Hp:
            key = UIText::HP;
            break;
        case StatType::Atk:
            key = UIText::ATK;
            break;
        case StatType::Atk_spd:
            key = UIText::ATK_SPD;
            break;
        case StatType::Recovery:
            key = UIText::RECOVERY;
            break;
        case StatType::Def_melee:
            key = UIText::DEF_MELEE;
            break;
        case StatType::Recovery_and_lv_up:
            key = UIText::LVUP_RECOVERY;
            break;
        case StatType::Buff_parts:
            key = UIText::PART_UP;
            break;
        default:
            break;
    }
    return GetUIText(key);
}

std::string UITextTool::GetElementText(ElementType elementType) {
    // There is no default label, so a compiler that warns of unhandled enumerators can point out a
    // new element. A value without a case reaches the empty string at the end, with nothing
    // logged.
    switch (elementType) {
        case ElementType::None:
            return GetUIText(UIText::ELEMENT_NONE);
        case ElementType::Fire:
            return GetUIText(UIText::ELEMENT_FIRE);
        case ElementType::Ice:
            return GetUIText(UIText::ELEMENT_ICE);
        // Key and element names differ here: Lighting takes ELEMENT_BOLT and Dark takes
        // ELEMENT_TOXIC.
        case ElementType::Lighting:
            return GetUIText(UIText::ELEMENT_BOLT);
        case ElementType::Dark:
            return GetUIText(UIText::ELEMENT_TOXIC);
        case ElementType::FireLighting:
            return GetUIText(UIText::ELEMENT_FIRELIGHTING);
    }
    return "";
}

std::string UITextTool::GetTierText(int tierRank) {
    // Each rank names its key, so the tier keys need not be consecutive as the rarity keys must.
    // Ranks such as -1 or 5 give the empty string without a log line.
    switch (tierRank) {
        case 0:
            return GetUIText(UIText::GB_BRONE_TIER);
        case 1:
            return GetUIText(UIText::GB_SLVER_TIER);
        case 2:
            return GetUIText(UIText::GB_GOLD_TIER);
        case 3:
            return GetUIText(UIText::GB_PLE_TIER);
        case 4:
            return GetUIText(UIText::GB_DIA_TIER);
        default:
            return "";
    }
}

// ---- pilots ----

std::string UITextTool::GetPilotText(const std::string& pilotName, UIPilotText key) {
    static const std::string kEmpty = "EmptyText";
    if (!pilot_Text) return kEmpty;
    const std::vector<UIPilotText_Entity>* list = nullptr;
    // The comparison is exact, including case: "juin" matches no branch and gives "EmptyText".
    if (pilotName == "Juin")
        list = &pilot_Text->Entities_Juin;
    else if (pilotName == "Katie")
        list = &pilot_Text->Entities_Katie;
    else if (pilotName == "Lean")
        list = &pilot_Text->Entities_Lean;
    else if (pilotName == "Braken")
        list = &pilot_Text->Entities_Braken;
    else if (pilotName == "Rabbit")
        list = &pilot_Text->Entities_Rabbit;
    else if (pilotName == "Nana")
        list = &pilot_Text->Entities_Nana;
    else
        return kEmpty;
    // Goes through the list at each call. An unknown pilot or a missing row is not logged.
    const UIPilotText_Entity* row =
        FindFirst(*list, [key](const UIPilotText_Entity& r) { return r.UIPilotText == key; });
    if (!row) return kEmpty;
    const std::optional<int> language = PlayerLanguage();
    const std::string* text = language ? row->Column(*language) : nullptr;
    // A column that exists but is empty is returned as it is, not replaced with "EmptyText".
    return text ? *text : kEmpty;
}

// ---- items and skills ----

const UIText_UseItem_Entity* UITextTool::GetUIUseItemTextEntity(UIUseItemKey key) {
    // Does not log a miss, unlike the row look-ups for parts and skills below.
    return FindRow(valuePairs_UseItems, key);
}

std::string UITextTool::GetUIUseItemText(UIUseItemKey key) {
    const UIText_UseItem_Entity* row = FindRow(valuePairs_UseItems, key);
    if (!row) {
        engine::Debug::LogError(NameOf(key) + ", by UseItem");
        return "";
    }
    return row->GetText();
}

const UIText_RoboPartName_Entity* UITextTool::GetUIRoboPartNameText(const std::string& key) {
    const UIText_RoboPartName_Entity* row = FindRow(valuePairs_RoboPart_Names, key);
    // The row belongs to the table, so the caller must not delete it, and must test for null. No
    // language is chosen yet; that happens when the text is read from the row.
    if (!row) engine::Debug::LogError(key + " by Robopart Name");
    return row;
}

const UIText_RoboPartDesc_Entity* UITextTool::GetUIRoboPartDescText(UIRoboPartDescKey key) {
    const UIText_RoboPartDesc_Entity* row = FindRow(valuePairs_RoboPart_Descs, key);
    if (!row) engine::Debug::LogError(NameOf(key) + " by Robopart desc");
    return row;
}

const UIText_SkillName_Entity* UITextTool::GetUISkillNameText(const std::string& key) {
    const UIText_SkillName_Entity* row = FindRow(valuePairs_SkillNames, key);
    if (!row) engine::Debug::LogError(key + " by skillname");
    return row;
}

// Name and description are found separately under the same skill key, so one can be null while the
// other is not.
const UIText_SkillDesc_Entity* UITextTool::GetUISkillDescText(const std::string& key) {
    const UIText_SkillDesc_Entity* row = FindRow(valuePairs_SkillDescs, key);
    if (!row) engine::Debug::LogError(key + " by skilldesc");
    return row;
}

// ---- achievements, daily missions, mails ----

std::string UITextTool::GetAchievementText(const UIText_Base* row, AchievementsType key) {
    // Both callers pass the result of FindRow unchecked, so a miss is caught here; the log line is
    // the same for titles and subtitles.
    if (!row) {
        engine::Debug::LogError(NameOf(key) + " by AchievementsType");
        return "";
    }
    const std::optional<int> language = PlayerLanguage();
    const std::string* text = language ? row->Column(*language) : nullptr;
    // "None Language" also covers a missing account record. An empty text is returned as empty
    // here, while GetUIDailyMissionTitle counts it as missing.
    return text ? *text : "None Language";
}

std::string UITextTool::GetUITitleAchievements(AchievementsType key) {
    return GetAchievementText(FindRow(valuePairs_TitleAchievements, key), key);
}

std::string UITextTool::GetUISubAchievements(AchievementsType key) {
    return GetAchievementText(FindRow(valuePairs_SubAchievements, key), key);
}

std::string UITextTool::GetUIDailyMissionTitle(DailyMissionType key, int count) {
    const UIText_DailyMissions* row = FindRow(valuePairs_DailyMissions, key);
    if (!row) {
        engine::Debug::LogError(NameOf(key) + " by DailyMissionType");
        return "";
    }
    const std::optional<int> language = PlayerLanguage();
    const std::string* text = language ? row->Column(*language) : nullptr;
    // Must come before Format, which dereferences text.
    if (!text || text->empty()) return "None Language";
    // A text "Win {0} times" with count 3 gives "Win 3 times".
    return engine::Format(*text, count);
}

std::string UITextTool::GetMailText(UIText_Mail key) {
    const UIText_Mail_Entity* row = FindRow(valuePairs_MailTexts, key);
    if (!row) {
        engine::Debug::LogError(NameOf(key) + " by GetMailText");
        return "";
    }
    const std::optional<int> language = PlayerLanguage();
    const std::string* text = language ? row->Column(*language) : nullptr;
    // A missing account record ends here too. The english column is not tested in turn, so the
    // result can still be empty.
    if (!text || text->empty()) return row->english;
    return *text;
}
