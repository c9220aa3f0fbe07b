#pragma once
// The localisation singleton: loads the text tables of the built-in resources once, on first use, and
// answers look-ups in the player's language. The language index is read at every look-up, so a change
// of language shows at the next one. A look-up that misses logs a line and gives the text its kind
// gives for a miss; it never stops the caller. Main thread only.
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>

#include "game/data/data_enums.h"
#include "game/text/text.h"
#include "game/text/text_enums.h"
#include "game/text/ui_text_tables.h"

class UITextTool {
public:
    // The player's language index (User.Language), or none while there is no account record. Reads the
    // account's record unless replaced.
    using LanguageIndex = std::function<std::optional<int>()>;
    static LanguageIndex languageIndex;
    static std::optional<int> AccountLanguageIndex();
    // languageIndex(); none, with the error "Local" logged, while there is no account record.
    static std::optional<int> PlayerLanguage();

    // The singleton; the first call creates it and runs Init.
    static UITextTool& Get();
    // Forgets the singleton and the data-table hooks it installed; the next Get loads again (tests).
    static void Release();

    // Loads "Datas/UI_Text", "Datas/UI_Option_Text", "Datas/UI_Pilot_Text", "Datas/UI_Item_Text" and
    // "Datas/UI_Skill_Text", fills the dictionaries in list order and installs the data tables' text
    // hooks (Infos::DataTexts). A missing table is logged and leaves its dictionaries empty; a key met
    // again is logged and the first row keeps it.
    void Init();

    // The text of key in that language index; a missing key logs its name as an error. "" for a miss
    // and for an index outside 0 to 18.
    std::string GetUIText(Infos::UIText key, int language);
    // The text of key in the player's language. txt, the interface text being filled, only serves the
    // log: a missing key logs its name and "None UIText Key : " with txt's current text.
    std::string GetUIText(Infos::UIText key, const Text* txt = nullptr);
    // The option's format text (with {0} for its value); a missing key logs its name + " 없음".
    std::string GetUIText(Infos::ItemOptionKey key);

    // NORMAL_RANK to LEGEND_RANK for Normal to Legend; CRI for any other value.
    std::string GetRarityText(Infos::RoboPartRarity rarity);
    // The stat's name text; CRI for a value without one.
    std::string GetStatText(Infos::StatType statType);
    // ELEMENT_NONE, ELEMENT_FIRE, ELEMENT_ICE, ELEMENT_BOLT, ELEMENT_TOXIC, ELEMENT_FIRELIGHTING; "" else.
    std::string GetElementText(Infos::ElementType elementType);
    // GB_BRONE_TIER to GB_DIA_TIER for the tiers 0 to 4; "" else.
    std::string GetTierText(int tierRank);

    // One text of a pilot ("Juin", "Katie", "Lean", "Braken", "Nana", "Rabbit"). "EmptyText" for another
    // pilot, a missing row and a language index outside 0 to 18.
    std::string GetPilotText(const std::string& pilotName, Infos::UIPilotText key);

    // The usable item's row, or nullptr.
    const Infos::UIText_UseItem_Entity* GetUIUseItemTextEntity(Infos::UIUseItemKey key);
    // Its text; a missing key logs its name + ", by UseItem".
    std::string GetUIUseItemText(Infos::UIUseItemKey key);

    // The rows the definitions hold, or nullptr with the key logged (" by Robopart Name",
    // " by Robopart desc", " by skillname", " by skilldesc").
    const Infos::UIText_RoboPartName_Entity* GetUIRoboPartNameText(const std::string& key);
    const Infos::UIText_RoboPartDesc_Entity* GetUIRoboPartDescText(Infos::UIRoboPartDescKey key);
    const Infos::UIText_SkillName_Entity* GetUISkillNameText(const std::string& key);
    const Infos::UIText_SkillDesc_Entity* GetUISkillDescText(const std::string& key);

    // An achievement's title and subtitle; a missing key logs its name + " by AchievementsType" and
    // gives ""; a language index outside 0 to 18 gives "None Language".
    std::string GetUITitleAchievements(Infos::AchievementsType key);
    std::string GetUISubAchievements(Infos::AchievementsType key);

    // A daily mission's title with count in place of {0}; a missing key logs its name +
    // " by DailyMissionType" and gives ""; an empty text or an index outside 0 to 18 gives
    // "None Language".
    std::string GetUIDailyMissionTitle(Infos::DailyMissionType key, int count);

    // A ranked reward mail's text; an empty text or an index outside 0 to 18 gives the english column;
    // a missing key logs its name + " by GetMailText" and gives "".
    std::string GetMailText(Infos::UIText_Mail key);

    inline static std::unique_ptr<UITextTool> instance;
    std::unordered_map<Infos::UIText, const Infos::UIText_Entity*> valuePairs;
    std::unordered_map<Infos::ItemOptionKey, const Infos::UIText_Option_Entity*> valuePairs_Options;
    const Infos::UI_Pilot_Text* pilot_Text = nullptr;
    std::unordered_map<Infos::UIUseItemKey, const Infos::UIText_UseItem_Entity*> valuePairs_UseItems;
    std::unordered_map<std::string, const Infos::UIText_RoboPartName_Entity*> valuePairs_RoboPart_Names;
    std::unordered_map<Infos::UIRoboPartDescKey, const Infos::UIText_RoboPartDesc_Entity*>
        valuePairs_RoboPart_Descs;
    std::unordered_map<std::string, const Infos::UIText_SkillName_Entity*> valuePairs_SkillNames;
    std::unordered_map<std::string, const Infos::UIText_SkillDesc_Entity*> valuePairs_SkillDescs;
    std::unordered_map<Infos::AchievementsType, const Infos::UIText_TitleAchevements*>
        valuePairs_TitleAchievements;
    std::unordered_map<Infos::AchievementsType, const Infos::UIText_SubAchevements*>
        valuePairs_SubAchievements;
    std::unordered_map<Infos::DailyMissionType, const Infos::UIText_DailyMissions*> valuePairs_DailyMissions;
    std::unordered_map<Infos::UIText_Mail, const Infos::UIText_Mail_Entity*> valuePairs_MailTexts;

private:
    std::string GetAchievementText(const Infos::UIText_Base* row, Infos::AchievementsType key);
};
