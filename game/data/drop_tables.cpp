/*
 * Binds the drop, healing heart and gacha rows to their field names and answers look-ups over some
 * of them. The look-ups differ in what they rely on: part models are found by identifier, skill
 * counts by row position, and chapter stages through a map that FillDictionary must build first.
 * The fifty stage columns of a skill row are reached through one ordered list of member pointers,
 * shared by loading and reading.
 */
#include "game/data/drop_tables.h"

namespace Infos {

void DropRoboPartInfo::DeclareFields(engine::FieldTable<DropRoboPartInfo>& f) {
    f.Add("itemID", &DropRoboPartInfo::itemID)
        .Add("model", &DropRoboPartInfo::model)
        .Add("rank", &DropRoboPartInfo::rank);
}

void DropUseItemInfo::DeclareFields(engine::FieldTable<DropUseItemInfo>& f) {
    f.Add("itemID", &DropUseItemInfo::itemID)
        .Add("useItemID", &DropUseItemInfo::useItemID)
        .Add("rank", &DropUseItemInfo::rank)
        .Add("key1", &DropUseItemInfo::key1);
}

void D_DropItemInfo::DeclareFields(engine::FieldTable<D_DropItemInfo>& f) {
    f.Add("Entities_RoboParts", &D_DropItemInfo::Entities_RoboParts)
        .Add("Entities_UseItems", &D_DropItemInfo::Entities_UseItems);
}

// With a repeated identifier the earlier row wins. The name is returned as a copy, so it does not
// depend on the table staying loaded.
std::string D_DropItemInfo::GetPartModelName(ItemID itemID) const {
    const DropRoboPartInfo* row =
        FindFirst(Entities_RoboParts, [&](const DropRoboPartInfo& r) { return r.itemID == itemID; });
    // An empty result can mean a missing row or a row whose model is empty.
    return row ? row->model : std::string();
}

// Member pointers let the fifty separate fields be walked like an array. Position i must stay
// stage i + 1: DeclareFields derives the column names from it and GetChapterSkillCount the order
// of its result, so a swapped pair would load and read the wrong stage by name.
const std::array<uint8_t DropSkillInfo::*, 50>& DropSkillInfo::Stages() {
    static const std::array<uint8_t DropSkillInfo::*, 50> stages = {
        &DropSkillInfo::stage1,  &DropSkillInfo::stage2,  &DropSkillInfo::stage3,  &DropSkillInfo::stage4,
        &DropSkillInfo::stage5,  &DropSkillInfo::stage6,  &DropSkillInfo::stage7,  &DropSkillInfo::stage8,
        &DropSkillInfo::stage9,  &DropSkillInfo::stage10, &DropSkillInfo::stage11, &DropSkillInfo::stage12,
        &DropSkillInfo::stage13, &DropSkillInfo::stage14, &DropSkillInfo::stage15, &DropSkillInfo::stage16,
        &DropSkillInfo::stage17, &DropSkillInfo::stage18, &DropSkillInfo::stage19, &DropSkillInfo::stage20,
        &DropSkillInfo::stage21, &DropSkillInfo::stage22, &DropSkillInfo::stage23, &DropSkillInfo::stage24,
        &DropSkillInfo::stage25, &DropSkillInfo::stage26, &DropSkillInfo::stage27, &DropSkillInfo::stage28,
        &DropSkillInfo::stage29, &DropSkillInfo::stage30, &DropSkillInfo::stage31, &DropSkillInfo::stage32,
        &DropSkillInfo::stage33, &DropSkillInfo::stage34, &DropSkillInfo::stage35, &DropSkillInfo::stage36,
        &DropSkillInfo::stage37, &DropSkillInfo::stage38, &DropSkillInfo::stage39, &DropSkillInfo::stage40,
        &DropSkillInfo::stage41, &DropSkillInfo::stage42, &DropSkillInfo::stage43, &DropSkillInfo::stage44,
        &DropSkillInfo::stage45, &DropSkillInfo::stage46, &DropSkillInfo::stage47, &DropSkillInfo::stage48,
        &DropSkillInfo::stage49, &DropSkillInfo::stage50,
    };
    return stages;
}

void DropSkillInfo::DeclareFields(engine::FieldTable<DropSkillInfo>& f) {
    f.Add("chapter", &DropSkillInfo::chapter);
    // Column names count from one: i = 0 binds "stage1" and i = 49 binds "stage50".
    for (size_t i = 0; i < Stages().size(); ++i) f.Add("stage" + std::to_string(i + 1), Stages()[i]);
}

void DropHealingHeart_Ratios::DeclareFields(engine::FieldTable<DropHealingHeart_Ratios>& f) {
    f.Add("chapter", &DropHealingHeart_Ratios::chapter)
        .Add("stage", &DropHealingHeart_Ratios::stage)
        .Add("on", &DropHealingHeart_Ratios::on)
        .Add("dropCount", &DropHealingHeart_Ratios::dropCount);
}

void DropHealingHeart_Drone::DeclareFields(engine::FieldTable<DropHealingHeart_Drone>& f) {
    f.Add("chapter", &DropHealingHeart_Drone::chapter).Add("dropCount", &DropHealingHeart_Drone::dropCount);
}

// Skill rows are looked up by position, so they must be listed from chapter 1 upwards without
// gaps. The healing heart rows carry their chapter as data.
void D_DropStageTable::DeclareFields(engine::FieldTable<D_DropStageTable>& f) {
    f.Add("Entities_DropSkillInfos", &D_DropStageTable::Entities_DropSkillInfos)
        .Add("Entities_DropHealingHeart_Ratios", &D_DropStageTable::Entities_DropHealingHeart_Ratios)
        .Add("Entities_DropHealingHeart_Drone", &D_DropStageTable::Entities_DropHealingHeart_Drone);
}

// In the result, index 0 is stage 1, so stage 12 is at index 11. The row's own chapter field is
// not compared with the argument.
std::vector<int> D_DropStageTable::GetChapterSkillCount(int chapter) const {
    std::vector<int> counts;
    // The long long literal makes the subtraction 64-bit, so even the lowest int cannot overflow.
    // Chapter 1 asks for row 0, and chapter 0 asks for row -1, which does not exist.
    const DropSkillInfo* row =
        RowAt(Entities_DropSkillInfos, chapter - 1LL, "D_DropStageTable.Entities_DropSkillInfos");
    // A missing row gives no counts at all rather than fifty zeros, so callers have to check the
    // size before indexing.
    if (!row) return counts;
    // Each count is widened from uint8_t to int, so values range from 0 to 255.
    for (uint8_t DropSkillInfo::*stage : DropSkillInfo::Stages()) counts.push_back(row->*stage);
    return counts;
}

void DropInfo::DeclareFields(engine::FieldTable<DropInfo>& f) {
    f.Add("dropItemID", &DropInfo::dropItemID).Add("dropRatio", &DropInfo::dropRatio);
}

void DropStageInfo::DeclareFields(engine::FieldTable<DropStageInfo>& f) {
    f.Add("stage", &DropStageInfo::stage)
        .Add("loopCount", &DropStageInfo::loopCount)
        .Add("dropInfos", &DropStageInfo::dropInfos);
}

void DropChapterInfo::DeclareFields(engine::FieldTable<DropChapterInfo>& f) {
    f.Add("chapter", &DropChapterInfo::chapter).Add("dropStageInfos", &DropChapterInfo::dropStageInfos);
}

// Call this once DropStageDatas is complete. The map receives copies, so later edits to the rows
// do not reach it. It is not cleared first either: a second call over the same rows keeps the old
// entries and logs each row as a repeat.
void DropChapterDB::FillDictionary() {
    for (size_t i = 0; i < DropStageDatas.size(); ++i) {
        const DropStageInfo& info = DropStageDatas[i];
        // emplace leaves an existing entry alone and reports false. For rows with stages 1, 2, 2,
        // the rows at index 0 and 1 are kept and the one at index 2 is logged.
        if (!DicDropStageDatas.emplace(info.stage, info).second)
            engine::Debug::LogError(
                RowName("DropChapterInfo(" + std::to_string(Chpater) + ").dropStageInfos", i) +
                ".stage: stage " + std::to_string(info.stage) + " is listed twice; the first row is kept");
    }
}

void D_DropTableData::DeclareFields(engine::FieldTable<D_DropTableData>& f) {
    f.Add("Entities_DropInfos", &D_DropTableData::Entities_DropInfos);
}

void GachaPart::DeclareFields(engine::FieldTable<GachaPart>& f) {
    f.Add("itemID", &GachaPart::itemID).Add("percent", &GachaPart::percent).Add("count", &GachaPart::count);
}

// The keys match those of GachaPart, but the separate type keeps pilot rows from being put into a
// part list.
void GachaPilot::DeclareFields(engine::FieldTable<GachaPilot>& f) {
    f.Add("itemID", &GachaPilot::itemID)
        .Add("percent", &GachaPilot::percent)
        .Add("count", &GachaPilot::count);
}

void GachaTable::DeclareFields(engine::FieldTable<GachaTable>& f) {
    f.Add("Entities_GachaNormalPart", &GachaTable::Entities_GachaNormalPart)
        .Add("Entities_GachaRarePart", &GachaTable::Entities_GachaRarePart)
        .Add("Entities_GachaNormalPilot", &GachaTable::Entities_GachaNormalPilot)
        .Add("Entities_GachaRarePilot", &GachaTable::Entities_GachaRarePilot)
        .Add("Entities_GachaPart_Guaranteed", &GachaTable::Entities_GachaPart_Guaranteed)
        .Add("Entities_GachaPilot_Guaranteed", &GachaTable::Entities_GachaPilot_Guaranteed);
}

}  // namespace Infos
