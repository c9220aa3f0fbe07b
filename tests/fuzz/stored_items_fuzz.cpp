// The custom data the backend keeps for a player's owned parts and pilots, as its answer carries it (a
// JSON object of texts): any bytes, read into a part and a pilot against the shipped tables of the bundle
// "local". What is read back this way must write the same data again: a second reading changes nothing.
#include <memory>
#include <string>
#include <vector>

#include "backend/protocol/records.h"
#include "engine/assets/asset_bundle.h"
#include "engine/assets/bundle_builder.h"
#include "engine/core/fields.h"
#include "game/account/player_info.h"
#include "game/framework/robo_resources.h"
#include "game/robot/pilot.h"
#include "game/robot/robo_part.h"
#include "tests/fuzz/fuzz_support.h"

namespace {

void LoadShippedTables() {
    std::string bytes;
    std::vector<std::string> errors;
    if (!engine::PackBundle(korvane_fuzz::SourceFolder() / "content" / "bundles" / "local", bytes, errors))
        korvane_fuzz::Fail("cannot pack the bundle local");
    RoboResources::SetBundle("local", engine::AssetBundle::LoadFromMemory(std::move(bytes), "local"));
    Infos::PlayerInfo::Get().LoadLocalFile();
    if (!Infos::PlayerInfo::Get().RoboPartInfos || !Infos::PlayerInfo::Get().PilotInfos)
        korvane_fuzz::Fail("the shipped tables did not load");
}

backend::StringMap DataOf(const std::optional<backend::ItemGrant>& grant) {
    return grant ? grant->Data : backend::StringMap{};
}
backend::StringMap DataOf(const backend::ItemGrant& grant) { return grant.Data; }

template <class Item>
void CheckReadsBack(const backend::StringMap& data) {
    const std::shared_ptr<Item> item = Item::ReadItemData(data, "inst-1");
    if (!item) return;
    const backend::StringMap first = DataOf(item->GetItemGrant("player-1"));
    const std::shared_ptr<Item> again = Item::ReadItemData(first, "inst-1");
    if (!again) korvane_fuzz::Fail("what was read could not be read back");
    if (DataOf(again->GetItemGrant("player-1")) != first)
        korvane_fuzz::Fail("what was read changed on a second reading");
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    korvane_fuzz::QuietLogs();
    korvane_fuzz::UseGameSetup();
    LoadShippedTables();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const engine::Json json = engine::Json::parse(korvane_fuzz::AsText(data, size), nullptr, false);
    if (!json.is_object()) return 0;
    backend::StringMap custom;
    for (const auto& [key, value] : json.items())
        if (value.is_string()) custom[key] = value.get<std::string>();
    CheckReadsBack<Infos::RoboPart>(custom);
    CheckReadsBack<Infos::Pilot>(custom);
    return 0;
}
