/*
 * Runs a battle from its start through one stage after another until the robot's last death ends
 * it. GameStart waits for the drop table and GlobalBattleStart does not; both reach StartRun and
 * LoadStage, which clears the field, chooses a layout, places arena and robot and restarts the
 * play loop in DelayPlay. That loop moves the robot, fires and handles death, while
 * WaitTargetMosnter tells it through findTarget when to aim anew. LoadStage raises stage at its
 * end, so between loads the field holds the number of the next stage. The interface is reached
 * through hooks, which are tested before they are called.
 */
#include "game/battle/play_manager.h"

#include <algorithm>
#include <exception>

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/template.h"
#include "engine/core/text_format.h"
#include "engine/core/time.h"
#include "engine/animation/animation_clip.h"
#include "engine/render/screen.h"
#include "engine/assets/resources.h"
#include "engine/math/random.h"
#include "engine/physics/collider.h"
#include "engine/physics/physics.h"
#include "engine/render/camera.h"
#include "engine/ui/graphic.h"
#include "game/account/cloud_data_info.h"
#include "game/account/player_info.h"
#include "game/account/user.h"
#include "game/battle/driver_wiring.h"
#include "game/battle/drop_item.h"
#include "game/battle/drop_item_setter.h"
#include "game/battle/fade_setter.h"
#include "game/battle/quit_game_writer.h"
#include "game/battle/stage_gate.h"
#include "game/battle/stage_gold_event.h"
#include "game/battle/stage_setter.h"
#include "game/battle/trap_laser.h"
#include "game/combat/projectile.h"
#include "game/data/reward_tables.h"
#include "game/data/robo_static.h"
#include "game/framework/camera_screen.h"
#include "game/framework/effect_manager.h"
#include "game/framework/pool_manager.h"
#include "game/framework/robo_resources.h"
#include "game/framework/sound_manager.h"
#include "game/framework/utility_tool.h"
#include "game/monsters/monster.h"
#include "game/monsters/ranged_monster.h"
#include "game/robot/robo_status.h"
#include "game/skills/skill_data_setter.h"
#include "game/ui/animate_ui.h"
#include "game/ui/ui_popup.h"

namespace Managers {

using engine::Routine;
using engine::Vector3;

namespace {

constexpr const char* kStageBundle = "stage";
constexpr float kDropTableRetrySeconds = 2;
constexpr int kDropTableRetries = 2;
constexpr float kDropTableLateAskSeconds = 5;

const char* ScaleName(Infos::StageScale scale) {
    switch (scale) {
        case Infos::StageScale::S: return "S";
        case Infos::StageScale::M: return "M";
        case Infos::StageScale::L: return "L";
        case Infos::StageScale::XL: return "XL";
    }
    return "S";
}

// Both ends count: a layout with min 3 and max 5 covers stages 3, 4 and 5.
bool Covers(const Infos::StageInfo& info, int stageNum) { return info.min <= stageNum && stageNum <= info.max; }

bool IsLive(Monster* monster) { return monster && !monster->destroyed; }

// Stricter than IsLive: a monster that SpawnMonster keeps hidden is live, so it is still listed by
// GetMonsters, but it cannot be aimed at until it is active.
bool Targetable(Monster* monster) {
    return IsLive(monster) && !monster->ignoreTarget && monster->sceneObject()->activeInHierarchy();
}

}  // namespace

PlayManager::PlayManager() : ItemSetter(std::make_shared<DropItemSetter>()) {}
PlayManager::~PlayManager() = default;

void PlayManager::DeclareFields(engine::FieldTable<PlayManager>& f) {
    f.Add("bossWarning", &PlayManager::bossWarning)
        .Add("fadeSetter", &PlayManager::fadeSetter)
        .Add("stageParent", &PlayManager::stageParent)
        .Add("monsterParent", &PlayManager::monsterParent)
        .Add("itemParent", &PlayManager::itemParent)
        .Add("bulletParent", &PlayManager::bulletParent)
        .Add("battleUIparent", &PlayManager::battleUIparent)
        .Add("battleHpBarParent", &PlayManager::battleHpBarParent)
        .Add("findMonsterTargetDelay", &PlayManager::findMonsterTargetDelay)
        .Add("debug", &PlayManager::debug)
        .Add("droneMonster", &PlayManager::droneMonster)
        .Add("hardModeUI", &PlayManager::hardModeUI)
        .Add("startAni", &PlayManager::startAni);
}

// ---- creation ------------------------------------------------------------------------------------------

void PlayManager::OnCreated() {
    // Laser traps take turns within one battle; a new battle starts their count afresh.
    LaserTrap::ResetLaserTrapCount();
    // The camera's starting z is kept as its distance from the robot. OnLateUpdate adds it to the
    // followed z: an offset of -20 and a robot at z 7 put the camera at -13.
    if (engine::Camera* camera = engine::Camera::main()) cameraOffsetZ = camera->transform()->localPosition().z;
    // Outside debug the run loads its own tables. In debug these stay unset, and an arena already
    // standing under stageParent is taken as the stage in play.
    if (!debug) {
        SkillDataSetter = std::make_shared<::SkillDataSetter>();
        SkillDataSetter->Init();
        ItemSetter->Init();
    } else if (stageParent && stageParent->childCount() > 0) {
        StageSetter = stageParent->GetChild(0)->sceneObject()->GetComponent<::StageSetter>();
    }
    // Traps, monsters and bosses ask the utility tool for positions in the stage in play.
    UtilityTool::Get().currentStageArea = []() -> std::optional<UtilityTool::StageArea> {
        // The driver is looked up at each call instead of being captured, so a question asked
        // while there is no driver or no arena gets an empty answer.
        PlayManager* driver = FindExisting();
        if (!driver || !driver->StageSetter || !driver->StageSetter->goldEvent) return std::nullopt;
        const StageGoldEvent& area = *driver->StageSetter->goldEvent;
        return UtilityTool::StageArea{area.minX, area.maxX, area.minZ, area.maxZ};
    };
}

void PlayManager::OnStart() {
    // The interface's parents belong to the interface's own tree, which a scene file's references do
    // not reach: the driver takes them by name when the scene has not set them.
    auto findParent = [](engine::Ref<engine::Transform>& parent, const char* name) {
        if (parent) return;
        if (engine::SceneObject* found = engine::SceneObject::Find(name)) parent = found->transform();
    };
    findParent(battleUIparent, "BattleUIParent");
    findParent(battleHpBarParent, "BattleHpBarParent");
    if (!countText) {
        if (engine::SceneObject* found = engine::SceneObject::Find("CountText")) countText = found->GetComponent<engine::Text>();
    }
    WireDriver(*this);
    if (!targetEffectPT) targetEffectPT = RoboResources::Load<engine::TemplateAsset>("Prefabs/Effect/TargetEffect", "effect");
    // This timer runs for the driver's whole life, across stages. LoadStage restarts the play loop
    // but leaves the timer alone.
    StartRoutine(WaitTargetMosnter(findMonsterTargetDelay), "WaitTargetMosnter");
    reviveCount = 1;
    if (hardModeUI) hardModeUI->SetActive(false);
    PilotSkillGage = RoboStatic::GetLeftRightMode() != 0 ? pilotSkillGage_left : pilotSkillGage_right;
    // These are static values that outlive the driver, so what an earlier battle left in them has
    // to be cleared before this one adds its own.
    RoboStatic::BattleOption_DropInfo = 0;
    RoboStatic::BattleOption_Monster_Atk = 0;
    RoboStatic::BattleOption_Monster_Def = 0;
    RoboStatic::BattleOption_Monster_Health = 0;
    RoboStatic::BattleOption_Recovery = 0;
    DropItem::ItemCount = 0;
}

void PlayManager::OnDestroyed() {
    UtilityTool& tool = UtilityTool::Get();
    tool.DestoryChild(stageParent.get());
    tool.DestoryChild(monsterParent.get());
    AnnulmentBullets();
    chapterInfos.clear();
    // The callback sits in a tool that outlives the battle, so it is taken out together with the
    // driver that installed it.
    tool.currentStageArea = nullptr;
}

// ---- start ---------------------------------------------------------------------------------------------

void PlayManager::GameStart(int inChapter, int inStage, int inMaxStage, PlayType playType,
                            std::optional<QuitGameInfo> quitGameinfo) {
    // The run's numbers are set first because the steps below read them: the heads-up display
    // shows them, and both the drop table and the skill counts are asked for by chapter.
    chapter = inChapter;
    stage = inStage;
    maxStage = inMaxStage;
    CurrentPlayType = playType;
    if (CurrentPlayType != PlayType::GlobalBattle) {
        if (hooks.ShowHudGroup) {
            hooks.ShowHudGroup("globalBattleUI", false);
            hooks.ShowHudGroup("chapterBattleUI", true);
        }
        if (hooks.SetHudText) {
            hooks.SetHudText("stageText", std::to_string(stage));
            // The total shown is one less than maxStage: a maxStage of 51 reads "/50".
            hooks.SetHudText("stageMaxText", "/" + std::to_string(maxStage - 1));
            hooks.SetHudText("waveText", std::nullopt);
            hooks.SetHudText("timerText", std::nullopt);
        }
    }
    RequestDropTable();
    if (const Infos::PlayerInfo& account = Infos::PlayerInfo::Get(); account.DropStageTable)
        dropSkillCounts = account.DropStageTable->GetChapterSkillCount(chapter);
    PoolManager::Instance()->DestorySelf();
    StartRoutine(WaitDropTable(std::move(quitGameinfo)), "WaitDropTable");
}

void PlayManager::RequestDropTable() {
    // Both callbacks may come after the driver has gone, so they hold a Ref beside the raw pointer
    // and test it before touching a member. A failure is only counted here; WaitDropTable compares
    // that count with what it has already seen and decides whether to ask again.
    Infos::CloudDataInfo::GetDropData(
        chapter, [this, self = engine::Ref<PlayManager>(this)](Infos::DropChapterDB db) {
            if (!self) return;
            if (!dropChapterDB && dropTableMissing_)
                engine::Debug::Log("Drop table of chapter " + std::to_string(chapter) +
                                   " arrived; it serves from the next stage");
            dropChapterDB = std::move(db);
        },
        [this, self = engine::Ref<PlayManager>(this)] {
            if (self) ++dropTableFailures_;
        });
}

Routine PlayManager::WaitDropTable(std::optional<QuitGameInfo> quitGameinfo) {
    // A drop table that does not come must not hold the run: after two retries the run starts without
    // drops and keeps asking in the background.
    int asked = 0;
    while (!dropChapterDB) {
        // Each new failure is handled once. The first and second are each followed by a two-second
        // wait and another request; the third makes asked 3, which is above kDropTableRetries, and
        // ends the loop. So at most three requests go out from here and from GameStart together
        // before the run starts without a table.
        if (dropTableFailures_ > asked) {
            asked = dropTableFailures_;
            if (asked > kDropTableRetries) break;
            co_await engine::WaitForSecondsRealtime(kDropTableRetrySeconds);
            RequestDropTable();
            continue;
        }
        // No answer of either kind has come yet: look again at the end of the frame.
        co_await engine::WaitForEndOfFrame();
    }
    if (!dropChapterDB) {
        dropTableMissing_ = true;
        engine::Debug::LogError("Drop table of chapter " + std::to_string(chapter) +
                                " missing: the run starts without drops");
        StartRoutine(AskDropTableLater(), "AskDropTableLater");
    }
    co_await StartRun(std::move(quitGameinfo));
}

Routine PlayManager::AskDropTableLater() {
    while (!dropChapterDB) {
        co_await engine::WaitForSecondsRealtime(kDropTableLateAskSeconds);
        // The table may have arrived during the wait, so it is tested again before another
        // request. Once it is there the loop ends, and the next LoadStage that reads dropChapterDB
        // uses it.
        if (!dropChapterDB) RequestDropTable();
    }
}

void PlayManager::GlobalBattleStart() {
    // A global battle has no chapter and no last stage, and it needs no drop table, so it goes
    // straight to StartRun.
    chapter = 0;
    maxStage = 0;
    CurrentPlayType = PlayType::GlobalBattle;
    PoolManager::Instance()->DestorySelf();
    if (hooks.ShowHudGroup) {
        hooks.ShowHudGroup("globalBattleUI", true);
        hooks.ShowHudGroup("chapterBattleUI", false);
    }
    StartRoutine(StartRun(std::nullopt), "StartRun");
}

Routine PlayManager::StartRun(std::optional<QuitGameInfo> quitGameinfo) {
    LoadStage(false, std::move(quitGameinfo));
    // The stage is loaded at once; only the start animation waits, by real time, so a changed time
    // scale does not delay it.
    co_await engine::WaitForSecondsRealtime(1);
    if (startAni) {
        startAni->ResetAnimation();
        startAni->PlayAnimation();
    }
}

// ---- stage loading -------------------------------------------------------------------------------------

void PlayManager::LoadStage(bool inDebug, std::optional<QuitGameInfo> inQuitGame) {
    quitGame = inQuitGame.has_value();
    // This comes before anything new is placed, because it empties the very parents that the new
    // arena, monsters and bullets are put under.
    DestoryStage();
    PlayerFire = true;
    bool nextStageBoss = false;
    bool tutorial = false;
    SoundManager* sound = SoundManager::GetManager();

    if (CurrentPlayType == PlayType::GlobalBattle) {
        sound->PlayBGM("Battle_GB_1", 0.6f);
        LoadGlobalBattleInfos(inDebug);
    } else {
        if (CurrentPlayType == PlayType::BasicHardMode && hardModeUI) hardModeUI->SetActive(true);
        // A resumed run starts in a stage that counts as cleared: no layout, so the smallest
        // arena, no monsters and an open gate. The chapter's layouts are loaded all the same, to
        // learn whether the gate has to announce a boss.
        if (quitGame) {
            currentStageInfo = nullptr;
            // On false the run is already being ended, so the method leaves before a robot, a play
            // loop or a higher stage number can follow.
            if (!LoadStageObject()) return;
            if (chapterInfos.empty()) {
                LoadChapterInfos();
                LoadBundle = "Chapter" + std::to_string(chapter);
            }
            for (Infos::StageInfo* info : chapterInfos) {
                // Only the stage behind the gate matters here: standing in stage 9, the first
                // layout that covers 10 decides whether a boss is announced.
                if (!Covers(*info, stage + 1)) continue;
                nextStageBoss = info->stageType == Infos::StageType::Boss;
                break;
            }
            if (StageGate* gate = CurrentGate()) {
                gate->SetStageNumber(stage, nextStageBoss);
                gate->SetOpen();
            }
            FitCamera();
        } else {
            // Stays empty when no drop table has come, which is different from a table that yields
            // an empty list for this stage.
            std::optional<std::vector<Infos::ItemID>> drops;
            if (dropChapterDB) drops = UtilityTool::Get().ExportDropItems(*dropChapterDB, stage);
            // The layout is chosen before the arena is placed, since LoadStageObject takes the
            // arena's size from currentStageInfo. The layout's monsters are put into the field in
            // this call too.
            LoadObjectInfos(stage, nextStageBoss, tutorial);
            if (currentStageInfo) {
                if (tutorial) {
                    // The increment at the end of this method turns -1 into 0, and the negative
                    // number makes the display show a dash for the tutorial.
                    stage = -1;
                    OpenTutorial();
                } else if (currentStageInfo->GetStageClass() == Infos::StageClass::Base) {
                    // The clear routine of the last stage may still be running. It is stopped
                    // first, so that two of them do not watch the same field.
                    if (clearCheck) StopRoutine(clearCheck);
                    clearCheck = StartRoutine(ClearStageRoutine(drops, stage - 1), "ClearStageRoutine");
                } else if (currentStageInfo->GetStageClass() == Infos::StageClass::Wave) {
                    // LoadObjectInfos has already placed the first wave, so counting starts at
                    // index 0.
                    waveIdx = 0;
                    if (clearCheck) StopRoutine(clearCheck);
                    WaveDrops spread = SpreadDropsOverWaves(drops);
                    clearCheck = StartRoutine(
                        ClearWaveRoutine(std::move(spread.items), std::move(spread.skills), std::move(spread.hearts)),
                        "ClearWaveRoutine");
                }
                PlayStageMusic();
            }
            if (!LoadStageObject()) return;
            if (StageGate* gate = CurrentGate()) {
                gate->SetStageNumber(stage, nextStageBoss);
                // A stage without a layout has nothing to clear: the way on is open at once.
                if (!currentStageInfo) gate->SetOpen();
            }
            FitCamera();
            PlaceHealingDrone(nextStageBoss);
            // The roll goes from 0 to 99, so 0 to 29 let the plane come: 30 chances in 100. It is
            // made only when the flag is up and the stage is not an NPC stage. The flag falls when
            // the plane comes, so later stages do not roll until it is raised again.
            if (Supply_Jackie && (!currentStageInfo || currentStageInfo->stageType != Infos::StageType::NPC) &&
                engine::Random::Game().Range(0, 100) <= 29) {
                if (hooks.CreateSupplyJackie) hooks.CreateSupplyJackie(itemParent.get());
                Supply_Jackie = false;
            }
        }
    }

    // Ranged monsters placed while the awakening slowdown holds are slowed, each once.
    if (awakening) SlowRangedMonsters(awakeningRatio);

    // The arena has to stand by now, because a robot kept from the last stage is moved to the
    // arena's player point.
    SetUpRobot(inQuitGame);

    // SetUpRobot does not move a kept robot in a global battle. Its place comes from the global
    // battle's own data, when that gives one.
    if (CurrentPlayType == PlayType::GlobalBattle && globalBattlePlay && RoboPlayer && hooks.GlobalPlayerPos) {
        if (std::optional<Vector3> at = hooks.GlobalPlayerPos(*globalBattlePlay)) RoboPlayer->ResetPosition(*at);
    }

    RoboStatus* status = RoboPlayer && RoboPlayer->Status ? RoboPlayer->Status.get() : nullptr;
    if (status && status->Op_Stage_Start_AtkSpd > 0) RoboPlayer->Option_Start_cwal_Routine(status->Op_Stage_Start_AtkSpd);
    if (status && status->Op_Start_cwal > 0) RoboPlayer->Option_Start_cwal_Routine(status->Op_Start_cwal);

    if (hooks.ResetJoystick) hooks.ResetJoystick();
    // DelayPlay never returns by itself. Without this stop, each stage would add one more loop
    // moving and firing the same robot.
    if (playRoutine) StopRoutine(playRoutine);
    playRoutine = StartRoutine(DelayPlay(1, tutorial), "DelayPlay");

    if (status && status->Op_Stage_Start_AtkSpd > 0) {
        const float bonus = status->Op_Stage_Start_AtkSpd;
        // A valid handle means the bonus of the previous stage is still in the sum. It is taken
        // out before it is put in again, so with a bonus of 0.2 a quick stage change leaves 0.2 in
        // the sum, not 0.4.
        if (opStageStart) {
            StopRoutine(opStageStart);
            status->After_Option_AtkSpd -= bonus;
            status->SetUpAbiltyStat(Infos::StatType::Atk_spd);
        }
        status->After_Option_AtkSpd += bonus;
        status->SetUpAbiltyStat(Infos::StatType::Atk_spd);
        // The robot is held by Ref and the bonus by value: the robot may be gone in five seconds,
        // and the amount taken out has to equal the amount put in even if the option changes
        // meanwhile.
        engine::Ref<::RoboPlayer> robot = RoboPlayer;
        opStageStart = StartRoutine(OptionAfterSeconds(
                                        [robot, bonus] {
                                            if (!robot || !robot->Status) return;
                                            robot->Status->After_Option_AtkSpd -= bonus;
                                            robot->Status->SetUpAbiltyStat(Infos::StatType::Atk_spd);
                                        },
                                        5),
                                    "OptionAfterSeconds");
    }

    // The display shows the stage just loaded while the field moves on: after loading stage 3 it
    // reads 3 and stage is 4. Code that needs the stage in play therefore uses stage - 1.
    const int shown = stage;
    ++stage;
    if (CurrentPlayType != PlayType::GlobalBattle && hooks.SetHudText)
        hooks.SetHudText("stageText", shown < 0 ? std::string("-") : std::to_string(shown));
}

void PlayManager::LoadChapterInfos() {
    const std::string bundle = "Chapter" + std::to_string(chapter);
    chapterInfos = RoboResources::LoadAll<Infos::StageInfo>("Datas/" + bundle, bundle);
    // The counts are kept in the layout records themselves, so they are set to 0 here to let the
    // rotation in LoadObjectInfos begin evenly.
    for (Infos::StageInfo* info : chapterInfos) info->progressCnt = 0;
}

// The path is handed back as well as the arena, so that the caller can name it in its error. It is
// built from the chapter and a size letter, for example 2 and "M".
const engine::TemplateAsset* PlayManager::LoadArena(Infos::StageScale scale, std::string& path) const {
    path = engine::Format(stagePath, chapter, ScaleName(scale));
    return RoboResources::Load<engine::TemplateAsset>(path, kStageBundle);
}

bool PlayManager::LoadStageObject() {
    // Without a layout, as in a resumed run, the smallest size is used. The fallback below is then
    // skipped, since it would only try the same path again.
    const Infos::StageScale scale = currentStageInfo ? currentStageInfo->stageScale : Infos::StageScale::S;
    std::string path;
    const engine::TemplateAsset* arena = LoadArena(scale, path);
    if (!arena) {
        engine::Debug::LogError("스테이지 로드 실패 " + path);
        // The run goes on in the chapter's smallest arena; without even that it ends as a lost run would.
        if (scale != Infos::StageScale::S) arena = LoadArena(Infos::StageScale::S, path);
        if (!arena) {
            engine::Debug::LogError("스테이지 로드 실패 " + path);
            EndRunAfterFade(false);
            return false;
        }
    }
    engine::SceneObject* stageObject = engine::Instantiate(arena->root(), stageParent.get(), false);
    StageSetter = stageObject->GetComponentInChildren<::StageSetter>(true);
    if (!StageSetter) engine::Debug::LogError("Arena " + path + " has no StageSetter");
    // OpenTutorial runs before this arena exists and cannot open its gate. It leaves this flag,
    // which is used up here by the first arena placed after it.
    if (pendingTutorialGate_) {
        pendingTutorialGate_ = false;
        if (StageGate* gate = CurrentGate()) gate->SetOpen();
    }
    return true;
}

// Null is a normal answer for an arena without a gate, so callers test the result. Every miss is
// logged.
StageGate* PlayManager::CurrentGate() const {
    if (!StageSetter || !StageSetter->gate) {
        engine::Debug::LogError("The stage has no gate");
        return nullptr;
    }
    return StageSetter->gate.get();
}

void PlayManager::FitCamera() {
    // The component is looked up until it is found and then kept, since the camera is fitted anew
    // for each arena.
    if (!cameraResolution) {
        if (engine::Camera* camera = engine::Camera::main())
            cameraResolution = camera->sceneObject()->GetComponent<CameraResolution>();
    }
    if (cameraResolution && StageSetter) cameraResolution->ResizeCamera(StageSetter->stageScale);
}

void PlayManager::PlayStageMusic() {
    SoundManager* sound = SoundManager::GetManager();
    // The caller must have a layout; currentStageInfo is read here without a test. For a boss the
    // slider changes to the boss's health and the warning starts beside the music.
    if (currentStageInfo->stageType == Infos::StageType::Boss) {
        if (hooks.SetSliderTrigger) hooks.SetSliderTrigger("BossHP");
        StartRoutine(ReadyBossRoutine(), "ReadyBossRoutine");
        sound->PlayBGM("Boss_1", 0.8f);
        return;
    }
    // The slider changes back only if it still stands in the boss state, so ordinary stages do not
    // set the trigger again each time.
    if (hooks.SliderInState && hooks.SliderInState("BossHP") && hooks.SetSliderTrigger) hooks.SetSliderTrigger("LevelUP");
    sound->PlayBGM(CurrentPlayType == PlayType::BasicHardMode ? "Battle_1_Hard" : "Battle_1", 0.25f);
}

void PlayManager::PlaceHealingDrone(bool nextStageBoss) {
    // The drone comes in the stage just before a boss, and only in a Base layout, not in a wave
    // stage.
    if (!nextStageBoss || !currentStageInfo || currentStageInfo->GetStageClass() != Infos::StageClass::Base) return;
    const Infos::PlayerInfo& account = Infos::PlayerInfo::Get();
    // Chapters count from 1 and the list from 0, so chapter 3 reads entry 2. The range test keeps
    // chapter 0 or an unlisted chapter from reading outside the list; such a chapter keeps its
    // drone.
    if (account.ChapterInfo && chapter >= 1 && chapter <= static_cast<int>(account.ChapterInfo->chapters.size()) &&
        account.ChapterInfo->chapters[static_cast<size_t>(chapter - 1)].isNoneHealingDrone)
        return;
    if (!StageSetter || !StageSetter->goldEvent) {
        engine::Debug::LogError("The stage has no area for the healing drone");
        return;
    }
    // A reference without a bundle name is looked for in the application's own resources, any
    // other in its bundle.
    const engine::TemplateAsset* drone =
        droneMonster.bundle.empty() ? engine::Resources::Load<engine::TemplateAsset>(droneMonster.path)
                                    : RoboResources::Load<engine::TemplateAsset>(droneMonster.path, droneMonster.bundle);
    if (!drone) {
        engine::Debug::LogError("No healing drone " + droneMonster.path);
        return;
    }
    const StageGoldEvent& area = *StageSetter->goldEvent;
    engine::Random& random = engine::Random::Game();
    const float x = random.Range(area.minX, area.maxX);
    // The first 5 units above minZ are left out: an area from z 0 to 20 places the drone between 5
    // and 20.
    const float z = random.Range(area.minZ + 5, area.maxZ);
    engine::SceneObject* placed = engine::Instantiate(drone->root(), monsterParent.get(), false);
    placed->transform()->SetLocalEulerAngles({0, 180, 0});
    placed->transform()->SetPosition({x, 0, z});
}

// Throws every drop of the stage into a random wave and returns them keyed by wave index, from 0
// to the number of waves minus 1. Several drops may meet in one wave and others stay without an
// entry. The result is empty for a stage below 1 and for a layout without waves.
PlayManager::WaveDrops PlayManager::SpreadDropsOverWaves(const std::optional<std::vector<Infos::ItemID>>& drops) {
    WaveDrops spread;
    auto* wave = currentStageInfo ? currentStageInfo->Get<Infos::WaveStageInfo>() : nullptr;
    if (stage <= 0 || !wave || wave->waveInfos.empty()) return spread;
    engine::Random& random = engine::Random::Game();
    const int waves = static_cast<int>(wave->waveInfos.size());
    if (drops)
        for (Infos::ItemID id : *drops) spread.items[random.Range(0, waves)].push_back(id);
    // Stages count from 1 and the list from 0: stage 3 takes dropSkillCounts[2]. A stage past the
    // end of the list gets no skills.
    const int k = stage - 1;
    if (k < static_cast<int>(dropSkillCounts.size()))
        for (int i = 0; i < dropSkillCounts[static_cast<size_t>(k)]; ++i) spread.skills[random.Range(0, waves)] += 1;
    const Infos::PlayerInfo& account = Infos::PlayerInfo::Get();
    if (!account.DropStageTable) return spread;
    for (const Infos::DropHealingHeart_Ratios& row : account.DropStageTable->Entities_DropHealingHeart_Ratios) {
        if (row.chapter != chapter || row.stage != stage) continue;
        const float ratio = RoboPlayer && RoboPlayer->Status ? RoboPlayer->Status->HealingHeartDropRatio : 0;
        // The robot's ratio raises the table's chance in proportion: on = 20 with a ratio of 0.5
        // gives 30, which beats the rolls 0 to 29 out of 0 to 99. One roll decides for all
        // dropCount hearts together; after that each heart picks its own wave.
        if (row.on + row.on * ratio > static_cast<float>(random.Range(0, 100)))
            for (int i = 0; i < row.dropCount; ++i) spread.hearts[random.Range(0, waves)] += 1;
        // Only the first row for this chapter and stage is rolled, even if the table holds
        // another.
        break;
    }
    return spread;
}

// Makes the robot at the first stage and keeps it for the later ones, which only move it to the
// new arena's player point. A stored run is put back in between: skills first, then level and
// experience. Without a robot the method logs and leaves the rest undone.
void PlayManager::SetUpRobot(const std::optional<QuitGameInfo>& inQuitGame) {
    bool created = false;
    if (!RoboPlayer) {
        ::RoboPlayer* robot = hooks.CreateRobot ? hooks.CreateRobot(nullptr, Vector3{}) : nullptr;
        if (!robot) {
            engine::Debug::LogError("No robot for the run");
            return;
        }
        RoboPlayer = robot;
        robot->CheckPilotSkill();
        created = true;
    }
    if (inQuitGame) {
        // A stored name the skill table does not know is passed over, not handed to the skills.
        Infos::SkillInfos* table = Infos::PlayerInfo::Get().SkillInfos.get();
        auto known = [table](const std::string& name) {
            // With no skill table nothing can be checked, so every stored name is let through.
            if (!table || table->FindSkillInfo(name)) return true;
            engine::Debug::LogError("QuitGame: no skill " + name + "; it is not restored");
            return false;
        };
        if (hooks.AddDropSkill)
            for (const std::string& name : inQuitGame->DropSkills)
                if (known(name)) hooks.AddDropSkill(*RoboPlayer, name);
        if (hooks.AddSkill)
            for (const std::string& name : inQuitGame->Skills)
                if (known(name)) hooks.AddSkill(*RoboPlayer, name);
        // The stored level is forced into the valid range, so a stored 0 becomes 1. The level bar
        // below uses level - 1 to read the table.
        RoboPlayer->BattleLevel = std::clamp(inQuitGame->Level, 1, static_cast<int>(RoboStatic::MaxBattleLevel));
        PlayerExp = inQuitGame->Exp;
        if (hooks.SetHudText) hooks.SetHudText("levelBarText", engine::Format("Lv.{0:00}", RoboPlayer->BattleLevel));
    }
    // Placed after the restore so that a resumed run fills its bar from the restored level and
    // experience. A missing table gives a maximum of 0.
    if (created) {
        const Infos::PlayerInfo& account = Infos::PlayerInfo::Get();
        const float max = account.BattleLevelExp
                              ? static_cast<float>(account.BattleLevelExp->GetBattleLevelExp(chapter, RoboPlayer->BattleLevel - 1))
                              : 0;
        ShowLevelBar(0, max, static_cast<float>(PlayerExp));
    } else if (CurrentPlayType != PlayType::GlobalBattle) {
        ResetPlayerPosition();
    }
}

void PlayManager::OpenTutorial() {
    // True from the hook means a tutorial is running, and nothing here has to be skipped.
    if (hooks.CreateTutorial && hooks.CreateTutorial()) return;
    // Until the tutorial exists, a new account does what skipping it does, so it can play at all.
    UtilityTool::Get().DestoryChild(monsterParent.get());
    PlayerFire = true;
    Infos::PlayerInfo& account = Infos::PlayerInfo::Get();
    // The flag is cleared in memory as well as in the title data: LoadObjectInfos reads the one in
    // memory and would otherwise choose the tutorial layout again for the next stage.
    if (Infos::User* user = account.user.get()) user->IsTutorial = false;
    account.UpdateUserTitleData({{"IsTutorial", "1"}});
    pendingTutorialGate_ = true;
}

void PlayManager::LoadObjectInfos(int stageNum, bool& nextStageBoss, bool& tutorial) {
    try {
        Infos::PlayerInfo& account = Infos::PlayerInfo::Get();
        // The tutorial layout is one fixed record. It is returned without placing its objects, and
        // without touching the chapter's layouts or their rotation counts.
        if (account.user && account.user->IsTutorial) {
            currentStageInfo = RoboResources::Load<Infos::StageInfo>("Datas/Chapter1/Npc_Tutorial", "chapter1");
            tutorial = true;
            return;
        }
        if (chapterInfos.empty()) LoadChapterInfos();

        std::vector<Infos::StageInfo*> candidates;
        // With rotation, a layout passes only while it has been played no more often than the
        // current round. Say A and B cover stage 4, the round is 0 and A has been played once:
        // only B passes. When B has been played too, nothing passes; the round rises to 1 and the
        // second pass takes every layout that covers the stage.
        auto collect = [&](bool rotation) {
            candidates.clear();
            for (Infos::StageInfo* info : chapterInfos) {
                if (Covers(*info, stageNum) && (!rotation || info->progressCnt <= objectInfosProcessCnt))
                    candidates.push_back(info);
                // This test stands outside the rotation filter: whether the gate announces a boss
                // must not depend on how often a layout has been played. If several layouts cover
                // the next stage, the last one in the list decides.
                if (Covers(*info, stageNum + 1)) nextStageBoss = info->stageType == Infos::StageType::Boss;
            }
        };
        collect(true);
        if (candidates.empty()) {
            objectInfosProcessCnt += 1;
            collect(false);
        }
        if (candidates.empty()) {
            engine::Debug::LogError(std::to_string(stageNum) + " 스테이지 정보 없음");
            // Keeping the last layout would run its clear routine again on an empty arena.
            currentStageInfo = nullptr;
            return;
        }
        Infos::StageInfo* chosen = nullptr;
        for (Infos::StageInfo* info : candidates) {
            // A boss or NPC layout wins over all others that cover the stage, the first one in
            // list order. Chance decides only among ordinary layouts.
            if (info->stageType == Infos::StageType::Boss || info->stageType == Infos::StageType::NPC) {
                chosen = info;
                break;
            }
        }
        if (!chosen) chosen = candidates[static_cast<size_t>(engine::Random::Game().Range(0, static_cast<int>(candidates.size())))];
        currentStageInfo = chosen;
        chosen->progressCnt += 1;
        engine::Debug::Log("Stage " + std::to_string(stageNum) + " layout " + chosen->name());

        // A Base layout puts down its whole list without the spawn effect; a Wave layout puts down
        // only its first wave, with the effect.
        if (auto* base = chosen->Get<Infos::BaseStageInfo>()) {
            if (!quitGame) LoadObjects(chosen, base->infos, Infos::StageType::Battle, false);
        } else if (auto* wave = chosen->Get<Infos::WaveStageInfo>()) {
            if (!quitGame && !wave->waveInfos.empty())
                LoadObjects(chosen, wave->waveInfos.front().infos, Infos::StageType::Battle, true);
        }
        if (awakening) SetUpAwakening(awakeningRatio);
    } catch (const std::exception& e) {
        engine::Debug::LogError(std::string("LoadObjectInfos: ") + e.what());
    }
}

void PlayManager::LoadObjects(Infos::StageInfo* stageInfo, std::vector<Infos::ObjectInfo>& objectInfos,
                              Infos::StageType /*stageType*/, bool spawn) {
    // In a wave layout the monsters appear with the spawn effect whatever the spawn argument says;
    // the argument matters for Base layouts.
    const bool waves = stageInfo && stageInfo->GetStageClass() == Infos::StageClass::Wave;
    const Infos::PlayerInfo& account = Infos::PlayerInfo::Get();
    for (Infos::ObjectInfo& record : objectInfos) {
        // One record that fails to place must not cost the stage its other objects.
        try {
            engine::SceneObject* placed = record.GetRandomObject();
            if (!placed) {
                engine::Debug::LogError((stageInfo ? stageInfo->name() : std::string()) + ": StageInfo");
                continue;
            }
            placed->transform()->SetParent(monsterParent.get(), true);
            Monster* monster = placed->GetComponent<Monster>();
            // Hard mode scales attack and health before the spawn routine starts. Bosses have
            // ratios of their own, and the record's type, not the monster's class, tells which
            // pair applies.
            if (monster && CurrentPlayType == PlayType::BasicHardMode && account.HardModeStageInfo) {
                const Infos::HardModeStageInfo& hard = *account.HardModeStageInfo;
                if (record.type == Infos::ObjectType::BossMonster)
                    monster->SetHardModeRatios(hard.BossMonsterATK_Ratio, hard.BossMonsterHP_Ratio);
                else
                    monster->SetHardModeRatios(hard.MonsterATK_Ratio, hard.MonsterHP_Ratio);
            }
            if (monster && (waves || spawn) &&
                (record.type == Infos::ObjectType::Monster || record.type == Infos::ObjectType::BossMonster))
                StartRoutine(SpawnMonster(monster, 0), "SpawnMonster");
        } catch (const std::exception& e) {
            engine::Debug::LogError(std::string("LoadObjects ") + record.name + ": " + e.what());
        }
    }
    // The list may have brought new ranged monsters. SlowRangedMonsters remembers those it has
    // already slowed, so calling it again for the whole field is harmless.
    if (awakening) SlowRangedMonsters(awakeningRatio);
}

// Puts a given layout's objects down again: the whole list of a Base layout, but only the first
// wave of a Wave layout. A null layout or one without waves places nothing.
void PlayManager::LoadObjectsAfter(Infos::StageInfo* targetStageInfo, bool spawnEffect) {
    if (!targetStageInfo) return;
    if (auto* base = targetStageInfo->Get<Infos::BaseStageInfo>())
        LoadObjects(targetStageInfo, base->infos, targetStageInfo->stageType, spawnEffect);
    else if (auto* wave = targetStageInfo->Get<Infos::WaveStageInfo>(); wave && !wave->waveInfos.empty())
        LoadObjects(targetStageInfo, wave->waveInfos.front().infos, targetStageInfo->stageType, spawnEffect);
}

void PlayManager::LoadObjectsAfter_Current(bool spawnEffect) { LoadObjectsAfter(currentStageInfo, spawnEffect); }

// Hides the monster, shows a mark on its spot, then 0.9 seconds later plays the appearing effect
// and shows it. It may be destroyed during either wait, for instance by a stage change, so the Ref
// is tested after each one.
Routine PlayManager::SpawnMonster(engine::Ref<Monster> mon, float waitTimer) {
    if (!mon) co_return;
    mon->sceneObject()->SetActive(false);
    co_await engine::WaitForSeconds(waitTimer);
    if (!mon) co_return;
    EffectManager* effects = EffectManager::GetManager();
    effects->PlayOneShot(EffectManager::ActionType::MonsterSpawn_Decal, bulletParent.get(), mon->transform()->position(),
                         false, false);
    co_await engine::WaitForSeconds(0.9f);
    if (!mon) co_return;
    effects->PlayOneShot(EffectManager::ActionType::MonsterSpawn, bulletParent.get(), mon->transform()->position(),
                         false, false);
    mon->sceneObject()->SetActive(true);
}

void PlayManager::LoadGlobalBattleInfos(bool inDebug) {
    // The global battle object is made once and kept, while its stage is loaded at each call.
    if (!globalBattlePlay && hooks.CreateGlobalBattlePlay) globalBattlePlay = hooks.CreateGlobalBattlePlay(this);
    if (globalBattlePlay && hooks.LoadGlobalStage) hooks.LoadGlobalStage(*globalBattlePlay, inDebug);
}

// ---- teardown ------------------------------------------------------------------------------------------

void PlayManager::DestoryStage() {
    UtilityTool& tool = UtilityTool::Get();
    tool.DestoryChild(stageParent.get());
    tool.DestoryChild(monsterParent.get());
    AnnulmentBullets();
    // The arena is gone, so its setter is dropped with it. Until the next one is placed the camera
    // stops following and the position queries give their default answers.
    StageSetter = nullptr;
}

void PlayManager::DestoryAll() {
    DestoryStage();
    const int player = engine::LayerMask::NameToLayer("Player");
    // Collision rules between layers belong to the physics world and not to the stage, so they
    // outlast it. Here the player collides with both pass layers again.
    engine::Physics::IgnoreLayerCollision(player, engine::LayerMask::NameToLayer("Wall_Pass"), false);
    engine::Physics::IgnoreLayerCollision(player, engine::LayerMask::NameToLayer("Floor_Pass"), false);
}

void PlayManager::AnnulmentBullets() {
    if (!bulletParent) return;
    // Counting down keeps the indices still to come valid if a child leaves the list during the
    // loop. Bullets end through their own OnAnnulment; anything else under the parent is simply
    // destroyed.
    for (int i = bulletParent->childCount() - 1; i >= 0; --i) {
        engine::SceneObject* child = bulletParent->GetChild(i)->sceneObject();
        if (auto* bullet = child->GetComponent<Bullet>())
            bullet->OnAnnulment();
        else
            engine::Destroy(child);
    }
}

void PlayManager::AnnulmentMonsterBullets() {
    if (!bulletParent) return;
    const int monsterBullet = engine::LayerMask::NameToLayer("MonsterBullet");
    for (int i = bulletParent->childCount() - 1; i >= 0; --i) {
        engine::SceneObject* child = bulletParent->GetChild(i)->sceneObject();
        // The layer tells the monsters' shots from the robot's, which stay in flight, as do
        // effects under the same parent.
        if (child->layer() != monsterBullet) continue;
        if (auto* bullet = child->GetComponent<Bullet>()) bullet->OnAnnulment();
    }
}

void PlayManager::ResetPlayerPosition() {
    if (!RoboPlayer || !StageSetter || !StageSetter->playerPoint) {
        engine::Debug::LogError("No robot or no player point to put it at");
        return;
    }
    RoboPlayer->ResetPosition(StageSetter->playerPoint->position());
}

// ---- awakening -----------------------------------------------------------------------------------------

void PlayManager::SetUpAwakening(float inRatio) {
    // The first ratio holds while awakening lasts. A second call with another ratio changes
    // nothing and only slows monsters that have come since.
    if (!awakening) {
        awakening = true;
        awakeningRatio = inRatio;
    }
    SlowRangedMonsters(awakeningRatio);
}

// Ends the slowing of monsters that come later. Speeds that were already cut are not raised again
// here.
void PlayManager::ReleaseAwakening() { awakening = false; }

void PlayManager::SlowRangedMonsters(float ratio) {
    // At least a tenth of the speed is left: a ratio of 0.3 gives factor 0.7, while 0.95 gives 0.1
    // instead of 0.05.
    const float factor = std::max(1 - ratio, 0.1f);
    std::erase_if(slowedMonsters_, [](const engine::Ref<RangedMonster>& m) { return !m; });
    for (Monster* monster : GetMonsters()) {
        auto* ranged = dynamic_cast<RangedMonster*>(monster);
        if (!ranged) continue;
        // The factor is multiplied into the monster's own speed, so a second pass must skip it: 10
        // at factor 0.7 becomes 7 and stays 7, not 4.9. Entries of destroyed monsters were dropped
        // just above, so the list does not grow over the run.
        const bool already = std::any_of(slowedMonsters_.begin(), slowedMonsters_.end(),
                                         [ranged](const engine::Ref<RangedMonster>& m) { return m.get() == ranged; });
        if (already) continue;
        ranged->bulletSpeed *= factor;
        slowedMonsters_.emplace_back(ranged);
    }
}

Routine PlayManager::OptionAfterSeconds(Action after, float second) {
    co_await engine::WaitForSeconds(second);
    if (after) after();
    // An empty handle tells LoadStage that the bonus has already been taken back, so it is not
    // subtracted a second time.
    opStageStart = {};
}

Routine PlayManager::ReadyBossRoutine() {
    if (!bossWarning) co_return;
    bossWarning->SetActive(true);
    float length = 0;
    if (auto* animator = bossWarning->GetComponent<engine::Animator>())
        for (const engine::AnimationClip* clip : animator->animationClips()) length = std::max(length, clip->length());
    // The warning stays for its longest clip plus one second: clips of 1.5 and 2 seconds keep it
    // up for 3. It may be destroyed in that time, hence the second test.
    co_await engine::WaitForSecondsRealtime(length + 1);
    if (bossWarning) bossWarning->SetActive(false);
}

void PlayManager::DebugStart() {
    // Later calls do nothing, even if the first one found no robot.
    if (debugStart) return;
    debugStart = true;
    engine::SceneObject* base = engine::SceneObject::Find("BasePlayer");
    ::RoboPlayer* robot = base ? base->GetComponent<::RoboPlayer>() : nullptr;
    if (!robot) {
        engine::Debug::LogError("No robot named BasePlayer");
        return;
    }
    RoboPlayer = robot;
    robot->Init(false);
    {
        const Infos::PlayerInfo& account = Infos::PlayerInfo::Get();
        const float max = account.BattleLevelExp
                              ? static_cast<float>(account.BattleLevelExp->GetBattleLevelExp(chapter, robot->BattleLevel - 1))
                              : 0;
        ShowLevelBar(0, max, static_cast<float>(PlayerExp));
    }
    LoadFadeStart();
}

// ---- the play loop -------------------------------------------------------------------------------------

void PlayManager::TakeBack(bool& inForce, float& sum, float value, Infos::StatType stat) {
    // The flag tells whether value is in the sum now. Together with PutInForce it keeps the bonus
    // from being added or removed twice. The caller has to make sure that robot and status exist.
    if (!inForce) return;
    inForce = false;
    sum -= value;
    RoboPlayer->Status->SetUpAbiltyStat(stat);
}

void PlayManager::PutInForce(bool& inForce, float& sum, float value, Infos::StatType stat) {
    // A bonus of 0 is never marked as in force, so the streak can ask for both the attack and the
    // attack-speed bonus while the robot owns just one.
    if (inForce || value <= 0) return;
    inForce = true;
    sum += value;
    RoboPlayer->Status->SetUpAbiltyStat(stat);
}

void PlayManager::TimedBonuses(float step) {
    if (!RoboPlayer || !RoboPlayer->Status) return;
    RoboStatus& status = *RoboPlayer->Status;
    if (status.Op_ContinuitykillAtk > 0 || status.Op_ContinuitykillAtkSpd > 0) {
        deadMonsterCountTimer += step;
        // MonsterDieCheck sets this timer back to 0 at every kill, so the streak ends when more
        // than two seconds pass without one, and both streak bonuses go with it.
        if (deadMonsterCountTimer > 2) {
            deadMonsterCountTimer = 0;
            deadMonsterCount = 0;
            TakeBack(status.Is_Op_ContinuitykillAtk, status.After_Option_Atk, status.Op_ContinuitykillAtk,
                     Infos::StatType::Atk);
            TakeBack(status.Is_Op_ContinuitykillAtkSpd, status.After_Option_AtkSpd, status.Op_ContinuitykillAtkSpd,
                     Infos::StatType::Atk_spd);
        }
    }
    if (status.Op_NoneDmgMoveSpeed > 0) {
        dontHitMoveSpdTimer += step;
        // The hit mark is used up here: it restarts the ten-second count and takes the speed bonus
        // back. The bonus returns after more than ten seconds without a new hit.
        if (RoboPlayer->HitPlayer) {
            dontHitMoveSpdTimer = 0;
            TakeBack(status.Is_Op_NoneDmgMoveSpeed, status.After_Option_MoveSpd, status.Op_NoneDmgMoveSpeed,
                     Infos::StatType::Move_spd);
            RoboPlayer->HitPlayer = false;
        } else if (dontHitMoveSpdTimer > 10) {
            PutInForce(status.Is_Op_NoneDmgMoveSpeed, status.After_Option_MoveSpd, status.Op_NoneDmgMoveSpeed,
                       Infos::StatType::Move_spd);
        }
    }
}

Routine PlayManager::DelayPlay(float delaySecond, bool tutorial) {
    co_await engine::WaitForSeconds(delaySecond);
    if (RoboPlayer) RoboPlayer->play = true;
    SetBattleDropCoin(0);
    // One pass per physics step, so step is the time each pass stands for. LoadStage stops the
    // routine from outside; nothing in the loop ends it.
    while (true) {
        const float step = engine::Time::fixedDeltaTime();
        if (!RoboPlayer) {
            co_await engine::WaitForPhysicsStep();
            continue;
        }
        TimedBonuses(step);
        if (RoboPlayer->GetAniState("Spawn")) co_await engine::WaitForPhysicsStep();
        if (RoboPlayer && RoboPlayer->GetAniState("Revive")) co_await engine::WaitForPhysicsStep();
        // The robot may have gone during the waits above. The top of the loop then waits for
        // another one.
        if (!RoboPlayer) continue;

        if (RoboPlayer->destroyed) {
            // One decision per death: the robot stays destroyed while a popup waits, and a later pass must
            // not offer a second revive for the same death.
            if (!deathHandled_) {
                deathHandled_ = true;
                RoboPlayer->Die();
                co_await engine::WaitForSeconds(2);
                DeathDecision();
            }
            co_await engine::WaitForPhysicsStep();
            continue;
        }
        // A pass with a living robot makes the decision available again for its next death.
        deathHandled_ = false;

        // The roulette is offered once per driver. It is passed over in debug, in a resumed run
        // and in a global battle; the tutorial leaves the flag down, so the offer comes with the
        // first stage after it.
        if (!updateInit && !tutorial) {
            if (!debug && !quitGame && CurrentPlayType != PlayType::GlobalBattle) {
                Show_UIEvent(UIBattleEvent::EventType::BattleRoulette, Npc::NpcType::None, nullptr);
            }
            updateInit = true;
        }

        // Aims anew when the timer asks for it, or at once when the target is missing or dead, so
        // the robot does not wait out the interval after a kill.
        if (findTarget || !playerAttackTarget || playerAttackTarget->destroyed) {
            Vector3 from = RoboPlayer->transform()->position();
            // Distance and sight are measured from the muzzle when the weapon has one, otherwise
            // from the robot itself.
            if (RoboPlayer->weapon && RoboPlayer->weapon->bulletPoint) from = RoboPlayer->weapon->bulletPoint->position();
            playerAttackTarget = GetTargetMonster(from);
            // The old mark goes even if the same monster is chosen again; a new one is then hung
            // on the chosen target, so only one is shown.
            if (targetEffect) engine::Destroy(targetEffect.get());
            targetEffect = nullptr;
            if (playerAttackTarget && targetEffectPT) {
                engine::SceneObject* marker =
                    engine::Instantiate(targetEffectPT->root(), playerAttackTarget->GetTargetTransform(), false);
                marker->transform()->SetLocalPosition({0, 0, 0});
                marker->transform()->SetLocalScale({1, 1, 1});
                targetEffect = marker;
            }
            findTarget = false;
        }

        const engine::Vector2 stick = hooks.JoystickVector ? hooks.JoystickVector() : engine::Vector2{};
        // Moving and firing exclude each other: the robot shoots only in passes without stick
        // input or while isStop is set.
        if (!RoboPlayer->isStop && stick.magnitude() > 0) {
            if (PlayerInputStop) {
                PlayerInputStop = false;
                accTime = 0;
            }
            RoboPlayer->Move(stick);
        } else {
            accTime += step;
            // PlayerInputStop goes up only after more than half a second without movement, so a
            // short release of the stick does not count. The next movement clears it and the
            // timer.
            if (accTime > 0.5f) PlayerInputStop = true;
            if (PlayerFire && playerAttackTarget) {
                engine::Transform* aim = playerAttackTarget->GetTargetTransform();
                const Vector3 delta = aim->position() - RoboPlayer->transform()->position();
                const engine::Vector2 direction = engine::Vector2(delta.x, delta.z).normalized();
                RoboPlayer->FireBullet(aim, direction);
            } else if (!RoboPlayer->GetAniState("Revive")) {
                RoboPlayer->SetAniState("Normal");
            }
        }
        co_await engine::WaitForPhysicsStep();
    }
}

void PlayManager::PlayReviveEffects(SoundManager::SoundTypes type) {
    SoundManager::GetManager()->PlaySound("Robo_Re", type, 1);
    if (RoboPlayer)
        EffectManager::GetManager()->PlayOneShot(EffectManager::ActionType::HealingUp, RoboPlayer->transform(),
                                                 RoboPlayer->transform()->position(), false, true);
}

void PlayManager::EndRunAfterFade(bool allClear) {
    engine::Ref<PlayManager> self(this);
    auto openResult = [self, allClear] {
        // After a completed load stage already names the next one, so the result gets stage - 1: a
        // death in stage 4 happens while the field holds 5. The Ref guards against the driver
        // being gone when the fade ends.
        if (self && self->hooks.CreateRewardPanel)
            self->hooks.CreateRewardPanel(self->chapter, self->stage - 1, self->CurrentPlayType, allClear);
    };
    if (hooks.CreateBattleFade)
        hooks.CreateBattleFade(openResult, allClear);
    else
        openResult();
}

// Tries the ways to go on in order, and the first that applies ends the method: the status's
// revive chance, the extra life, then the result in a global battle, and last the popup while
// reviveCount lasts. The free ways come first so that the popup's revive is not spent while one of
// them is left.
void PlayManager::DeathDecision() {
    if (!RoboPlayer) return;
    if (RoboPlayer->Status && RoboPlayer->Status->IsRevivechance()) {
        RoboPlayer->Revive();
        PlayReviveEffects(SoundManager::SoundTypes::UI);
        return;
    }
    if (RoboPlayer->ExtraLife) {
        RoboPlayer->Revive();
        // The extra life works once; its skill is released so that the robot's skills agree with
        // the flag.
        RoboPlayer->ExtraLife = false;
        PlayReviveEffects(SoundManager::SoundTypes::UI);
        if (hooks.ReleaseSkill) hooks.ReleaseSkill(*RoboPlayer, "Skill_ExtraLife");
        return;
    }
    if (CurrentPlayType == PlayType::GlobalBattle) {
        engine::Ref<PlayManager> self(this);
        auto finish = [self] {
            if (self && self->globalBattlePlay && self->hooks.ResultGlobalBattle)
                self->hooks.ResultGlobalBattle(*self->globalBattlePlay);
        };
        if (hooks.CreateBattleFade)
            hooks.CreateBattleFade(finish, false);
        else
            finish();
        return;
    }
    // OnStart sets the count to 1 and accepting the popup lowers it, so a second death that gets
    // this far ends the run without a question.
    if (reviveCount <= 0) {
        EndRunAfterFade(false);
        return;
    }
    SetPauseTime(true);
    engine::Ref<PlayManager> self(this);
    auto ok = [self] {
        if (!self) return;
        self->SetPauseTime(false);
        if (self->RoboPlayer) self->RoboPlayer->Revive();
        self->PlayReviveEffects(SoundManager::SoundTypes::Fx);
        self->reviveCount -= 1;
    };
    auto cancel = [self] {
        if (self) self->EndRunAfterFade(false);
    };
    if (hooks.CreateTimerPopUp)
        hooks.CreateTimerPopUp(ok, cancel);
    else
        cancel();
}

Routine PlayManager::WaitTargetMosnter(float time) {
    float countdown = time;
    while (true) {
        // The countdown rests while the request is still up, so a full interval lies between the
        // play loop's answer and the next request.
        if (!findTarget) {
            countdown -= engine::Time::deltaTime();
            if (countdown <= 0) {
                countdown = time;
                findTarget = true;
            }
        }
        co_await engine::WaitForFrame();
    }
}

// ---- monster queries and targeting ---------------------------------------------------------------------

std::vector<Monster*> PlayManager::GetMonsters() {
    std::vector<Monster*> monsters;
    if (!monsterParent) return monsters;
    for (int i = 0; i < monsterParent->childCount(); ++i) {
        Monster* monster = monsterParent->GetChild(i)->sceneObject()->GetComponent<Monster>();
        // The children of a dead parent are left out with it. For a live one they are listed
        // before the parent, each only if it is live itself.
        if (!IsLive(monster)) continue;
        for (const engine::Ref<Monster>& child : monster->ChildMonsters)
            if (IsLive(child.get())) monsters.push_back(child.get());
        monsters.push_back(monster);
    }
    return monsters;
}

std::vector<Monster*> PlayManager::GetMonsters(const Vector3& target) {
    std::vector<Monster*> monsters = GetMonsters();
    // The origin stands for no reference point: the list then keeps the order of the field instead
    // of being sorted by distance.
    if (target == Vector3(0, 0, 0)) return monsters;
    std::stable_sort(monsters.begin(), monsters.end(), [&target](Monster* a, Monster* b) {
        return (a->transform()->position() - target).sqrMagnitude() < (b->transform()->position() - target).sqrMagnitude();
    });
    return monsters;
}

std::vector<Monster*> PlayManager::GetMonsters(const Vector3& target, float dist) {
    std::vector<Monster*> within;
    for (Monster* monster : GetMonsters(target)) {
        if (Vector3::Distance(monster->transform()->position(), target) > dist) break;
        within.push_back(monster);
    }
    return within;
}

std::vector<Monster*> PlayManager::GetTargetMonsters() {
    std::vector<Monster*> monsters;
    if (!monsterParent) return monsters;
    for (int i = 0; i < monsterParent->childCount(); ++i) {
        Monster* monster = monsterParent->GetChild(i)->sceneObject()->GetComponent<Monster>();
        if (!Targetable(monster)) continue;
        // Only the parent has to be targetable. Its children are taken when they are live, even if
        // they are hidden or marked to be ignored.
        for (const engine::Ref<Monster>& child : monster->ChildMonsters)
            if (IsLive(child.get())) monsters.push_back(child.get());
        monsters.push_back(monster);
    }
    return monsters;
}

Monster* PlayManager::GetTargetMonster(const Vector3& src) {
    const std::vector<Monster*> monsters = GetMonsters(src);
    for (Monster* monster : monsters) {
        if (!Targetable(monster)) continue;
        const Vector3 at = monster->transform()->position();
        // Height is left out, so the ray runs level from the source point: from (0, 1, 0) to a
        // monster at (3, 4, 4) it points along (3, 0, 4).
        const Vector3 direction(at.x - src.x, 0, at.z - src.z);
        // Straight above or below the point there is no way to aim a ray: it is plainly the nearest.
        if (direction.sqrMagnitude() < 1e-10f) return monster;
        // Walls do not hide a monster: the ray goes on through them to the first "Monsters" collider.
        for (const engine::RaycastHit& hit : engine::Physics::RaycastAll(src, direction.normalized())) {
            if (hit.collider && hit.collider->sceneObject()->CompareTag("Monsters")) return monster;
        }
    }
    // No ray met a monster, perhaps because they all stand above or below the ray's height. The
    // first targetable one in the same order is taken, so the robot still has a target.
    for (Monster* monster : monsters)
        if (Targetable(monster)) return monster;
    return nullptr;
}

// Characters stand under the same parent as the monsters, so that one parent is searched. Only its
// direct children are looked at.
std::vector<Npc*> PlayManager::GetFieldNpc() {
    std::vector<Npc*> npcs;
    if (!monsterParent) return npcs;
    for (int i = 0; i < monsterParent->childCount(); ++i)
        if (Npc* npc = monsterParent->GetChild(i)->sceneObject()->GetComponent<Npc>()) npcs.push_back(npc);
    return npcs;
}

void PlayManager::MonsterDieCheck(bool bossMonster) {
    // The dying monster counts the kill for the result panels; this only keeps the streak and the boss
    // bonus.
    deadMonsterCountTimer = 0;
    deadMonsterCount += 1;
    if (!RoboPlayer || !RoboPlayer->Status) return;
    RoboStatus& status = *RoboPlayer->Status;
    // The counter limits how many boss kills can still add evasion. Each one adds the full bonus
    // again, and nothing here takes it back.
    if (bossMonster && bossKillAddEvasionCnt > 0) {
        bossKillAddEvasionCnt -= 1;
        status.After_Option_Evasion += status.Op_BossKillEvasion;
        status.SetUpAbiltyStat(Infos::StatType::Evasion);
    }
    // The sixth kill starts the bonuses when no gap between kills let TimedBonuses clear the
    // count. Further kills find them in force and add nothing.
    if ((status.Op_ContinuitykillAtk > 0 || status.Op_ContinuitykillAtkSpd > 0) && deadMonsterCount >= 6) {
        PutInForce(status.Is_Op_ContinuitykillAtk, status.After_Option_Atk, status.Op_ContinuitykillAtk,
                   Infos::StatType::Atk);
        PutInForce(status.Is_Op_ContinuitykillAtkSpd, status.After_Option_AtkSpd, status.Op_ContinuitykillAtkSpd,
                   Infos::StatType::Atk_spd);
    }
}

void PlayManager::SetPauseTime(bool flag) {
    // There is one time scale and no count of pauses, so the first call with false ends the pause
    // for everyone who asked for it. Waits in real seconds go on through it.
    engine::Time::SetTimeScale(flag ? 0.0f : 1.0f);
    if (hooks.SetRayCast) hooks.SetRayCast(!flag);
}

void PlayManager::Show_UIEvent(UIBattleEvent::EventType uiType, Npc::NpcType npcType, Action addAfter) {
    for (Npc* npc : GetFieldNpc()) {
        // Another kind of character still shows its talk box, so there is more to visit: the panel
        // opens, but this method neither stops time nor opens the gate. With a Broker and a Supply
        // in the field, touching the Broker first ends here; once its box is hidden, touching the
        // Supply takes the path below and opens the way on.
        if (npc->myType == npcType || !npc->npcTalkBox || !npc->npcTalkBox->activeSelf()) continue;
        if (hooks.CreateBattleEvent) hooks.CreateBattleEvent(battleUIparent.get(), uiType, RoboPlayer.get(), addAfter);
        return;
    }
    SetPauseTime(true);
    engine::Ref<PlayManager> self(this);
    auto after = [self, addAfter = std::move(addAfter)] {
        // Time and gate need the driver, but the caller's own action runs even if the driver has
        // gone, and after play has resumed.
        if (self) {
            self->SetPauseTime(false);
            if (StageGate* gate = self->CurrentGate()) gate->SetOpen();
        }
        if (addAfter) addAfter();
    };
    if (hooks.CreateBattleEvent)
        hooks.CreateBattleEvent(battleUIparent.get(), uiType, RoboPlayer.get(), after);
    else
        after();
}

void PlayManager::AllStop(float timer) {
    // Stuns every live monster, child monsters included, and then holds the monsters' shots for
    // the same time. The robot's own shots fly on.
    for (Monster* monster : GetMonsters()) monster->SetStun(timer);
    if (!bulletParent) return;
    const int monsterBullet = engine::LayerMask::NameToLayer("MonsterBullet");
    for (int i = 0; i < bulletParent->childCount(); ++i) {
        engine::SceneObject* child = bulletParent->GetChild(i)->sceneObject();
        if (child->layer() != monsterBullet) continue;
        if (auto* bullet = child->GetComponent<Bullet>()) bullet->PauseBullet(timer);
    }
}

namespace {

// Shared by the three overloads below: a null bullet is passed through and one without a clip name
// stays silent, so callers get exactly what Clone returned.
Bullet* WithSound(Bullet* bullet) {
    if (bullet && !bullet->audioClipName.empty())
        SoundManager::GetManager()->PlaySound(bullet->audioClipName, SoundManager::SoundTypes::Fx, 1);
    return bullet;
}

}  // namespace

Bullet* PlayManager::FireAddSkillBullet(engine::Transform* target, const Vector3& dir, const Bullet* bulletObject,
                                        const Vector3& bulletPoint, const SkillList* skillLst,
                                        float destroyShootEffectDelay, float bulletSpeed,
                                        const Infos::DamageInfoPtr& DmgFunc, int layer, bool rotation) {
    return WithSound(Bullet::Clone(bulletParent.get(), dir, target, bulletObject, bulletPoint, skillLst,
                                   destroyShootEffectDelay, bulletSpeed, DmgFunc, layer, rotation));
}

// This form aims at a fixed point instead of a transform, so the shot has no target object that
// could move or vanish.
Bullet* PlayManager::FireAddSkillBullet(const Vector3& target, const Vector3& dir, const Bullet* bulletObject,
                                        engine::Transform* bulletPoint, const SkillList* skillLst,
                                        float destroyShootEffectDelay, float bulletSpeed,
                                        const Infos::DamageInfoPtr& DmgFunc, int layer, bool rotation) {
    return WithSound(Bullet::Clone(bulletParent.get(), dir, target, bulletObject, bulletPoint, skillLst,
                                   destroyShootEffectDelay, bulletSpeed, DmgFunc, layer, rotation));
}

Bullet* PlayManager::FireAddSkillBullet(engine::Transform* target, const Vector3& dir, const Bullet* bulletObject,
                                        engine::Transform* bulletPoint, const SkillList* skillLst,
                                        float destroyShootEffectDelay, float bulletSpeed,
                                        const Infos::DamageInfoPtr& DmgFunc, int layer, bool rotation) {
    return WithSound(Bullet::Clone(bulletParent.get(), dir, target, bulletObject, bulletPoint, skillLst,
                                   destroyShootEffectDelay, bulletSpeed, DmgFunc, layer, rotation));
}

float PlayManager::GetJoystickValue() { return hooks.JoystickVector ? hooks.JoystickVector().magnitude() : 0; }

void PlayManager::PushBattlePopUp(const std::string& text) {
    if (battlePopUp) battlePopUp->AddText(text);
}

void PlayManager::OnClickMenu() {
    if (hooks.CreateBattleOption) uiOption = hooks.CreateBattleOption(stage, nullptr);
}

void PlayManager::SetEndGame() {
    EndGame = true;
    if (!recordStored) return;
    // Lowered first, so a further call marks the end again but leaves the account and the stored
    // record alone.
    recordStored = false;
    if (Infos::User* user = Infos::PlayerInfo::Get().user.get()) user->QuitGame.reset();
    QuitGameWriter::GetManager()->Write("");
}

void PlayManager::OnClickMenu(Action after) {
    // An open menu is told to close and gets the action; otherwise a new one is opened with it.
    // The same button thus serves both ways.
    if (uiOption) {
        if (hooks.SetBattleOptionClose) hooks.SetBattleOptionClose(uiOption.get(), std::move(after));
        return;
    }
    if (hooks.CreateBattleOption) uiOption = hooks.CreateBattleOption(stage, std::move(after));
}

// ---- camera follow -------------------------------------------------------------------------------------

void PlayManager::OnLateUpdate() {
    if (!RoboPlayer || RoboPlayer->Lobby || !IsFocusPlayer || !StageSetter) return;
    engine::Camera* camera = engine::Camera::main();
    if (!camera) return;
    engine::Transform* cam = camera->transform();
    const Vector3 robot = RoboPlayer->transform()->localPosition();
    float x = robot.x;
    float z = robot.z;
    const float y = cam->localPosition().y;
    const float size = camera->orthographicSize();
    if (StageSetter->cameraMaxX) {
        // Keeps the view inside an arena that is symmetric about x 0. With size 10, h is 5; a
        // bound of 8 lets x run from -3 to 3, so a robot at 6 leaves the camera at 3.
        const float h = size * 0.5f;
        const float bound = StageSetter->cameraMaxX->position().x;
        if (x > bound - h)
            x = bound - h;
        else if (x < h - bound)
            x = h - bound;
        cam->SetLocalPosition({x, y, z + cameraOffsetZ});
    }
    if (StageSetter->cameraMaxZ && StageSetter->cameraMinZ) {
        // The margin in depth follows the screen's shape: size 10 on a 1080 by 1920 screen gives 5
        // * 1920 / 1080, about 8.9. A width of 0 is treated as 1 to avoid dividing by zero.
        const float v = size * 0.5f * static_cast<float>(engine::Screen::height()) /
                        static_cast<float>(std::max(1, engine::Screen::width()));
        const float minZ = StageSetter->cameraMinZ->position().z;
        const float maxZ = StageSetter->cameraMaxZ->position().z;
        if (z < minZ + v)
            z = minZ + v;
        else if (z > maxZ - v)
            z = maxZ - v;
        // Replaces the position set above when both kinds of bound exist. Without a bound in x the
        // camera stays on the middle line instead of following sideways.
        cam->SetLocalPosition({StageSetter->cameraMaxX ? x : 0, y, z + cameraOffsetZ});
    }
}

// ---- fade and stage positions --------------------------------------------------------------------------

void PlayManager::LoadFadeStart() {
    if (!fadeSetter) {
        engine::Debug::LogError("No fade to load the next stage with");
        return;
    }
    fadeSetter->SetTirgger("LoadingFade");
}

void PlayManager::LoadFadeStart(int in_Stage) {
    // Set before the fade starts, because the stage is loaded later, from the fade clip's event,
    // and LoadStage reads the number then.
    stage = in_Stage;
    LoadFadeStart();
}

Vector3 PlayManager::GetStageRandomPos() {
    // Without an arena or its area the origin is returned, so callers cannot tell this case from a
    // real position by the type. A drawn point has height 1, the fallback height 0.
    if (!StageSetter || !StageSetter->goldEvent) return {0, 0, 0};
    const StageGoldEvent& area = *StageSetter->goldEvent;
    engine::Random& random = engine::Random::Game();
    const float x = random.Range(area.minX, area.maxX);
    const float z = random.Range(area.minZ, area.maxZ);
    return {x, 1, z};
}

Vector3 PlayManager::GetStageCenterPos() {
    if (!StageSetter || !StageSetter->goldEvent) return {0, 0, 0};
    const StageGoldEvent& area = *StageSetter->goldEvent;
    return {0, 0, (area.maxZ - area.minZ) * 0.5f};
}

}  // namespace Managers
