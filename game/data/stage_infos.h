#pragma once
// Stage layouts, the chapter table, hard-mode scaling and the start-of-battle roulette options.
#include <functional>
#include <memory>
#include <string>
#include <typeinfo>
#include <vector>

#include "engine/core/template.h"
#include "engine/math/vector3.h"
#include "game/data/table_support.h"
#include "game/text/text_enums.h"

class Monster;

namespace engine {
class SceneObject;
class TemplateAsset;
}  // namespace engine

namespace Infos {

// A monster's numbers that override those of its template.
struct MonsterData {
    std::string prototypeName;  // the template's name under "Models/Monster/"
    bool BossMonster = false;
    int Hp = 0;
    float Damage = 0;
    float MoveSpeed = 0;
    float MoveCoolTime = 0;
    float AttackRange = 0;
    float AttackCoolTime = 0;
    float PlayerRealizeRange = 0;
    float Defence = 0;
    float CoinCount = 0;
    float Exp = 0;
    float Boss_ATK_Ratio = 1;
    float Boss_Hp_Ratio = 1;
    float Boss_Spd_Ratio = 1;
    int patternIdx = -1;
    int GlobalBattleScore = 0;

    // A copy of the monster numbers; the boss fields and the ranked score keep their defaults.
    std::shared_ptr<MonsterData> Clone() const;

    // Writes the record's numbers into a placed monster, before its first frame. A test may replace the
    // write with SetMonsterWork.
    void SetMonster(Monster& monster) const;
    inline static std::function<void(const MonsterData& record, Monster& monster)> SetMonsterWork;

    static void DeclareFields(engine::FieldTable<MonsterData>& f);
};

// One layout entry: what to place, where, and the candidates to choose from.
struct ObjectInfo {
    std::string name;
    ObjectType type = ObjectType::None;
    std::vector<engine::Vector3> pos{engine::Vector3(0, 0, 0)};
    engine::Vector3 rotation{0, 0, 0};                           // Euler degrees
    std::vector<engine::AssetRef<engine::Template>> prefabs;     // an empty reference is a missing entry
    std::vector<std::shared_ptr<MonsterData>> monsterOverrides;  // null is a missing entry
    bool target = false;
    bool ignoreInit_WaitTime = false;
    float waitTime = 0;
    int loopCount = -1;
    int OrderIdx = 0;  // run-time: the next candidate when placing in turn

    ObjectInfo() = default;
    ObjectInfo(std::string objectName, ObjectType objectType)
        : name(std::move(objectName)), type(objectType) {}

    // A copy for the layout editor: the same candidates, the run-time and ranked-mode flags at defaults.
    ObjectInfo Copy() const;

    // Places one candidate drawn at random (monster records for Monster and BossMonster entries,
    // templates otherwise); chapter stages. Misses are logged and place nothing.
    engine::SceneObject* GetRandomObject();
    // Places the candidates in turn (OrderIdx); the ranked mode.
    engine::SceneObject* GetInOrderObject();
    engine::SceneObject* RandPrefab();
    engine::SceneObject* RandMonsterOverrive();
    engine::SceneObject* OrderPrefab();
    engine::SceneObject* OrderMonsterOverride();
    // A new instance of the template in the active scene, put at pos[0] with the rotation; a trap gets
    // every position. Without a position it is logged and left where the template puts it.
    engine::SceneObject* InstancePrefab(const engine::TemplateAsset* prefab);
    // A boss template (not an instance) whose name is not in removeMonsters; when every one is (or no
    // list is given) refresh is set and any may come.
    const engine::TemplateAsset* GetRandomPrefab_Boss(const std::vector<std::string>* removeMonsters,
                                                      bool& refresh);

    static void DeclareFields(engine::FieldTable<ObjectInfo>& f);
};

struct WaveCheck {
    WaveClearType clearType = WaveClearType::Timer;
    WaveSpawnType spawnType = WaveSpawnType::Basic;
    std::vector<std::string> values;  // the clear type's parameters as text

    static void DeclareFields(engine::FieldTable<WaveCheck>& f);
};

struct WaveInfo {
    int waveNumber = 0;
    std::string waveStageName;
    std::vector<ObjectInfo> infos;
    WaveCheck waveCheck;
    int loopCount = 0;

    // Starts every entry's turn over.
    void Awake();

    static void DeclareFields(engine::FieldTable<WaveInfo>& f);
};

// A stage layout: which stages of its chapter it may serve (min to max, both included) and what it holds.
class StageInfo : public engine::DataAsset {
    KORVANE_DATA_ASSET(StageInfo, engine::DataAsset)
public:
    int chpater = 0;  // authoring
    StageType stageType = StageType::Battle;
    StageScale stageScale = StageScale::S;
    int min = 0;
    int max = 0;
    int StageNumber = 0;  // authoring
    int progressCnt = 0;  // run-time: times chosen since the chapter's layouts were loaded

    virtual StageClass GetStageClass() const = 0;

    // This layout as T when its run-time class is exactly T, else nullptr.
    template <class T>
    T* Get() {
        return typeid(*this) == typeid(T) ? static_cast<T*>(this) : nullptr;
    }

    static void DeclareFields(engine::FieldTable<StageInfo>& f);
};

class BaseStageInfo : public StageInfo {
    KORVANE_DATA_ASSET(BaseStageInfo, StageInfo)
public:
    std::vector<ObjectInfo> infos;  // all placed when the stage loads

    StageClass GetStageClass() const override { return StageClass::Base; }
    // Starts every entry's turn over.
    void Init();

    static void DeclareFields(engine::FieldTable<BaseStageInfo>& f);
};

class WaveStageInfo : public StageInfo {
    KORVANE_DATA_ASSET(WaveStageInfo, StageInfo)
public:
    std::vector<WaveInfo> waveInfos;  // in wave order

    StageClass GetStageClass() const override { return StageClass::Wave; }

    static void DeclareFields(engine::FieldTable<WaveStageInfo>& f);
};

class HardModeStageInfo : public engine::DataAsset {
    KORVANE_DATA_ASSET(HardModeStageInfo, engine::DataAsset)
public:
    float MonsterATK_Ratio = 1;
    float MonsterHP_Ratio = 1;
    float BossMonsterATK_Ratio = 1;
    float BossMonsterHP_Ratio = 1;

    static void DeclareFields(engine::FieldTable<HardModeStageInfo>& f);
};

struct Chapter {
    std::string chpaterName;
    int maxStage = 0;
    bool isNoneHealingDrone = false;

    static void DeclareFields(engine::FieldTable<Chapter>& f);
};

struct GlobalChapter {
    int stageIdx = 0;  // authoring
    int rankingCoinCount = 0;

    static void DeclareFields(engine::FieldTable<GlobalChapter>& f);
};

class ChapterInfo : public engine::DataAsset {
    KORVANE_DATA_ASSET(ChapterInfo, engine::DataAsset)
public:
    std::vector<Chapter> chapters;              // index = chapter - 1
    std::vector<GlobalChapter> globalChapters;  // index = ranked stage - 1
    float rankingOverCoinflowRatio = 0.2f;
    float rankingOverHpflowRatio = 0.2f;
    float rankingOverAtkflowRatio = 0.2f;
    float rankingOverSturnflowRatio = 0.2f;
    float rankingOverSturnflowRatio_Boss = 0.35f;

    // The ranked stage's coins; past the last row they grow from the last row's count.
    int GetRankingCoinCount(int stage) const;

    static void DeclareFields(engine::FieldTable<ChapterInfo>& f);
};

struct BattleOption {
    std::string optionName;                  // the option's key
    UIText optionDisplayName = UIText::ATK;  // the interface text of its label
    Picture sprite;

    static void DeclareFields(engine::FieldTable<BattleOption>& f);
};

class BattleRouletteInfos : public engine::DataAsset {
    KORVANE_DATA_ASSET(BattleRouletteInfos, engine::DataAsset)
public:
    std::vector<BattleOption> battleOptions;

    // The first option of that name, or nullptr.
    const BattleOption* FindBattleOption(const std::string& name) const;
    // A uniformly drawn option whose name is in none of removeList's, or nullptr when none is left.
    const BattleOption* GetRandBattleOption(const std::vector<const BattleOption*>& removeList) const;

    static void DeclareFields(engine::FieldTable<BattleRouletteInfos>& f);
};

}  // namespace Infos
