#pragma once
// What draws an object: renderers with their materials. Mesh renderers draw a primitive shape; skinned
// renderers bend one with a list of bone transforms; sprite renderers draw a sprite. Headless they keep
// what the drawing back end reads.
#include <memory>
#include <vector>

#include "engine/assets/asset_slot.h"
#include "engine/core/component.h"
#include "engine/core/transform.h"
#include "engine/render/material.h"
#include "engine/render/mesh.h"

namespace engine {

class Renderer : public Component {
    KORVANE_COMPONENT(Renderer, Component)

public:
    static void DeclareFields(FieldTable<Renderer>& f);

    bool enabled() const { return enabled_; }
    void SetEnabled(bool enabled) { enabled_ = enabled; }

    // The first material, shared with every object that uses it; nullptr when there is none.
    Material* sharedMaterial() const { return materials_.empty() ? nullptr : materials_[0].get(); }
    void SetSharedMaterial(std::shared_ptr<Material> material);
    // This renderer's own copy of its first material, made on first use, so changes show on it alone.
    Material* material();
    const std::vector<std::shared_ptr<Material>>& sharedMaterials() const { return materials_; }
    void SetSharedMaterials(std::vector<std::shared_ptr<Material>> materials);

    int sortingOrder() const { return sortingOrder_; }
    void SetSortingOrder(int order) { sortingOrder_ = order; }

    // The drawn shape's box in world space (zero size at the object's position for shapes without one).
    Bounds bounds() const;

protected:
    Renderer() = default;
    virtual Bounds localBounds() const { return {}; }

private:
    bool enabled_ = true;
    std::vector<std::shared_ptr<Material>> materials_;
    bool ownMaterial_ = false;
    int sortingOrder_ = 0;
};

class MeshRenderer : public Renderer {
    KORVANE_COMPONENT(MeshRenderer, Renderer)

public:
    static void DeclareFields(FieldTable<MeshRenderer>& f);
    PrimitiveType mesh() const { return mesh_; }
    void SetMesh(PrimitiveType mesh) { mesh_ = mesh; }

protected:
    Bounds localBounds() const override { return PrimitiveBounds(mesh_); }

private:
    PrimitiveType mesh_ = PrimitiveType::Box;
};

class SkinnedMeshRenderer : public Renderer {
    KORVANE_COMPONENT(SkinnedMeshRenderer, Renderer)

public:
    static void DeclareFields(FieldTable<SkinnedMeshRenderer>& f);
    PrimitiveType mesh() const { return mesh_; }
    void SetMesh(PrimitiveType mesh) { mesh_ = mesh; }
    // Bones that went away read as null.
    std::vector<Transform*> bones() const;
    void SetBones(const std::vector<Transform*>& bones);
    Transform* rootBone() const { return rootBone_.get(); }
    void SetRootBone(Transform* bone) { rootBone_ = bone; }
    // Binds to another skeleton: each bone is replaced by the first transform of skeleton with its name;
    // a bone with no namesake there is left out.
    void RebindBones(const std::vector<Transform*>& skeleton);

protected:
    Bounds localBounds() const override { return PrimitiveBounds(mesh_); }

private:
    PrimitiveType mesh_ = PrimitiveType::Box;
    std::vector<Ref<Transform>> bones_;
    Ref<Transform> rootBone_;
};

class SpriteRenderer : public Renderer {
    KORVANE_COMPONENT(SpriteRenderer, Renderer)

public:
    static void DeclareFields(FieldTable<SpriteRenderer>& f);
    Sprite* sprite();
    void SetSprite(Sprite* sprite);
    Color color() const { return color_; }
    void SetColor(Color color) { color_ = color; }
    bool flipX() const { return flipX_; }
    void SetFlipX(bool flip) { flipX_ = flip; }
    bool flipY() const { return flipY_; }
    void SetFlipY(bool flip) { flipY_ = flip; }

private:
    AssetSlot<Sprite> sprite_;
    Color color_ = Color::white();
    bool flipX_ = false;
    bool flipY_ = false;
};

}  // namespace engine
