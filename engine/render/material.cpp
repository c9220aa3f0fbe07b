/*
 * Keeps a material's values in one small list per kind, searched by name from the front. Setters
 * replace an entry or append one, and getters fall back to a fixed default without adding
 * anything. Integer ids are turned back into names by a registry shared by the whole program, so
 * both routes end in the same lists. Textures take an extra step, because a run-time texture comes
 * before the asset a template named.
 */
#include "engine/render/material.h"

#include <algorithm>
#include <deque>
#include <unordered_map>

#include "engine/assets/asset_ref.h"
#include "engine/assets/resources.h"

namespace engine {
namespace {

// The result points into the list itself, so it holds only until that list next grows. A const
// list gives a pointer to const.
template <class List>
auto* FindIn(List& list, std::string_view name) {
    auto it = std::find_if(list.begin(), list.end(), [&](const auto& p) { return p.name == name; });
    return it == list.end() ? nullptr : &*it;
}

template <class List, class Value>
void SetIn(List& list, std::string_view name, const Value& value) {
    if (auto* p = FindIn(list, name))
        p->value = value;
    else
        list.push_back({std::string(name), value});
}

// The two containers must grow together: ids maps a name to its number, and names maps it back.
// PropertyName hands out references to the strings, and a deque keeps those valid while names are
// added at its end, where a vector would move them.
struct PropertyRegistry {
    std::unordered_map<std::string, int> ids;
    std::deque<std::string> names;  // by id - 1
};

PropertyRegistry& Properties() {
    // Built on first use, so an id can be asked for even while other globals are still being
    // initialised.
    static PropertyRegistry registry;
    return registry;
}

}  // namespace

int Shader::PropertyToID(std::string_view name) {
    PropertyRegistry& r = Properties();
    auto it = r.ids.find(std::string(name));
    if (it != r.ids.end()) return it->second;
    r.names.emplace_back(name);
    // The size is taken after the name is added, so the first name gets id 1 and 0 is never given
    // out.
    const int id = static_cast<int>(r.names.size());
    r.ids.emplace(std::string(name), id);
    return id;
}

const std::string& Shader::PropertyName(int id) {
    // Static because a reference to it is returned for an id that was never issued.
    static const std::string none;
    const PropertyRegistry& r = Properties();
    return id >= 1 && id <= static_cast<int>(r.names.size()) ? r.names[id - 1] : none;
}

void MaterialFloat::DeclareFields(FieldTable<MaterialFloat>& f) {
    f.Add("name", &MaterialFloat::name).Add("value", &MaterialFloat::value);
}
void MaterialColor::DeclareFields(FieldTable<MaterialColor>& f) {
    f.Add("name", &MaterialColor::name).Add("value", &MaterialColor::value);
}
void MaterialVector::DeclareFields(FieldTable<MaterialVector>& f) {
    f.Add("name", &MaterialVector::name).Add("value", &MaterialVector::value);
}
void MaterialTexture::DeclareFields(FieldTable<MaterialTexture>& f) {
    // The key "texture" fills the asset reference, not the member called texture; that one and
    // loaded are run-time state and are left undeclared.
    f.Add("name", &MaterialTexture::name)
        .Add("texture", &MaterialTexture::asset)
        .Add("scale", &MaterialTexture::scale)
        .Add("offset", &MaterialTexture::offset);
}

void Material::DeclareFields(FieldTable<Material>& f) {
    f.Add("name", &Material::name_)
        .Add("shader", &Material::shader_)
        .Add("floats", &Material::floats_)
        .Add("colors", &Material::colors_)
        .Add("vectors", &Material::vectors_)
        .Add("textures", &Material::textures_)
        .Add("keywords", &Material::keywords_);
}

// A texture entry counts even when only its scale or offset was set.
bool Material::HasProperty(std::string_view name) const {
    return FindIn(floats_, name) || FindIn(colors_, name) || FindIn(vectors_, name) || FindTexture(name);
}

void Material::SetFloat(std::string_view name, float value) {
    SetIn(floats_, name, value);
}
float Material::GetFloat(std::string_view name) const {
    const auto* p = FindIn(floats_, name);
    return p ? p->value : 0.0f;
}
void Material::SetColor(std::string_view name, Color value) {
    SetIn(colors_, name, value);
}
Color Material::GetColor(std::string_view name) const {
    const auto* p = FindIn(colors_, name);
    return p ? p->value : Color::white();
}
void Material::SetVector(std::string_view name, Vector4 value) {
    SetIn(vectors_, name, value);
}
Vector4 Material::GetVector(std::string_view name) const {
    const auto* p = FindIn(vectors_, name);
    return p ? p->value : Vector4::zero();
}

MaterialTexture* Material::FindTexture(std::string_view name) {
    return FindIn(textures_, name);
}
const MaterialTexture* Material::FindTexture(std::string_view name) const {
    return FindIn(textures_, name);
}
// Finds or creates the entry, so scale and offset can be set before a texture is. Use the
// reference at once: adding another texture property may move the entries.
MaterialTexture& Material::Texture(std::string_view name) {
    if (MaterialTexture* t = FindTexture(name)) return *t;
    MaterialTexture texture;
    texture.name = std::string(name);
    textures_.push_back(std::move(texture));
    return textures_.back();
}

void Material::SetTexture(std::string_view name, Object* texture) {
    Texture(name).texture = texture;
}
Object* Material::GetTexture(std::string_view name) const {
    const MaterialTexture* t = FindTexture(name);
    if (!t) return nullptr;
    // Clearing the run-time texture with nullptr uncovers the template's asset again.
    if (Object* set = t->texture.get()) return set;
    if (t->asset.bundle.empty()) return Resources::Load(t->asset);
    if (Object* found = t->loaded.get()) return found;
    Texture2D* found = AssetRefs::Load(t->asset);
    // Only bundle assets are remembered here. A lookup that finds nothing leaves loaded empty, so
    // the next call tries again.
    t->loaded = found;
    return found;
}
void Material::SetTextureScale(std::string_view name, Vector2 scale) {
    Texture(name).scale = scale;
}
Vector2 Material::GetTextureScale(std::string_view name) const {
    const MaterialTexture* t = FindTexture(name);
    return t ? t->scale : Vector2(1, 1);
}
void Material::SetTextureOffset(std::string_view name, Vector2 offset) {
    Texture(name).offset = offset;
}
Vector2 Material::GetTextureOffset(std::string_view name) const {
    const MaterialTexture* t = FindTexture(name);
    return t ? t->offset : Vector2(0, 0);
}

void Material::EnableKeyword(std::string_view keyword) {
    // Keeps each keyword once in the list, however often it is enabled.
    if (!IsKeywordEnabled(keyword)) keywords_.emplace_back(keyword);
}
void Material::DisableKeyword(std::string_view keyword) {
    std::erase(keywords_, keyword);
}
bool Material::IsKeywordEnabled(std::string_view keyword) const {
    return std::find(keywords_.begin(), keywords_.end(), keyword) != keywords_.end();
}

}  // namespace engine
