/*
 * Decodes texture pixels on demand and builds data assets from JSON records. For a record, the
 * type registry turns the name into a registered type, the type creates the object, and its
 * declared fields are loaded into it one by one. A LoadContext carries messages through all the
 * steps, and its error count decides at the end whether the asset is returned.
 */
#include "engine/assets/asset.h"

#include "engine/assets/png.h"
#include "engine/core/log.h"

namespace engine {

// decoded_ is set before decoding, so a broken image is tried and logged once and later calls
// return nullptr at once.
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

const DataAssetType& DataAsset::StaticType() {
    static const DataAssetType& type = RegisterRootType("DataAsset", typeid(DataAsset), __FILE__);
    return type;
}

std::unique_ptr<DataAsset> DataAsset::FromJson(const Json& json, const std::string& source) {
    LoadContext ctx(source);
    if (!json.is_object() || !json.contains("record") || !json["record"].is_string()) {
        ctx.Error("a record needs \"record\": the name of its record type");
        return nullptr;
    }
    const std::string typeName = json["record"].get<std::string>();
    const DataAssetType* type = TypeRegistry::Get().Find(typeName, StaticType());
    if (!type) {
        // The second look-up, without a root type, tells a name registered for something else from
        // an unknown one.
        ctx.Error(TypeRegistry::Get().Find(typeName) ? "\"" + typeName + "\" is not a record type"
                                                     : "unknown record type \"" + typeName + "\"");
        return nullptr;
    }
    if (!type->create) {
        ctx.Error("record type \"" + typeName + "\" cannot be created");
        return nullptr;
    }
    std::unique_ptr<DataAsset> asset(static_cast<DataAsset*>(type->create().release()));
    if (json.contains("fields")) {
        const Json& fields = json["fields"];
        if (!fields.is_object()) {
            ctx.Error("\"fields\" must be an object");
            return nullptr;
        }
        for (auto it = fields.begin(); it != fields.end(); ++it) {
            const RegisteredType::Field* field = type->FindField(it.key());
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
    // A broken field does not stop the loop, so one load reports them all before the half-filled
    // asset is dropped here.
    if (ctx.errorCount() > 0) return nullptr;
    return asset;
}

}  // namespace engine
