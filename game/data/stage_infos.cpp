#include "game/data/stage_infos.h"

#include "engine/math/random.h"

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

void ObjectInfo::DeclareFields(engine::FieldTable<ObjectInfo>& f) {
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
    ObjectInfo copy(name, type);
    copy.rotation = rotation;
    copy.waitTime = waitTime;
    copy.loopCount = loopCount;
    copy.pos = pos;
    copy.prefabs = prefabs;
    copy.monsterOverrides = monsterOverrides;
    return copy;
}

void WaveCheck::DeclareFields(engine::FieldTable<WaveCheck>& f) {
    f.Add("clearType", &WaveCheck::clearType)
        .Add("spawnType", &WaveCheck::spawnType)
        .Add("values", &WaveCheck::values);
}

void WaveInfo::Awake() {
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

void BaseStageInfo::DeclareFields(engine::FieldTable<BaseStageInfo>& f) {
    DeclareStageInfoFields(f);
    f.Add("infos", &BaseStageInfo::infos);
}

void WaveStageInfo::DeclareFields(engine::FieldTable<WaveStageInfo>& f) {
    DeclareStageInfoFields(f);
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
    if (globalChapters.empty() || stage < 1) {
        engine::Debug::LogError("ChapterInfo.globalChapters: no ranking coins for stage " +
                                std::to_string(stage));
        return 0;
    }
    if (stage <= static_cast<int>(globalChapters.size())) return globalChapters[stage - 1].rankingCoinCount;
    const int last = globalChapters.back().rankingCoinCount;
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
        for (const BattleOption* r : removeList) removed |= (r && r->optionName == option.optionName);
        if (!removed) candidates.push_back(&option);
    }
    if (candidates.empty()) return nullptr;
    return candidates[static_cast<size_t>(
        engine::Random::Game().Range(0, static_cast<int>(candidates.size())))];
}

}  // namespace Infos
