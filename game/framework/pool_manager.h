#pragma once
// Recycled cells for long scroll lists: one pool of template copies per template name (templates from
// the bundle "ui"), all kept under one hidden object that survives scene loads.
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/assets/asset.h"
#include "engine/core/engine.h"

// Marks a pooled copy: the pool it belongs to and whether it is in the pool now.
class PoolObject : public engine::Behaviour {
    KORVANE_COMPONENT(PoolObject, engine::Behaviour)

public:
    std::string poolName;
    bool isPooled = false;
};

enum class PoolInflationType { INCREMENT = 0, DOUBLE = 1 };

// One pool: inactive copies of a template under a holder object named after the pool plus "Pool".
class ObjectPool {
public:
    ObjectPool(std::string poolName, engine::TemplateAsset* poolTemplate, engine::Transform* root,
               int initialCount, PoolInflationType inflation);

    // A copy out of the pool (activated when asked), growing the pool when it is empty.
    engine::SceneObject* NextAvailableObject(bool autoActive);
    // Takes a copy back; a copy of another pool is refused.
    void ReturnObjectToPool(PoolObject* marker);
    int availableCount() const { return static_cast<int>(available_.size()); }
    int totalCount() const { return total_; }

private:
    void Grow(int count);

    std::string poolName_;
    engine::Ref<engine::TemplateAsset> template_;  // goes null if its bundle is unloaded
    engine::Ref<engine::SceneObject> holder_;
    PoolInflationType inflation_;
    std::vector<engine::Ref<engine::SceneObject>> available_;
    int total_ = 0;
};

class PoolManager : public engine::Behaviour {
    KORVANE_COMPONENT(PoolManager, engine::Behaviour)

public:
    // The live manager, made (far out of view, kept across scene loads) when there is none.
    static PoolManager* Instance();

    void InitPool(const std::string& poolName, int size, PoolInflationType type);
    // A copy from the named pool; with autoCreate > 0 a missing pool is made first with that many copies.
    engine::SceneObject* GetObjectFromPool(const std::string& poolName, bool autoActive, int autoCreate);
    void ReturnObjectToPool(engine::SceneObject* go);
    void ReturnTransformToPool(engine::Transform* t);
    // Throws every pool away with its copies; the next Instance() makes a fresh manager.
    void DestorySelf();

    bool HasPool(const std::string& poolName) const { return poolDict.count(poolName) > 0; }

private:
    std::map<std::string, std::unique_ptr<ObjectPool>> poolDict;
    inline static engine::Ref<PoolManager> mInstance;
};
