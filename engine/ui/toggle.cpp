/*
 * Keeps a group's toggles consistent by sending nearly every state change through Set, which may
 * refuse a switch-off, stores the new state, then clears the other members. A group holds its
 * members as references that can go empty, so the loops run over a fresh list of those still
 * alive.
 */
#include "engine/ui/toggle.h"

#include <algorithm>

namespace engine {

void ToggleGroup::Register(Toggle* toggle) {
    if (std::find(toggles_.begin(), toggles_.end(), toggle) == toggles_.end()) toggles_.push_back(toggle);
}

void ToggleGroup::Unregister(Toggle* toggle) {
    std::erase_if(toggles_, [&](const Ref<Toggle>& t) { return !t || t == toggle; });
}

std::vector<Toggle*> ToggleGroup::toggles() const {
    std::vector<Toggle*> alive;
    for (const Ref<Toggle>& t : toggles_)
        if (t) alive.push_back(t.get());
    return alive;
}

std::vector<Toggle*> ToggleGroup::ActiveToggles() const {
    std::vector<Toggle*> on;
    for (Toggle* t : toggles())
        if (t->isOn()) on.push_back(t);
    return on;
}

bool ToggleGroup::AnyTogglesOn() const { return !ActiveToggles().empty(); }

void ToggleGroup::SetAllTogglesOff() {
    const bool allowed = allowSwitchOff;
    // Set refuses to turn off the last toggle that is on, so the rule is lifted for the loop and
    // then put back.
    allowSwitchOff = true;
    for (Toggle* t : toggles()) t->SetIsOn(false);
    allowSwitchOff = allowed;
}

void Toggle::SetGroup(ToggleGroup* group) {
    if (ToggleGroup* old = group_.get()) old->Unregister(this);
    group_ = group;
    if (group) {
        group->Register(this);
        // Already on, so this toggle's own listeners stay quiet; only members turned off here
        // report a change.
        if (isOn_) Set(true, true);  // a toggle that joins on turns the others off
    }
}

void Toggle::OnFieldsLoaded() {
    if (ToggleGroup* group = group_.get()) group->Register(this);
}

void Toggle::OnRemoved() {
    if (ToggleGroup* group = group_.get()) group->Unregister(this);
}

void Toggle::SetIsOn(bool on) { Set(on, true); }
void Toggle::SetIsOnWithoutNotify(bool on) { Set(on, false); }

void Toggle::Set(bool on, bool notify) {
    ToggleGroup* group = group_.get();
    if (!on && isOn_ && group && !group->allowSwitchOff) {
        bool anotherOn = false;
        for (Toggle* t : group->toggles()) anotherOn |= (t != this && t->isOn());
        if (!anotherOn) return;
    }
    const bool changed = isOn_ != on;
    isOn_ = on;
    if (on && group)
        for (Toggle* t : group->toggles())
            if (t != this && t->isOn()) {
                // Written directly, since Set could refuse. This toggle is already on, so
                // listeners called from here see the final state of both.
                t->isOn_ = false;
                if (notify) t->onValueChanged.Invoke(false);
            }
    if (changed && notify) onValueChanged.Invoke(on);
}

void Toggle::OnPointerClick(PointerEvent&) {
    if (interactable && isLive()) SetIsOn(!isOn_);
}

}  // namespace engine
