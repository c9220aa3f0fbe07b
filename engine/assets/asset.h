#pragma once
// Assets: what a bundle or the built-in resources hold, made from one file each (a sprite sheet makes
// several sprites). Every asset is an Object, so a Ref<T> to one tests false once its bundle was unloaded
// together with its objects. Which file makes which asset is told in content/bundles/README.md.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/fields.h"
#include "engine/core/object.h"
#include "engine/core/template.h"
#include "engine/core/type_registry.h"
#include "engine/math/rect.h"
#include "engine/math/vector2.h"
#include "engine/math/vector4.h"

namespace engine {

class Asset : public Object {
public:
    const std::string& name() const override { return name_; }
    // Set by the loader: the file name without its kind's ending (or a sprite's own name).
    void SetName(std::string name) { name_ = std::move(name); }

private:
    std::string name_;
};

// "*.txt": text, kept as written.
class TextAsset : public Asset {
public:
    explicit TextAsset(std::string text) : text_(std::move(text)) {}
    const std::string& text() const { return text_; }

private:
    std::string text_;
};

// "*.png": the file's bytes and the size from its header; the pixels are decoded on first use.
class Texture2D : public Asset {
public:
    Texture2D(std::string png, int width, int height) : png_(std::move(png)), width_(width), height_(height) {}
    int width() const { return width_; }
    int height() const { return height_; }
    const std::string& encoded() const { return png_; }
    // RGBA, 8 bits a channel, rows from the top; nullptr (logged) when the data cannot be decoded.
    const std::vector<uint8_t>* pixels() const;

private:
    std::string png_;
    int width_;
    int height_;
    mutable std::vector<uint8_t> pixels_;
    mutable bool decoded_ = false;
    mutable bool broken_ = false;
};

// A rectangle of a texture: the whole of a "*.png", or one entry of a "*.sprites.json" sheet.
class Sprite : public Asset {
public:
    Sprite(Ref<Texture2D> texture, Rect rect, Vector2 pivot, Vector4 border = {})
        : texture_(texture), rect_(rect), pivot_(pivot), border_(border) {}
    // nullptr once the texture's bundle was unloaded with its objects.
    Texture2D* texture() const { return texture_.get(); }
    // In pixels, from the texture's top-left corner.
    const Rect& rect() const { return rect_; }
    // Relative to the rectangle: (0, 0) top-left, (1, 1) bottom-right.
    Vector2 pivot() const { return pivot_; }
    // The edges a sliced image keeps unstretched, in pixels: left, bottom, right, top (x, y, z, w).
    Vector4 border() const { return border_; }

private:
    Ref<Texture2D> texture_;
    Rect rect_;
    Vector2 pivot_;
    Vector4 border_;
};

// "*.wav" and "*.ogg": the file's bytes, with the format, channels, rate and samples read from the WAV
// header or the OGG Vorbis stream; the samples are decoded when they are played.
class AudioClip : public Asset {
public:
    enum class Format : uint8_t { Wav, Ogg };
    struct Info {
        Format format = Format::Wav;
        int channels = 0;
        int frequency = 0;        // samples a second
        int bitsPerSample = 0;
        bool floatSamples = false;
        uint64_t samples = 0;     // per channel
        size_t dataOffset = 0;    // where the sample data starts in bytes() (WAV)
        size_t dataSize = 0;
    };
    AudioClip(std::string bytes, Info info) : bytes_(std::move(bytes)), info_(info) {}
    const std::string& bytes() const { return bytes_; }
    const Info& info() const { return info_; }
    Format format() const { return info_.format; }
    int channels() const { return info_.channels; }
    int frequency() const { return info_.frequency; }
    uint64_t samples() const { return info_.samples; }
    // Seconds; 0 when not known.
    float length() const { return info_.frequency ? static_cast<float>(info_.samples) / info_.frequency : 0; }
    std::string_view sampleData() const { return std::string_view(bytes_).substr(info_.dataOffset, info_.dataSize); }

private:
    std::string bytes_;
    Info info_;
};

// "*.ttf" and "*.otf": the font file's bytes.
class FontAsset : public Asset {
public:
    explicit FontAsset(std::string bytes) : bytes_(std::move(bytes)) {}
    const std::string& bytes() const { return bytes_; }

private:
    std::string bytes_;
};

// "*.controller.json": an animation controller, kept as JSON for the animation layer.
class AnimatorControllerAsset : public Asset {
public:
    explicit AnimatorControllerAsset(Json json) : json_(std::move(json)) {}
    const Json& json() const { return json_; }

private:
    Json json_;
};

// "*.template.json": an object template (engine/core/template.h), read into a dormant tree.
class TemplateAsset : public Asset {
public:
    explicit TemplateAsset(std::unique_ptr<Template> tree) : tree_(std::move(tree)) {}
    const Template& get() const { return *tree_; }
    SceneObject* root() const { return tree_->root(); }

private:
    std::unique_ptr<Template> tree_;
};

// "*.scene.json": a scene template, {"objects": [...]}, for Engine::RegisterSceneTemplate.
class SceneAsset : public Asset {
public:
    explicit SceneAsset(Json json) : json_(std::move(json)) {}
    const Json& json() const { return json_; }

private:
    Json json_;
};

// ---- data assets ----------------------------------------------------------------------------------------

class DataAsset;

// Put at the top of every data asset class: names the record type and registers it under its plain class
// name (with its DeclareFields, which lists the class's own fields; the base's come from the base).
#define KORVANE_DATA_ASSET(Type, Base) KORVANE_REGISTERED_TYPE(Type, Base, ::engine::DataAsset, #Type)
// The same for a namesake of another registered type, under the name records use for it.
#define KORVANE_DATA_ASSET_NAMED(Type, Base, RegisteredName) \
    KORVANE_REGISTERED_TYPE(Type, Base, ::engine::DataAsset, RegisteredName)

// "*.json": a record of a registered type, written as
//     {"record": "ChapterInfo", "fields": {"chapter": 3, "Entities_Stages": [...]}}
// The fields are those the type (and its bases) declare.
class DataAsset : public Asset {
public:
    static const DataAssetType& StaticType();
    virtual const DataAssetType& type() const { return StaticType(); }

    // A new asset of the named type with the fields set; nullptr (errors logged, naming source) when the
    // type is unknown or a field is broken. Unknown fields are warned about.
    static std::unique_ptr<DataAsset> FromJson(const Json& json, const std::string& source);
};

}  // namespace engine
