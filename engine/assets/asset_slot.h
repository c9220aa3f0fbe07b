#pragma once
// A component field that holds an asset: written in a template as an asset reference, or set at run time
// to an asset already loaded; copies of the object hold the same asset. A built-in reference (no bundle)
// is loaded on first use.
#include <string>
#include <string_view>

#include "engine/assets/resources.h"
#include "engine/core/fields.h"
#include "engine/core/log.h"

namespace engine {

template <class T>
class AssetSlot {
public:
    // The asset; nullptr when none is set or the reference names none (logged once, with owner).
    T* Get(std::string_view owner) {
        if (!resolved_) {
            resolved_ = true;
            if (!asset_ && !ref_.empty()) {
                asset_ = Resources::Load(ref_);
                if (!asset_)
                    Debug::LogError(std::string(owner) + ": no asset \"" + ref_.path + "\"" +
                                    (ref_.bundle.empty() ? "" : " in bundle " + ref_.bundle));
            }
        }
        return asset_.get();
    }
    T* loaded() const { return asset_.get(); }
    void Set(T* asset) {
        asset_ = asset;
        resolved_ = true;
    }
    const AssetRef<T>& ref() const { return ref_; }

private:
    friend struct FieldCodec<AssetSlot<T>>;
    AssetRef<T> ref_;
    Ref<T> asset_;
    bool resolved_ = false;
};

template <class T>
struct FieldCodec<AssetSlot<T>> : FieldCodecBase<AssetSlot<T>> {
    static bool Load(const Json& j, AssetSlot<T>& out, LoadContext& ctx) {
        out = AssetSlot<T>();
        return FieldCodec<AssetRef<T>>::Load(j, out.ref_, ctx);
    }
    static void VisitRefs(const AssetSlot<T>& slot, const AssetRefVisitor& visit) { VisitAssetRefs(slot.ref(), visit); }
};

}  // namespace engine
