/*
 * Keeps a table of types by name and walks a type's chain of bases to find, copy or visit its
 * fields. Types enter through TypeRegistry::Add, which ends the program when a name is taken, so a
 * name stands for one type. The registry owns the types and hands out plain pointers and
 * references to them.
 */
#include "engine/core/type_registry.h"

#include <cxxabi.h>

#include <cstdio>
#include <cstdlib>

#include "engine/core/log.h"

namespace engine {

// The search starts at the type itself, so its field hides one of the same name in a base.
const RegisteredType::Field* RegisteredType::FindField(std::string_view field) const {
    for (const RegisteredType* t = this; t; t = t->base)
        for (const auto& e : t->fields)
            if (e.name == field) return &e;
    return nullptr;
}

void RegisteredType::CopyFields(const Object& source, Object& target, const CopyContext& copies) const {
    for (const RegisteredType* t = this; t; t = t->base)
        for (const auto& e : t->fields) e.copy(source, target, copies);
}

void RegisteredType::VisitAssetRefs(const Object& source, const AssetRefVisitor& visit) const {
    for (const RegisteredType* t = this; t; t = t->base)
        for (const auto& e : t->fields) e.refs(source, visit);
}

TypeRegistry& TypeRegistry::Get() {
    // Built on first use, so static initialisers can register types in whatever order they run. It
    // is never deleted, so it outlives static destruction.
    static TypeRegistry* registry = new TypeRegistry();
    return *registry;
}

const RegisteredType* TypeRegistry::Find(std::string_view name) const {
    auto it = types_.find(name);
    return it == types_.end() ? nullptr : it->second.get();
}

const RegisteredType* TypeRegistry::Find(std::string_view name, const RegisteredType& root) const {
    const RegisteredType* type = Find(name);
    return type && type->IsA(root) ? type : nullptr;
}

std::string DuplicateTypeMessage(const RegisteredType& first, const RegisteredType& second) {
    return "Two types are registered under the name '" + first.name + "': " + first.className + " (" +
           first.declaredIn + ") and " + second.className + " (" + second.declaredIn +
           "). Give one its own name with KORVANE_COMPONENT_NAMED or KORVANE_DATA_ASSET_NAMED.";
}

const RegisteredType& TypeRegistry::Add(std::unique_ptr<RegisteredType> type) {
    if (const RegisteredType* existing = Find(type->name)) {
        // Usually during static initialisation, before any log file is set: straight to stderr.
        const std::string message = DuplicateTypeMessage(*existing, *type);
        std::fprintf(stderr, "error: %s\n", message.c_str());
        std::fflush(stderr);
        // Skips destructors and exit handlers, and need not write out stdio buffers, hence the
        // flush before it.
        std::_Exit(EXIT_FAILURE);
    }
    // Taken before the pointer is moved into the map. Only ownership moves, so the type keeps its
    // address and the returned reference stays valid.
    RegisteredType& added = *type;
    types_.emplace(added.name, std::move(type));
    return added;
}

std::vector<const RegisteredType*> TypeRegistry::types() const {
    std::vector<const RegisteredType*> list;
    for (const auto& [name, type] : types_) list.push_back(type.get());
    return list;
}

std::string ClassNameOf(const std::type_info& type) {
    int status = 0;
    char* demangled = abi::__cxa_demangle(type.name(), nullptr, nullptr, &status);
    // Falls back to the raw name when demangling fails. The string copies the text, so the buffer
    // can be freed next.
    std::string name = status == 0 && demangled ? demangled : type.name();
    std::free(demangled);
    return name;
}

const RegisteredType& RegisterRootType(const char* name, const std::type_info& cls, const char* declaredIn) {
    auto type = std::make_unique<RegisteredType>();
    type->name = name;
    type->className = ClassNameOf(cls);
    type->declaredIn = declaredIn;
    return TypeRegistry::Get().Add(std::move(type));
}

}  // namespace engine
