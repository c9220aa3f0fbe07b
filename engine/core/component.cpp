#include "engine/core/component.h"

#include "engine/core/log.h"
#include "engine/core/scene_object.h"

namespace engine {

const ComponentType& Component::StaticType() {
    static const ComponentType& type = [] () -> const ComponentType& {
        auto t = std::make_unique<ComponentType>();
        t->name = "Component";
        return ComponentTypes::Get().Add(std::move(t));
    }();
    return type;
}

Transform* Component::transform() const { return owner_ ? owner_->transform() : nullptr; }

const std::string& Component::name() const {
    static const std::string none;
    return owner_ ? owner_->name() : none;
}

const std::string& Component::tag() const {
    static const std::string none;
    return owner_ ? owner_->tag() : none;
}

bool Component::CompareTag(std::string_view tag) const { return owner_ && owner_->CompareTag(tag); }

const FieldTable<Component>::Entry* ComponentType::FindField(std::string_view field) const {
    for (const ComponentType* t = this; t; t = t->base)
        for (const auto& e : t->fields)
            if (e.name == field) return &e;
    return nullptr;
}

void ComponentType::CopyFields(const Component& source, Component& target, const CopyContext& copies) const {
    for (const ComponentType* t = this; t; t = t->base)
        for (const auto& e : t->fields) e.copy(source, target, copies);
}

const ComponentType* ComponentTypes::Find(std::string_view name) const {
    for (const auto& t : types_)
        if (t->name == name) return t.get();
    return nullptr;
}

const ComponentType& ComponentTypes::Add(std::unique_ptr<ComponentType> type) {
    if (const ComponentType* existing = Find(type->name)) {
        Debug::LogError("Component type registered twice: " + type->name);
        return *existing;
    }
    types_.push_back(std::move(type));
    return *types_.back();
}

}  // namespace engine
