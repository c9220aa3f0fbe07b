/*
 * Hands out registry slots, reusing freed ones first, and retires them by raising the generation
 * so that old handles stop matching.
 */
#include "engine/core/object.h"

namespace engine {
namespace {
int nextInstanceId = 1;
}

uint32_t ObjectRegistry::Add(Object* object) {
    if (!free_.empty()) {
        uint32_t index = free_.back();
        free_.pop_back();
        slots_[index].object = object;
        return index;
    }
    slots_.push_back({object, 1});
    return static_cast<uint32_t>(slots_.size() - 1);
}

void ObjectRegistry::Remove(uint32_t index) {
    Slot& slot = slots_[index];
    slot.object = nullptr;
    // Empty handles use generation 0, so a wrap from 4294967295 goes to 1.
    if (++slot.generation == 0) slot.generation = 1;
    free_.push_back(index);
}

Object::Object() : slot_(ObjectRegistry::Get().Add(this)), instanceId_(nextInstanceId++) {}

Object::~Object() { ObjectRegistry::Get().Remove(slot_); }

}  // namespace engine
