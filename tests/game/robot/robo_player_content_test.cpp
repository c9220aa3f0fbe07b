// The robot built from the shipped content: the built-in template "Base/RoboPlayer" (and its display
// variant) dressed from the packed bundles "robopart" and "effect" with the starting set (Juin, the Normal
// soul set and the Normal assault rifle). It is built, swapped and rebuilt, then played headless: it walks,
// shoots a dummy through its attack clip and takes a monster bullet. Nothing may be logged above Info.
#include <gtest/gtest.h>

#include <array>
#include <set>
#include <string>
#include <vector>

#include "engine/animation/animator.h"
#include "engine/core/application.h"
#include "engine/core/engine.h"
#include "engine/core/layers.h"
#include "engine/core/scene_object.h"
#include "engine/core/template.h"
#include "engine/core/time.h"
#include "engine/physics/collider.h"
#include "engine/physics/rigidbody.h"
#include "engine/render/camera.h"
#include "engine/render/renderer.h"
#include "game/battle/play_manager.h"
#include "game/battle_ui/ui_battle_ui.h"
#include "game/battle_ui/ui_hp_bar.h"
#include "game/data/item_manager.h"
#include "game/data/robo_static.h"
#include "game/monsters/monster.h"
#include "game/robot/pilot.h"
#include "game/robot/qelt_skinned_mesh_renderer.h"
#include "game/robot/robo_player.h"
#include "game/robot/robo_status.h"
#include "game/robot/robot_content_fixture.h"
#include "game/skills/skill_rows_not_built.h"

namespace {

using engine::SceneObject;
using engine::Vector3;
using namespace Infos;

// A target that counts the hits that reach it.
class CountingDummy : public Monster {
    KORVANE_COMPONENT(CountingDummy, Monster)

public:
    void SetHit(const Infos::DamageInfoPtr&) override { ++hits; }
    void Knockback(const Vector3&, float) override {}
    int hits = 0;
};

// The battle loop's part that matters here: one Move per physics step while the stick is held, FireBullet
// at the target while it is released.
class StickDriver : public engine::Behaviour {
    KORVANE_COMPONENT(StickDriver, engine::Behaviour)

public:
    void OnPhysicsStep() override {
        if (!robot) return;
        if (stick.x != 0 || stick.y != 0)
            robot->Move(stick);
        else if (target)
            robot->FireBullet(target, engine::Vector2(0, 1));
    }
    RoboPlayer* robot = nullptr;
    engine::Transform* target = nullptr;
    engine::Vector2 stick;
};

class RoboPlayerContentTest : public korvane_test::RobotContentTest {
protected:
    RoboPlayer* Display() {
        auto* prototype = engine::Resources::Load<engine::TemplateAsset>("Base/RoboPlayerLobby");
        EXPECT_NE(prototype, nullptr);
        return prototype ? engine::Instantiate(prototype->get())->GetComponent<RoboPlayer>() : nullptr;
    }
    static std::vector<std::string> Names(const std::vector<engine::Transform*>& transforms) {
        std::vector<std::string> names;
        for (engine::Transform* t : transforms) names.push_back(t ? t->name() : "<none>");
        return names;
    }
};

TEST_F(RoboPlayerContentTest, TheStartingRobotIsBuiltOnOneSkeleton) {
    RoboPlayer* robot = RoboPlayer::Create(nullptr, nullptr);
    ASSERT_NE(robot, nullptr);
    // Bones depth first, each before its children, the root left out.
    std::vector<engine::Transform*> bones;
    for (const auto& bone : robot->baseBones) bones.push_back(bone.get());
    const std::vector<std::string> names = Names(bones);
    ASSERT_GE(names.size(), 7u);
    EXPECT_EQ(std::vector<std::string>(names.begin(), names.begin() + 7), (std::vector<std::string>{"Hips", "Spine", "Chest", "Neck", "Head", "Shoulder_L", "UpperArm_L"}));
    EXPECT_EQ(bones.size(), 21u);

    for (int slot = 0; slot < 4; ++slot) {
        ASSERT_TRUE(robot->curParts[slot]) << "slot " << slot;
        auto* skinned = robot->curParts[slot]->GetComponent<Qelt_SkinnedMeshRenderer>();
        ASSERT_NE(skinned, nullptr) << "slot " << slot;
        for (const auto& renderer : skinned->meshRenderers)
            for (engine::Transform* bone : renderer->bones())
                EXPECT_TRUE(bone && bone->IsChildOf(robot->rootBone.get())) << "slot " << slot;
    }
    // The leg's two renderers each hold their own bones' namesakes.
    auto* legs = robot->curParts[3]->GetComponent<Qelt_SkinnedMeshRenderer>();
    ASSERT_EQ(legs->meshRenderers.size(), 2u);
    EXPECT_EQ(Names(legs->meshRenderers[0]->bones()),
              (std::vector<std::string>{"UpperLeg_L", "LowerLeg_L", "Foot_L", "Toe_L"}));
    EXPECT_EQ(Names(legs->meshRenderers[1]->bones()),
              (std::vector<std::string>{"UpperLeg_R", "LowerLeg_R", "Foot_R", "Toe_R"}));

    ASSERT_TRUE(robot->weapon);
    EXPECT_EQ(robot->weapon->sceneObject(), robot->curParts[0].get());
    EXPECT_EQ(robot->Status->player, robot);
    // Juin in the soul set: the set's effect object sits on the spine point.
    ASSERT_TRUE(robot->setEffectObject);
    EXPECT_EQ(robot->setEffectObject->transform()->parent(), robot->spinePoint.get());
    // The weapon's clip plays once per cycle of the stat's rate.
    EXPECT_FLOAT_EQ(robot->weapon->weaponRPM, robot->Status->Atk_spd);
    EXPECT_NEAR(robot->animator->GetFloat("AttackSpeed"), 0.5f / (60 / robot->Status->Atk_spd), 1e-4f);
}

TEST_F(RoboPlayerContentTest, DisplayRobotsBuildOnceAndSwapParts) {
    RoboPlayer* robot = Display();
    ASSERT_NE(robot, nullptr);
    robot->LobbyPlayerInit();
    robot->LobbyPlayerInit();
    Frames(1);
    EXPECT_EQ(robot->arm_left->childCount(), 1) << "built once";
    EXPECT_TRUE(robot->Lobby);
    EXPECT_EQ(robot->Status->player, nullptr);
    EXPECT_FALSE(robot->playerHpBar);
    ASSERT_TRUE(robot->setEffectObject);

    // A leg of another set ends the set effect; the display weapon swap stands its clip still.
    Player().currentPartSets[3] = Part("Leg_Siegfried");
    robot->ChangePart(3, "Leg_Siegfried", "", -1, false, true);
    Frames(1);
    EXPECT_FALSE(robot->setEffectObject);
    EXPECT_EQ(robot->leg->childCount(), 1);
    EXPECT_EQ(robot->curParts[3]->name(), "Leg_Siegfried");

    robot->ChangePart(0, "Cha_AL_Shotgun01", "", -1, false, false);
    Frames(1);
    ASSERT_TRUE(robot->weapon);
    EXPECT_EQ(robot->arm_left->childCount(), 1);
    EXPECT_FLOAT_EQ(robot->animator->GetFloat("AttackSpeed"), 0);

    // Pet slot 4 with no name: whatever stood there goes and nothing comes.
    robot->curParts[4] = SceneObject::Create("OldPet");
    robot->curParts[4]->transform()->SetParent(robot->pet1.get());
    robot->ChangePart(4, "", "", -1, false, false);
    Frames(1);
    EXPECT_FALSE(robot->curParts[4]);
    EXPECT_EQ(robot->pet1->childCount(), 0);
}

TEST_F(RoboPlayerContentTest, ARebuildSwapsTheWeaponAndItsRate) {
    RoboPlayer* robot = RoboPlayer::Create(nullptr, nullptr);
    ASSERT_NE(robot, nullptr);
    engine::Ref<SceneObject> oldWeapon = robot->weapon->sceneObject();
    const float oldRate = robot->Status->Atk_spd;
    Dress({"Cha_AL_Shotgun01"});
    robot->InitReset();
    Frames(1);
    EXPECT_FALSE(oldWeapon);
    ASSERT_TRUE(robot->weapon);
    EXPECT_NE(robot->weapon->GetComponent<WeaponSkill_Shotgun>(), nullptr);
    EXPECT_NE(robot->Status->Atk_spd, oldRate);
    EXPECT_FLOAT_EQ(robot->weapon->weaponRPM, robot->Status->Atk_spd);
    EXPECT_EQ(robot->arm_left->childCount(), 1);
}

TEST_F(RoboPlayerContentTest, AnEmptySlotOrMissingModelLeavesItBareAndIsLogged) {
    Player().currentPartSets[0] = nullptr;
    Player().currentPartSets[2] = Part("Body_Soul");
    Player().currentPartSets[2]->itemName = "../Body_Nowhere";
    RoboPlayer* robot = RoboPlayer::Create(nullptr, nullptr);
    ASSERT_NE(robot, nullptr);
    EXPECT_FALSE(robot->weapon);
    EXPECT_FALSE(robot->curParts[0]);
    EXPECT_FALSE(robot->curParts[2]);
    EXPECT_TRUE(robot->curParts[1] && robot->curParts[3]);
    robot->Fire_Weapon();  // no weapon: nothing happens
    EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "part slot 0 is empty"));
    EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "../Body_Nowhere"));
    log.Clear();
}

TEST_F(RoboPlayerContentTest, InPlayItWalksShootsAtItsRateAndTakesAMonsterBullet) {
    auto* driverObject = SceneObject::Create("Bullets");
    Managers::PlayManager::GetManager()->bulletParent = driverObject->transform();
    RoboPlayer* robot = RoboPlayer::Create(nullptr, nullptr);
    ASSERT_NE(robot, nullptr);
    robot->play = true;
    auto* stick = SceneObject::Create("Stick")->AddComponent<StickDriver>();
    stick->robot = robot;

    // One second of the stick held forward walks the move speed's distance.
    Frames(60);  // the spawn animation ends
    stick->stick = {0, 1};
    const Vector3 from = robot->transform()->position();
    Frames(60);
    stick->stick = {};
    const float walked = (robot->transform()->position() - from).magnitude();
    EXPECT_NEAR(walked, robot->applyMoveSpeed, 0.15f);
    EXPECT_NEAR(robot->applyMoveSpeed, 105 * 5 * 0.01f, 1e-4f);

    // Ten seconds of aiming at a dummy: one shot per cycle of the rate, each through the clip's event.
    SceneObject* dummy = SceneObject::Create("Dummy");
    dummy->SetTag("Monsters");
    dummy->SetLayer(engine::LayerMask::NameToLayer("Monster"));
    dummy->transform()->SetPosition(robot->bulletPoint->position() + Vector3(0, 0, 8));
    dummy->AddComponent<engine::BoxCollider>()->SetSize({6, 6, 1});
    auto* body = dummy->AddComponent<engine::Rigidbody>();
    body->SetUseGravity(false);
    body->SetConstraints(engine::RigidbodyConstraints::FreezeAll);
    auto* counting = dummy->AddComponent<CountingDummy>();
    counting->fullHp = 1000;  // a monster's bar shows its full HP from the first frame
    stick->target = dummy->transform();
    Frames(600);
    stick->target = nullptr;
    Frames(60);  // the last bullets arrive
    const float expected = 10 * robot->Status->Atk_spd / 60;
    EXPECT_GE(counting->hits, static_cast<int>(expected) - 1);
    EXPECT_LE(counting->hits, static_cast<int>(expected) + 1);

    // A monster's bullet takes its damage less the ranged defence.
    auto* shell = RoboResources::Load<engine::TemplateAsset>("Bullets/Cha_AL_AssaultRifle01_Bullet", "robopart");
    ASSERT_NE(shell, nullptr);
    auto record = DamageInfo::Create();
    record->AtkType = AtkType::Ranged;
    record->Damage = 30;
    record->Atker = ObjectType::Monster;
    robot->Status->Evasion = 0;
    const float hpBefore = robot->Status->Hp;
    const Vector3 muzzle = robot->transform()->position() + Vector3(6, 1, 0);
    Bullet::Clone(driverObject->transform(), {-1, 0, 0}, static_cast<engine::Transform*>(nullptr),
                  shell->root()->GetComponent<Bullet>(), muzzle, nullptr, 5, 10, record,
                  engine::LayerMask::NameToLayer("MonsterBullet"), false);
    Frames(90);
    EXPECT_NEAR(hpBefore - robot->Status->Hp, 30 - robot->Status->Def_ranged, 1e-3f);
}

}  // namespace
