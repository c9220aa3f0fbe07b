// The battle driver's firing for weapons, pets, skills, traps and monsters.
#include "game/battle/play_manager.h"
#include "game/framework/sound_manager.h"

namespace Managers {

// Every argument goes unchanged to Bullet::Clone; only the sound is added here. It plays once per
// bullet, so a volley fired by repeated calls plays it repeatedly. When Clone gives no bullet, no
// sound plays and the caller receives null.
Bullet* PlayManager::FireAddSkillBullet(engine::Transform* bulletTarget, const engine::Vector3& bulletDir,
                                        const Bullet* bulletObject, engine::Transform* bulletPoint,
                                        const Bullet::SkillList* bulletSkillDatas, float destoryTime, float speed,
                                        const Infos::DamageInfoPtr& DmgFunc, int layerMask, bool rotation) {
    Bullet* bullet = Bullet::Clone(bulletParent.get(), bulletDir, bulletTarget, bulletObject, bulletPoint,
                                   bulletSkillDatas, destoryTime, speed, DmgFunc, layerMask, rotation);
    if (bullet && !bullet->audioClipName.empty())
        SoundManager::GetManager()->PlaySound(bullet->audioClipName, SoundManager::SoundTypes::Fx, 1);
    return bullet;
}

}  // namespace Managers
