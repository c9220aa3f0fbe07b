/*
 * Answers a component's questions about its scene object by asking the owner, and gives null, an
 * empty string or false when there is none.
 */
#include "engine/core/component.h"

#include "engine/core/log.h"
#include "engine/core/scene_object.h"

namespace engine {

const ComponentType& Component::StaticType() {
    // The static is initialised once, so the type is registered on the first call.
    static const ComponentType& type = RegisterRootType("Component", typeid(Component), __FILE__);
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

}  // namespace engine
