#pragma once
// A ground-decal launcher on a monster's or boss's template. Each launch places warning markers at the
// target or at random arena points, and after a delay replaces each by a damaging object that hits what
// of the target side enters it. BulletDecal_TheEqualizer lays its decals in a line through the robot.
#include <memory>
#include <string>
#include <vector>

#include "engine/core/behaviour.h"
#include "engine/core/template.h"
#include "engine/math/vector3.h"

namespace engine {
class Collider;
class SceneObject;
class Transform;
}  // namespace engine

class Bullet_Decal : public engine::Behaviour {
    KORVANE_COMPONENT(Bullet_Decal, engine::Behaviour)

public:
    static void DeclareFields(engine::FieldTable<Bullet_Decal>& f);

    engine::AssetRef<engine::Template> decalObject;       // the warning marker
    engine::AssetRef<engine::Template> decalAfterObject;  // the damaging object, with a ColliderCheck
    int decalCnt = 3;
    float decalDealy = 1;       // game seconds from a marker to its damaging object
    float decalShootCycle = 0;  // game seconds between two decals of a launch; 0 places all at once
    bool isTrakingPlayer = false;
    // The markers of every launch still running; one that has struck stays listed, gone.
    std::vector<engine::Ref<engine::SceneObject>> decals;
    std::string targetTag;
    engine::Ref<engine::Transform> bulletParent;

    float GetDecalDamage() const { return DecalDamage; }
    void SetDecalDamage(float value) { DecalDamage = value; }

    void OnStart() override;
    // Starts one launch; launches may overlap, each striking with its own markers.
    virtual void FireDecal();
    // Stops every launch and destroys every marker: nothing pending strikes.
    void ClearDecals();
    void DestroyAllDecals();
    float GetDealy() const { return decalDealy; }

    // What the damaging object's relay runs for each collider entering it: true when it is of the target
    // side (a live unit of it is hit for DecalDamage).
    bool HitCheck(engine::Collider* other);

protected:
    // The markers one launch placed; its end removes these and no others.
    struct Launch {
        std::vector<engine::Ref<engine::SceneObject>> markers;
    };
    // One decal: a marker at position, and after the delay the damaging object at its foot.
    engine::Routine DecalRoutine(engine::Vector3 position, std::shared_ptr<Launch> launch, bool last);
    // Where a decal of the base launcher falls.
    engine::Vector3 DecalPosition();
    void EndLaunch(const Launch& launch);

private:
    engine::Routine LaunchRoutine();

    float DecalDamage = 0;
};

class BulletDecal_TheEqualizer : public Bullet_Decal {
    KORVANE_COMPONENT(BulletDecal_TheEqualizer, Bullet_Decal)

public:
    static void DeclareFields(engine::FieldTable<BulletDecal_TheEqualizer>& f);

    float intervalDecal = 0;  // spacing of the decals along the line

    void FireDecal() override;

private:
    engine::Routine LineRoutine();
};
