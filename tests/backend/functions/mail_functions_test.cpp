// The mailbox function on a fresh service: each player reads its own mailbox, a new one is empty.
#include "backend/functions/mail_functions.h"

#include "backend/backend_test_support.h"

namespace backend::testing {
namespace {

using nlohmann::json;

// Reads the mailbox through GetMailData and compares the answer with what was stored. The tests
// write the mailbox as text under kMailBoxKey in a player's read-only data; the function parses
// that text and answers it under "result". Both helpers take the client as a parameter, so one
// test can act for two players.
class MailFunctionsTest : public ::testing::Test {
protected:
    void SetUp() override {
        RegisterMailFunctions(backend.Service().Functions());
        client = backend.SignedIn("mail-reader");
    }
    FunctionResult Call(BackendClient& who, const std::optional<json>& argument = std::nullopt) {
        return CallFunction(backend, who, "GetMailData", argument);
    }
    // Takes any text, so a test can also store something that is no mailbox.
    void StoreMailBox(BackendClient& who, const std::string& text) {
        ASSERT_FALSE(CallFunction(backend, who, "SetReadOnlyData", json{{"Data", {{kMailBoxKey, text}}}}).Failed());
    }

    TestBackend backend;
    std::unique_ptr<BackendClient> client;
};

TEST_F(MailFunctionsTest, EachPlayerReadsItsOwnMailBox) {
    const FunctionResult empty = Call(*client);
    ASSERT_FALSE(empty.Failed()) << empty.Error->Message;
    // A mailbox never written reads as an empty object, not as an error.
    EXPECT_EQ(empty.Result, json({{"result", json::object()}}));

    const json mails = {{"m1", {{"mailIdx", 1}, {"title", "#GB_TIER_TITLE"}, {"isConfrim", 0}}},
                        {"m2", {{"mailIdx", 2}, {"title", "hello"}, {"isConfrim", 1}}}};
    StoreMailBox(*client, mails.dump());
    const FunctionResult read = Call(*client);
    ASSERT_FALSE(read.Failed());
    EXPECT_EQ(read.Result, json({{"result", mails}}));

    // Signs in after the first player's mails were stored; they must not show here.
    auto other = backend.SignedIn("mail-other");
    const FunctionResult theirs = Call(*other);
    ASSERT_FALSE(theirs.Failed());
    EXPECT_EQ(theirs.Result, json({{"result", json::object()}}));
}

TEST_F(MailFunctionsTest, AnArgumentOrAStoredValueThatIsNoMailBoxIsRefused) {
    // The function takes no argument, and even an empty object is one.
    const FunctionResult withArgument = Call(*client, json::object());
    ASSERT_TRUE(withArgument.Failed());
    EXPECT_EQ(withArgument.Error->Error, "InvalidRequest");
    // A list, broken JSON and a JSON string: valid JSON isn't enough, it must be an object. The
    // code differs from the one above because the stored data is at fault, not the request.
    for (const char* stored : {"[1, 2]", "not json", "\"text\""}) {
        SCOPED_TRACE(stored);
        StoreMailBox(*client, stored);
        const FunctionResult refused = Call(*client);
        ASSERT_TRUE(refused.Failed());
        EXPECT_EQ(refused.Error->Error, "FunctionFailed");
    }
}

}  // namespace
}  // namespace backend::testing
