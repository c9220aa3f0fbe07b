#pragma once
// Where every screen made from an object template finds it in the bundle "ui", and how its factory
// places it. Factories take their paths from this table, so the content test can check that each one
// loads. The paths that begin "Ui/" load exactly like "UI/" ones: bundles find assets by their last
// name, whatever the letter case.
#include <array>
#include <string_view>

namespace ui_templates {

enum class Placement {
    SafeArea,         // stretched under the safe area's "UIParent" child
    SafeAreaOverlap,  // stretched under the safe area's "UIOverlapParent" child
    GivenParent,      // stretched under the caller's parent ("UIParent" child when it has one)
    ParentCanvas,     // stretched directly under the canvas
};

struct TemplateRow {
    std::string_view className;
    std::string_view path;
    Placement placement;
    bool borrowsHeader = false;
    bool loadedOnThisPlatform = true;
};

inline constexpr std::string_view kBundle = "ui";

using P = Placement;
inline constexpr std::array kTemplates = {
    TemplateRow{"UIPopUp", "UI/UIPopUp", P::SafeArea},
    TemplateRow{"UIPopUp", "UI/UIPopUp_Confrim", P::SafeArea},
    TemplateRow{"UIPopUp", "UI/UIPopUp_Shop", P::SafeArea},
    TemplateRow{"UIPopUp", "UI/UIPopUp_Item_Get", P::SafeArea},
    TemplateRow{"UIPopUp", "UI/UIPopUp_Pilot_Get", P::SafeArea},
    TemplateRow{"UIToastMessage", "UI/UIToastMessage", P::GivenParent},
    TemplateRow{"UIRewardSimplePanel", "UI/UIRewardSimplePanel", P::SafeArea},
    TemplateRow{"UIElementInfoPopUp", "UI/UIElementInfoPopUp", P::SafeArea},
    TemplateRow{"UISelectGuidePopup", "UI/UISelectGuidePopup", P::SafeArea},
    TemplateRow{"UICompanyInfo", "UI/UICompanyInfo", P::SafeArea},
    TemplateRow{"UISelectChapterPopup", "UI/UISelectChapterPopup", P::SafeArea, true},
    TemplateRow{"UIItem_BuildUp", "UI/UIItem_BuildUp", P::GivenParent, true},
    TemplateRow{"UIItem_BuildUp_PopUp", "UI/UIItem_BuildUp_PopUp", P::SafeArea},
    TemplateRow{"UIDecompositionPopUp", "UI/UIDecompositionPopUp", P::SafeArea},
    TemplateRow{"UIPilot_BuildUp", "UI/UIPilot_BuildUp", P::GivenParent, true},
    TemplateRow{"UIPilot_Upgrade", "UI/UIPilot_Upgrade", P::GivenParent, true},
    TemplateRow{"UIPilot_RankUp", "UI/UIPilot_RankUp", P::GivenParent},
    TemplateRow{"UIPilot_Change", "Ui/UIPilot_Change", P::SafeArea},
    TemplateRow{"UIPilot_Change_TimeReward", "Ui/UIPilot_Change_TimeReward", P::SafeArea},
    TemplateRow{"UIUserLevelPopUp", "Ui/UIUserLevelPopUp", P::SafeAreaOverlap},
    TemplateRow{"UISelectNickName", "UI/UINickname", P::ParentCanvas},
    TemplateRow{"UISelectNickName", "UI/UINickname_ReName", P::SafeArea},
    TemplateRow{"UISelectCharacter", "UI/UISelectCharacter", P::SafeArea},
    TemplateRow{"UIPilotGacha", "UI/UIPilotGacha", P::SafeArea},
    TemplateRow{"UIBattery", "UI/UIBattery", P::SafeArea},
    TemplateRow{"UIBattlePassPopUp", "UI/UIBattlePassPopUp", P::SafeArea},
    TemplateRow{"UIDailyMission", "UI/UIDailyMission_Andriod", P::SafeArea},
    TemplateRow{"UIDailyMission", "UI/UIDailyMission_IOS", P::SafeArea, false, false},
    TemplateRow{"UIDailyMissionRewardPopup", "UI/UIRewardPopUp", P::SafeArea},
    TemplateRow{"UIDailyReward", "UI/UIDailyReward", P::SafeArea},
    TemplateRow{"UIMailDetail", "UI/UIMailDetail", P::SafeArea},
    TemplateRow{"UINotice", "UI/UINotice", P::SafeArea},
    TemplateRow{"UIOption", "UI/UIOption", P::SafeArea},
    TemplateRow{"UIOption_SelectLanguage", "UI/UIOption_SelectLanguage", P::SafeArea},
    TemplateRow{"UIOption_VoiceLanguage", "UI/UIOption_VoiceLanguage", P::SafeArea},
    TemplateRow{"UIDeleteAccount", "UI/UIDeleteAccount", P::SafeArea},
    TemplateRow{"UIGlobalBattle_Lobby", "UI/UIGlobalBattle_Lobby", P::SafeArea},
    TemplateRow{"UIGlobalBattle_SelectSkill", "UI/UIGlobalBattle_SelectSkill", P::GivenParent},
    TemplateRow{"UIGlobalBattle_CountDown", "UI/UIGlobalBattle_CountDown", P::GivenParent},
    TemplateRow{"UIGlobalBattle_ClearStage", "UI/UIGlobalBattle_ClearStage", P::GivenParent},
    TemplateRow{"UIGlobalBattle_RestStage", "UI/UIGlobalBattle_RestStage", P::GivenParent},
    TemplateRow{"UIGlobalBattle_RewardPanel", "UI/UIGlobalBattle_RewardPanel", P::SafeArea},
    TemplateRow{"UIGlobalBattle", "UI/UIGlobalBattle", P::SafeArea},
    TemplateRow{"UIGlobalBattle_ChangedTier", "UI/UIGlobalBattle_ChangedTier", P::GivenParent},
    TemplateRow{"UIGlobalBattle_HeroRank", "UI/UIGlobalBattle_HeroRank", P::SafeArea},
    TemplateRow{"UIGlobalBattle_Shop", "UI/UIGlobalBattle_Shop", P::SafeArea},
    TemplateRow{"UITestReward", "UI/UITestReward", P::SafeArea},
};

// Templates of list elements that their screens instantiate under a node of their own.
inline constexpr std::array<std::string_view, 2> kElementTemplates = {"UI/RewardSlotElement", "UI/UIRetain"};

// The variant-th path of the class, in table order; naming a class or variant that the table lacks
// does not compile where the path is a constant.
constexpr std::string_view PathOf(std::string_view className, int variant = 0) {
    for (const TemplateRow& row : kTemplates)
        if (row.className == className && variant-- == 0) return row.path;
    throw "no such template row";
}

constexpr const TemplateRow* RowOf(std::string_view path) {
    for (const TemplateRow& row : kTemplates)
        if (row.path == path) return &row;
    return nullptr;
}

}  // namespace ui_templates
