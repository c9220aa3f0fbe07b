// Bullets meeting walls and monsters in a headless scene with real physics (1/60 s frames, 0.02 s steps):
// dying at walls with the hit effect on the firer's side, pierce decay, the same-monster rule, once-only
// bullets, bursting at the end of the lifetime, the skill hooks and the copies' skills and knockback.
#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>
#include <vector>

#include "engine/assets/asset_ref.h"
#include "engine/core/layers.h"
#include "engine/core/log.h"
#include "engine/core/template.h"
#include "engine/core/time.h"
#include "engine/core/transform.h"
#include "engine/physics/collider.h"
#include "engine/physics/collision.h"
#include "engine/physics/rigidbody.h"
#include "game/combat/projectile.h"
#include "game/combat/splash_hit.h"
#include "game/framework/robo_resources.h"
#include "game/monsters/monster.h"
#include "game/skills/bullet_skills.h"
#include "support/bundle_fixture.h"
#include "support/engine_fixture.h"

namespace {

using engine::SceneObject;
using engine::Vector3;

// A monster that writes down what reaches it.
class TallyMonster : public Monster {
    KORVANE_COMPONENT(TallyMonster, Monster)

public:
    // None of these overrides calls the base class, so a hit costs the monster nothing and it
    // stays in place for the next one. Each list grows by one entry per call, which lets a test
    // check how often something arrived as well as its value.
    void SetHit(const Infos::DamageInfoPtr& damageInfo) override { damages.push_back(damageInfo->Damage); }
    void Knockback(const Vector3& dir, float power) override {
        pushes.push_back(power);
        pushDir = dir;
    }
    void SetStun(float seconds) override { stuns.push_back(seconds); }
    std::vector<float> damages;
    std::vector<float> pushes;
    std::vector<float> stuns;
    Vector3 pushDir;
};

// A bullet skill that writes its hooks into a shared journal.
class JournalSkill : public Skill_BulletTransform {
public:
    // The journal is held as a plain pointer and every clone shares it, so the vector must outlive
    // the bullets that carry these skills.
    JournalSkill(std::string name, std::vector<std::string>* journal) : name_(std::move(name)), journal_(journal) {}
    std::shared_ptr<Skill> Clone() const override {
        // The clone keeps the name and the journal, so its entries look just like the original's.
        // The copied flag is the one thing that tells them apart.
        auto copy = std::make_shared<JournalSkill>(*this);
        copy->copied = true;
        return copy;
    }
    void CallInit(Bullet&) override { Note("Init"); }
    void CallTrigger(Bullet&, engine::Collider*) override { Note("Trigger"); }
    void CallCollision(Bullet&, const engine::Collision&) override { Note("Collision"); }
    void CallCollision_After(Bullet&, const engine::Collision&) override { Note("After"); }
    bool copied = false;

private:
    void Note(const char* hook) { journal_->push_back(name_ + ":" + hook); }
    std::string name_;
    std::vector<std::string>* journal_;
};

// Adds nothing to Skill_BoundingWall but a Clone that keeps this type. A fired bullet holds clones
// of the skills it is given, not the objects in the list.
class WallBounce : public Skill_BoundingWall {
public:
    std::shared_ptr<Skill> Clone() const override { return std::make_shared<WallBounce>(*this); }
};

// Supplies the parts of a shot: Shell makes a bullet template, Fire clones a bullet from it with
// the shared record_, and Wall and MonsterAt make things to hit. Bursts then finds the hit effects
// left in the scene. Some tests let physics bring about the contacts; others pass a Collision to
// the bullet by hand to control their number and order.
class BulletHitTest : public korvane_test::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        // The bundles are kept behind static calls and so outlast a single test. They are cleared
        // before this fixture registers its own and again in TearDown.
        RoboResources::UnLoadAll();
        // The bundle name and the path, without its .template.json ending, must match the
        // hitEffect written in Shell, or the bullets would have no effect to spawn.
        RoboResources::SetBundle(
            "combat_hits",
            korvane_test::MakeBundle(
                {{"Prefabs/Effect/Burst.template.json",
                  R"({"name": "Burst", "components": [{"type": "SplashHit"},
                     {"type": "SphereCollider", "radius": 1, "isTrigger": true}]})"}},
                "combat_hits"));
        bullets_ = SceneObject::Create("Bullets")->transform();
        record_ = Infos::DamageInfo::Create();
        // The numbers are chosen to differ: a direct hit starts from Damage, 100, while the splash
        // is worked out from 40 + 10, so a test can tell which of the two reached a monster.
        record_->Damage = 100;
        record_->BasicAtk = 40;
        record_->AddRangeAtk = 10;
    }
    void TearDown() override {
        engine::Time::SetTimeScale(1);
        EngineTest::TearDown();
        RoboResources::UnLoadAll();
    }

    // Kinematic bullets pass through the monsters' bodies (a solid bullet would be stopped by them); solid
    // ones meet the static walls.
    std::unique_ptr<engine::Template> Shell(const char* moveType, engine::Json extra = engine::Json::object(),
                                            bool kinematic = false) {
        engine::Json bullet = {{"type", "Bullet"},
                               {"moveType", moveType},
                               {"motion", "."},
                               {"knockBackPower", 0.5},
                               {"hitEffect", {{"path", "Prefabs/Effect/Burst"}, {"bundle", "combat_hits"}}}};
        // Extra keys are merged last, so they replace the defaults above. They reach the Bullet
        // component alone, not the collider or the body.
        bullet.update(extra);
        engine::Json json = {{"name", "Shell"},
                             {"components",
                              {bullet,
                               {{"type", "Motion"}},
                               {{"type", "SphereCollider"}, {"radius", 0.2}},
                               {{"type", "Rigidbody"}, {"useGravity", false}, {"isKinematic", kinematic}}}}};
        return engine::Template::FromJson(json, "test shell");
    }
    // The shell must be alive for this call, because the bullet is cloned from the component on
    // its root. Each shot has a speed of 10 and the same record_. A negative life means no timed
    // removal, and a zero direction leaves the bullet where it is put.
    Bullet* Fire(const engine::Template& shell, const Vector3& from, const Vector3& dir, float life = 10,
                 const Bullet::SkillList* skills = nullptr, const char* layer = "PlayerBullet") {
        return Bullet::Clone(bullets_, dir, static_cast<engine::Transform*>(nullptr),
                             shell.root()->GetComponent<Bullet>(), from, skills, life, 10, record_,
                             engine::LayerMask::NameToLayer(layer), false);
    }
    SceneObject* Wall(const Vector3& at) {
        SceneObject* wall = SceneObject::Create("Wall");
        wall->SetTag("Wall");
        wall->SetLayer(engine::LayerMask::NameToLayer("Wall"));
        wall->transform()->SetPosition(at);
        // The box is 0.5 thick along x, so a wall placed at x = 3 has its near face at 2.75. It
        // gets no Rigidbody and therefore stays static.
        wall->AddComponent<engine::BoxCollider>()->SetSize({0.5f, 4, 4});
        return wall;
    }
    TallyMonster* MonsterAt(const Vector3& at) {
        SceneObject* o = SceneObject::Create("Monster");
        // The tag is "Monsters" but the layer is "Monster"; the two names are not interchangeable.
        o->SetTag("Monsters");
        o->SetLayer(engine::LayerMask::NameToLayer("Monster"));
        o->transform()->SetPosition(at);
        o->AddComponent<engine::BoxCollider>()->SetSize({0.5f, 2, 2});
        auto* body = o->AddComponent<engine::Rigidbody>();
        body->SetUseGravity(false);
        // Freezing every axis keeps a monster at its spot when something runs into it, so the
        // distances set up in the tests stay true.
        body->SetConstraints(engine::RigidbodyConstraints::FreezeAll);
        return o->AddComponent<TallyMonster>();
    }
    // The search covers the whole scene, so bursts from an earlier part of the same test are
    // counted until they are destroyed.
    static std::vector<SceneObject*> Bursts() {
        std::vector<SceneObject*> found;
        for (SplashHit* splash : engine::FindObjectsOfType<SplashHit>()) found.push_back(splash->sceneObject());
        return found;
    }

    engine::Transform* bullets_ = nullptr;
    Infos::DamageInfoPtr record_;
};

TEST_F(BulletHitTest, AStraightBulletDiesAtAWallWithItsHitEffectOnItsSide) {
    auto shell = Shell("Diractional");
    Wall({3, 1, 0});
    // A Ref turns false once its object is gone, which a raw pointer cannot show. At speed 10 the
    // bullet, of radius 0.2, touches the face at 2.75 after about 0.26 s, well within the 30
    // frames.
    engine::Ref<Bullet> bullet = Fire(*shell, {0, 1, 0}, {1, 0, 0});
    Frames(30);
    EXPECT_FALSE(bullet);
    const auto bursts = Bursts();
    ASSERT_EQ(bursts.size(), 1u);
    EXPECT_EQ(bursts[0]->layer(), engine::LayerMask::NameToLayer("PlayerBullet"));
    EXPECT_NEAR(bursts[0]->transform()->position().x, 2.75f, 0.3f) << "at the wall";
}

TEST_F(BulletHitTest, AWallBounceSkillSavesTheBulletFromTheWall) {
    auto shell = Shell("Diractional");
    Wall({3, 1, 0});
    Bullet::SkillList skills = {std::make_shared<WallBounce>()};
    engine::Ref<Bullet> bullet = Fire(*shell, {0, 1, 0}, {1, 0, 0}, 10, &skills);
    // The wall, the shot and the wait are those of the test above, where the bullet dies, so the
    // skill alone makes the difference.
    Frames(30);
    EXPECT_TRUE(bullet);
    EXPECT_FALSE(bullet->destroyed);

    auto arc = Shell("Howitzer_Double");
    SceneObject* other = Wall({0, 30, 0});
    Bullet* arcing = Fire(*arc, {0, 30, 3}, {0, 0, 1});
    Frames(1);
    // The arcing bullet starts at z = 3 and flies away from this wall, so physics would not bring
    // them together. The contact is made by hand, with just the collider filled in.
    engine::Collision touch;
    touch.collider = other->GetComponent<engine::Collider>();
    arcing->OnCollisionEnter(touch);
    EXPECT_FALSE(arcing->destroyed) << "an arc passes walls";
}

TEST_F(BulletHitTest, PierceDecaysAtEachMonsterWithAHitEffectAtEach) {
    auto shell = Shell("Diractional", engine::Json::object(), true);
    std::vector<TallyMonster*> monsters = {MonsterAt({2, 1, 0}), MonsterAt({4, 1, 0}), MonsterAt({6, 1, 0})};
    Bullet* bullet = Fire(*shell, {0, 1, 0}, {1, 0, 0});
    // Piercing is switched on after Fire but before any frame runs, so it already holds for the
    // first monster, two units away.
    bullet->IsPiercing = true;
    bullet->PiercingRatio = 0.2f;
    Frames(60);
    // Each new monster takes the previous damage times 1 - 0.2: 100, then 80, then 64. One second
    // at speed 10 covers 10 units, enough to pass the last monster at x = 6.
    const float expected[] = {100, 80, 64};
    for (int i = 0; i < 3; ++i) {
        ASSERT_EQ(monsters[i]->damages.size(), 1u) << "monster " << i;
        EXPECT_NEAR(monsters[i]->damages[0], expected[i], 0.01f) << "monster " << i;
        ASSERT_EQ(monsters[i]->pushes.size(), 1u);
        // The shell's knockBackPower of 0.5 arrives as a push of 0.05, a tenth of it.
        EXPECT_FLOAT_EQ(monsters[i]->pushes[0], 0.05f);
    }
    EXPECT_EQ(Bursts().size(), 3u);
    EXPECT_FLOAT_EQ(record_->Damage, 100) << "the firer's record is untouched";
}

// The fine rules of one hit, given contacts one by one.
struct ContactCase {
    const char* name;
    bool piercing;
    bool permanent;
    bool once;
    std::vector<int> contacts;  // which monster each contact touches
    // The outer index is the monster, the inner one the order of its hits; an empty list means
    // that monster must not be hit.
    std::vector<std::vector<float>> damages;
};

TEST_F(BulletHitTest, ContactRules) {
    // In the first case the contacts 0, 0, 1, 0 go as follows: monster 0 takes 100, the repeat is
    // ignored without using up any decay, monster 1 takes 80, and monster 0, no longer the last
    // one hit, takes 64.
    const ContactCase cases[] = {
        {"piercing: the same monster twice in a row once, again after another", true, false, false, {0, 0, 1, 0},
         {{100, 64}, {80}}},
        {"permanent piercing: every contact, undecayed", false, true, false, {0, 0, 1}, {{100, 100}, {100}}},
        {"once-only: the first contact alone", true, false, true, {0, 1}, {{100}, {}}},
    };
    for (const ContactCase& c : cases) {
        SCOPED_TRACE(c.name);
        // The reset empties the scene between cases, so the parent for the bullets has to be made
        // again before the next Fire. The record is no scene object and carries over.
        engine::Engine::Get().Reset();
        bullets_ = SceneObject::Create("Bullets")->transform();
        auto shell = Shell("Diractional", {{"permanentPiercing", c.permanent}, {"onceDamage", c.once}});
        TallyMonster* monsters[] = {MonsterAt({0, 20, 5}), MonsterAt({0, 20, -5})};
        // The bullet stands still and both monsters are 5 units off, so the contacts passed in
        // below are the only ones it gets.
        Bullet* bullet = Fire(*shell, {0, 20, 0}, Vector3::zero());
        bullet->IsPiercing = c.piercing;
        bullet->PiercingRatio = 0.2f;
        Frames(1);
        for (int index : c.contacts) {
            engine::Collision touch;
            touch.collider = monsters[index]->GetComponent<engine::Collider>();
            bullet->OnCollisionEnter(touch);
        }
        for (int i = 0; i < 2; ++i) {
            ASSERT_EQ(monsters[i]->damages.size(), c.damages[i].size()) << "monster " << i;
            for (size_t k = 0; k < c.damages[i].size(); ++k)
                EXPECT_NEAR(monsters[i]->damages[k], c.damages[i][k], 0.01f) << "monster " << i << " hit " << k;
        }
        EXPECT_FALSE(bullet->destroyed);
    }
}

TEST_F(BulletHitTest, ADyingBulletHitsNothingMore) {
    // The delay keeps the bullet's object around after OnDead, so there is still something to
    // receive the contact.
    auto shell = Shell("Diractional", {{"destoryDealyTime", 1.0}});
    TallyMonster* monster = MonsterAt({0, 20, 5});
    Bullet* bullet = Fire(*shell, {0, 20, 0}, Vector3::zero());
    Frames(1);
    bullet->OnDead(Vector3::zero());
    engine::Collision touch;
    touch.collider = monster->GetComponent<engine::Collider>();
    bullet->OnCollisionEnter(touch);
    EXPECT_TRUE(monster->damages.empty());
}

TEST_F(BulletHitTest, TimedOutBurstsWithItsSplashCancelledVanishes) {
    auto shell = Shell("Diractional");
    TallyMonster* near = MonsterAt({1, 1, 0});
    // A life of 0.2 s is 12 frames, so 20 are enough. The monster's near face is at x = 0.75,
    // inside the burst's radius of 1 around the bullet.
    engine::Ref<Bullet> timed = Fire(*shell, {0, 1, 0}, Vector3::zero(), 0.2f);
    Frames(20);
    EXPECT_FALSE(timed);
    ASSERT_EQ(Bursts().size(), 1u);
    Frames(3);
    ASSERT_EQ(near->damages.size(), 1u) << "the splash hits the unit nearby";
    // Half of 40 + 10 is 25. The record's Damage of 100 plays no part in the splash.
    EXPECT_FLOAT_EQ(near->damages[0], (40 + 10) * 0.5f);

    // The first half's burst must be gone before the second half, which expects to find none at
    // all. The frame after it lets the removal take effect.
    for (SceneObject* burst : Bursts()) engine::Destroy(burst);
    Frames(1);
    Bullet* cancelled = Fire(*shell, {0, 1, 0}, Vector3::zero(), 5);
    Frames(1);
    cancelled->OnAnnulment();
    Frames(3);
    EXPECT_TRUE(Bursts().empty());
}

TEST_F(BulletHitTest, TwoSidesShareOneHitEffectTemplate) {
    auto shell = Shell("Diractional");
    Bullet* mine = Fire(*shell, {0, 1, 0}, Vector3::zero(), 5, nullptr, "PlayerBullet");
    Bullet* theirs = Fire(*shell, {0, 1, 10}, Vector3::zero(), 5, nullptr, "MonsterBullet");
    Frames(1);
    mine->OnDead(Vector3::zero());
    theirs->OnDead(Vector3::zero());
    const auto bursts = Bursts();
    ASSERT_EQ(bursts.size(), 2u);
    // A multiset compares the two layers whatever order the search returns the bursts in.
    std::multiset<int> layers = {bursts[0]->layer(), bursts[1]->layer()};
    EXPECT_EQ(layers, (std::multiset<int>{engine::LayerMask::NameToLayer("PlayerBullet"),
                                          engine::LayerMask::NameToLayer("MonsterBullet")}));
    const engine::Template* effect = engine::AssetRefs::Load(shell->root()->GetComponent<Bullet>()->hitEffect);
    EXPECT_EQ(effect->root()->layer(), 0) << "the template keeps its own layer";
}

TEST_F(BulletHitTest, SkillHooksRunInOrderAndCopiesKeepTheirOwn) {
    std::vector<std::string> journal;
    auto counting = std::make_shared<JournalSkill>("B", &journal);
    counting->overlapType = Skill::OverlapType::Counting;
    // The null entry checks that empty slots are kept: the list stays 3 long, indexes do not
    // shift, and the hooks pass over the gap.
    Bullet::SkillList skills = {std::make_shared<JournalSkill>("A", &journal), nullptr, counting};
    auto shell = Shell("Diractional");
    TallyMonster* monster = MonsterAt({0, 20, 5});
    Bullet* bullet = Fire(*shell, {0, 20, 0}, Vector3::zero(), -1, &skills);
    ASSERT_EQ(bullet->Skills.size(), 3u);
    EXPECT_EQ(bullet->Skills[1], nullptr);
    EXPECT_TRUE(std::static_pointer_cast<JournalSkill>(bullet->Skills[0])->copied) << "the bullet's own copy";
    Frames(1);
    bullet->IsPiercing = true;
    engine::Collision touch;
    touch.collider = monster->GetComponent<engine::Collider>();
    bullet->OnCollisionEnter(touch);
    bullet->OnTriggerEnter(touch.collider);
    // The stages run across all skills: both Collision hooks come before the first After.
    // Finishing A before starting B would give a different journal.
    EXPECT_EQ(journal, (std::vector<std::string>{"A:Init", "B:Init", "A:Collision", "B:Collision", "A:After",
                                                 "B:After", "A:Trigger", "B:Trigger"}));

    // The bullet is given run-time state on purpose. Without it, the checks on the copy would pass
    // even if Clone reset nothing. Adding the bullet as its own child merely makes its child list
    // non-null.
    bullet->isOnceDamage = true;
    bullet->accTime = 3;
    bullet->AddChildBullet(bullet);
    bullet->CallFrameAction = [](Bullet&) {};
    Bullet* copy = Bullet::Clone(bullet, bullet->DmgInfo);
    EXPECT_NE(bullet->preMonsterCord, 0);
    EXPECT_EQ(copy->preMonsterCord, 0) << "a copy starts its run fresh";
    EXPECT_FALSE(copy->isOnceDamage);
    EXPECT_FLOAT_EQ(copy->accTime, 0);
    EXPECT_EQ(copy->GetChildBullets(), nullptr);
    EXPECT_FALSE(copy->CallFrameAction);
    ASSERT_EQ(copy->Skills.size(), 3u);
    // The ordinary skill is cloned once more for the copy, while the counting skill leaves a null
    // in its slot, so the positions still match the original's.
    EXPECT_NE(copy->Skills[0], nullptr);
    EXPECT_NE(copy->Skills[0], bullet->Skills[0]);
    EXPECT_EQ(copy->Skills[2], nullptr) << "no counting skill on a copy";
    EXPECT_NE(copy->DmgInfo, bullet->DmgInfo);
    Frames(1);
    EXPECT_FLOAT_EQ(copy->effectiveKnockBackPower(), bullet->effectiveKnockBackPower());
    EXPECT_FALSE(copy->sceneObject()->IsDestroying()) << "a negative lifetime: no timed removal";
    Frames(30);
    EXPECT_FALSE(copy->sceneObject()->IsDestroying());
}

TEST_F(BulletHitTest, PauseAndTimeScaleHoldTheLifetime) {
    auto shell = Shell("Diractional");
    engine::Ref<Bullet> bullet = Fire(*shell, {0, 1, 0}, {1, 0, 0}, 0.5f);
    Frames(1);
    // The life is 0.5 s and the pause 1 s. After 50 frames, about 0.83 s, an unpaused bullet would
    // be gone; 15 more frames take it past the end of the pause.
    bullet->PauseBullet(1);
    EXPECT_FLOAT_EQ(bullet->Speed, 0);
    Frames(50);
    EXPECT_TRUE(bullet) << "paused: the lifetime holds";
    EXPECT_TRUE(bullet->IsPause);
    Frames(15);
    EXPECT_FALSE(bullet->IsPause);
    EXPECT_FLOAT_EQ(bullet->Speed, 10) << "the speed comes back";

    engine::Time::SetTimeScale(0);
    Frames(60);
    EXPECT_TRUE(bullet) << "time scale 0 holds it too";
    engine::Time::SetTimeScale(1);
    // Little of the 0.5 s has been used so far: one frame before the pause and about five after
    // it. Forty frames, 0.67 s, therefore cover the rest.
    Frames(40);
    EXPECT_FALSE(bullet);
}

TEST_F(BulletHitTest, LookAtSlerpTurnsTheFlightOverGameTime) {
    auto shell = Shell("Diractional");
    Bullet* bullet = Fire(*shell, {0, 40, 0}, {1, 0, 0});
    Frames(1);
    bullet->LookAt_Slerp({0, 0, 1}, 5);  // a fifth of a second: ten steps
    Frames(3);  // five steps
    // Both parts are positive partway through, so the direction swings over gradually instead of
    // jumping to its goal.
    EXPECT_GT(bullet->direction.x, 0.1f);
    EXPECT_GT(bullet->direction.z, 0.1f);
    Frames(9);
    // With the 3 frames before, 12 frames or 0.2 s have passed, the full length of a turn at speed
    // 5.
    EXPECT_NEAR(bullet->direction.x, 0, 1e-4f);
    EXPECT_NEAR(bullet->direction.z, 1, 1e-4f);
    engine::Time::SetTimeScale(0);
    bullet->LookAt_Slerp({1, 0, 0}, 5);
    Frames(30);
    EXPECT_NEAR(bullet->direction.z, 1, 1e-4f) << "no game time, no turn";
}

}  // namespace
