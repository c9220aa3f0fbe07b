/*
 * Converts the small account records to and from JSON and changes single balances on a User.
 * Writers build ordered objects so the keys keep a fixed order in the text; readers overwrite only
 * what the JSON supplies, so the target's existing values serve as defaults. The three public
 * currency methods share one private routine, which parses the code, scales the amount and writes
 * the matching field. Nothing here contacts the backend or saves a record.
 */
#include "game/account/user.h"

#include <type_traits>

#include "engine/core/log.h"
#include "engine/core/whole_number.h"

namespace Infos {

namespace {

// A count in a stored record: a whole number the field holds, or the record does not read.
template <class T>
void ReadIfPresent(const nlohmann::json& j, const char* key, T& target) {
    // On a value that is not an object, find returns end, so such input counts as a missing key
    // rather than an error.
    const auto found = j.find(key);
    if (found == j.end()) return;
    // Chosen at compile time: int fields take the strict whole-number check, while other types use
    // the library's own conversion, which throws on a mismatch.
    if constexpr (std::is_same_v<T, int>)
        target = engine::RequireWholeNumber<int>(*found, key);
    else
        found->get_to(target);
}

// Up to six integers; slots the text does not fill keep their value.
void ReadSlots(const nlohmann::json& j, const char* key, std::array<int, 6>& slots) {
    const auto found = j.find(key);
    if (found == j.end()) return;
    const nlohmann::json& list = *found;
    if (!list.is_array())
        throw nlohmann::json::type_error::create(302, std::string(key) + " must be a list", &list);
    // Stops at the shorter of the two lengths: a list of 2 sets slots 0 and 1 and leaves 2 to 5
    // alone. A bad element throws after the earlier slots are already written.
    for (size_t i = 0; i < list.size() && i < slots.size(); ++i)
        slots[i] = engine::RequireWholeNumber<int>(list[i], key);
}

// Wrap-around arithmetic on 64 bits: a balance far past the range must not be undefined behaviour.
int64_t WrapAdd(int64_t a, int64_t b) {
    // Unsigned addition wraps modulo 2^64, and the cast back keeps the bits: the largest int64_t
    // plus 1 gives the smallest.
    return static_cast<int64_t>(static_cast<uint64_t>(a) + static_cast<uint64_t>(b));
}
int64_t WrapMultiply(int64_t a, int64_t b) {
    return static_cast<int64_t>(static_cast<uint64_t>(a) * static_cast<uint64_t>(b));
}

}  // namespace

void to_json(nlohmann::ordered_json& j, const ClearInfo& info) {
    j = nlohmann::ordered_json{{"ClearNormalChapter", info.ClearNormalChapter},
                               {"ClearNormalStage", info.ClearNormalStage},
                               {"ClearHardChapter", info.ClearHardChapter},
                               {"ClearHardStage", info.ClearHardStage}};
}

void from_json(const nlohmann::json& j, ClearInfo& info) {
    ReadIfPresent(j, "ClearNormalChapter", info.ClearNormalChapter);
    ReadIfPresent(j, "ClearNormalStage", info.ClearNormalStage);
    ReadIfPresent(j, "ClearHardChapter", info.ClearHardChapter);
    ReadIfPresent(j, "ClearHardStage", info.ClearHardStage);
}

void to_json(nlohmann::ordered_json& j, const DailyShopInfo& info) {
    j = nlohmann::ordered_json{{"count_cores", info.count_cores}, {"count_admobs", info.count_admobs}};
}

void from_json(const nlohmann::json& j, DailyShopInfo& info) {
    ReadSlots(j, "count_cores", info.count_cores);
    ReadSlots(j, "count_admobs", info.count_admobs);
}

void to_json(nlohmann::ordered_json& j, const PartSet& set) {
    nlohmann::ordered_json slots = nlohmann::ordered_json::array();
    // An empty slot is written as null instead of being skipped, so each id keeps its index when
    // read back.
    for (const auto& slot : set.PartSetArr) slots.push_back(slot ? nlohmann::ordered_json(*slot) : nullptr);
    j = nlohmann::ordered_json{{"pilotName", set.pilotName}, {"PartSetArr", std::move(slots)}};
}

void from_json(const nlohmann::json& j, PartSet& set) {
    // Without this check a list or number would look like an object with no keys and leave the set
    // at its defaults.
    if (!j.is_object()) throw nlohmann::json::type_error::create(302, "a part set must be an object", &j);
    ReadIfPresent(j, "pilotName", set.pilotName);
    const auto found = j.find("PartSetArr");
    if (found == j.end()) return;
    if (!found->is_array())
        throw nlohmann::json::type_error::create(302, "PartSetArr must be a list", &*found);
    for (size_t i = 0; i < found->size() && i < set.PartSetArr.size(); ++i) {
        const nlohmann::json& slot = (*found)[i];
        // An explicit null clears the slot, unlike a slot past the end of the list, which keeps
        // its value. Anything but a string or null throws.
        set.PartSetArr[i] =
            slot.is_null() ? std::nullopt : std::optional<std::string>(slot.get<std::string>());
    }
}

// The argument only selects the overload; its value is not used.
std::span<const std::pair<const char*, LeaderBoardCountry>> EnumEntries(LeaderBoardCountry) {
    // Static storage is required because the returned span refers to this array after the call
    // ends.
    static constexpr std::pair<const char*, LeaderBoardCountry> kEntries[] = {
        {"Europe", LeaderBoardCountry::Europe},
        {"EastAsia", LeaderBoardCountry::EastAsia},
        {"SoutheastAsia", LeaderBoardCountry::SoutheastAsia},
        {"America", LeaderBoardCountry::America},
    };
    return kEntries;
}

void User::AddCurrency(std::string_view currencyCode, int64_t amount) {
    ChangeCurrency(currencyCode, amount, Change::Add);
}

void User::SubtractCurrency(std::string_view currencyCode, int64_t amount) {
    ChangeCurrency(currencyCode, amount, Change::Subtract);
}

void User::SetCurrency(std::string_view currencyCode, int64_t amount) {
    ChangeCurrency(currencyCode, amount, Change::Set);
}

void User::ChangeCurrency(std::string_view currencyCode, int64_t amount, Change change) {
    // End is a placeholder until the parse succeeds; a failed parse returns before the switch.
    CurrencyCode code = CurrencyCode::End;
    if (!engine::ParseEnum(currencyCode, code)) {
        engine::Debug::LogWarning("User: \"" + std::string(currencyCode) +
                                  "\" is no currency code; no balance changed");
        return;
    }
    // Generic because the balances are int64_t or int; the sum is done in 64 bits either way.
    const auto apply = [&](auto& field, int64_t scale) {
        const int64_t scaled = WrapMultiply(amount, scale);
        int64_t result = scaled;
        if (change == Change::Add) result = WrapAdd(field, scaled);
        // Subtracts by adding the negated amount, since multiplying by -1 also wraps. With Battery
        // at 25, subtracting 2 scales to 10, negates to -10 and leaves 15.
        if (change == Change::Subtract) result = WrapAdd(field, WrapMultiply(scaled, -1));
        // Narrows to the field's own width: an int balance of 2147483647 plus 1 becomes
        // -2147483648.
        field = static_cast<std::remove_reference_t<decltype(field)>>(result);
    };
    switch (code) {
        case CurrencyCode::CO:
            apply(Core, 1);
            break;
        case CurrencyCode::GD:
            apply(Gold, 1);
            break;
        case CurrencyCode::BA:
            // The only scaled balance, for set as well as add and subtract: setting 5 stores 25.
            apply(Battery, 5);
            break;
        case CurrencyCode::PC:
            apply(PaperCount, 1);
            break;
        case CurrencyCode::RN:
            apply(RoboPartKey_Normal, 1);
            break;
        case CurrencyCode::RR:
            apply(RoboPartKey_Rare, 1);
            break;
        case CurrencyCode::PN:
            apply(PilotKey_Normal, 1);
            break;
        case CurrencyCode::PR:
            apply(PilotKey_Rare, 1);
            break;
        case CurrencyCode::RC:
            apply(RankingCoin, 1);
            break;
        case CurrencyCode::RT:
            apply(RankingTicket, 1);
            break;
        case CurrencyCode::End:
            break;
    }
}

}  // namespace Infos
