#pragma once
// The one registry of the types content can name: components and data assets. Each type is registered
// once, under a name unique across both kinds (what templates write as "type" and records as "record"),
// with its base and its own field table. Two types under one name stop the program at start-up, naming
// both classes: content could not tell them apart.
//
// A class registers itself with KORVANE_COMPONENT / KORVANE_DATA_ASSET, under its plain class name. A
// namesake (a toolkit `ui::Button` beside the game's `Button`) states its registered name with
// KORVANE_COMPONENT_NAMED / KORVANE_DATA_ASSET_NAMED; the convention is its qualified C++ name
// ("ui::Button"), which is then what content writes.
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "engine/core/fields.h"
#include "engine/core/object.h"

namespace engine {

struct RegisteredType {
    using Field = FieldTable<Object>::Entry;

    std::string name;        // unique; what content names
    std::string className;   // the C++ class, for messages
    std::string declaredIn;  // the file that registers it, for messages
    const RegisteredType* base = nullptr;
    std::function<std::unique_ptr<Object>()> create;  // empty for abstract types
    std::vector<Field> fields;                        // its own, not its bases'

    bool IsA(const RegisteredType& other) const {
        for (const RegisteredType* t = this; t; t = t->base)
            if (t == &other) return true;
        return false;
    }
    // Its own fields first, then its bases'.
    const Field* FindField(std::string_view field) const;
    // Every field of the type and its bases, from source to target.
    void CopyFields(const Object& source, Object& target, const CopyContext& copies) const;
    // Every asset reference the fields of the type and its bases hold.
    void VisitAssetRefs(const Object& source, const AssetRefVisitor& visit) const;
};

using ComponentType = RegisteredType;
using DataAssetType = RegisteredType;

class TypeRegistry {
public:
    // Never destroyed, and safe to use from any static initialiser.
    static TypeRegistry& Get();

    const RegisteredType* Find(std::string_view name) const;
    // Only a type derived from root (Component::StaticType(), DataAsset::StaticType()).
    const RegisteredType* Find(std::string_view name, const RegisteredType& root) const;
    // A second type under a taken name stops the program (see DuplicateTypeMessage).
    const RegisteredType& Add(std::unique_ptr<RegisteredType> type);
    std::vector<const RegisteredType*> types() const;

private:
    std::map<std::string, std::unique_ptr<RegisteredType>, std::less<>> types_;
};

// What is written to stderr when two classes claim one name.
std::string DuplicateTypeMessage(const RegisteredType& first, const RegisteredType& second);
// The C++ name of a type ("ui::Button").
std::string ClassNameOf(const std::type_info& type);

template <class T, class Base, class Root>
const RegisteredType& RegisterType(const char* name, const char* declaredIn) {
    auto type = std::make_unique<RegisteredType>();
    type->name = name;
    type->className = ClassNameOf(typeid(T));
    type->declaredIn = declaredIn;
    if constexpr (!std::is_same_v<T, Base>) type->base = &Base::StaticType();
    if constexpr (std::is_default_constructible_v<T> && !std::is_abstract_v<T>)
        type->create = [] { return std::unique_ptr<Object>(static_cast<Root*>(new T())); };
    if constexpr (HasFieldTable<T>) {
        for (const auto& e : FieldsOf<T>().entries()) {
            type->fields.push_back({e.name,
                                    [load = e.load](Object& o, const Json& j, LoadContext& ctx) {
                                        return load(static_cast<T&>(static_cast<Root&>(o)), j, ctx);
                                    },
                                    [copy = e.copy](const Object& s, Object& d, const CopyContext& cc) {
                                        copy(static_cast<const T&>(static_cast<const Root&>(s)),
                                             static_cast<T&>(static_cast<Root&>(d)), cc);
                                    },
                                    [refs = e.refs](const Object& s, const AssetRefVisitor& visit) {
                                        refs(static_cast<const T&>(static_cast<const Root&>(s)), visit);
                                    }});
        }
    }
    return TypeRegistry::Get().Add(std::move(type));
}

// The root of a kind (Component, DataAsset): registered without a base or a way to create it.
const RegisteredType& RegisterRootType(const char* name, const std::type_info& cls, const char* declaredIn);

// The body both macros share: names the type, registers it at start-up (with its DeclareFields).
#define KORVANE_REGISTERED_TYPE(Type, Base, Root, RegisteredName)                                           \
public:                                                                                                     \
    using Super = Base;                                                                                     \
    static const ::engine::RegisteredType& StaticType() {                                                   \
        static const ::engine::RegisteredType& type =                                                       \
            ::engine::RegisterType<Type, Base, Root>(RegisteredName, __FILE__);                             \
        return type;                                                                                        \
    }                                                                                                       \
    const ::engine::RegisteredType& type() const override { return StaticType(); }                          \
                                                                                                            \
private:                                                                                                    \
    inline static const ::engine::RegisteredType& registeredType_ = StaticType();                           \
                                                                                                            \
public:

}  // namespace engine
