#pragma once
// The cast GetComponent and its kin make from a component to the class asked for. A dynamic_cast walks
// the class tree comparing type names, and the interface asks thousands of times a frame, so for a
// component class the answer is remembered per dynamic type: the first component of a type met is cast
// with dynamic_cast, later ones of that type take its answer. A class that is no component (a handler
// interface) is cast every time.
#include <type_traits>
#include <typeinfo>
#include <vector>

#include "engine/core/component.h"

namespace engine {

template <class T>
T* ComponentAs(Component* component) {
    if constexpr (std::is_base_of_v<Component, T>) {
        struct Answer {
            const std::type_info* type;
            bool isT;
        };
        // Per thread, so that reading needs no lock; it holds at most one entry per component class.
        thread_local std::vector<Answer> answers;
        const std::type_info* type = &typeid(*component);
        for (const Answer& answer : answers)
            if (answer.type == type) return answer.isT ? static_cast<T*>(component) : nullptr;
        T* found = dynamic_cast<T*>(component);
        answers.push_back({type, found != nullptr});
        return found;
    } else {
        return dynamic_cast<T*>(component);
    }
}

}  // namespace engine
