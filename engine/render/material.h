#pragma once
// Materials: a shader's name and the values it draws with: the main colour and texture (with tiling and
// offset), named float, colour, vector and texture properties, and shader keywords. Renderers and image
// filters hold them; templates write them inline:
//
//     {"shader": "Standard", "colors": [{"name": "_Color", "value": "#FF8000"}],
//      "floats": [{"name": "_Glossiness", "value": 0.2}], "keywords": ["FRAME"]}
//
// Property ids (Shader::PropertyToID) and names reach the same property.
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/assets/asset.h"
#include "engine/core/fields.h"

namespace engine {

class Shader {
public:
    // The same id for the same name for the whole run.
    static int PropertyToID(std::string_view name);
    static const std::string& PropertyName(int id);
};

struct MaterialFloat {
    std::string name;
    float value = 0;
    static void DeclareFields(FieldTable<MaterialFloat>& f);
};
struct MaterialColor {
    std::string name;
    Color value;
    static void DeclareFields(FieldTable<MaterialColor>& f);
};
struct MaterialVector {
    std::string name;
    Vector4 value;
    static void DeclareFields(FieldTable<MaterialVector>& f);
};
struct MaterialTexture {
    std::string name;
    AssetRef<Texture2D> asset;  // from a template
    Ref<Object> texture;        // set at run time: a texture or a render texture
    mutable Ref<Object> loaded;  // a bundle's asset, looked up at first use and kept while loaded
    Vector2 scale{1, 1};
    Vector2 offset{0, 0};
    static void DeclareFields(FieldTable<MaterialTexture>& f);
};

class Material {
public:
    Material() = default;
    explicit Material(std::string shader) : shader_(std::move(shader)) {}
    static void DeclareFields(FieldTable<Material>& f);

    const std::string& name() const { return name_; }
    void SetName(std::string name) { name_ = std::move(name); }
    const std::string& shader() const { return shader_; }

    // "_Color" and "_MainTex".
    Color color() const { return GetColor("_Color"); }
    void SetColor(Color c) { SetColor("_Color", c); }
    Object* mainTexture() const { return GetTexture("_MainTex"); }
    void SetMainTexture(Object* texture) { SetTexture("_MainTex", texture); }
    Vector2 mainTextureScale() const { return GetTextureScale("_MainTex"); }
    void SetMainTextureScale(Vector2 scale) { SetTextureScale("_MainTex", scale); }
    Vector2 mainTextureOffset() const { return GetTextureOffset("_MainTex"); }
    void SetMainTextureOffset(Vector2 offset) { SetTextureOffset("_MainTex", offset); }

    bool HasProperty(std::string_view name) const;
    void SetFloat(std::string_view name, float value);
    void SetFloat(int id, float value) { SetFloat(Shader::PropertyName(id), value); }
    float GetFloat(std::string_view name) const;  // 0 when not set
    float GetFloat(int id) const { return GetFloat(Shader::PropertyName(id)); }
    void SetColor(std::string_view name, Color value);
    void SetColor(int id, Color value) { SetColor(Shader::PropertyName(id), value); }
    Color GetColor(std::string_view name) const;  // white when not set
    void SetVector(std::string_view name, Vector4 value);
    void SetVector(int id, Vector4 value) { SetVector(Shader::PropertyName(id), value); }
    Vector4 GetVector(std::string_view name) const;  // zero when not set
    Vector4 GetVector(int id) const { return GetVector(Shader::PropertyName(id)); }
    void SetTexture(std::string_view name, Object* texture);
    // The texture set at run time, else the built-in one a template named; nullptr when none.
    Object* GetTexture(std::string_view name) const;
    void SetTextureScale(std::string_view name, Vector2 scale);
    Vector2 GetTextureScale(std::string_view name) const;  // (1, 1) when not set
    void SetTextureOffset(std::string_view name, Vector2 offset);
    Vector2 GetTextureOffset(std::string_view name) const;

    void EnableKeyword(std::string_view keyword);
    void DisableKeyword(std::string_view keyword);
    bool IsKeywordEnabled(std::string_view keyword) const;
    const std::vector<std::string>& shaderKeywords() const { return keywords_; }

private:
    MaterialTexture* FindTexture(std::string_view name);
    const MaterialTexture* FindTexture(std::string_view name) const;
    MaterialTexture& Texture(std::string_view name);

    std::string name_;
    std::string shader_ = "Standard";
    std::vector<MaterialFloat> floats_;
    std::vector<MaterialColor> colors_;
    std::vector<MaterialVector> vectors_;
    std::vector<MaterialTexture> textures_;
    std::vector<std::string> keywords_;
};

// A renderer's or filter's material field: written inline in a template; copies of an object share it,
// as copies share a material asset.
template <>
struct FieldCodec<std::shared_ptr<Material>> {
    static bool Load(const Json& j, std::shared_ptr<Material>& out, LoadContext& ctx) {
        if (j.is_null()) {
            out = nullptr;
            return true;
        }
        auto material = std::make_shared<Material>();
        if (!LoadRecord(*material, j, ctx)) return false;
        out = std::move(material);
        return true;
    }
    static void Copy(const std::shared_ptr<Material>& source, std::shared_ptr<Material>& target,
                     const CopyContext&) {
        target = source;
    }
    static void VisitRefs(const std::shared_ptr<Material>& material, const AssetRefVisitor& visit) {
        if (material) FieldsOf<Material>().VisitRefs(*material, visit);
    }
};

}  // namespace engine
