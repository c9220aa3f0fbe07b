#pragma once
// On/off toggles, and groups in which at most one toggle is on (exactly one unless the group allows all
// off). A click flips a toggle; a toggle turned on turns the others of its group off.
#include <vector>

#include "engine/core/component.h"
#include "engine/ui/pointer_events.h"
#include "engine/ui/ui_event.h"

namespace engine {

class Toggle;

class ToggleGroup : public Component {
    KORVANE_COMPONENT(ToggleGroup, Component)

public:
    static void DeclareFields(FieldTable<ToggleGroup>& f) { f.Add("allowSwitchOff", &ToggleGroup::allowSwitchOff); }

    bool allowSwitchOff = false;

    bool AnyTogglesOn() const;
    std::vector<Toggle*> ActiveToggles() const;
    std::vector<Toggle*> toggles() const;
    // Turns every toggle off, even where switching off is not allowed (each calls its listeners).
    void SetAllTogglesOff();

private:
    friend class Toggle;
    void Register(Toggle* toggle);
    void Unregister(Toggle* toggle);
    std::vector<Ref<Toggle>> toggles_;
};

class Toggle : public Component, public PointerClickHandler {
    KORVANE_COMPONENT(Toggle, Component)

public:
    static void DeclareFields(FieldTable<Toggle>& f) {
        f.Add("isOn", &Toggle::isOn_).Add("interactable", &Toggle::interactable).Add("group", &Toggle::group_);
    }

    bool interactable = true;
    UiEvent<bool> onValueChanged;

    bool isOn() const { return isOn_; }
    // Calls the listeners when the state changes. Turning off the one toggle on in a group that does
    // not allow all off is refused.
    void SetIsOn(bool on);
    void SetIsOnWithoutNotify(bool on);
    ToggleGroup* group() const { return group_.get(); }
    void SetGroup(ToggleGroup* group);

    void OnPointerClick(PointerEvent& event) override;
    void OnFieldsLoaded() override;
    void OnRemoved() override;

private:
    void Set(bool on, bool notify);
    bool isOn_ = false;
    Ref<ToggleGroup> group_;
};

}  // namespace engine
