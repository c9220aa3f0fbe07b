// The bundle "ui" as the build packs it: every screen template of the table loads by its path, and the
// templates of the interface kit open through their factories without an error.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <string_view>

#include "engine/assets/asset.h"
#include "game/ui/reward_panel.h"
#include "game/ui/ui_element.h"
#include "game/ui/ui_popup.h"
#include "game/ui/ui_templates.h"
#include "game/ui/ui_fixture.h"

namespace {

using namespace engine;

// Screens whose templates come with their own screens; each of those empties its line here.
const std::set<std::string_view> kAwaited = {
    "UIItem_BuildUp", "UIItem_BuildUp_PopUp", "UIDecompositionPopUp",
    "UIPilot_BuildUp", "UIPilot_Upgrade", "UIPilot_RankUp", "UIPilot_Change", "UIPilot_Change_TimeReward",
    "UIUserLevelPopUp", "UIPilotGacha", "UIBattery",
    "UIBattlePassPopUp", "UIDailyMission", "UIDailyMissionRewardPopup", "UIDailyReward", "UIMailDetail",
    "UIOption", "UIOption_SelectLanguage", "UIOption_VoiceLanguage", "UIDeleteAccount",
    "UIGlobalBattle_Lobby", "UIGlobalBattle_SelectSkill", "UIGlobalBattle_CountDown",
    "UIGlobalBattle_ClearStage", "UIGlobalBattle_RestStage", "UIGlobalBattle_RewardPanel", "UIGlobalBattle",
    "UIGlobalBattle_ChangedTier", "UIGlobalBattle_HeroRank", "UIGlobalBattle_Shop", "UITestReward",
};

// Guards the link between the template table in code and the packed bundle. The first test walks
// the table and loads each path, leaving out rows that are awaited or not loaded on this platform.
// The second opens the kit's templates through their factories and lets them run, with a log
// capture open from the start. Together they separate a missing asset from one that loads but
// fails when used.
class UiContentTest : public korvane_test::UiTest {};

TEST_F(UiContentTest, EveryTemplatePathLoadsFromTheBundle) {
    std::set<std::string_view> classes;
    for (const auto& row : ui_templates::kTemplates) {
        // Inserted before the skip, so classes of skipped rows count in the checks after the loop.
        classes.insert(row.className);
        if (kAwaited.count(row.className) || !row.loadedOnThisPlatform) continue;
        EXPECT_NE(RoboResources::Load<TemplateAsset>(row.path, "ui"), nullptr) << row.path;
    }
    // Classes are counted, not rows: a class with several paths counts once. Adding or removing a
    // screen class means changing this number.
    EXPECT_EQ(classes.size(), 41u);
    // Each awaited name must exist in the table, so a misspelled or removed class cannot linger in
    // the list.
    for (std::string_view awaited : kAwaited) EXPECT_TRUE(classes.count(awaited)) << awaited;
    for (std::string_view path : ui_templates::kElementTemplates)
        EXPECT_NE(RoboResources::Load<TemplateAsset>(path, "ui"), nullptr) << path;
    // Paths that begin "Ui/" find the same assets.
    EXPECT_EQ(RoboResources::Load<TemplateAsset>("Ui/UIPopUp", "ui"),
              RoboResources::Load<TemplateAsset>("UI/UIPopUp", "ui"));
}

TEST_F(UiContentTest, TheKitsTemplatesOpenWithoutAnError) {
    LogCapture log;
    // CreateDropItem returns the base item type, while the card popup is handed a UseItem. The
    // cast gives null for another kind, hence the ASSERT before it is dereferenced.
    auto card = std::dynamic_pointer_cast<Infos::UseItem>(
        Infos::PlayerInfo::Get().CreateDropItem(Infos::ItemID::Itm_UP_N_Katie_IDCard_S, 1));
    ASSERT_NE(card, nullptr);
    EXPECT_NE(UIPopUp::Create("t", "m", "s", nullptr, nullptr), nullptr);
    EXPECT_NE(UIPopUp::Create_Confrim("t", "m", nullptr), nullptr);
    EXPECT_NE(UIPopUp::Create_Shop("t", "m", "Coin", 1, "Ruby", 2, nullptr, nullptr), nullptr);
    EXPECT_NE(UIPopUp::Create_Get_Card("t", *card), nullptr);
    EXPECT_NE(UIPopUp::Create_Get_Pilot("t", "Katie", "Portrait"), nullptr);
    EXPECT_NE(UIToastMessage::Create(nullptr, "m", 1, true), nullptr);
    EXPECT_NE(UIRewardSimplePanel::Create({card}, true, 0), nullptr);
    RectTransform* target = Rect("Target", canvas);
    EXPECT_NE(UIRetain::Create_UI(UIRetain::RetainType::Exp, safeArea, {0, 0, 0}, target, nullptr), nullptr);
    EXPECT_NE(UIElementInfoPopUp::Create(), nullptr);
    EXPECT_NE(UISelectGuidePopup::Create({target}, nullptr), nullptr);
    // Two seconds, longer than the 1.5 s voice delay and the toast's 1 s life, so errors from
    // delayed work reach the log too.
    Frames(120);
    // Warnings fail the test as well as errors. ADD_FAILURE does not stop the loop, so each
    // offending line is reported.
    for (const LogLine& line : log.Lines())
        if (line.level != LogLevel::Info) ADD_FAILURE() << "logged: " << line.text;
}

}  // namespace
