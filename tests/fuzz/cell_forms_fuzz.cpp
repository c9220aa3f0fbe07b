// The text forms of static table cells, and the item-count JSON some cells hold: every form read from the
// same cell text, as a hand-edited table would give it. A range reading leaves a value within its bounds
// or untouched, and an item count names an item the game knows.
#include <string>
#include <string_view>

#include "game/data/cell_forms.h"
#include "tests/fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    korvane_fuzz::QuietLogs();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view cell = korvane_fuzz::AsText(data, size);
    constexpr std::string_view where = "Fuzz_Table.cell";

    (void)Infos::Split(cell, '/');
    (void)Infos::ParseSlashInts(cell, where);
    (void)Infos::ParseSlashFloats(cell, where);
    (void)Infos::ParseSingle(cell, where);

    engine::Random random(7);
    constexpr int64_t untouched = -12345;
    int64_t value = untouched;
    if (!Infos::ParseIntOrRange(cell, random, value, where) && value != untouched)
        korvane_fuzz::Fail("a refused range cell changed the value");

    for (const auto& [item, count] : Infos::ParseItemCounts(cell, where)) {
        (void)count;
        if (static_cast<int>(item) < 0 || item >= Infos::ItemID::ItemID_End)
            korvane_fuzz::Fail("an item count names no item: " + std::to_string(static_cast<int>(item)));
    }
    return 0;
}
