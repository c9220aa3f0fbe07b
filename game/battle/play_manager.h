#pragma once
// The battle driver of the battle scene: it owns the run. It waits for the chapter's drop table, loads
// stage after stage (a layout of the chapter, the arena, the layout's objects, the robot on the first
// stage), runs the play loop (targeting, firing, the robot's death and revive) and tears the stage down.
// Every battle object reads its scene parents, robot, mode, chapter and stage from it.
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/layers.h"
#include "engine/core/routine.h"
#include "engine/core/transform.h"
#include "engine/math/vector2.h"
#include "engine/math/vector3.h"
#include "game/battle/npc.h"
#include "game/battle/play_type.h"
#include "game/battle/quit_game_info.h"
#include "game/battle_ui/ui_battle_event.h"
#include "game/battle_ui/ui_battle_option.h"
#include "game/combat/projectile.h"
#include "game/combat/damage_info.h"
#include "game/data/data_enums.h"
#include "game/data/drop_tables.h"
#include "game/data/item.h"
#include "game/data/stage_infos.h"
#include "game/framework/base_manager.h"
#include "game/framework/sound_manager.h"
#include "game/monsters/monster.h"
#include "game/ranked/global_battle_play.h"
#include "game/robot/robo_player.h"

namespace engine {
class Text;
}
class RangedMonster;
class TouchArea;
class JoyStickCtrl;
class UIHpBar;
class UIBattleUI;
class PilotSkillGage;
class PlayerDebug;
class PushPopUp;
class AnimateUI;
class CameraResolution;
class Bullet;
class Skill;
class SkillDataSetter;
class DropItemSetter;
class FadeSetter;
class StageSetter;
class StageGate;
class UIRetain;

namespace Managers {

class PlayManager : public Base::BaseManager<PlayManager> {
    KORVANE_COMPONENT(PlayManager, Base::BaseManager<PlayManager>)

public:
    using PlayType = Managers::PlayType;
    using Action = std::function<void()>;

    PlayManager();
    ~PlayManager() override;
    static void DeclareFields(engine::FieldTable<PlayManager>& f);

    // ---- the driver's data, in the game's order ----
    engine::Ref<::RoboPlayer> RoboPlayer;  // the run's robot; none until the first stage is loaded
    engine::Ref<TouchArea> touchArea;
    engine::Ref<JoyStickCtrl> joyStick;
    float cameraOffsetZ = 0;  // the main camera's local z when the driver was created
    engine::Ref<engine::SceneObject> bossWarning;
    engine::Ref<FadeSetter> fadeSetter;
    engine::Ref<engine::Transform> stageParent;
    engine::Ref<engine::Transform> monsterParent;  // monsters, layout objects and characters
    engine::Ref<engine::Transform> itemParent;     // pick-ups and the supply plane
    engine::Ref<engine::Transform> bulletParent;   // bullets and one-shot effects
    engine::Ref<engine::Transform> battleUIparent;
    engine::Ref<engine::Transform> battleHpBarParent;
    engine::Ref<UIHpBar> bossHpbar;
    engine::Ref<UIBattleUI> uiBattleUI;
    float findMonsterTargetDelay = 1;
    engine::Ref<engine::Text> countText;
    engine::Ref<::PilotSkillGage> pilotSkillGage_left;
    engine::Ref<::PilotSkillGage> pilotSkillGage_right;
    engine::Ref<PlayerDebug> playerDebug;
    bool debug = false;
    engine::AssetRef<engine::Template> droneMonster;
    engine::Ref<PushPopUp> battlePopUp;
    engine::Ref<engine::SceneObject> hardModeUI;
    engine::Ref<AnimateUI> startAni;
    bool quitGame = false;  // the stage being loaded resumes an interrupted run
    int chapter = 1;
    int stage = 0;  // index of the stage in play + 1
    int maxStage = 0;
    int PlayerExp = 0;
    int reviveCount = 0;
    int battleDropCoin = 0;
    int goldEventCoin = 0;
    float globalBattleRcoin = 0;
    bool awakening = false;
    bool showGoldEvent = false;
    engine::RoutineHandle playRoutine;
    engine::RoutineHandle clearCheck;
    engine::RoutineHandle opStageStart;
    std::vector<std::string> bossRemoveList;
    int bossMonsterCount = 0;
    int deadMonsterCount = 0;
    float awakeningRatio = 0;
    float deadMonsterCountTimer = 0;
    float dontHitMoveSpdTimer = 0;
    float goldRatio = 0;
    int brokerCount = 1;
    bool debugStart = false;
    bool updateInit = false;
    bool findTarget = true;
    float accTime = 0;
    int objectInfosProcessCnt = 0;
    int jackieChpaterCount = 0;
    int rayChapterCount = 0;
    engine::Ref<engine::SceneObject> targetEffect;
    const engine::TemplateAsset* targetEffectPT = nullptr;
    engine::Ref<Monster> playerAttackTarget;
    Infos::StageInfo* currentStageInfo = nullptr;
    int waveIdx = 0;
    int bossKillAddEvasionCnt = 2;
    engine::Ref<CameraResolution> cameraResolution;
    std::optional<Infos::DropChapterDB> dropChapterDB;
    std::vector<int> dropSkillCounts;
    int adReplayCount = 0;  // rewarded-ad replays of the pick-a-slot panel in this run
    std::shared_ptr<::SkillDataSetter> SkillDataSetter;
    engine::Ref<::PilotSkillGage> PilotSkillGage;
    PlayType CurrentPlayType = PlayType::BasicNormalMode;
    std::shared_ptr<DropItemSetter> ItemSetter;
    engine::Ref<::StageSetter> StageSetter;
    bool PlayerInputStop = false;
    bool HitElementType = false;
    bool Supply_Jackie = false;
    bool PlayerFire = true;
    bool PausePlay = false;
    bool EndGame = false;
    bool recordStored = false;  // this run has stored an interrupted-run record
    bool IsFocusPlayer = true;
    int KillBossCount = 0;
    int KillMonsterCount = 0;
    std::string LoadBundle;
    std::string stagePath = "Prefabs/Stage/Chapter{0}_BG_Stage_A_{1}";
    std::vector<Infos::StageInfo*> chapterInfos;
    engine::Ref<::GlobalBattlePlay> globalBattlePlay;  // the ranked cycle; none outside the ranked mode
    int GlobalBattlePartsetCount = 0;
    engine::Ref<UIBattleOption> uiOption;

    // Calls from the driver into screens, characters and the ranked cycle built in their own areas. Those
    // areas set them; tests put doubles here. An unset hook is skipped (an unset result is "none").
    struct Hooks {
        // UIBattleEvent::Create(battleUIparent, uiType, robot, after).
        std::function<void(engine::Transform* parent, UIBattleEvent::EventType uiType, ::RoboPlayer* robot,
                           Action after)>
            CreateBattleEvent;
        // UIBattleFade::Create(after, allClear).
        std::function<void(Action after, bool allClear)> CreateBattleFade;
        // UIRewardPanel::Create(chapter, stage, playType, allClear).
        std::function<void(int chapter, int stage, PlayType playType, bool allClear)> CreateRewardPanel;
        // UITimerPopUp::Create(ok, cancel): the revive popup.
        std::function<void(Action ok, Action cancel)> CreateTimerPopUp;
        // UIBattleOption::Create(stage, close action): the battle menu; the answer is kept in uiOption.
        std::function<UIBattleOption*(int stage, Action after)> CreateBattleOption;
        // Sets the close action of an open battle menu.
        std::function<void(UIBattleOption* menu, Action after)> SetBattleOptionClose;
        // UITutorial::Create(): none until the tutorial is built; the driver then does its Skip.
        std::function<bool()> CreateTutorial;
        // Npc::Create(type, parent, reference, point) and Npc::CreateSupplyJackie(parent).
        std::function<Npc*(Npc::NpcType type, engine::Transform* parent, engine::Transform* reference,
                           const engine::Vector3& point)>
            CreateNpc;
        std::function<void(engine::Transform* parent)> CreateSupplyJackie;
        // The ranked cycle: GlobalBattlePlay::Create(driver, HUD), LoadGlobalStage(debug), the ranked
        // stage's start position, ResultGlobalBattle().
        std::function<::GlobalBattlePlay*(PlayManager* driver)> CreateGlobalBattlePlay;
        std::function<void(::GlobalBattlePlay& play, bool debug)> LoadGlobalStage;
        std::function<std::optional<engine::Vector3>(::GlobalBattlePlay& play)> GlobalPlayerPos;
        std::function<void(::GlobalBattlePlay& play)> ResultGlobalBattle;
        // TouchArea::SetRayCast(on) of touchArea.
        std::function<void(bool on)> SetRayCast;
        // The stick's vector and its reset flag (joyStick).
        std::function<engine::Vector2()> JoystickVector;
        std::function<void()> ResetJoystick;
        // The HUD (uiBattleUI): a named text shows a value (empty hides it); a named group is shown or
        // hidden; the slider's animation trigger and state; the level bar.
        std::function<void(const std::string& text, const std::optional<std::string>& value)> SetHudText;
        std::function<void(const std::string& group, bool shown)> ShowHudGroup;
        std::function<void(const std::string& trigger)> SetSliderTrigger;
        std::function<bool(const std::string& state)> SliderInState;
        std::function<void(float min, float max, float value)> SetLevelBar;
        // PilotSkillGage::IsPlaying of the gauge in use.
        std::function<bool()> PilotSkillPlaying;
        // The robot of the run: RoboPlayer::Create(parent, point); none when it cannot be made.
        std::function<::RoboPlayer*(engine::Transform* parent, const engine::Vector3& point)> CreateRobot;
        // SkillCtrl::AddSkill, AddDropSkill and ReleaseSkill on the robot's skills.
        std::function<void(::RoboPlayer& robot, const std::string& skill)> AddSkill;
        std::function<void(::RoboPlayer& robot, const std::string& skill)> AddDropSkill;
        std::function<void(::RoboPlayer& robot, const std::string& skill)> ReleaseSkill;
        // PilotSkillGage's charge by experience on the gauge in use.
        std::function<void(int exp)> ChargeSkillGage;
        // RoboPlayer::SetUpHealingHeart(hp, levelHeal) and RoboPlayer::SetUpHpBooster(ratio).
        std::function<void(::RoboPlayer& robot, int hp, bool levelHeal)> HealRobot;
        std::function<void(::RoboPlayer& robot, float ratio)> SetUpHpBooster;
    };
    Hooks hooks;

    void OnCreated() override;
    void OnStart() override;
    void OnLateUpdate() override;
    void OnDestroyed() override;

    // ---- start and stage loading ----
    // Starts a chapter run; a saved interrupted run resumes from its record.
    virtual void GameStart(int chapter, int stage, int maxStage, PlayType playType,
                           std::optional<QuitGameInfo> quitGameinfo);
    // Starts a ranked run.
    virtual void GlobalBattleStart();
    void LoadStage(bool debug, std::optional<QuitGameInfo> inQuitGame);
    void LoadObjectInfos(int stageNum, bool& nextStageBoss, bool& tutorial);
    void LoadObjects(Infos::StageInfo* stageInfo, std::vector<Infos::ObjectInfo>& objectInfos,
                     Infos::StageType stageType, bool spawn);
    void LoadObjectsAfter(Infos::StageInfo* targetStageInfo, bool spawnEffect);
    void LoadObjectsAfter_Current(bool spawnEffect);
    engine::Routine SpawnMonster(engine::Ref<Monster> mon, float waitTimer);
    void LoadGlobalBattleInfos(bool debug);
    void DestoryStage();
    void DestoryAll();
    void AnnulmentBullets();
    void AnnulmentMonsterBullets();
    void ResetPlayerPosition();
    void SetUpAwakening(float inRatio);
    void ReleaseAwakening();
    engine::Routine OptionAfterSeconds(Action after, float second);
    engine::Routine ReadyBossRoutine();
    void DebugStart();

    int GetMaxStage() const { return maxStage; }
    Infos::StageInfo* GetCurrentStageInfo() const { return currentStageInfo; }
    int GetCurrentChapter() const { return chapter; }
    int GetCurrentStage() const { return stage; }
    float GetCameraOffsetZ() const { return cameraOffsetZ; }
    ::GlobalBattlePlay* GetGlobalBattlePlay() const { return globalBattlePlay.get(); }
    bool IsFirstStage() const { return stage == 1; }

    // ---- play loop, targeting, death and revive ----
    engine::Routine DelayPlay(float delaySecond, bool tutorial);
    engine::Routine WaitTargetMosnter(float time);
    std::vector<Monster*> GetMonsters();
    std::vector<Monster*> GetMonsters(const engine::Vector3& target);
    std::vector<Monster*> GetMonsters(const engine::Vector3& target, float dist);
    std::vector<Monster*> GetTargetMonsters();
    Monster* GetTargetMonster(const engine::Vector3& src);
    std::vector<Npc*> GetFieldNpc();
    virtual void MonsterDieCheck(bool bossMonster);
    void SetPauseTime(bool flag);
    void Show_UIEvent(UIBattleEvent::EventType uiType, Npc::NpcType npcType, Action addAfter);
    void AllStop(float timer);
    using SkillList = std::vector<std::shared_ptr<Skill>>;
    Bullet* FireAddSkillBullet(engine::Transform* target, const engine::Vector3& dir, const Bullet* bulletObject,
                               const engine::Vector3& bulletPoint, const SkillList* skillLst,
                               float destroyShootEffectDelay, float bulletSpeed, const Infos::DamageInfoPtr& DmgFunc,
                               int layer, bool rotation);
    Bullet* FireAddSkillBullet(const engine::Vector3& target, const engine::Vector3& dir, const Bullet* bulletObject,
                               engine::Transform* bulletPoint, const SkillList* skillLst,
                               float destroyShootEffectDelay, float bulletSpeed, const Infos::DamageInfoPtr& DmgFunc,
                               int layer, bool rotation);
    Bullet* FireAddSkillBullet(engine::Transform* target, const engine::Vector3& dir, const Bullet* bulletObject,
                               engine::Transform* bulletPoint, const SkillList* skillLst,
                               float destroyShootEffectDelay, float bulletSpeed, const Infos::DamageInfoPtr& DmgFunc,
                               int layer, bool rotation);
    float GetJoystickValue();
    void PushBattlePopUp(const std::string& text);
    void OnClickMenu();
    void OnClickMenu(Action after);
    // The run has ended: no record is stored from now on, and one this run stored is cleared.
    void SetEndGame();

    // ---- stage clear, gate and gold event ----
    virtual engine::Routine ClearStageRoutine(std::optional<std::vector<Infos::ItemID>> dropItemIDs, int stageIDX);
    virtual engine::Routine ClearWaveRoutine(std::map<int, std::vector<Infos::ItemID>> dropItemID_Waves,
                                             std::map<int, int> dropSkills_Wave, std::map<int, int> dropHearts_Wave);
    engine::Routine ClearItemRoutine(Action after, float afterTime);
    void LoadFadeStart();
    void LoadFadeStart(int in_Stage);
    void ReadyGoldEvent();
    void ShowGoldEvent();
    engine::Vector3 GetStageCenterPos();
    engine::Vector3 GetStageRandomPos();

    // ---- battle economy ----
    void SetBattleDropCoin(int cnt);
    void SetBattleDropCoin(float totalAddCnt);
    void SetGlobalBattleDropRCoin(float cnt);
    void PlayerAddRCoin(float coin);
    void SetGlobalBattleScore(int score);
    void PlayerAddGoldExp(int gold, int exp);
    void SetSkillGageAddExp(int exp);
    bool LevelUpChecking(int chapter, int level, int exp);
    engine::Routine ShowLevelUpUI(Action addAfter);
    int GetTotalCoin();
    void ApplyBattleOption(const std::string& name, float value);

    // ---- drops; virtual so a test can watch what a dying monster leaves ----
    virtual void DropCoin(const engine::Vector3& position, float coinCnt, int gold, float expRatio, bool immediately);
    virtual void DropSkill(const engine::Vector3& position);
    virtual void DropItem(const engine::Vector3& position, Infos::ItemID dropItemID);
    virtual void DropHealingHearts(int Count, const engine::Vector3& position, int healingHP, bool immediately);
    virtual void DropHealingHeart(const engine::Vector3& position, int healingHP, bool immediately);
    // The flying HUD coin from the pick-up to the HUD's coin counter; none without a HUD.
    UIRetain* CreateUICoin(engine::Transform* target);
    UIRetain* CreateUIRCoin(engine::Transform* target);

private:
    struct WaveDrops {
        std::map<int, std::vector<Infos::ItemID>> items;
        std::map<int, int> skills;
        std::map<int, int> hearts;
    };
    void RequestDropTable();
    engine::Routine WaitDropTable(std::optional<QuitGameInfo> quitGameinfo);
    engine::Routine AskDropTableLater();
    engine::Routine StartRun(std::optional<QuitGameInfo> quitGameinfo);
    void LoadChapterInfos();
    const engine::TemplateAsset* LoadArena(Infos::StageScale scale, std::string& path) const;
    // Instantiates the arena of the current layout's scale; false when not even the smallest one loads.
    bool LoadStageObject();
    StageGate* CurrentGate() const;
    void FitCamera();
    void PlayStageMusic();
    void PlaceHealingDrone(bool nextStageBoss);
    WaveDrops SpreadDropsOverWaves(const std::optional<std::vector<Infos::ItemID>>& drops);
    void SetUpRobot(const std::optional<QuitGameInfo>& inQuitGame);
    void OpenTutorial();
    void SlowRangedMonsters(float ratio);
    void TakeBack(bool& inForce, float& sum, float value, Infos::StatType stat);
    void PutInForce(bool& inForce, float& sum, float value, Infos::StatType stat);
    void TimedBonuses(float step);
    void PlayReviveEffects(SoundManager::SoundTypes type);
    void EndRunAfterFade(bool allClear);
    // Gives the stage's drops to random live monsters, or drops them at the stage's centre when none is left.
    void HandOut(const std::vector<Infos::ItemID>& items, int skills, int hearts);
    // The hearts the heart table gives the stage of that index, after its roll.
    int RollStageHearts(int stageIDX);
    // Until no monster is left, holding while the pilot's active skill plays.
    engine::Routine WaitStageEmpty();
    // After the run's last stage: pause, fade and the result panel; false when a stage follows.
    bool EndRunIfLastStage();
    // At most one character after a stage.
    void CallStageNpc();
    engine::Routine GoldEventCountdown();
    void DeathDecision();

    UIRetain* CreateFlyingCoin(engine::Transform* target, bool ranked);
    // The HUD's level bar; its range is kept so that its value can be set alone.
    void ShowLevelBar(float min, float max, float value);
    void ShowLevelBarValue(float value) { ShowLevelBar(levelBarMin_, levelBarMax_, value); }
    float levelBarMin_ = 0;
    float levelBarMax_ = 1;
    int dropTableFailures_ = 0;
    bool dropTableMissing_ = false;
    bool deathHandled_ = false;         // the current death has had its decision
    bool pendingTutorialGate_ = false;  // the skipped tutorial opens the next arena's gate
    std::vector<engine::Ref<RangedMonster>> slowedMonsters_;
};

}  // namespace Managers
