/*
 * Implements the renderers' material ownership, world bounds, bone lists and animated colours. A
 * renderer starts on shared materials and swaps its first for a private copy when material() is
 * called; setting shared materials ends that ownership. The animation setters, registered before
 * main runs, go through the same accessors, so animating a colour also triggers the copy.
 */
#include "engine/render/renderer.h"

#include <algorithm>

#include "engine/animation/animation_clip.h"
#include "engine/core/scene_object.h"

namespace engine {
namespace {

// Returns a reference into c, so assigning to it changes the caller's colour; a letter other than
// r, g or b selects alpha.
float& Channel(Color& c, char channel) {
    return channel == 'r' ? c.r : channel == 'g' ? c.g : channel == 'b' ? c.b : c.a;
}

// Clips may animate a sprite's colour and a renderer's own material colour, channel by channel.
const bool kAnimatedColours = [] {
    for (char channel : {'r', 'g', 'b', 'a'}) {
        AnimatedProperties::Register("SpriteRenderer", std::string("color.") + channel,
                                     [channel](Component& c, float v) {
                                         auto& sprite = static_cast<SpriteRenderer&>(c);
                                         // Read, change one channel, write back: "color.r" and
                                         // "color.a" curves can then run together without undoing
                                         // each other.
                                         Color color = sprite.color();
                                         Channel(color, channel) = v;
                                         sprite.SetColor(color);
                                     });
        AnimatedProperties::Register("Renderer", std::string("material.color.") + channel,
                                     [channel](Component& c, float v) {
                                         // Goes through material(), not sharedMaterial(), so the
                                         // animation does not tint other objects using the same
                                         // material. With no material the value is dropped.
                                         if (Material* m = static_cast<Renderer&>(c).material()) {
                                             Color color = m->color();
                                             Channel(color, channel) = v;
                                             m->SetColor(color);
                                         }
                                     });
    }
    return true;
}();

}  // namespace

// ---- renderer -------------------------------------------------------------------------------------------

void Renderer::DeclareFields(FieldTable<Renderer>& f) {
    f.Add("materials", &Renderer::materials_).Add("sortingOrder", &Renderer::sortingOrder_);
}

void Renderer::SetSharedMaterial(std::shared_ptr<Material> material) {
    if (materials_.empty())
        materials_.push_back(std::move(material));
    else
        materials_[0] = std::move(material);
    // Without this reset the next material() call would take the new shared material for a private
    // copy and hand it out for editing.
    ownMaterial_ = false;
}

Material* Renderer::material() {
    if (materials_.empty() || !materials_[0]) return nullptr;
    if (!ownMaterial_) {
        // The copy takes over slot 0, so sharedMaterial() returns it too from now on. The other
        // slots stay shared.
        materials_[0] = std::make_shared<Material>(*materials_[0]);
        ownMaterial_ = true;
    }
    return materials_[0].get();
}

void Renderer::SetSharedMaterials(std::vector<std::shared_ptr<Material>> materials) {
    materials_ = std::move(materials);
    ownMaterial_ = false;
}

Bounds Renderer::bounds() const {
    const Transform* t = transform();
    if (!t) return {};
    const Bounds local = localBounds();
    const Matrix4x4 m = t->localToWorldMatrix();
    // Starts as a point at the transformed centre, not as a default box, which could drag in the
    // world origin. All eight corners are needed because rotation changes which one reaches
    // furthest: a box with extents of 0.5 turned 45° about Z reaches about 0.707 along X.
    Bounds world(m.MultiplyPoint3x4(local.center), Vector3::zero());
    for (int corner = 0; corner < 8; ++corner) {
        const Vector3 e = local.extents;
        // The bits of corner pick the signs: 5 is binary 101, giving +x, -y, +z.
        const Vector3 p =
            local.center + Vector3(corner & 1 ? e.x : -e.x, corner & 2 ? e.y : -e.y, corner & 4 ? e.z : -e.z);
        world.Encapsulate(m.MultiplyPoint3x4(p));
    }
    return world;
}

// ---- mesh and skinned renderers ------------------------------------------------------------------------

void MeshRenderer::DeclareFields(FieldTable<MeshRenderer>& f) {
    f.Add("mesh", &MeshRenderer::mesh_);
}

void SkinnedMeshRenderer::DeclareFields(FieldTable<SkinnedMeshRenderer>& f) {
    f.Add("mesh", &SkinnedMeshRenderer::mesh_)
        .Add("bones", &SkinnedMeshRenderer::bones_)
        .Add("rootBone", &SkinnedMeshRenderer::rootBone_);
}

std::vector<Transform*> SkinnedMeshRenderer::bones() const {
    std::vector<Transform*> list;
    list.reserve(bones_.size());
    // A lost bone keeps its place as null, so the remaining indexes still match bones_.
    for (const Ref<Transform>& bone : bones_) list.push_back(bone.get());
    return list;
}

void SkinnedMeshRenderer::SetBones(const std::vector<Transform*>& bones) {
    bones_.assign(bones.begin(), bones.end());
}

void SkinnedMeshRenderer::RebindBones(const std::vector<Transform*>& skeleton) {
    // Built aside because the old bones supply the names to look for. Bones after a dropped one
    // move up: Hip, Arm, Hand bound to a skeleton without Arm becomes Hip, Hand, with Hand going
    // from index 2 to 1.
    std::vector<Ref<Transform>> bound;
    for (const Ref<Transform>& bone : bones_) {
        if (!bone) continue;
        auto namesake = std::find_if(skeleton.begin(), skeleton.end(),
                                     [&](Transform* t) { return t && t->name() == bone->name(); });
        if (namesake != skeleton.end()) bound.emplace_back(*namesake);
    }
    bones_ = std::move(bound);
}

// ---- sprites -------------------------------------------------------------------------------------------

void SpriteRenderer::DeclareFields(FieldTable<SpriteRenderer>& f) {
    f.Add("sprite", &SpriteRenderer::sprite_)
        .Add("color", &SpriteRenderer::color_)
        .Add("flipX", &SpriteRenderer::flipX_)
        .Add("flipY", &SpriteRenderer::flipY_);
}

Sprite* SpriteRenderer::sprite() {
    return sprite_.Get("Sprite renderer of " + name());
}

void SpriteRenderer::SetSprite(Sprite* sprite) {
    sprite_.Set(sprite);
}

}  // namespace engine
