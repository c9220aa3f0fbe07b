/*
 * Checks how a UITextCaller picks a text key from its values, formats the text it finds and writes
 * it into the Text on the same object. SetUp builds a small interface table, and Label makes an
 * object from a template and runs one frame so that the caller has started before the result is
 * read. The engine is global, so its scenes are reset both before and after each test.
 */
#include <gtest/gtest.h>

#include "engine/core/engine.h"
#include "engine/core/template.h"
#include "game/text/text.h"
#include "game/text/ui_text_caller.h"
#include "text_fixture.h"

namespace {

using korvane_test::TextFile;
using korvane_test::TextLine;

// Labels made from screen templates: an object with a Text and a UITextCaller whose values the template
// sets.
class UITextCallerTest : public korvane_test::TextTablesTest {
protected:
    void SetUp() override {
        // The account record lives on a scene object: reset the scenes before the fixture makes it.
        engine::Engine::Get().Reset();
        TextTablesTest::SetUp();
        WriteSource("UI_Text.Entities.tsv", TextFile({
                                                TextLine("ATK", "", {{kJapanese, "Attack"}}),
                                                TextLine("OK", "", {{kJapanese, "OK"}}),
                                                TextLine("CANCEL", "", {{kJapanese, "Cancel"}}),
                                                TextLine("DAILYREWARD_3", "", {{kJapanese, "Day {0}"}}),
                                            }));
        BuildTables();
        // Drops what the build logged, so that the tests see just the messages of their own
        // labels.
        log.Clear();
    }
    void TearDown() override {
        // The scene objects go before the fixture is taken down, the reverse of the order in
        // SetUp.
        engine::Engine::Get().Reset();
        TextTablesTest::TearDown();
    }

    // A label from a template whose UITextCaller has these values, after its first frame.
    Text* Label(const nlohmann::json& caller, const std::string& text = "label") {
        nlohmann::json components = nlohmann::json::array({{{"type", "Text"}, {"text", text}}});
        nlohmann::json callerComponent = caller;
        // Set on the copy, so a case lists just the caller's values and leaves the component type
        // out.
        callerComponent["type"] = "UITextCaller";
        components.push_back(callerComponent);
        auto tree = engine::Template::FromJson({{"name", "Label"}, {"components", components}}, "Label");
        if (!tree) return nullptr;
        engine::SceneObject* label = engine::Instantiate(*tree);
        // The caller fills its text when it starts, so without this frame the label would still
        // show the text from the template.
        engine::Engine::Get().RunFrames(1, 1.0f / 60.0f);
        return label->GetComponent<Text>();
    }
};

// The cases fix the order of choice: textKeyIdx above 0, then key, then textKey. Because 0 counts
// as not set, ATK, whose value is 0, can be reached by name but not through textKeyIdx. When no
// key is found the label is emptied, and the second error quotes the text it had before, here
// "label". In stringFormat, "/n" becomes a line break, so "[{0}]/n+5" with "Attack" gives
// "[Attack]", a break and "+5".
TEST_F(UITextCallerTest, ChoosesTheKeyAndFormats) {
    struct Case {
        const char* name;
        nlohmann::json caller;
        std::string expected;
        std::vector<std::string> errors;
    };
    // clang-format off
    const Case cases[] = {
        {"textKeyIdx above 0", {{"textKeyIdx", 72}, {"key", "CANCEL"}, {"textKey", "CANCEL"}}, "OK", {}},
        {"textKeyIdx 0 and no key: textKey", {{"textKeyIdx", 0}, {"textKey", "CANCEL"}}, "Cancel", {}},
        {"textKeyIdx 0 is no key", {{"textKeyIdx", 0}}, "", {"END", "None UIText Key : label"}},
        {"key by name", {{"key", "CANCEL"}, {"textKey", "OK"}}, "Cancel", {}},
        {"white space in the key", {{"key", "O K"}}, "OK", {}},
        {"tabs, line breaks and wide spaces in the key", {{"key", "\tO\n\u3000K\u00A0 "}}, "OK", {}},
        {"a key that names no text", {{"key", "NOT_A_KEY"}}, "", {"END", "None UIText Key : label"}},
        {"textKey NONE is no key", {{"textKey", "NONE"}}, "", {"END", "None UIText Key : label"}},
        {"nothing set", nlohmann::json::object(), "", {"END", "None UIText Key : label"}},
        {"the found text fills stringFormat", {{"key", "ATK"}, {"stringFormat", "[{0}]/n+5"}}, "[Attack]\n+5", {}},
        {"stringFormat fills the found text",
         {{"key", "DAILYREWARD_3"}, {"stringFormat", "7"}, {"formatTargetUIText", true}},
         "Day 7", {}},
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Text* text = Label(c.caller);
        ASSERT_NE(text, nullptr);
        EXPECT_EQ(text->text, c.expected);
        // The labels of earlier cases stay in the scene, but they have already started and log
        // nothing more, so the errors belong to this case alone.
        EXPECT_EQ(TakeErrors(), c.errors);
    }
}

// The cleaned values are written back to the component: the space leaves the key, and "/n" in the
// format becomes a real line break.
TEST_F(UITextCallerTest, StoresTheCleanedKeyAndFormat) {
    Text* text = Label({{"key", "O K"}, {"stringFormat", "a/nb {0}"}});
    ASSERT_NE(text, nullptr);
    const UITextCaller* caller = text->GetComponent<UITextCaller>();
    EXPECT_EQ(caller->key, "OK");
    EXPECT_EQ(caller->stringFormat, "a\nb {0}");
    EXPECT_EQ(text->text, "a\nb OK");
}

TEST_F(UITextCallerTest, FillsItsTextOnlyWhenItStarts) {
    Text* text = Label({{"key", "OK"}});
    ASSERT_NE(text, nullptr);
    User().Language = 1;
    // These frames come after the language change and give the caller a chance to refill the
    // label, which it must not take.
    engine::Engine::Get().RunFrames(2, 1.0f / 60.0f);
    EXPECT_EQ(text->text, "OK") << "the label keeps the text of its start";
}

TEST_F(UITextCallerTest, AnObjectWithoutATextIsSkipped) {
    auto tree = engine::Template::FromJson(
        {{"name", "Bare"}, {"components", {{{"type", "UITextCaller"}, {"key", "OK"}}}}}, "Bare");
    ASSERT_NE(tree, nullptr);
    engine::Instantiate(*tree);
    engine::Engine::Get().RunFrames(1, 1.0f / 60.0f);
    // The missing Text is logged as a warning that names the object, not as an error.
    EXPECT_TRUE(log.Contains(engine::LogLevel::Warning, "UITextCaller on \"Bare\": no Text to fill"));
}

}  // namespace
