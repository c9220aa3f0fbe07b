#pragma once
// Operation names (the last segment of the HTTP path "/api/<operation>") and the error codes the service
// answers with. The client and the service spell them from here.
#include <string_view>

namespace backend {

namespace Operation {
inline constexpr std::string_view SignInWithPlatform = "SignInWithPlatform";
inline constexpr std::string_view SignInWithDeviceId = "SignInWithDeviceId";
inline constexpr std::string_view SignInWithCustomId = "SignInWithCustomId";
inline constexpr std::string_view ReadCombined = "ReadCombined";
inline constexpr std::string_view ReadGameData = "ReadGameData";
inline constexpr std::string_view WritePlayerData = "WritePlayerData";
inline constexpr std::string_view ReadReadOnlyData = "ReadReadOnlyData";
inline constexpr std::string_view ReadInventory = "ReadInventory";
inline constexpr std::string_view ReadServerTime = "ReadServerTime";
inline constexpr std::string_view WritePlayerEvent = "WritePlayerEvent";
inline constexpr std::string_view WriteDisplayName = "WriteDisplayName";
inline constexpr std::string_view WriteProfileLanguage = "WriteProfileLanguage";
inline constexpr std::string_view RegisterPush = "RegisterPush";
inline constexpr std::string_view ReadCatalogue = "ReadCatalogue";
inline constexpr std::string_view ReadStoreItems = "ReadStoreItems";
inline constexpr std::string_view PurchaseWithCurrency = "PurchaseWithCurrency";
inline constexpr std::string_view CallServerFunction = "CallServerFunction";
inline constexpr std::string_view UpdateStatistics = "UpdateStatistics";
inline constexpr std::string_view ReadLeaderboard = "ReadLeaderboard";
inline constexpr std::string_view ReadLeaderboardAroundPlayer = "ReadLeaderboardAroundPlayer";
}  // namespace Operation

namespace ErrorCode {
inline constexpr std::string_view InvalidRequest = "InvalidRequest";  // malformed JSON, fields or values
inline constexpr std::string_view UnknownOperation = "UnknownOperation";
inline constexpr std::string_view InvalidSession = "InvalidSession";  // missing, unknown or expired
inline constexpr std::string_view InvalidAuthCode = "InvalidAuthCode";
inline constexpr std::string_view SignInDisabled = "SignInDisabled";
inline constexpr std::string_view AccountNotFound = "AccountNotFound";
inline constexpr std::string_view NotAuthorized = "NotAuthorized";  // names another player
inline constexpr std::string_view UnknownCurrency = "UnknownCurrency";
inline constexpr std::string_view InvalidAmount = "InvalidAmount";
inline constexpr std::string_view InsufficientFunds = "InsufficientFunds";
inline constexpr std::string_view ItemNotFound = "ItemNotFound";  // unknown, or another player's
inline constexpr std::string_view UnknownCatalog = "UnknownCatalog";
inline constexpr std::string_view UnknownItem = "UnknownItem";  // not in the catalogue
inline constexpr std::string_view UnknownStore = "UnknownStore";
inline constexpr std::string_view PriceMismatch = "PriceMismatch";
inline constexpr std::string_view RequestTooLarge = "RequestTooLarge";
// A limit of the game's rules or a quota of the service is reached; nothing was written.
inline constexpr std::string_view QuotaExceeded = "QuotaExceeded";
inline constexpr std::string_view InternalError = "InternalError";
// Client side only: the request produced no answer from the service.
inline constexpr std::string_view TransportError = "TransportError";
}  // namespace ErrorCode

// Server-function errors that the service itself reports (a function's own code otherwise).
namespace FunctionErrorCode {
inline constexpr std::string_view UnknownFunction = "UnknownFunction";
inline constexpr std::string_view FunctionFailed = "FunctionFailed";
}  // namespace FunctionErrorCode

}  // namespace backend
