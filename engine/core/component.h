#pragma once
// Components and the registry of component types: every component type registers its name, its base and
// its field table, so templates can name it and set its fields.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/fields.h"
#include "engine/core/object.h"

namespace engine {

class SceneObject;
class Transform;
class Component;

struct ComponentType {
    std::string name;
    const ComponentType* base = nullptr;
    std::function<std::unique_ptr<Component>()> create;  // empty for abstract types
    // The type's own fields (not its bases').
    std::vector<FieldTable<Component>::Entry> fields;

    bool IsA(const ComponentType& other) const {
        for (const ComponentType* t = this; t; t = t->base)
            if (t == &other) return true;
        return false;
    }
    const FieldTable<Component>::Entry* FindField(std::string_view field) const;
    void CopyFields(const Component& source, Component& target, const CopyContext& copies) const;
};

class ComponentTypes {
public:
    static ComponentTypes& Get() {
        static ComponentTypes types;
        return types;
    }
    const ComponentType* Find(std::string_view name) const;
    const ComponentType& Add(std::unique_ptr<ComponentType> type);

private:
    std::vector<std::unique_ptr<ComponentType>> types_;
};

template <class T, class Base>
const ComponentType& RegisterComponentType(const char* name) {
    auto type = std::make_unique<ComponentType>();
    type->name = name;
    if constexpr (!std::is_same_v<T, Base>) type->base = &Base::StaticType();
    if constexpr (std::is_default_constructible_v<T> && !std::is_abstract_v<T>)
        type->create = [] { return std::unique_ptr<Component>(new T()); };
    if constexpr (HasFieldTable<T>) {
        for (const auto& e : FieldsOf<T>().entries()) {
            type->fields.push_back({e.name,
                                    [load = e.load](Component& c, const Json& j, LoadContext& ctx) {
                                        return load(static_cast<T&>(c), j, ctx);
                                    },
                                    [copy = e.copy](const Component& s, Component& d, const CopyContext& cc) {
                                        copy(static_cast<const T&>(s), static_cast<T&>(d), cc);
                                    }});
        }
    }
    return ComponentTypes::Get().Add(std::move(type));
}

// Put at the top of every component class: names the type and registers it (with its DeclareFields).
#define KORVANE_COMPONENT(Type, Base)                                                               \
public:                                                                                             \
    using Super = Base;                                                                             \
    static const ::engine::ComponentType& StaticType() {                                            \
        static const ::engine::ComponentType& type = ::engine::RegisterComponentType<Type, Base>(#Type); \
        return type;                                                                                \
    }                                                                                               \
    const ::engine::ComponentType& type() const override { return StaticType(); }                   \
                                                                                                    \
private:                                                                                            \
    inline static const ::engine::ComponentType& registeredType_ = StaticType();                    \
                                                                                                    \
public:

class Component : public Object {
public:
    static const ComponentType& StaticType();
    virtual const ComponentType& type() const { return StaticType(); }

    SceneObject* sceneObject() const { return owner_; }
    Transform* transform() const;
    const std::string& name() const override;
    const std::string& tag() const;
    bool CompareTag(std::string_view tag) const;

    template <class T>
    T* GetComponent() const;
    template <class T>
    T* GetComponentInChildren(bool includeInactive = false) const;
    template <class T>
    T* GetComponentInParent() const;
    template <class T>
    std::vector<T*> GetComponentsInChildren(bool includeInactive = false) const;

    // Component kinds that cannot be removed or doubled (the transform).
    virtual bool IsBuiltIn() const { return false; }

protected:
    Component() = default;

private:
    friend class SceneObject;
    friend class Engine;
    SceneObject* owner_ = nullptr;
};

}  // namespace engine
