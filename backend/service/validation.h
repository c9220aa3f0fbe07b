#pragma once
// Checks on what a request (or a server function) hands the service. Each throws a ServiceError with a
// message naming the field and what was wrong, before anything is written.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "backend/protocol/records.h"

namespace backend {

inline constexpr size_t kMaxKeyBytes = 128;
inline constexpr size_t kMaxValueBytes = 256 * 1024;
inline constexpr size_t kMaxKeysPerRequest = 100;
inline constexpr size_t kMaxNameBytes = 64;
inline constexpr size_t kMaxIdBytes = 128;
inline constexpr size_t kMaxDisplayNameCodePoints = 25;
// The largest count or balance the game keeps: its counters are 32-bit.
inline constexpr int64_t kIntMax = INT32_MAX;

bool IsValidUtf8(std::string_view text);

// A data or custom-data key: 1 to 128 bytes of UTF-8 without control characters.
void ValidateKey(std::string_view field, std::string_view key);
// A stored value: UTF-8, at most 256 KiB.
void ValidateValue(std::string_view field, std::string_view value);
// An identifier-like name (statistic, region, event, function, device or custom id): letters, digits and
// "_-.:", 1 to `maxBytes` long.
void ValidateName(std::string_view field, std::string_view name, size_t maxBytes = kMaxNameBytes);
void ValidateDisplayName(std::string_view name);
// Throws UnknownCurrency unless `code` is one of the ten codes.
void ValidateCurrencyCode(std::string_view code);

// A stored decimal whole number, 0 or more (as the game writes its counters); none for any other text.
std::optional<int64_t> ParseWhole(std::string_view text);

// Request fields. A missing required field or one of the wrong JSON type is InvalidRequest.
const std::string& RequireString(const nlohmann::json& request, std::string_view field);
std::optional<std::string> OptionalString(const nlohmann::json& request, std::string_view field);
int64_t RequireInt(const nlohmann::json& request, std::string_view field);
std::optional<int64_t> OptionalInt(const nlohmann::json& request, std::string_view field);
bool OptionalBool(const nlohmann::json& request, std::string_view field, bool fallback);
// An object whose values are all texts.
StringMap RequireStringMap(const nlohmann::json& request, std::string_view field);
std::vector<std::string> RequireStringList(const nlohmann::json& request, std::string_view field);
std::optional<std::vector<std::string>> OptionalStringList(const nlohmann::json& request,
                                                           std::string_view field);
const nlohmann::json& RequireObject(const nlohmann::json& request, std::string_view field);

}  // namespace backend
