/*
 * Plain data types that carry every localised text from the assets to the look-ups. Each keyed row
 * adds one key to the language columns of UIText_Base, and each asset groups rows into vectors by
 * subject. UITextTool loads all of these assets but UI_Filtering; for most lists it builds
 * dictionaries of pointers to the rows. A loaded list must therefore not grow, shrink or be
 * replaced while that tool is in use.
 */
#pragma once
// The text rows (a text in 19 languages and its key) and the text table assets the game ships as
// built-in resources: "Datas/UI_Text", "Datas/UI_Option_Text", "Datas/UI_Pilot_Text",
// "Datas/UI_Item_Text", "Datas/UI_Skill_Text", and the nickname filter "Datas/UI_Filtering". They are
// built from the readable sources in content/text/ (game/text/text_sources.h).
#include <string>
#include <vector>

#include "engine/assets/asset.h"
#include "game/data/data_enums.h"
#include "game/text/text_enums.h"
#include "game/text/ui_text_base.h"

namespace Infos {

// ---- rows: the 19 columns, then the key ----

struct UIText_Entity : UIText_Base {
    // A row whose key is never filled in keeps END and is still entered in the dictionary under
    // it.
    UIText UITextKey = UIText::END;
    static void DeclareFields(engine::FieldTable<UIText_Entity>& f);
};

struct UIText_Mail_Entity : UIText_Base {
    UIText_Mail UITextKey = UIText_Mail::END;
    static void DeclareFields(engine::FieldTable<UIText_Mail_Entity>& f);
};

struct UIText_TitleAchevements : UIText_Base {
    AchievementsType UITextKey = AchievementsType::End;
    static void DeclareFields(engine::FieldTable<UIText_TitleAchevements>& f);
};

// Has the same key type as UIText_TitleAchevements: an achievement's title and subtitle are two
// rows in two lists, joined only by an equal UITextKey.
struct UIText_SubAchevements : UIText_Base {
    AchievementsType UITextKey = AchievementsType::End;
    static void DeclareFields(engine::FieldTable<UIText_SubAchevements>& f);
};

struct UIText_DailyMissions : UIText_Base {
    // The default here is an ordinary enumerator, not an end or none value, so a row left without
    // a key counts as SpendBattery.
    DailyMissionType UITextKey = DailyMissionType::SpendBattery;
    static void DeclareFields(engine::FieldTable<UIText_DailyMissions>& f);
};

struct UIPilotText_Entity : UIText_Base {
    // The member has the same name as its enum and hides it inside the struct, so the type must be
    // written with Infos:: here.
    Infos::UIPilotText UIPilotText = Infos::UIPilotText::End;
    static void DeclareFields(engine::FieldTable<UIPilotText_Entity>& f);
};

struct UIText_Option_Entity : UIText_Base {
    // The text of such a row is a format with {0} for the option's value, so a translation has to
    // keep the placeholder.
    ItemOptionKey optiontype = ItemOptionKey::End;
    static void DeclareFields(engine::FieldTable<UIText_Option_Entity>& f);
};

struct UIText_UseItem_Entity : UIText_Base {
    UIUseItemKey useItemKey = UIUseItemKey::None;
    static void DeclareFields(engine::FieldTable<UIText_UseItem_Entity>& f);
};

// Keyed by a part definition's itemName.
struct UIText_RoboPartName_Entity : UIText_Base {
    std::string nameKey;
    static void DeclareFields(engine::FieldTable<UIText_RoboPartName_Entity>& f);
};

struct UIText_RoboPartDesc_Entity : UIText_Base {
    // An enum key, while the part's name is found by a string; the two look-ups are independent
    // and one can succeed without the other.
    UIRoboPartDescKey descKey = UIRoboPartDescKey::None;
    static void DeclareFields(engine::FieldTable<UIText_RoboPartDesc_Entity>& f);
};

// Keyed by a skill's skillName.
struct UIText_SkillName_Entity : UIText_Base {
    std::string skillName;
    static void DeclareFields(engine::FieldTable<UIText_SkillName_Entity>& f);
};

struct UIText_SkillDesc_Entity : UIText_Base {
    // Equal to the skillName of the matching UIText_SkillName_Entity row, which sits in a list of
    // its own.
    std::string skillName;
    static void DeclareFields(engine::FieldTable<UIText_SkillDesc_Entity>& f);
};

// ---- the table assets ----

class UI_Text : public engine::DataAsset {
    KORVANE_DATA_ASSET(UI_Text, engine::DataAsset)
public:
    // Order matters only for repeated keys: the first row with a key is the one the look-ups see.
    std::vector<UIText_Entity> Entities;
    std::vector<UIText_TitleAchevements> Entities_Title_Achevements;
    std::vector<UIText_SubAchevements> Entities_Sub_Achevements;
    std::vector<UIText_DailyMissions> Entities_DailyMissions;
    std::vector<UIText_Mail_Entity> Entities_MailTexts;
    static void DeclareFields(engine::FieldTable<UI_Text>& f);
};

class UI_Option_Text : public engine::DataAsset {
    KORVANE_DATA_ASSET(UI_Option_Text, engine::DataAsset)
public:
    std::vector<UIText_Option_Entity> Entities;
    static void DeclareFields(engine::FieldTable<UI_Option_Text>& f);
};

class UI_Pilot_Text : public engine::DataAsset {
    KORVANE_DATA_ASSET(UI_Pilot_Text, engine::DataAsset)
public:
    // One list per pilot, so the same UIPilotText key can occur in each. UITextTool::GetPilotText
    // picks the list by the pilot's name; a new pilot needs a list here and a branch there.
    std::vector<UIPilotText_Entity> Entities_Juin;
    std::vector<UIPilotText_Entity> Entities_Katie;
    std::vector<UIPilotText_Entity> Entities_Lean;
    std::vector<UIPilotText_Entity> Entities_Braken;
    std::vector<UIPilotText_Entity> Entities_Nana;
    std::vector<UIPilotText_Entity> Entities_Rabbit;
    static void DeclareFields(engine::FieldTable<UI_Pilot_Text>& f);
};

class UI_Item_Text : public engine::DataAsset {
    KORVANE_DATA_ASSET(UI_Item_Text, engine::DataAsset)
public:
    std::vector<UIText_RoboPartName_Entity> Entities_PartName;
    std::vector<UIText_RoboPartDesc_Entity> Entities_PartDesc;
    std::vector<UIText_UseItem_Entity> Entities_UseItem;
    static void DeclareFields(engine::FieldTable<UI_Item_Text>& f);
};

class UI_Skill_Text : public engine::DataAsset {
    KORVANE_DATA_ASSET(UI_Skill_Text, engine::DataAsset)
public:
    std::vector<UIText_SkillName_Entity> Entities_SkillName;
    std::vector<UIText_SkillDesc_Entity> Entities_SkillDesc;
    static void DeclareFields(engine::FieldTable<UI_Skill_Text>& f);
};

// Forbidden nickname fragments, one per row in every language; the nickname screen rejects a name that
// contains the non-empty fragment of the player's language.
class UI_Filtering : public engine::DataAsset {
    KORVANE_DATA_ASSET(UI_Filtering, engine::DataAsset)
public:
    // Rows without a key, hence the bare base type: they are meant to be gone through one by one,
    // not looked up.
    std::vector<UIText_Base> Entities_Filtering;
    static void DeclareFields(engine::FieldTable<UI_Filtering>& f);
};

}  // namespace Infos
