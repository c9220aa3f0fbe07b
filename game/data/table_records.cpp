// The record types of the static tables and stage layouts, as the bundle "local" and the chapter
// bundles name them in their record files ({"record": "ChapterInfo", ...}).
#include "engine/assets/asset.h"
#include "game/data/account_tables.h"
#include "game/data/content_records.h"
#include "game/data/drop_tables.h"
#include "game/data/pilot_infos.h"
#include "game/data/reward_tables.h"
#include "game/data/robo_part_infos.h"
#include "game/data/skill_infos.h"
#include "game/data/stage_infos.h"
#include "game/data/use_item_infos.h"

// The quoted names carry no namespace, so "ChapterInfo" in a record file stands for
// Infos::ChapterInfo. Renaming a C++ type can leave its quoted name as it is, which keeps existing
// record files readable.
KORVANE_RECORD_ASSET(Infos::A_Parts_06_Option, "A_Parts_06_Option");
KORVANE_RECORD_ASSET(Infos::AchievementsInfos, "AchievementsInfos");
KORVANE_RECORD_ASSET(Infos::BattleRouletteInfos, "BattleRouletteInfos");
KORVANE_RECORD_ASSET(Infos::C_BattleLevelExp, "C_BattleLevelExp");
KORVANE_RECORD_ASSET(Infos::C_Decomposition, "C_Decomposition");
KORVANE_RECORD_ASSET(Infos::C_User_00_UserLevel, "C_User_00_UserLevel");
KORVANE_RECORD_ASSET(Infos::C_User_01_UpgradeCost, "C_User_01_UpgradeCost");
KORVANE_RECORD_ASSET(Infos::ChapterInfo, "ChapterInfo");
KORVANE_RECORD_ASSET(Infos::D_DropItemInfo, "D_DropItemInfo");
KORVANE_RECORD_ASSET(Infos::D_DropStageTable, "D_DropStageTable");
KORVANE_RECORD_ASSET(Infos::GlobalBattleShop_Product, "GlobalBattleShop_Product");
KORVANE_RECORD_ASSET(Infos::HardModeStageInfo, "HardModeStageInfo");
KORVANE_RECORD_ASSET(Infos::PilotInfos, "PilotInfos");
KORVANE_RECORD_ASSET(Infos::RoboPartInfos, "RoboPartInfos");
// Row types such as SkillInfo and SkillData have no line of their own: they are read as fields
// inside this asset.
KORVANE_RECORD_ASSET(Infos::SkillInfos, "SkillInfos");
KORVANE_RECORD_ASSET(Infos::Time_Reward, "Time_Reward");
KORVANE_RECORD_ASSET(Infos::Total_Product, "Total_Product");
KORVANE_RECORD_ASSET(Infos::Total_Reward, "Total_Reward");
KORVANE_RECORD_ASSET(Infos::UseItemInfos, "UseItemInfos");
// The two concrete stage layouts. Their base StageInfo is not registered, since GetStageClass is
// pure virtual there and no object of it can be made. A new kind of layout needs a line here too.
KORVANE_RECORD_ASSET(Infos::BaseStageInfo, "BaseStageInfo");
KORVANE_RECORD_ASSET(Infos::WaveStageInfo, "WaveStageInfo");
