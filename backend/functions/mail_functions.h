#pragma once
// The player's mailbox: "GetMailData" reads it, "ReceiveMailReward" takes a mail's rewards, and DeliverMail
// puts a mail into it for the server's own code. The mails of rules/mail.json are delivered once to every
// player while their window is open. README.md in this folder describes it.
#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "backend/functions/reward_grant.h"
#include "backend/service/server_functions.h"

namespace backend {

// The read-only data key that holds the mailbox: a JSON object, mail id to mail record.
inline constexpr const char* kMailBoxKey = "MailBox";
inline constexpr size_t kMailRewardSlots = 4;

struct Mail {
    std::string MailKey;  // one delivery per player and key
    std::string Title;
    std::string Message;
    RewardLines Rewards;  // at most four
};

struct ScheduledMail {
    Mail mail;
    std::chrono::system_clock::time_point From;
    std::chrono::system_clock::time_point Until = std::chrono::system_clock::time_point::max();  // no "Until": no end
};

// Reads "<contentFolder>/rules/mail.json"; every reward must be an item a reward pays or a part (at most
// kMaxRewardParts of it). Throws std::runtime_error naming the file and the fault.
std::vector<ScheduledMail> LoadMailRules(const std::string& contentFolder, const ItemTable& table);

// Puts the mail into the player's mailbox, unless a mail of that key is there already. Answers whether it
// was delivered.
bool DeliverMail(ServerFunctionContext& context, const Mail& mail);

// Without an item table in `rewards` the mails pay nothing: "ReceiveMailReward" is then not served.
void RegisterMailFunctions(ServerFunctionRegistry& registry, std::vector<ScheduledMail> scheduled = {},
                           RewardSource rewards = {});

}  // namespace backend
