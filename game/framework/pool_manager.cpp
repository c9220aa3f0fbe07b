/*
 * Hands out inactive copies of a template by pool name and takes them back for reuse, so callers
 * do not build a new object each time. A request goes from the manager's map to one pool, which
 * grows when it has nothing left. The PoolObject marker on a copy carries the pool name, which is
 * how a returned object finds its way home without the caller naming the pool. Copies start under
 * the pool's holder, and the holders sit under the manager's transform.
 */
#include "game/framework/pool_manager.h"

#include "engine/core/log.h"
#include "engine/core/template.h"
#include "engine/core/text_format.h"
#include "game/framework/robo_resources.h"

ObjectPool::ObjectPool(std::string poolName, engine::TemplateAsset* poolTemplate, engine::Transform* root,
                       int initialCount, PoolInflationType inflation)
    : poolName_(std::move(poolName)), template_(poolTemplate), inflation_(inflation) {
    engine::SceneObject* holder = engine::SceneObject::Create(poolName_ + "Pool");
    holder->transform()->SetParent(root, false);
    holder_ = holder;
    Grow(std::max(initialCount, 0));
}

void ObjectPool::Grow(int count) {
    // Either reference can go null during play; the pool then makes no more copies but still
    // serves the ones it has.
    if (!holder_ || !template_) return;
    for (int i = 0; i < count; ++i) {
        engine::SceneObject* copy = engine::Instantiate(template_->root(), holder_->transform());
        copy->SetActive(false);
        auto* marker = copy->GetComponent<PoolObject>();
        if (!marker) marker = copy->AddComponent<PoolObject>();
        marker->poolName = poolName_;
        marker->isPooled = true;
        available_.emplace_back(copy);
        ++total_;
    }
}

engine::SceneObject* ObjectPool::NextAvailableObject(bool autoActive) {
    // A borrowed or waiting copy can be destroyed elsewhere, which leaves a null reference here;
    // these are dropped so that the emptiness test counts usable copies.
    std::erase_if(available_, [](const auto& ref) { return !ref; });
    // DOUBLE adds as many copies as were ever made: with total_ at 4 it makes 4 more, giving 8.
    // The minimum of 1 lets a pool that started with 0 copies grow.
    if (available_.empty()) Grow(inflation_ == PoolInflationType::DOUBLE ? std::max(total_, 1) : 1);
    if (available_.empty()) return nullptr;
    engine::SceneObject* copy = available_.back().get();
    available_.pop_back();
    if (auto* marker = copy->GetComponent<PoolObject>()) marker->isPooled = false;
    if (autoActive) copy->SetActive(true);
    return copy;
}

void ObjectPool::ReturnObjectToPool(PoolObject* marker) {
    if (!marker || marker->poolName != poolName_) {
        engine::Debug::LogError(engine::Format("Trying to add object to incorrect pool {0} {1}",
                                               marker ? marker->poolName : std::string(), poolName_));
        return;
    }
    // A second return of the same copy is ignored; otherwise it would be listed twice and handed
    // to two callers.
    if (marker->isPooled) return;
    marker->isPooled = true;
    engine::SceneObject* copy = marker->sceneObject();
    copy->SetActive(false);
    // The borrower may have moved the copy under its own parent, so it goes back under the holder.
    if (holder_) copy->transform()->SetParent(holder_->transform(), false);
    available_.emplace_back(copy);
}

PoolManager* PoolManager::Instance() {
    if (PoolManager* live = mInstance.get(); live && !live->IsDestroying()) return live;
    engine::SceneObject* object = engine::SceneObject::Create("ResourceManager");
    object->transform()->SetLocalPosition({9999999, 9999999, 9999999});
    auto* manager = object->AddComponent<PoolManager>();
    engine::DontDestroyOnLoad(object);
    mInstance = manager;
    return manager;
}

void PoolManager::InitPool(const std::string& poolName, int size, PoolInflationType type) {
    if (HasPool(poolName)) return;
    auto* poolTemplate = RoboResources::Load<engine::TemplateAsset>(poolName, "ui");
    if (!poolTemplate) {
        engine::Debug::LogError("Invalid template name for pooling: " + poolName);
        return;
    }
    poolDict[poolName] = std::make_unique<ObjectPool>(poolName, poolTemplate, transform(), size, type);
}

engine::SceneObject* PoolManager::GetObjectFromPool(const std::string& poolName, bool autoActive, int autoCreate) {
    // The size counts only when the pool is first made. If the template cannot be loaded, no pool
    // is added and the lookup below gives null.
    if (autoCreate > 0 && !HasPool(poolName)) InitPool(poolName, autoCreate, PoolInflationType::INCREMENT);
    auto it = poolDict.find(poolName);
    return it == poolDict.end() ? nullptr : it->second->NextAvailableObject(autoActive);
}

void PoolManager::ReturnObjectToPool(engine::SceneObject* go) {
    if (!go) return;
    auto* marker = go->GetComponent<PoolObject>();
    if (!marker) return;
    auto it = poolDict.find(marker->poolName);
    if (it != poolDict.end()) it->second->ReturnObjectToPool(marker);
}

void PoolManager::ReturnTransformToPool(engine::Transform* t) {
    if (t) ReturnObjectToPool(t->sceneObject());
}

void PoolManager::DestorySelf() {
    poolDict.clear();
    if (mInstance.get() == this) mInstance = nullptr;
    engine::Destroy(sceneObject());
}
