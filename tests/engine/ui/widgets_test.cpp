// The widgets' own rules: buttons, toggles in groups, sliders and the text field's character limit.
#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

#include "engine/core/template.h"
#include "engine/ui/button.h"
#include "engine/ui/slider.h"
#include "engine/ui/text_input.h"
#include "engine/ui/toggle.h"
#include "support/engine_fixture.h"

namespace {

using namespace engine;

// Drives button, toggle, slider and text field components directly through their public calls,
// with no frames run, and checks both the state they end in and the calls their listeners receive.
// Most tests record those calls in a local counter or vector, so a missing, repeated or misordered
// notification fails as well as a wrong value. The steps within a test build on each other: later
// expectations count on the state and records left by earlier ones.
class WidgetsTest : public korvane_test::EngineTest {};

TEST_F(WidgetsTest, ButtonCallsItsListenersOnlyWhileInteractableAndLive) {
    auto* button = SceneObject::Create("Button_Start")->AddComponent<Button>();
    int clicks = 0;
    const int id = button->onClick.AddListener([&] { ++clicks; });
    PointerEvent click;
    button->OnPointerClick(click);
    button->Press();
    EXPECT_EQ(clicks, 2);
    button->interactable = false;
    button->Press();
    // Interactable goes back on before the object is switched off, so each condition is shown to
    // block a press by itself.
    button->interactable = true;
    button->sceneObject()->SetActive(false);
    button->Press();
    EXPECT_EQ(clicks, 2);
    // The button is live again here, so only the removed listener can explain a count that stays
    // at 2.
    button->sceneObject()->SetActive(true);
    button->onClick.RemoveListener(id);
    button->Press();
    EXPECT_EQ(clicks, 2);
}

TEST_F(WidgetsTest, TogglesInAGroupKeepOneOn) {
    auto* tabs = SceneObject::Create("Tabs");
    auto* group = tabs->AddComponent<ToggleGroup>();
    std::vector<Toggle*> toggles;
    std::vector<std::string> events;
    for (const char* name : {"Pilots", "Parts", "Items"}) {
        auto* toggle = SceneObject::Create(name)->AddComponent<Toggle>();
        // The name is captured by value because the loop variable changes on each pass, while the
        // listeners run after the loop.
        toggle->onValueChanged.AddListener(
            [&events, name](bool on) { events.push_back(std::string(name) + (on ? " on" : " off")); });
        toggle->SetGroup(group);
        toggles.push_back(toggle);
    }
    toggles[0]->SetIsOn(true);
    PointerEvent click;
    toggles[2]->OnPointerClick(click);
    // The group turns the old toggle off before the new one reports on.
    EXPECT_EQ(events, (std::vector<std::string>{"Pilots on", "Pilots off", "Items on"}));
    EXPECT_EQ(group->ActiveToggles(), std::vector<Toggle*>{toggles[2]});

    // The one toggle on cannot be clicked off unless the group allows all off.
    toggles[2]->OnPointerClick(click);
    EXPECT_TRUE(toggles[2]->isOn());
    group->allowSwitchOff = true;
    toggles[2]->OnPointerClick(click);
    EXPECT_FALSE(group->AnyTogglesOn());

    // A toggle that goes away leaves the group.
    DestroyImmediate(toggles[1]->sceneObject());
    EXPECT_EQ(group->toggles().size(), 2u);
}

TEST_F(WidgetsTest, ToggleGroupFromATemplate) {
    // Both children name the group as ".", which has to lead to the ToggleGroup on the root, Tabs.
    auto t = Template::FromJson(Json::parse(R"({"name": "Tabs", "components": [{"type": "ToggleGroup"}],
        "children": [
          {"name": "A", "components": [{"type": "Toggle", "isOn": true, "group": "."}]},
          {"name": "B", "components": [{"type": "Toggle", "group": "."}]}]})"),
                                "Tabs.json");
    ASSERT_TRUE(t);
    SceneObject* tabs = Instantiate(*t);
    auto* group = tabs->GetComponent<ToggleGroup>();
    ASSERT_EQ(group->toggles().size(), 2u);
    group->toggles()[1]->SetIsOn(true);
    EXPECT_FALSE(group->toggles()[0]->isOn());
}

TEST_F(WidgetsTest, SliderDraggedAlongItsTrackSetsTheValue) {
    auto* slider = SceneObject::Create("Slider_Volume")->AddComponent<Slider>();
    slider->SetRange(0, 10);
    std::vector<float> values;
    slider->onValueChanged.AddListener([&](float v) { values.push_back(v); });
    const Rect track(100, 50, 400, 20);  // screen pixels
    const struct {
        SliderDirection direction;
        bool whole;
        Vector2 point;
        float value;
    } cases[] = {
        {SliderDirection::LeftToRight, false, {200, 60}, 2.5f},
        {SliderDirection::LeftToRight, true, {213, 60}, 3},
        {SliderDirection::LeftToRight, false, {900, 60}, 10},  // past the end: the maximum
        {SliderDirection::RightToLeft, false, {400, 60}, 2.5f},
        {SliderDirection::BottomToTop, false, {0, 55}, 2.5f},
        {SliderDirection::TopToBottom, false, {0, 55}, 7.5f},
        {SliderDirection::LeftToRight, false, {0, 60}, 0},
    };
    // The pointer's share of the track scales the range: x 200 is (200 - 100) / 400 = 0.25, so
    // 2.5, and x 213 gives 2.825, rounded to 3. RightToLeft and TopToBottom use one minus the
    // share; y counts upwards.
    for (const auto& c : cases) {
        slider->direction = c.direction;
        slider->SetWholeNumbers(c.whole);
        slider->SetValueFromPointer(c.point, track);
        EXPECT_FLOAT_EQ(slider->value(), c.value);
    }
    // Seven cases give six calls: BottomToTop lands on the 2.5 already set, and an unchanged value
    // is not reported.
    EXPECT_EQ(values, (std::vector<float>{2.5f, 3, 10, 2.5f, 7.5f, 0}));
    slider->SetValue(std::numeric_limits<float>::quiet_NaN());
    EXPECT_FLOAT_EQ(slider->value(), 0) << "a value that is not a number is refused";
}

TEST_F(WidgetsTest, TextInputKeepsToItsCharacterLimit) {
    auto* input = SceneObject::Create("Input_Nickname")->AddComponent<TextInput>();
    input->SetCharacterLimit(5);
    std::vector<std::string> ended;
    input->onEndEdit.AddListener([&](const std::string& text) { ended.push_back(text); });
    const struct {
        const char* set;
        const char* kept;
    } cases[] = {
        {"Pilot", "Pilot"},
        {"Pilot01", "Pilot"},
        {"전투기조종사", "전투기조종"},  // characters, not bytes
        {"ไก่ไก่", "ไก่ไก"},
        {"", ""},
    };
    // The limit counts code points: the Thai text has six, so its last tone mark is cut off.
    for (const auto& c : cases) {
        input->SetText(c.set);
        EXPECT_EQ(input->text(), c.kept) << c.set;
    }
    input->Focus();
    input->Type("Ace");
    input->Type("Pilot");
    EXPECT_EQ(input->text(), "AcePi");
    // Two backspaces leave "Ace", X is added, and the control character \x01 is dropped.
    input->Type("\b\bX\x01");
    EXPECT_EQ(input->text(), "AceX");
    // A newline is not stored: it ends the edit, reports the text once and drops the focus.
    input->Type("\n");
    EXPECT_EQ(ended, std::vector<std::string>{"AceX"});
    EXPECT_FALSE(input->isFocused());
    input->Type("more");
    EXPECT_EQ(input->text(), "AceX") << "typing reaches only a focused field";
    // Lowering the limit cuts the text already held.
    input->SetCharacterLimit(2);
    EXPECT_EQ(input->text(), "Ac");
}

}  // namespace
