#pragma once
// What every static table shares: picture handles, the extra field kinds the rows use, value names for
// logs, and the three ways rows are found (by position, first match, name dictionary).
#include <array>
#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "engine/assets/asset.h"
#include "engine/core/fields.h"
#include "engine/core/log.h"
#include "game/data/data_enums.h"

namespace Infos {

// Pictures are drawn by the interface; a table only names them.
struct PictureAsset;
using Picture = engine::AssetRef<PictureAsset>;

// One text row in every language; the localisation tables own them, records only point at them.
struct UIText_Base;

// The value's name, or its number when it has none (a table may store any number in an enum cell).
template <class E>
std::string NameOf(E value) {
    const char* name = engine::EnumName(value);
    return name ? std::string(name) : std::to_string(static_cast<long long>(value));
}

// "Table.list[index]", how logs name a row.
inline std::string RowName(std::string_view list, size_t index) {
    return std::string(list) + "[" + std::to_string(index) + "]";
}

// By position: the row at index, or nullptr with the miss logged (the caller takes its fall-back).
template <class Row>
const Row* RowAt(const std::vector<Row>& rows, long long index, std::string_view list) {
    if (index < 0 || index >= static_cast<long long>(rows.size())) {
        engine::Debug::LogError(std::string(list) + "[" + std::to_string(index) +
                                "]: no such row (the list has " + std::to_string(rows.size()) + ")");
        return nullptr;
    }
    return &rows[static_cast<size_t>(index)];
}

// Linear search: the first row that matches, or nullptr.
template <class Row, class Pred>
const Row* FindFirst(const std::vector<Row>& rows, Pred matches) {
    for (const Row& row : rows)
        if (matches(row)) return &row;
    return nullptr;
}

// Name dictionary: adds a row under its name unless the name is taken; the first row keeps it.
template <class Row>
void AddFirst(std::unordered_map<std::string, Row*>& dictionary, const std::string& key, Row* row,
              std::string_view where) {
    if (!dictionary.emplace(key, row).second)
        engine::Debug::LogError(std::string(where) + ": \"" + key +
                                "\" is already taken by an earlier row; the earlier row is kept");
}

}  // namespace Infos

namespace engine {

// Fixed-length arrays in tables ({"UnIncludeChapters": [false, true, ...]}).
template <class T, size_t N>
struct FieldCodec<std::array<T, N>> {
    static bool Load(const Json& j, std::array<T, N>& out, LoadContext& ctx) {
        if (!j.is_array() || j.size() != N) {
            ctx.Error("expected a list of " + std::to_string(N) + " values");
            return false;
        }
        bool ok = true;
        for (size_t i = 0; i < N; ++i) {
            ctx.PushPath("[" + std::to_string(i) + "]");
            ok &= FieldCodec<T>::Load(j[i], out[i], ctx);
            ctx.PopPath();
        }
        return ok;
    }
    static void Copy(const std::array<T, N>& source, std::array<T, N>& target, const CopyContext& copies) {
        for (size_t i = 0; i < N; ++i) FieldCodec<T>::Copy(source[i], target[i], copies);
    }
};

// A record that may be missing: null for none, else the record itself. Copies share the record.
template <class T>
requires HasFieldTable<T>
struct FieldCodec<std::shared_ptr<T>> {
    static bool Load(const Json& j, std::shared_ptr<T>& out, LoadContext& ctx) {
        if (j.is_null()) {
            out = nullptr;
            return true;
        }
        auto record = std::make_shared<T>();
        const bool ok = FieldsOf<T>().Load(*record, j, ctx);
        out = std::move(record);
        return ok;
    }
    static void Copy(const std::shared_ptr<T>& source, std::shared_ptr<T>& target, const CopyContext&) {
        target = source;
    }
};

}  // namespace engine
