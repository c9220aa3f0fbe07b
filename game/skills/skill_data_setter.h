#pragma once
// The battle scene's registry of one prototype per implemented skill row, owned by the battle driver.
// The skill work builds the registry and the offer roll.
class SkillDataSetter {
public:
    // Builds the registry from the skill table.
    virtual ~SkillDataSetter() = default;
    virtual void Init() {}
};
