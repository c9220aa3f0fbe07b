#pragma once
// The drop factory of the battle driver: it makes the pick-ups under the driver's item parent. The
// drop work builds the kinds on this base.
class DropItemSetter {
public:
    virtual ~DropItemSetter() = default;
    // Takes the drop table from the account.
    virtual void Init() {}
};
