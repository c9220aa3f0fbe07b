/*
 * Changes the robot's bullets as they start, as they collide and just after. RegisterBulletSkills
 * puts the concrete classes into the factory, SetUpData replaces their default numbers from the
 * data rows, and Clone carries over the values a bullet's own copy needs. The CallInit skills add
 * child bullets or mark the bullet, while the CallCollision skills strike the monster or redirect
 * the flight. They meet in the shared Bullet, in its place, direction and DmgInfo, so the order in
 * which skills run on one bullet can change the result.
 */
#include "game/skills/bullet_skills.h"

#include <algorithm>

#include "engine/core/layers.h"
#include "engine/core/log.h"
#include "engine/core/scene_object.h"
#include "engine/math/quaternion.h"
#include "engine/math/random.h"
#include "engine/physics/collision.h"
#include "game/battle/play_manager.h"
#include "game/combat/projectile.h"
#include "game/monsters/monster.h"
#include "game/robot/robo_player.h"
#include "game/robot/robo_status.h"
#include "game/skills/skill_factory.h"

using engine::Vector3;
using Infos::ElementType;
using Action = Managers::EffectManager::ActionType;

namespace {

constexpr float kRowSpacing = 0.2f;   // between the forward and rear bullets
constexpr float kSideSpacing = 0.5f;  // between the side pairs, along the flight

// Null covers both a collision without an object and an object that is no monster, so callers need
// one test.
Monster* MonsterOf(const engine::Collision& collision) {
    engine::SceneObject* hit = collision.sceneObject();
    return hit ? hit->GetComponent<Monster>() : nullptr;
}

// The contact's normal, or zero when the collision brings none.
Vector3 ContactNormal(const engine::Collision& collision) {
    return collision.contactCount > 0 ? collision.GetContact(0).normal.normalized() : Vector3::zero();
}

// v without its height, as a unit vector; zero when it has no flat length.
Vector3 Flat(Vector3 v) {
    v.y = 0;
    // Relies on normalized giving zero for a zero vector: (0, 3, 0) ends as zero, while (3, 5, 4)
    // becomes (0.6, 0, 0.8).
    return v.normalized();
}

// Turns the bullet's flight to the flat unit of dir; a dir without one leaves the flight as it is.
void FlyAlong(Bullet& bullet, const Vector3& dir) {
    const Vector3 flat = Flat(dir);
    if (flat != Vector3::zero()) bullet.direction = flat;
}

// Data rows hold floats, so a count is cut towards zero and kept from going negative: 2.9 gives 2
// and -1 gives 0.
int32_t Count(float stored) {
    return std::max<int32_t>(0, static_cast<int32_t>(stored));
}

}  // namespace

// Each class goes in under kName, the same string its Init stores in SkillName. The shared bases
// Skill_ElementShot and Skill_ExtraBullets are left out; a new concrete class needs its own line
// here.
void RegisterBulletSkills(SkillFactory& factory) {
    factory.Register<Skill_BoltShot>(Skill_BoltShot::kName);
    factory.Register<Skill_FireShot>(Skill_FireShot::kName);
    factory.Register<Skill_IceShot>(Skill_IceShot::kName);
    factory.Register<Skill_ToxicShot>(Skill_ToxicShot::kName);
    factory.Register<Skill_Bounding>(Skill_Bounding::kName);
    factory.Register<Skill_BoundingWall>(Skill_BoundingWall::kName);
    factory.Register<Skill_DiagonalBullet>(Skill_DiagonalBullet::kName);
    factory.Register<Skill_ForwardBullet>(Skill_ForwardBullet::kName);
    factory.Register<Skill_RearBullet>(Skill_RearBullet::kName);
    factory.Register<Skill_SideBullet>(Skill_SideBullet::kName);
    factory.Register<Skill_PiercingShot>(Skill_PiercingShot::kName);
    factory.Register<Skill_SupportAttack>(Skill_SupportAttack::kName);
}

// ---- elemental shots ----

void Skill_ElementShot::CallCollision(Bullet& bullet, const engine::Collision& collision) {
    (void)bullet;
    Monster* monster = MonsterOf(collision);
    if (!monster || monster->destroyed) return;
    RoboPlayer* robot = RobotInPlay();
    if (!robot) return;
    // The strike is built anew for each hit, so a change in the robot's attack between two hits of
    // one bullet shows in the second.
    Strike(*robot, *monster).Apply(*monster);
}

void Skill_BoltShot::SetUpData(const std::vector<Infos::SkillData>& datas) {
    elementRatio = Data(datas, 0, elementRatio);
    // The data hold a share and the field a percentage. The current value is divided first so
    // that, as the fallback, it comes back unchanged: 1 becomes 0.01 and then 1 again, while a
    // stored 0.05 becomes 5.
    strunRatio = Data(datas, 1, strunRatio / 100) * 100;
    strunTimer = Data(datas, 2, strunTimer);
}
ElementStrike Skill_BoltShot::Strike(RoboPlayer& robot, Monster& monster) const {
    const RoboStatus& s = *robot.Status;
    ElementStrike strike;
    strike.effect = Action::LightningHit;
    // The ratios are added before they multiply the attack, and the flat option comes on top:
    // attack 100, ratio 0.2, an added 0.1 and an option of 5 make 100 * 0.3 + 5 = 35.
    strike.hit = ElementStrike::Record(s.Atk * (elementRatio + robot.AddElementRatio(ElementType::Lighting)) +
                                           s.Op_Thunder_damage,
                                       ElementType::Lighting);
    strike.followUp = ElementStrike::StunDraw(strunRatio, strunTimer, monster);
    return strike;
}

void Skill_FireShot::SetUpData(const std::vector<Infos::SkillData>& datas) {
    elementRatio = Data(datas, 0, elementRatio);
}
ElementStrike Skill_FireShot::Strike(RoboPlayer& robot, Monster& monster) const {
    (void)monster;
    const RoboStatus& s = *robot.Status;
    ElementStrike strike;
    strike.effect = Action::FireHit;
    strike.effectOnMonster = true;
    strike.hit = ElementStrike::Record(s.Atk * (elementRatio + robot.AddElementRatio(ElementType::Fire)) + s.Op_Fire_damage,
                                       ElementType::Fire);
    return strike;
}

void Skill_IceShot::SetUpData(const std::vector<Infos::SkillData>& datas) {
    ratio = Data(datas, 0, ratio);
    totalTimer = Data(datas, 1, totalTimer);
    immunityCCType = Data(datas, 2, immunityCCType);
}
ElementStrike Skill_IceShot::Strike(RoboPlayer& robot, Monster& monster) const {
    (void)monster;
    const RoboStatus& s = *robot.Status;
    ElementStrike strike;
    strike.hit = ElementStrike::Record(s.Atk * (ratio + robot.AddElementRatio(ElementType::Ice)) + s.Op_Ice_damage,
                                       ElementType::None);
    // The second time includes the first: with the defaults the arguments are 2 and 2 + 4 = 6.
    strike.followUp = ElementStrike::Cooling(totalTimer, totalTimer + immunityCCType);
    return strike;
}

void Skill_ToxicShot::SetUpData(const std::vector<Infos::SkillData>& datas) {
    elementRatio = Data(datas, 0, elementRatio);
    totalTimer = Data(datas, 1, totalTimer);
    dotCycle = Data(datas, 2, dotCycle);
}
ElementStrike Skill_ToxicShot::Strike(RoboPlayer& robot, Monster& monster) const {
    (void)monster;
    const RoboStatus& s = *robot.Status;
    ElementStrike strike;
    // No direct hit is set; the whole amount goes into the follow-up. Attack 100 with no additions
    // gives 100 * 0.4 = 40, passed with the default times 3 and 1.
    strike.followUp = ElementStrike::Toxic(
        totalTimer, dotCycle, s.Atk * (elementRatio + robot.AddElementRatio(ElementType::Dark)) + s.Op_Toxic_damage);
    return strike;
}

// ---- ricochet from monster to monster ----

std::shared_ptr<Skill> Skill_Bounding::Clone() const {
    return CloneWith<Skill_Bounding>([](Skill_Bounding& copy, const Skill_Bounding& from) {
        // A skill with data rows copies nothing here. Without them the copy starts with all its
        // bounces, because boundingCnt is taken from totalCount and not from the held skill's own
        // counter, which is 0 by default.
        if (!from.SkillDatas.empty()) return;
        copy.totalCount = from.totalCount;
        copy.boundingCnt = from.totalCount;
        copy.decreaseRatio = from.decreaseRatio;
    });
}

void Skill_Bounding::SetUpData(const std::vector<Infos::SkillData>& datas) {
    totalCount = Count(Data(datas, 0, static_cast<float>(totalCount)));
    boundingCnt = totalCount;
    decreaseRatio = Data(datas, 1, decreaseRatio);
}

// Sends the bullet on to another monster near the struck one, or mirrors its flight when there is
// none. With totalCount 3 the first bounce keeps the damage, the second and third lower it, and
// the third also sets IsHitDead; after that boundingCnt is 0 and a hit can only mirror. A bounce
// is spent only when the reach holds at least two monsters.
void Skill_Bounding::CallCollision(Bullet& bullet, const engine::Collision& collision) {
    // Read before target is cleared: this is the monster the last bounce aimed at, which need not
    // be the one now struck.
    Monster* previous = target ? target->sceneObject()->GetComponent<Monster>() : nullptr;
    target = nullptr;
    Monster* struck = MonsterOf(collision);
    Managers::PlayManager* battle = Managers::PlayManager::FindExisting();
    if (!struck || !battle) return;
    const Vector3 at = struck->transform()->position();

    const std::vector<Monster*> near = battle->GetMonsters(at, kReach);
    // The list may hold the struck monster itself, so a single entry is not enough to bounce to.
    if (near.size() >= 2 && boundingCnt >= 1) {
        if (boundingCnt < totalCount) bullet.DmgInfo->SetDecreaseDamage(decreaseRatio);
        if (boundingCnt-- == 1) bullet.IsHitDead = true;
        Monster* fallback = nullptr;
        for (Monster* m : near) {
            if (m->GetMonsterNumber() == struck->GetMonsterNumber()) continue;
            if (!fallback) fallback = m;
            // If another monster got in the way of the last target, that missed target is passed
            // over while someone else is in reach, and serves as the fallback otherwise. The order
            // of the list decides, not the distance.
            if (m != previous) {
                target = m->transform();
                break;
            }
        }
        if (!target && fallback) target = fallback->transform();
    }

    if (target) {
        const Vector3 from = bullet.transform()->position();
        // The new direction is measured from the struck monster's position, so the bullet is moved
        // there at its own height; from the edge where it hit, it would fly beside the line to the
        // target.
        bullet.transform()->SetPosition(Vector3(at.x, from.y, at.z));
        FlyAlong(bullet, target->position() - at);
        return;
    }
    const Vector3 normal = ContactNormal(collision);
    if (normal == Vector3::zero()) return;
    // The line from the bullet to the monster stands in for the incoming flight: (1, 0, 0) on a
    // normal of (-1, 0, 0) turns back to (-1, 0, 0).
    FlyAlong(bullet, Vector3::Reflect((at - bullet.transform()->position()).normalized(), normal));
}

// ---- ricochet off walls ----

std::shared_ptr<Skill> Skill_BoundingWall::Clone() const {
    return CloneWith<Skill_BoundingWall>([](Skill_BoundingWall& copy, const Skill_BoundingWall& from) {
        copy.boundingCnt = from.boundingCnt;
        copy.ratio = from.ratio;
    });
}

void Skill_BoundingWall::SetUpData(const std::vector<Infos::SkillData>& datas) {
    if (datas.empty()) return;
    boundingCnt = Count(Data(datas, 0, static_cast<float>(boundingCnt)));
    ratio = Data(datas, 1, ratio);
}

void Skill_BoundingWall::CallCollision(Bullet& bullet, const engine::Collision& collision) {
    engine::SceneObject* hit = collision.sceneObject();
    if (!hit || !(hit->CompareTag("Wall") || hit->CompareTag("Wall_Pass"))) return;
    // Tested before the count drops: with boundingCnt 2 the first two walls turn the bullet and
    // the third ends it.
    if (boundingCnt <= 0) {
        bullet.OnDead(collision.contactCount > 0 ? collision.GetContact(0).point : bullet.transform()->position());
        return;
    }
    --boundingCnt;
    // The flight itself is mirrored on the wall: a line from the bullet to the wall's centre says nothing
    // of how a long wall stands.
    const Vector3 normal = ContactNormal(collision);
    if (normal != Vector3::zero()) FlyAlong(bullet, Vector3::Reflect(bullet.direction, normal));
    // Runs even when the collision brought no normal: the bounce is spent and the damage lowered
    // though the flight stays as it was.
    bullet.DmgInfo->SetDecreaseDamage(ratio);
}

// ---- extra bullets ----

void Skill_ExtraBullets::SetUpData(const std::vector<Infos::SkillData>& datas) {
    bulletCnt = Count(Data(datas, 0, static_cast<float>(bulletCnt)));
}

void Skill_ExtraBullets::CallCountingType() {
    Skill::CallCountingType();
    // Stacks add to the count read from the data: a row of 2 and one more stack make 3.
    ++bulletCnt;
}

bool Skill_ExtraBullets::IsReleaseSkill() {
    // The floor keeps the count from going negative; whether the skill is released is left to the
    // base class.
    bulletCnt = std::max(0, bulletCnt - 1);
    return Skill::IsReleaseSkill();
}

Bullet* Skill_ExtraBullets::Extra(Bullet& bullet) {
    Bullet* extra = Bullet::Clone(&bullet, bullet.DmgInfo);
    if (extra) bullet.AddChildBullet(extra);
    return extra;
}

Vector3 Skill_ExtraBullets::Side(const Bullet& bullet) {
    // A flight along (0, 0, 1) gives (-1, 0, 0). A flight straight up or down also gives zero, and
    // a row's bullets then share one spot.
    return Flat(Vector3::Cross(bullet.direction, Vector3::up()));
}

// Spreads n extras and the fired bullet, which takes OwnLane(n), evenly around 0. For n = 2 the
// extras get -1 and 0 and the fired bullet 1. For n = 3 the half step gives -1.5, -0.5 and 0.5,
// with 1.5 for the fired one. n = 1 is a case of its own: -1 and 1, two steps apart.
float Skill_ExtraBullets::Lane(int i, int n) {
    const float half = (n % 2 == 1 && n != 1) ? 0.5f : 0.0f;
    return static_cast<float>((n == 1 ? -1 : 0) + (i - n / 2)) - half;
}

float Skill_ExtraBullets::OwnLane(int n) {
    // Must stay the same half step as in Lane, or the fired bullet would fall out of the row's
    // even spacing.
    const float half = (n % 2 == 1 && n != 1) ? 0.5f : 0.0f;
    return static_cast<float>(n - n / 2) - half;
}

void Skill_ExtraBullets::Move(Bullet& bullet, const Vector3& by) {
    bullet.transform()->SetPosition(bullet.transform()->position() + by);
}

void Skill_ExtraBullets::Turn(Bullet& bullet, float degrees) {
    // Turning about the up axis changes the heading and keeps any climb or fall of the flight.
    bullet.direction = (engine::Quaternion::AngleAxis(degrees, Vector3::up()) * bullet.direction).normalized();
}

void Skill_DiagonalBullet::CallInit(Bullet& bullet) {
    // A count of 3 gives pairs at ±30, ±15 and ±10 degrees. Starting at 1 also keeps the division
    // by i away from zero.
    for (int i = 1; i <= bulletCnt; ++i)
        for (float sign : {1.0f, -1.0f})
            if (Bullet* extra = Extra(bullet)) Turn(*extra, sign * 30.0f / static_cast<float>(i));
}

std::shared_ptr<Skill> Skill_ForwardBullet::Clone() const {
    return CloneWith<Skill_ForwardBullet>([](Skill_ForwardBullet& copy, const Skill_ForwardBullet& from) {
        copy.bulletCnt = from.bulletCnt;
        copy.ratio = from.ratio;
    });
}

void Skill_ForwardBullet::SetUpData(const std::vector<Infos::SkillData>& datas) {
    Skill_ExtraBullets::SetUpData(datas);
    ratio = Data(datas, 1, ratio);
}

void Skill_ForwardBullet::CallInit(Bullet& bullet) {
    const int n = bulletCnt;
    // Leaves before the damage is lowered, so a shot without extras keeps its full strength.
    if (n <= 0) return;
    // The extra bullets copy the lowered record.
    bullet.DmgInfo->SetDecreaseDamage(ratio);
    const Vector3 side = Side(bullet) * kRowSpacing;
    for (int i = 0; i < n; ++i)
        if (Bullet* extra = Extra(bullet)) Move(*extra, side * Lane(i, n));
    // Moved last, because each extra starts from the fired bullet's place; an earlier move would
    // shift the whole row.
    Move(bullet, side * OwnLane(n));
}

void Skill_RearBullet::CallInit(Bullet& bullet) {
    const int n = bulletCnt;
    const Vector3 side = Side(bullet) * kRowSpacing;
    for (int i = 0; i < n; ++i)
        if (Bullet* extra = Extra(bullet)) {
            Move(*extra, side * Lane(i, n));
            extra->direction = -bullet.direction;
        }
}

void Skill_SideBullet::CallInit(Bullet& bullet) {
    const int n = bulletCnt;
    // Negative, so lower indices lie ahead: with 3 on each side the steps -1, 0 and 1 become 0.5
    // ahead, level and 0.5 behind.
    const Vector3 along = bullet.direction * -kSideSpacing;
    for (int i = 0; i < n; ++i)
        for (float degrees : {90.0f, -90.0f})
            if (Bullet* extra = Extra(bullet)) {
                Turn(*extra, degrees);
                Move(*extra, along * static_cast<float>(i - n / 2));
            }
}

// ---- piercing ----

std::shared_ptr<Skill> Skill_PiercingShot::Clone() const {
    return CloneWith<Skill_PiercingShot>(
        [](Skill_PiercingShot& copy, const Skill_PiercingShot& from) { copy.ratio = from.ratio; });
}

void Skill_PiercingShot::SetUpData(const std::vector<Infos::SkillData>& datas) {
    ratio = Data(datas, 0, ratio);
}

// Does nothing at a collision itself: it leaves the mark and the ratio on the bullet as it starts.
void Skill_PiercingShot::CallInit(Bullet& bullet) {
    bullet.IsPiercing = true;
    bullet.PiercingRatio = ratio;
}

// ---- support attack ----

std::shared_ptr<Skill> Skill_SupportAttack::Clone() const {
    return CloneWith<Skill_SupportAttack>([](Skill_SupportAttack& copy, const Skill_SupportAttack& from) {
        copy.ratio = from.ratio;
        copy.ratios = from.ratios;
    });
}

void Skill_SupportAttack::SetUpData(const std::vector<Infos::SkillData>& datas) {
    // The first three rows are the chances for 1, 2 and 3 stacks, held as shares: 0.15 becomes 15.
    for (size_t i = 0; i < ratios.size(); ++i) ratios[i] = Data(datas, i, ratios[i] / 100) * 100;
    ratio = Data(datas, 3, ratio);
    bulletSpeed = Data(datas, 4, bulletSpeed);
}

void Skill_SupportAttack::CallCountingType() {
    if (SkillCount < static_cast<int>(ratios.size())) Skill::CallCountingType();
}

float Skill_SupportAttack::Chance() const {
    // The lower bound keeps the index from becoming -1 at a SkillCount of 0, which then uses the
    // first chance; 2 stacks give ratios[1], 30 by default.
    const int stacks = std::clamp(SkillCount, 1, static_cast<int>(ratios.size()));
    return ratios[static_cast<size_t>(stacks - 1)];
}

void Skill_SupportAttack::CallCollision_After(Bullet& bullet, const engine::Collision& collision) {
    engine::SceneObject* hit = collision.sceneObject();
    if (!hit || !hit->CompareTag("Monsters")) return;
    Monster* monster = hit->GetComponent<Monster>();
    if (!monster || !bullet.DmgInfo || bullet.DmgInfo->DmgType != Infos::DamageType::Critical) return;
    // Reached only for critical hits, so other hits use up no random number. The chance must
    // exceed the draw: 15 passes on 14 and fails on 15.
    if (!(Chance() > static_cast<float>(engine::Random::Game().Range(0, 100)))) return;
    RoboPlayer* robot = RobotInPlay();
    Managers::PlayManager* battle = Managers::PlayManager::FindExisting();
    if (!robot || !battle) return;
    // A robot standing on the monster has no direction to shoot along.
    const Vector3 dir = Flat(monster->transform()->position() - robot->transform()->position());
    if (dir == Vector3::zero()) return;
    // The weapon's point is preferred, then the robot's own, then the robot's transform, so there
    // is a place to fire from in each case. The direction above is measured from the robot, not
    // from this point.
    engine::Transform* firePoint = robot->weapon && robot->weapon->bulletPoint ? robot->weapon->bulletPoint.get()
                                                                               : robot->bulletPoint.get();
    if (!firePoint) firePoint = robot->transform();
    engine::SceneObject* prefab = SkillEffectTemplate(kPrefabPath, SkillName);
    const Bullet* shot = prefab ? prefab->GetComponent<Bullet>() : nullptr;
    if (!shot) return;
    Infos::DamageInfoPtr record = Infos::DamageInfo::Create();
    // Built on the hit's BasicAtk and not on its Damage: a ratio of 2 and a BasicAtk of 50 give
    // 100.
    record->Damage = ratio * bullet.DmgInfo->BasicAtk;
    battle->FireAddSkillBullet(static_cast<engine::Transform*>(nullptr), dir, shot, firePoint, nullptr, kLifeTime,
                               bulletSpeed, record, engine::LayerMask::NameToLayer("PlayerBullet"), false);
}
