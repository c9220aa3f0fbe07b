#include "engine/assets/asset.h"

#include "engine/assets/png.h"
#include "engine/core/log.h"

namespace engine {

const std::vector<uint8_t>* Texture2D::pixels() const {
    if (!decoded_) {
        decoded_ = true;
        PngHeader header;
        std::string error;
        broken_ = !DecodePng(png_, pixels_, header, error);
        if (broken_) Debug::LogError("Cannot decode texture '" + name() + "': " + error);
    }
    return broken_ ? nullptr : &pixels_;
}

const FieldTable<DataAsset>::Entry* DataAssetType::FindField(std::string_view field) const {
    for (const DataAssetType* t = this; t; t = t->base)
        for (const auto& e : t->fields)
            if (e.name == field) return &e;
    return nullptr;
}

const DataAssetType* DataAssetTypes::Find(std::string_view name) const {
    for (const auto& t : types_)
        if (t->name == name) return t.get();
    return nullptr;
}

const DataAssetType& DataAssetTypes::Add(std::unique_ptr<DataAssetType> type) {
    if (const DataAssetType* existing = Find(type->name)) {
        Debug::LogError("Record type registered twice: " + type->name);
        return *existing;
    }
    types_.push_back(std::move(type));
    return *types_.back();
}

const DataAssetType& DataAsset::StaticType() {
    static const DataAssetType& type = []() -> const DataAssetType& {
        auto t = std::make_unique<DataAssetType>();
        t->name = "DataAsset";
        return DataAssetTypes::Get().Add(std::move(t));
    }();
    return type;
}

std::unique_ptr<DataAsset> DataAsset::FromJson(const Json& json, const std::string& source) {
    LoadContext ctx(source);
    if (!json.is_object() || !json.contains("record") || !json["record"].is_string()) {
        ctx.Error("a record needs \"record\": the name of its record type");
        return nullptr;
    }
    const std::string typeName = json["record"].get<std::string>();
    const DataAssetType* type = DataAssetTypes::Get().Find(typeName);
    if (!type) {
        ctx.Error("unknown record type \"" + typeName + "\"");
        return nullptr;
    }
    if (!type->create) {
        ctx.Error("record type \"" + typeName + "\" cannot be created");
        return nullptr;
    }
    std::unique_ptr<DataAsset> asset = type->create();
    if (json.contains("fields")) {
        const Json& fields = json["fields"];
        if (!fields.is_object()) {
            ctx.Error("\"fields\" must be an object");
            return nullptr;
        }
        for (auto it = fields.begin(); it != fields.end(); ++it) {
            const FieldTable<DataAsset>::Entry* field = type->FindField(it.key());
            if (!field) {
                ctx.Warning("unknown field \"" + it.key() + "\" of " + typeName);
                continue;
            }
            ctx.PushPath(it.key());
            field->load(*asset, it.value(), ctx);
            ctx.PopPath();
        }
    }
    for (auto it = json.begin(); it != json.end(); ++it)
        if (it.key() != "record" && it.key() != "fields") ctx.Warning("unknown key \"" + it.key() + "\"");
    if (ctx.errorCount() > 0) return nullptr;
    return asset;
}

}  // namespace engine
