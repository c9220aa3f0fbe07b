#pragma once
// Drop tables: which identifiers are parts or usable items ("Datas/Local/D_DropItemInfo"), skill pick-up
// counts and healing hearts per stage ("Datas/Local/D_DropStageTable"), and the chapter drop tables and
// gacha tables that arrive as backend JSON.
#include <array>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "game/data/table_support.h"

namespace Infos {

struct DropRoboPartInfo {
    ItemID itemID = ItemID::none_drop;
    std::string model;  // the part definition's itemName
    RoboPartRarity rank = RoboPartRarity::Normal;

    static void DeclareFields(engine::FieldTable<DropRoboPartInfo>& f);
};

struct DropUseItemInfo {
    ItemID itemID = ItemID::none_drop;
    UseItemType useItemID = UseItemType::None;
    PilotRank rank = PilotRank::C_Rank;  // not read by the game
    std::string key1;                    // not read by the game

    static void DeclareFields(engine::FieldTable<DropUseItemInfo>& f);
};

class D_DropItemInfo : public engine::DataAsset {
    KORVANE_DATA_ASSET(D_DropItemInfo, engine::DataAsset)
public:
    std::vector<DropRoboPartInfo> Entities_RoboParts;
    std::vector<DropUseItemInfo> Entities_UseItems;

    // The model of the first part row with that identifier, or "".
    std::string GetPartModelName(ItemID itemID) const;

    static void DeclareFields(engine::FieldTable<D_DropItemInfo>& f);
};

// Skill pick-ups of the first 50 stages of one chapter; row index = chapter - 1.
struct DropSkillInfo {
    uint8_t chapter = 0;
    uint8_t stage1 = 0;
    uint8_t stage2 = 0;
    uint8_t stage3 = 0;
    uint8_t stage4 = 0;
    uint8_t stage5 = 0;
    uint8_t stage6 = 0;
    uint8_t stage7 = 0;
    uint8_t stage8 = 0;
    uint8_t stage9 = 0;
    uint8_t stage10 = 0;
    uint8_t stage11 = 0;
    uint8_t stage12 = 0;
    uint8_t stage13 = 0;
    uint8_t stage14 = 0;
    uint8_t stage15 = 0;
    uint8_t stage16 = 0;
    uint8_t stage17 = 0;
    uint8_t stage18 = 0;
    uint8_t stage19 = 0;
    uint8_t stage20 = 0;
    uint8_t stage21 = 0;
    uint8_t stage22 = 0;
    uint8_t stage23 = 0;
    uint8_t stage24 = 0;
    uint8_t stage25 = 0;
    uint8_t stage26 = 0;
    uint8_t stage27 = 0;
    uint8_t stage28 = 0;
    uint8_t stage29 = 0;
    uint8_t stage30 = 0;
    uint8_t stage31 = 0;
    uint8_t stage32 = 0;
    uint8_t stage33 = 0;
    uint8_t stage34 = 0;
    uint8_t stage35 = 0;
    uint8_t stage36 = 0;
    uint8_t stage37 = 0;
    uint8_t stage38 = 0;
    uint8_t stage39 = 0;
    uint8_t stage40 = 0;
    uint8_t stage41 = 0;
    uint8_t stage42 = 0;
    uint8_t stage43 = 0;
    uint8_t stage44 = 0;
    uint8_t stage45 = 0;
    uint8_t stage46 = 0;
    uint8_t stage47 = 0;
    uint8_t stage48 = 0;
    uint8_t stage49 = 0;
    uint8_t stage50 = 0;
    // stage1 to stage50, in order.
    static const std::array<uint8_t DropSkillInfo::*, 50>& Stages();

    static void DeclareFields(engine::FieldTable<DropSkillInfo>& f);
};

struct DropHealingHeart_Ratios {
    int chapter = 0;
    int stage = 0;
    float on = 0;  // percent
    int dropCount = 0;

    static void DeclareFields(engine::FieldTable<DropHealingHeart_Ratios>& f);
};

struct DropHealingHeart_Drone {
    int chapter = 0;
    int dropCount = 0;

    static void DeclareFields(engine::FieldTable<DropHealingHeart_Drone>& f);
};

class D_DropStageTable : public engine::DataAsset {
    KORVANE_DATA_ASSET(D_DropStageTable, engine::DataAsset)
public:
    std::vector<DropSkillInfo> Entities_DropSkillInfos;
    std::vector<DropHealingHeart_Ratios> Entities_DropHealingHeart_Ratios;
    std::vector<DropHealingHeart_Drone> Entities_DropHealingHeart_Drone;

    // The 50 counts of row chapter - 1; empty, with the miss logged, for a chapter without a row.
    std::vector<int> GetChapterSkillCount(int chapter) const;

    static void DeclareFields(engine::FieldTable<D_DropStageTable>& f);
};

struct DropInfo {
    ItemID dropItemID = ItemID::none_drop;
    float dropRatio = 0;  // percent chance in one draw

    static void DeclareFields(engine::FieldTable<DropInfo>& f);
};

struct DropStageInfo {
    int stage = 0;
    int loopCount = 1;  // draws for the stage
    std::vector<DropInfo> dropInfos;

    static void DeclareFields(engine::FieldTable<DropStageInfo>& f);
};

// One chapter's item drop table, the JSON game-wide value "DropTable_<chapter>_0.4".
struct DropChapterInfo {
    int chapter = 0;
    std::vector<DropStageInfo> dropStageInfos;

    static void DeclareFields(engine::FieldTable<DropChapterInfo>& f);
};

// A chapter's drop table as the battle uses it.
struct DropChapterDB {
    int Chpater = 0;
    std::vector<DropStageInfo> DropStageDatas;
    std::map<int, DropStageInfo> DicDropStageDatas;  // stage -> row; empty until filled

    // Indexes every row by its stage; a stage listed twice keeps its first row.
    void FillDictionary();
};

struct D_DropTableData {
    std::vector<DropChapterInfo> Entities_DropInfos;

    static void DeclareFields(engine::FieldTable<D_DropTableData>& f);
};

struct GachaPart {
    ItemID itemID = ItemID::none_drop;
    float percent = 0;
    int count = 0;

    static void DeclareFields(engine::FieldTable<GachaPart>& f);
};

struct GachaPilot {
    ItemID itemID = ItemID::none_drop;
    float percent = 0;
    int count = 0;

    static void DeclareFields(engine::FieldTable<GachaPilot>& f);
};

struct GachaTable {
    std::vector<GachaPart> Entities_GachaNormalPart;
    std::vector<GachaPart> Entities_GachaRarePart;
    std::vector<GachaPilot> Entities_GachaNormalPilot;
    std::vector<GachaPilot> Entities_GachaRarePilot;
    std::vector<GachaPart> Entities_GachaPart_Guaranteed;
    std::vector<GachaPilot> Entities_GachaPilot_Guaranteed;

    static void DeclareFields(engine::FieldTable<GachaTable>& f);
};

// One entry of the battle's list of dropped skill pick-ups.
struct DropSkill {
    int DropCount = 0;
    std::string SkillName;
};

}  // namespace Infos
