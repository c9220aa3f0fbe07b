#pragma once
// The mail record of the mailbox ("GetMailData") and its reader, which the lobby's mail dot and the
// mailbox share.
#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "game/ui/ui_base.h"

class UIMail : public UIBase {
    KORVANE_COMPONENT(UIMail, UIBase)

public:
    struct MailData {
        int32_t mailIdx = 0;
        std::string mailKey;
        std::string title;
        std::string message;
        int32_t isConfrim = 0;  // 1 once received
        std::chrono::system_clock::time_point receiveDay{};
        std::string rewardKey1, rewardKey2, rewardKey3, rewardKey4;
        int32_t rewardValue1 = 0, rewardValue2 = 0, rewardValue3 = 0, rewardValue4 = 0;

        bool IsReceived() const { return isConfrim == 1; }
    };
    // Mail id to record, in the mailbox's order.
    using MailBox = std::vector<std::pair<std::string, MailData>>;

    // The mailbox of a "GetMailData" result: its member "result", an object or the text of one. No
    // "result" is an empty mailbox. None, logged, when "result" is neither; a record that is no object or
    // holds a member of the wrong type is logged and left out.
    static std::optional<MailBox> ReadMailBox(const nlohmann::json& functionResult);
    // One record; none, with why, for one it cannot read. Missing members keep their defaults.
    static std::optional<MailData> ReadMailData(const nlohmann::json& record, std::string& why);
    // At least one mail not yet received.
    static bool HasUnreceived(const MailBox& mails);
};
