#pragma once
// Base of everything that lives in a scene (objects and their components), and Ref<T>, the handle that
// game code keeps across frames instead of a raw pointer.
#include <cstdint>
#include <memory>
#include <type_traits>
#include <string>
#include <vector>

namespace engine {

class Object;

// Every live Object has a slot here; a slot's generation changes when its object goes away, so a stale
// handle is recognised without touching freed memory.
class ObjectRegistry {
public:
    struct Slot {
        Object* object = nullptr;
        uint32_t generation = 1;
    };

    // Never destroyed: objects freed during static destruction still deregister safely.
    static ObjectRegistry& Get() {
        static ObjectRegistry* registry = new ObjectRegistry();
        return *registry;
    }

    uint32_t Add(Object* object);
    void Remove(uint32_t index);
    Object* Lookup(uint32_t index, uint32_t generation) const {
        if (index >= slots_.size()) return nullptr;
        const Slot& slot = slots_[index];
        return slot.generation == generation ? slot.object : nullptr;
    }
    uint32_t Generation(uint32_t index) const { return slots_[index].generation; }
    size_t LiveCount() const { return slots_.size() - free_.size(); }

private:
    std::vector<Slot> slots_;
    std::vector<uint32_t> free_;
};

class Object {
public:
    Object();
    virtual ~Object();
    Object(const Object&) = delete;
    Object& operator=(const Object&) = delete;

    // The per-run identity code: unique among all objects made in this run.
    int GetInstanceID() const { return instanceId_; }
    // Set by Destroy; the object goes away at the end of the frame (or after its delay).
    bool IsDestroying() const { return destroying_; }
    virtual const std::string& name() const = 0;

    uint32_t slotIndex() const { return slot_; }
    uint32_t slotGeneration() const { return ObjectRegistry::Get().Generation(slot_); }

private:
    friend class Engine;
    uint32_t slot_;
    int instanceId_;
    bool destroying_ = false;
};

// A handle to an object or component that tests false once its target has been destroyed.
template <class T>
class Ref {
public:
    Ref() = default;
    Ref(std::nullptr_t) {}
    Ref(T* target) {
        if (target) {
            const Object* object = target;
            index_ = object->slotIndex();
            generation_ = object->slotGeneration();
        }
    }
    template <class U>
        requires std::is_convertible_v<U*, T*>
    Ref(const Ref<U>& other) : Ref(other.get()) {}

    template <class U>
        requires std::is_convertible_v<U*, T*>
    Ref(const std::unique_ptr<U>& owner) : Ref(owner.get()) {}

    T* get() const { return static_cast<T*>(ObjectRegistry::Get().Lookup(index_, generation_)); }
    T* operator->() const { return get(); }
    T& operator*() const { return *get(); }
    explicit operator bool() const { return get() != nullptr; }

    // Same target (both destroyed also counts as the same: both are null).
    template <class U>
    bool operator==(const Ref<U>& other) const {
        return static_cast<const Object*>(get()) == static_cast<const Object*>(other.get());
    }
    bool operator==(std::nullptr_t) const { return get() == nullptr; }
    bool operator==(const T* other) const { return get() == other; }

    // The target as a more derived type, or an empty Ref when it is not one.
    template <class U>
    Ref<U> As() const {
        return Ref<U>(dynamic_cast<U*>(get()));
    }

    void Reset() { index_ = 0, generation_ = 0; }

private:
    uint32_t index_ = 0;
    uint32_t generation_ = 0;  // 0 never matches a live slot
};

}  // namespace engine
