/*
 * Turns the entries of a stage layout into placed scene objects, and answers lookups for ranked
 * coins and roulette options. An entry is placed by a random draw or in turn; both ways split on
 * its type into monster records or plain templates and meet again in InstancePrefab, which sets
 * position and rotation. A monster record is written into the Monster component once the instance
 * exists. The turn is kept in OrderIdx inside the entry itself, so WaveInfo::Awake or
 * BaseStageInfo::Init has to run before a reused layout starts from its first candidate again.
 */
#include "game/data/stage_infos.h"

#include <algorithm>

#include "engine/assets/resources.h"
#include "engine/core/template.h"
#include "engine/core/transform.h"
#include "engine/math/random.h"
#include "game/battle/mask_stage.h"
#include "game/battle/trap.h"
#include "game/framework/robo_resources.h"
#include "game/monsters/monster.h"

namespace Infos {

void MonsterData::DeclareFields(engine::FieldTable<MonsterData>& f) {
    f.Add("prototypeName", &MonsterData::prototypeName)
        .Add("BossMonster", &MonsterData::BossMonster)
        .Add("Hp", &MonsterData::Hp)
        .Add("Damage", &MonsterData::Damage)
        .Add("MoveSpeed", &MonsterData::MoveSpeed)
        .Add("MoveCoolTime", &MonsterData::MoveCoolTime)
        .Add("AttackRange", &MonsterData::AttackRange)
        .Add("AttackCoolTime", &MonsterData::AttackCoolTime)
        .Add("PlayerRealizeRange", &MonsterData::PlayerRealizeRange)
        .Add("Defence", &MonsterData::Defence)
        .Add("CoinCount", &MonsterData::CoinCount)
        .Add("Exp", &MonsterData::Exp)
        .Add("Boss_ATK_Ratio", &MonsterData::Boss_ATK_Ratio)
        .Add("Boss_Hp_Ratio", &MonsterData::Boss_Hp_Ratio)
        .Add("Boss_Spd_Ratio", &MonsterData::Boss_Spd_Ratio)
        .Add("patternIdx", &MonsterData::patternIdx)
        .Add("GlobalBattleScore", &MonsterData::GlobalBattleScore);
}

std::shared_ptr<MonsterData> MonsterData::Clone() const {
    auto copy = std::make_shared<MonsterData>();
    // The fields are copied one by one, so a number added to MonsterData has to be added here too,
    // or the clone gets its default. BossMonster is not copied either, so SetMonster treats a
    // clone as an ordinary monster.
    copy->prototypeName = prototypeName;
    copy->Hp = Hp;
    copy->Damage = Damage;
    copy->MoveSpeed = MoveSpeed;
    copy->MoveCoolTime = MoveCoolTime;
    copy->AttackRange = AttackRange;
    copy->AttackCoolTime = AttackCoolTime;
    copy->PlayerRealizeRange = PlayerRealizeRange;
    copy->Defence = Defence;
    copy->CoinCount = CoinCount;
    copy->Exp = Exp;
    return copy;
}

void MonsterData::SetMonster(Monster& monster) const {
    // The replacement takes over the whole write: nothing below runs, not even the score,
    // experience and coins.
    if (SetMonsterWork) {
        SetMonsterWork(*this, monster);
        return;
    }
    if (BossMonster) {
        // A boss keeps its own numbers and takes the stage's ratios; its speed ratio is not used here.
        monster.BossMonster = true;
        // The record's Hp, Damage, speeds, ranges and Defence have no effect on a boss. patternIdx
        // is passed on as it stands, which is -1 when the record gives none.
        monster.ATK_PowerRatio = Boss_ATK_Ratio;
        monster.HP_PowerRatio = Boss_Hp_Ratio;
        monster.Boss_PatternIdx = patternIdx;
    } else {
        // Full and current health are set together, so the monster starts with full health by the
        // record's number, not the template's.
        monster.fullHp = static_cast<float>(Hp);
        monster.currentHp = static_cast<float>(Hp);
        monster.damage = Damage;
        monster.moveSpeed = MoveSpeed;
        monster.moveCoolTime = MoveCoolTime;
        monster.attackRange = AttackRange;
        monster.attackCoolTime = AttackCoolTime;
        monster.playerRealizeRange = PlayerRealizeRange;
        monster.monsterDef = Defence;
    }
    // Outside the branches, so a boss takes these three from the record as well.
    monster.GlobalBattleScore = GlobalBattleScore;
    monster.battleExp = Exp;
    monster.coinCnt = CoinCount;
}

namespace {

// A layout's template: from its bundle, or from the built-in resources when it names none; nullptr when
// the reference is empty or loads nothing (a missing entry).
const engine::TemplateAsset* LoadPrefab(const engine::AssetRef<engine::Template>& prefab) {
    if (prefab.empty()) return nullptr;
    if (prefab.bundle.empty()) return engine::Resources::Load<engine::TemplateAsset>(prefab.path);
    return RoboResources::Load<engine::TemplateAsset>(prefab.path, prefab.bundle);
}

std::vector<const engine::TemplateAsset*> LoadedPrefabs(
    const std::vector<engine::AssetRef<engine::Template>>& prefabs) {
    // References that give no template are dropped here, so a missing entry narrows the draw
    // instead of being drawn. A template listed twice stays twice and is twice as likely as one
    // listed once.
    std::vector<const engine::TemplateAsset*> loaded;
    for (const auto& prefab : prefabs)
        if (const engine::TemplateAsset* t = LoadPrefab(prefab)) loaded.push_back(t);
    return loaded;
}

// One of the candidates: the only one, or one at a uniformly drawn index.
template <class T>
T PickOne(const std::vector<T>& candidates) {
    // The list must not be empty, so callers check that first. A single candidate is returned
    // without drawing a number, which leaves the game's random sequence where it was. Otherwise
    // the size is the excluded upper bound: three candidates give index 0, 1 or 2.
    if (candidates.size() == 1) return candidates.front();
    return candidates[static_cast<size_t>(
        engine::Random::Game().Range(0, static_cast<int>(candidates.size())))];
}

// The monster template of a record, placed by the entry, with the record written into its monster.
engine::SceneObject* PlaceMonster(ObjectInfo& entry, const MonsterData& record) {
    // The path comes from the record alone: prototypeName "A" loads "Models/Monster/A" from the
    // bundle "monster". The entry's own prefabs list plays no part.
    const auto* prefab =
        RoboResources::Load<engine::TemplateAsset>("Models/Monster/" + record.prototypeName, "monster");
    if (!prefab) {
        engine::Debug::LogError("몬스터 데이터 Prototype Null -> " + record.prototypeName);
        return nullptr;
    }
    engine::SceneObject* placed = entry.InstancePrefab(prefab);
    Monster* monster = placed ? placed->GetComponent<Monster>() : nullptr;
    // This covers both a failed placement and a template without a Monster component. In the
    // second case the instance is already in the scene, so it is returned, but the record is not
    // written.
    if (!monster) {
        engine::Debug::LogError(entry.name + ": the template \"" + prefab->name() + "\" has no monster");
        return placed;
    }
    record.SetMonster(*monster);
    return monster->sceneObject();
}

}  // namespace

engine::SceneObject* ObjectInfo::GetRandomObject() {
    // The type decides which list counts: monsterOverrides for the two monster types, prefabs for
    // the rest. Candidates in the other list are ignored.
    return type == ObjectType::Monster || type == ObjectType::BossMonster ? RandMonsterOverrive()
                                                                          : RandPrefab();
}

engine::SceneObject* ObjectInfo::GetInOrderObject() {
    return type == ObjectType::Monster || type == ObjectType::BossMonster ? OrderMonsterOverride()
                                                                          : OrderPrefab();
}

engine::SceneObject* ObjectInfo::RandPrefab() {
    // Missing entries are gone before the draw, so the error below means that not one reference
    // could be loaded.
    const std::vector<const engine::TemplateAsset*> candidates = LoadedPrefabs(prefabs);
    if (candidates.empty()) {
        engine::Debug::LogError(name + "Prefab NULL");
        return nullptr;
    }
    const engine::TemplateAsset* prefab = PickOne(candidates);
    // A drawn static template whose root carries a MaskStage is replaced by the built-in template
    // of the same name under "MaskStage/". If there is none, the drawn one is kept. OrderPrefab
    // makes no such swap.
    if (type == ObjectType::Static && prefab->root()->GetComponent<MaskStage>()) {
        if (const auto* masked =
                engine::Resources::Load<engine::TemplateAsset>("MaskStage/" + prefab->name()))
            prefab = masked;
    }
    return InstancePrefab(prefab);
}

engine::SceneObject* ObjectInfo::RandMonsterOverrive() {
    std::vector<const MonsterData*> candidates;
    // The candidates are plain pointers; the shared pointers in monsterOverrides keep the records
    // alive during the call.
    for (const auto& record : monsterOverrides)
        if (record) candidates.push_back(record.get());
    if (candidates.empty()) {
        engine::Debug::LogError(name + "Prefab NULL");
        return nullptr;
    }
    return PlaceMonster(*this, *PickOne(candidates));
}

engine::SceneObject* ObjectInfo::OrderPrefab() {
    // An empty list places nothing and logs nothing, unlike the random draw.
    if (prefabs.empty()) return nullptr;
    // The wrap happens before the index is used. After the last candidate OrderIdx equals the list
    // size, and the next call brings it back to 0: three candidates are taken as 0, 1, 2, 0.
    if (OrderIdx >= static_cast<int>(prefabs.size()) || OrderIdx < 0) OrderIdx = 0;
    // OrderIdx moves on before the load is known to succeed, so a missing entry uses up its turn
    // and the next call tries the one after it instead of failing on the same one again.
    const engine::TemplateAsset* prefab = LoadPrefab(prefabs[static_cast<size_t>(OrderIdx++)]);
    if (!prefab) {
        engine::Debug::LogError(NameOf(type) + "," + name + "NULL");
        return nullptr;
    }
    return InstancePrefab(prefab);
}

engine::SceneObject* ObjectInfo::OrderMonsterOverride() {
    if (monsterOverrides.empty()) return nullptr;
    if (OrderIdx >= static_cast<int>(monsterOverrides.size()) || OrderIdx < 0) OrderIdx = 0;
    // Null records are not filtered out as in the random draw; they use up a turn. With the
    // records A, null, B, successive calls place A, nothing, B and then A again.
    const std::shared_ptr<MonsterData>& record = monsterOverrides[static_cast<size_t>(OrderIdx++)];
    if (!record) {
        engine::Debug::LogError(NameOf(type) + "," + name + "NULL");
        return nullptr;
    }
    return PlaceMonster(*this, *record);
}

engine::SceneObject* ObjectInfo::InstancePrefab(const engine::TemplateAsset* prefab) {
    if (!prefab) return nullptr;
    engine::SceneObject* instance = engine::Instantiate(prefab->get());
    if (!instance) return nullptr;
    // Checked after the instance is made, so an entry without positions still yields an object,
    // but neither its rotation nor StartTrap is applied.
    if (pos.empty()) {
        engine::Debug::LogError(prefab->name() + " " + name);
        return instance;
    }
    instance->transform()->SetLocalPosition(pos[0]);
    instance->transform()->SetLocalRotation(engine::Quaternion::Euler(rotation));
    // The transform is set first, so the trap already stands at pos[0] when StartTrap receives the
    // list.
    if (type == ObjectType::Trap) {
        if (Trap* trap = instance->GetComponent<Trap>()) trap->StartTrap(pos);
    }
    return instance;
}

const engine::TemplateAsset* ObjectInfo::GetRandomPrefab_Boss(const std::vector<std::string>* removeMonsters,
                                                              bool& refresh) {
    if (prefabs.empty()) {
        engine::Debug::LogError(name + "Prefab BOSS NULL");
        return nullptr;
    }
    // These are templates, not instances; the caller has to place the result, for example through
    // InstancePrefab.
    const std::vector<const engine::TemplateAsset*> loaded = LoadedPrefabs(prefabs);
    std::vector<const engine::TemplateAsset*> candidates;
    if (removeMonsters) {
        for (const engine::TemplateAsset* prefab : loaded)
            if (std::find(removeMonsters->begin(), removeMonsters->end(), prefab->name()) ==
                removeMonsters->end())
                candidates.push_back(prefab);
    }
    // refresh is set to true or left alone, so the caller must initialise it. With templates A and
    // B and only A in removeMonsters, B is returned and refresh is untouched; with both in it,
    // refresh becomes true and either may come.
    if (candidates.empty()) {
        refresh = true;
        candidates = loaded;
    }
    // Reached when prefabs has entries but none of them loads; refresh is already true by then.
    if (candidates.empty()) return nullptr;
    return candidates.size() >= 2 ? PickOne(candidates) : candidates.front();
}

void ObjectInfo::DeclareFields(engine::FieldTable<ObjectInfo>& f) {
    // OrderIdx is not registered, since it is the run-time turn and not layout data.
    f.Add("name", &ObjectInfo::name)
        .Add("type", &ObjectInfo::type)
        .Add("pos", &ObjectInfo::pos)
        .Add("rotation", &ObjectInfo::rotation)
        .Add("prefabs", &ObjectInfo::prefabs)
        .Add("monsterOverrides", &ObjectInfo::monsterOverrides)
        .Add("target", &ObjectInfo::target)
        .Add("ignoreInit_WaitTime", &ObjectInfo::ignoreInit_WaitTime)
        .Add("waitTime", &ObjectInfo::waitTime)
        .Add("loopCount", &ObjectInfo::loopCount);
}

ObjectInfo ObjectInfo::Copy() const {
    // name and type go through the constructor. target, ignoreInit_WaitTime and OrderIdx are not
    // carried over, so the copy starts its turn at the first candidate.
    ObjectInfo copy(name, type);
    copy.rotation = rotation;
    copy.waitTime = waitTime;
    copy.loopCount = loopCount;
    copy.pos = pos;
    copy.prefabs = prefabs;
    // This copies the pointers, not the records, so a number changed through the copy changes in
    // the original too. MonsterData::Clone makes a separate record.
    copy.monsterOverrides = monsterOverrides;
    return copy;
}

void WaveCheck::DeclareFields(engine::FieldTable<WaveCheck>& f) {
    f.Add("clearType", &WaveCheck::clearType)
        .Add("spawnType", &WaveCheck::spawnType)
        .Add("values", &WaveCheck::values);
}

void WaveInfo::Awake() {
    // Without this a layout used again would go on mid-list: an OrderIdx left at 2 would begin
    // with the third candidate.
    for (ObjectInfo& info : infos) info.OrderIdx = 0;
}

void WaveInfo::DeclareFields(engine::FieldTable<WaveInfo>& f) {
    f.Add("waveNumber", &WaveInfo::waveNumber)
        .Add("waveStageName", &WaveInfo::waveStageName)
        .Add("infos", &WaveInfo::infos)
        .Add("waveCheck", &WaveInfo::waveCheck)
        .Add("loopCount", &WaveInfo::loopCount);
}

void BaseStageInfo::Init() {
    for (ObjectInfo& info : infos) info.OrderIdx = 0;
}

void StageInfo::DeclareFields(engine::FieldTable<StageInfo>& f) {
    // These strings are the keys used in the data, so a spelling changed here has to change there
    // too. progressCnt is left out because it counts at run time.
    f.Add("chpater", &StageInfo::chpater)
        .Add("stageType", &StageInfo::stageType)
        .Add("stageScale", &StageInfo::stageScale)
        .Add("min", &StageInfo::min)
        .Add("max", &StageInfo::max)
        .Add("StageNumber", &StageInfo::StageNumber);
}

void BaseStageInfo::DeclareFields(engine::FieldTable<BaseStageInfo>& f) {
    // Lists just what this class adds; the fields common to all layouts are in StageInfo's table.
    f.Add("infos", &BaseStageInfo::infos);
}

void WaveStageInfo::DeclareFields(engine::FieldTable<WaveStageInfo>& f) {
    f.Add("waveInfos", &WaveStageInfo::waveInfos);
}

void HardModeStageInfo::DeclareFields(engine::FieldTable<HardModeStageInfo>& f) {
    f.Add("MonsterATK_Ratio", &HardModeStageInfo::MonsterATK_Ratio)
        .Add("MonsterHP_Ratio", &HardModeStageInfo::MonsterHP_Ratio)
        .Add("BossMonsterATK_Ratio", &HardModeStageInfo::BossMonsterATK_Ratio)
        .Add("BossMonsterHP_Ratio", &HardModeStageInfo::BossMonsterHP_Ratio);
}

void Chapter::DeclareFields(engine::FieldTable<Chapter>& f) {
    f.Add("chpaterName", &Chapter::chpaterName)
        .Add("maxStage", &Chapter::maxStage)
        .Add("isNoneHealingDrone", &Chapter::isNoneHealingDrone);
}

void GlobalChapter::DeclareFields(engine::FieldTable<GlobalChapter>& f) {
    f.Add("stageIdx", &GlobalChapter::stageIdx).Add("rankingCoinCount", &GlobalChapter::rankingCoinCount);
}

void ChapterInfo::DeclareFields(engine::FieldTable<ChapterInfo>& f) {
    f.Add("chapters", &ChapterInfo::chapters)
        .Add("globalChapters", &ChapterInfo::globalChapters)
        .Add("rankingOverCoinflowRatio", &ChapterInfo::rankingOverCoinflowRatio)
        .Add("rankingOverHpflowRatio", &ChapterInfo::rankingOverHpflowRatio)
        .Add("rankingOverAtkflowRatio", &ChapterInfo::rankingOverAtkflowRatio)
        .Add("rankingOverSturnflowRatio", &ChapterInfo::rankingOverSturnflowRatio)
        .Add("rankingOverSturnflowRatio_Boss", &ChapterInfo::rankingOverSturnflowRatio_Boss);
}

int ChapterInfo::GetRankingCoinCount(int stage) const {
    // Stages count from 1, and an empty table has no last row to extend, so both cases end here
    // with 0 coins.
    if (globalChapters.empty() || stage < 1) {
        engine::Debug::LogError("ChapterInfo.globalChapters: no ranking coins for stage " +
                                std::to_string(stage));
        return 0;
    }
    if (stage <= static_cast<int>(globalChapters.size())) return globalChapters[stage - 1].rankingCoinCount;
    const int last = globalChapters.back().rankingCoinCount;
    // The factor is 1 plus the ratio times the last digit of the stage number, and the cast drops
    // any fraction. With the default ratio of 0.2, 30 rows and 100 coins in the last, stage 31
    // gives 120 and stage 35 gives 200.
    return static_cast<int>((rankingOverCoinflowRatio * static_cast<float>(stage % 10) + 1.0f) *
                            static_cast<float>(last));
}

void BattleOption::DeclareFields(engine::FieldTable<BattleOption>& f) {
    f.Add("optionName", &BattleOption::optionName)
        .Add("optionDisplayName", &BattleOption::optionDisplayName)
        .Add("sprite", &BattleOption::sprite);
}

void BattleRouletteInfos::DeclareFields(engine::FieldTable<BattleRouletteInfos>& f) {
    f.Add("battleOptions", &BattleRouletteInfos::battleOptions);
}

const BattleOption* BattleRouletteInfos::FindBattleOption(const std::string& name) const {
    return FindFirst(battleOptions, [&](const BattleOption& o) { return o.optionName == name; });
}

const BattleOption* BattleRouletteInfos::GetRandBattleOption(
    const std::vector<const BattleOption*>& removeList) const {
    std::vector<const BattleOption*> candidates;
    for (const BattleOption& option : battleOptions) {
        bool removed = false;
        // Options are compared by name, not by address, so removing one also removes others that
        // share its name. Null pointers in removeList are skipped.
        for (const BattleOption* r : removeList) removed |= (r && r->optionName == option.optionName);
        if (!removed) candidates.push_back(&option);
    }
    // Must come before the draw, because an empty list has no valid index.
    if (candidates.empty()) return nullptr;
    // The result points into battleOptions, so it holds only while this asset lives and the list
    // is not changed.
    return candidates[static_cast<size_t>(
        engine::Random::Game().Range(0, static_cast<int>(candidates.size())))];
}

}  // namespace Infos
