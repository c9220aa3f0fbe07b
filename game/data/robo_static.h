/*
 * Keeps shared rules in one class that is used without an instance, since all its members are
 * static. The constexpr members are fixed at build time, while the inline static ones are single
 * program-wide variables that any code can change and that have no locking. The dash limits feed
 * SetDashSensor, which derives the current dash time and distance from them. The ratio and level
 * constants feed the rarity functions at the end, so changing a number there changes those results
 * without touching the functions.
 */
#pragma once
// Game-wide constants, caps, version suffixes and small rules, and the few values that change during a
// run: the current battle's options, the dash sensitivity and the leaderboard refresh timers.
#include <array>
#include <cstdint>
#include <string_view>

#include "game/data/data_enums.h"

class RoboStatic {
public:
    // ---- constants ----
    static constexpr int GameVersion = 9;
    // Being constexpr, it can only be switched by rebuilding, and branches that test it can be
    // dropped at compile time.
    static constexpr bool IsTestMode = false;
    static constexpr std::string_view DBFile = "Datas/";
    static constexpr std::string_view ItemCatalogVersion = "ver_0.1";
    static constexpr std::string_view ItemStoreVersion = "ver_0.1";
    static constexpr std::string_view DropTableVersion = "_0.4";
    static constexpr std::string_view PartGachaTableVersion = "_0.3";
    static constexpr std::string_view PilotGachaTableVersion = "_0.3";
    static constexpr std::string_view AssetbundleVersion = "_0.4";
    static constexpr std::string_view AchievementsVersion = "_0.1";
    // The uint8_t constants hold at most 255. They promote to int in arithmetic, but a stream
    // prints them as characters unless they are converted first.
    static constexpr uint8_t PilotInitAbiltyPoint = 1;
    static constexpr uint8_t LockChapter = 8;
    static constexpr uint8_t RemuseCost = 100;
    static constexpr uint8_t MaxPartSet = 5;
    static constexpr uint8_t ReviveCount = 1;
    static constexpr uint8_t ReviveCore = 15;
    static constexpr uint8_t PilotAbiltyMaxLevel = 7;
    static constexpr uint8_t MaxBattleLevel = 11;
    static constexpr uint8_t MaxDropSkillCount = 10;
    static constexpr uint8_t MaxHasSkillCount_GB = 10;
    static constexpr uint8_t MaxPartSetCount = 5;
    static constexpr uint8_t RetainRubyMaxCount = 30;
    static constexpr float jackie_Spawn_Ratio = 10;
    static constexpr float jackie_Plane_Spawn_Ratio = 30;
    static constexpr float MinDamage = 5;
    static constexpr int BasicMode_CoinMaxCount = 4;
    static constexpr int GlobalMode_CoinMaxCount = 2;
    static constexpr int GlobalMode_RCoinMaxCount = 30;
    static constexpr int timeRewardChargeTimer = 180;
    static constexpr float levelHealing = 300;
    static constexpr float coolingSlowRatio = 0.6f;
    static constexpr int batteryChargeTimer = 15;
    static constexpr int batteryPassValue = 5;
    static constexpr int batteryAdViewMaxChargeCnt = 5;
    static constexpr int batteryMaxCnt = 25;
    static constexpr int PaperMaxCnt = 100;
    static constexpr int PaperChargeTimer = 10;
    static constexpr int GoldEvent_MaxCount = 6;
    static constexpr int GlobalBattlePartsetCount = 5;
    // Stored as a negative number, so it has to be added to a score to lower it; subtracting it
    // would raise the score.
    static constexpr int GlobalBattleScore_Penalty = -3;
    static constexpr int ActiveSkill_HitMaxCount = 20;
    static constexpr std::string_view GlobalBattleModeKey = "GlobalBattleMode";
    static constexpr std::string_view GlobalBattleDateKey = "GlobalBattleDate";
    static constexpr int RankingTicket_MaxCount = 8;
    static constexpr int Ranking_UserLevel = 25;
    // Thresholds for the rolls in the two option count functions. A higher value makes the larger
    // count rarer, so raising rareRatio from 70 to 80 means fewer Rare parts with a second option.
    static constexpr uint8_t rareRatio = 70;
    static constexpr uint8_t epicRatio = 50;
    static constexpr uint8_t legendRatio = 30;
    static constexpr uint8_t brokerChapterMaxCount = 1;
    static constexpr uint8_t jackieChapterMaxCount = 1;
    static constexpr uint8_t rayChapterMaxCount = 1;
    static constexpr uint8_t cashChapterMaxCount = 1;
    // Level caps returned by GetPartRarityMaxLevel. Raising the highest one also needs more stat
    // rows: RoboPartInfos::FillRarityStat stops at the last weapon row, so levels beyond it would
    // bring no further rarity stats.
    static constexpr uint8_t part_MaxLevel_normal = 20;
    static constexpr uint8_t part_MaxLevel_high = 25;
    static constexpr uint8_t part_MaxLevel_rare = 30;
    static constexpr uint8_t part_MaxLevel_epic = 40;
    static constexpr uint8_t part_MaxLevel_legend = 55;
    static constexpr std::string_view GachaNormalPartDB_Key = "GachaNormalPart";
    static constexpr std::string_view GachaRarePartDB_Key = "GachaRarePart";
    static constexpr std::string_view GachaNormalPilotDB_Key = "GachaNormalPilot";
    static constexpr std::string_view GachaRarePilotDB_Key = "GachaRarePilot";
    static constexpr int MaxRank = 4;
    static constexpr uint8_t MaxDecompositionCount = 25;
    static constexpr int GlobalRank_GetDataCount = 25;
    static constexpr float MaxEvasion = 50;

    // ---- run-time values ----
    inline static int PatchNoteIdx = 1;
    // This and DashSensorDist stay 0 until SetDashSensor has run, so it has to be called before
    // the dash values are used.
    inline static float DashSensorTimer = 0;
    inline static float DashSensorDist = 0;
    // Sensitivity 0 selects the maximum time and the minimum distance, sensitivity 1 the reverse.
    // A change to these four limits takes effect only at the next SetDashSensor call.
    inline static float DashSensorMinTimer = 0.15f;
    inline static float DashSensorMaxTimer = 0.25f;
    inline static float DashSensorMinDist = 2;
    inline static float DashSensorMaxDist = 20;
    inline static float RankGlobal_RefreshTime = 0;
    inline static float RankLocation_RefreshTime = 0;
    // The current run's battle options; the battle driver sets them from the roulette and zeroes them for
    // a new run.
    inline static float BattleOption_Monster_Atk = 0;
    inline static float BattleOption_Monster_Def = 0;
    inline static float BattleOption_Monster_Health = 0;
    inline static float BattleOption_Recovery = 0;
    inline static float BattleOption_DropInfo = 0;
    // The array has exactly four entries, so valid indexes are 0 to 3; a fifth cost needs the
    // array size changed as well.
    inline static std::array<int, 4> GlobalBattle_Costs = {80, 160, 300, 400};

    // A higher sensitivity (0 to 1) shortens the swipe time and lengthens the swipe distance of a dash.
    static void SetDashSensor(float sensitivity);
    // The preference "LeftRightMode"; written as 0 when it is missing.
    static int GetLeftRightMode();
    // Options a new part of that rarity gets, and options added when a part is raised to it.
    static int GetRoboPartOptionCount(Infos::RoboPartRarity rarity);
    // Takes the rarity being reached, not the one being left. Call it once per raise and keep the
    // result, because Rare and Epic roll anew on each call.
    static int GetRoboPartIncreaseOptionCount(Infos::RoboPartRarity rarity);
    // Gives 0 for a value that is no rarity, which a level comparison would treat as a cap already
    // reached.
    static int GetPartRarityMaxLevel(Infos::RoboPartRarity rarity);
};
