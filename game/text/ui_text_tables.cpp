/*
 * Binds the row and table classes of the texts to the field names used in their JSON records. Row
 * classes declare the 19 language columns through the shared helper and then their key; table
 * classes declare their lists. These strings must equal the list and keyField names in kLists,
 * because BuildTextAssets writes records with those names and then loads them through the same
 * data asset loader.
 */
#include "game/text/ui_text_tables.h"

namespace Infos {

void UIText_Entity::DeclareFields(engine::FieldTable<UIText_Entity>& f) {
    DeclareLanguageFields(f);
    f.Add("UITextKey", &UIText_Entity::UITextKey);
}

void UIText_Mail_Entity::DeclareFields(engine::FieldTable<UIText_Mail_Entity>& f) {
    DeclareLanguageFields(f);
    f.Add("UITextKey", &UIText_Mail_Entity::UITextKey);
}

// Title and sub texts are separate lists whose keys are both checked against AchievementsType, so
// one achievement can have a row in each.
void UIText_TitleAchevements::DeclareFields(engine::FieldTable<UIText_TitleAchevements>& f) {
    DeclareLanguageFields(f);
    f.Add("UITextKey", &UIText_TitleAchevements::UITextKey);
}

void UIText_SubAchevements::DeclareFields(engine::FieldTable<UIText_SubAchevements>& f) {
    DeclareLanguageFields(f);
    f.Add("UITextKey", &UIText_SubAchevements::UITextKey);
}

void UIText_DailyMissions::DeclareFields(engine::FieldTable<UIText_DailyMissions>& f) {
    DeclareLanguageFields(f);
    f.Add("UITextKey", &UIText_DailyMissions::UITextKey);
}

// The key field has the same name as the enum its source keys are checked against; all six pilot
// lists use it.
void UIPilotText_Entity::DeclareFields(engine::FieldTable<UIPilotText_Entity>& f) {
    DeclareLanguageFields(f);
    f.Add("UIPilotText", &UIPilotText_Entity::UIPilotText);
}

void UIText_Option_Entity::DeclareFields(engine::FieldTable<UIText_Option_Entity>& f) {
    DeclareLanguageFields(f);
    f.Add("optiontype", &UIText_Option_Entity::optiontype);
}

void UIText_UseItem_Entity::DeclareFields(engine::FieldTable<UIText_UseItem_Entity>& f) {
    DeclareLanguageFields(f);
    f.Add("useItemKey", &UIText_UseItem_Entity::useItemKey);
}

// Part names are keyed by free text, which the source reader checks only for being present and
// unique, unlike descKey below, which must name an enum value.
void UIText_RoboPartName_Entity::DeclareFields(engine::FieldTable<UIText_RoboPartName_Entity>& f) {
    DeclareLanguageFields(f);
    f.Add("nameKey", &UIText_RoboPartName_Entity::nameKey);
}

void UIText_RoboPartDesc_Entity::DeclareFields(engine::FieldTable<UIText_RoboPartDesc_Entity>& f) {
    DeclareLanguageFields(f);
    f.Add("descKey", &UIText_RoboPartDesc_Entity::descKey);
}

// Names and descriptions both use the field skillName, so a skill is found in either list by the
// same key.
void UIText_SkillName_Entity::DeclareFields(engine::FieldTable<UIText_SkillName_Entity>& f) {
    DeclareLanguageFields(f);
    f.Add("skillName", &UIText_SkillName_Entity::skillName);
}

void UIText_SkillDesc_Entity::DeclareFields(engine::FieldTable<UIText_SkillDesc_Entity>& f) {
    DeclareLanguageFields(f);
    f.Add("skillName", &UIText_SkillDesc_Entity::skillName);
}

void UI_Text::DeclareFields(engine::FieldTable<UI_Text>& f) {
    f.Add("Entities", &UI_Text::Entities);
    f.Add("Entities_Title_Achevements", &UI_Text::Entities_Title_Achevements);
    f.Add("Entities_Sub_Achevements", &UI_Text::Entities_Sub_Achevements);
    f.Add("Entities_DailyMissions", &UI_Text::Entities_DailyMissions);
    f.Add("Entities_MailTexts", &UI_Text::Entities_MailTexts);
}

void UI_Option_Text::DeclareFields(engine::FieldTable<UI_Option_Text>& f) {
    f.Add("Entities", &UI_Option_Text::Entities);
}

// One list per pilot. A further pilot needs a line here and an entry in kLists beside the other
// UI_Pilot_Text entries.
void UI_Pilot_Text::DeclareFields(engine::FieldTable<UI_Pilot_Text>& f) {
    f.Add("Entities_Juin", &UI_Pilot_Text::Entities_Juin);
    f.Add("Entities_Katie", &UI_Pilot_Text::Entities_Katie);
    f.Add("Entities_Lean", &UI_Pilot_Text::Entities_Lean);
    f.Add("Entities_Braken", &UI_Pilot_Text::Entities_Braken);
    f.Add("Entities_Nana", &UI_Pilot_Text::Entities_Nana);
    f.Add("Entities_Rabbit", &UI_Pilot_Text::Entities_Rabbit);
}

void UI_Item_Text::DeclareFields(engine::FieldTable<UI_Item_Text>& f) {
    f.Add("Entities_PartName", &UI_Item_Text::Entities_PartName);
    f.Add("Entities_PartDesc", &UI_Item_Text::Entities_PartDesc);
    f.Add("Entities_UseItem", &UI_Item_Text::Entities_UseItem);
}

void UI_Skill_Text::DeclareFields(engine::FieldTable<UI_Skill_Text>& f) {
    f.Add("Entities_SkillName", &UI_Skill_Text::Entities_SkillName);
    f.Add("Entities_SkillDesc", &UI_Skill_Text::Entities_SkillDesc);
}

// The only table here whose source rows are numbered: its records carry no key field, so the order
// of the rows is what identifies them.
void UI_Filtering::DeclareFields(engine::FieldTable<UI_Filtering>& f) {
    f.Add("Entities_Filtering", &UI_Filtering::Entities_Filtering);
}

}  // namespace Infos
