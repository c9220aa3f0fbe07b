/*
 * Provides the shared helpers that game code reaches through one instance: element damage factors,
 * conversion between the main and UI cameras, random values and places, weighted drops,
 * object-tree walks and language codes. The position helpers share a lazily found canvas and UI
 * camera and return their input when a camera or the canvas is missing. Random results draw on the
 * game's random source, and the drop pick builds its weights and then leaves each roll to the
 * general weighted pick. Lookups that find nothing answer with a neutral value such as 1, End,
 * none_drop or English rather than failing.
 */
#include "game/framework/utility_tool.h"

#include <algorithm>
#include <cmath>

#include "engine/core/engine.h"
#include "engine/core/layers.h"
#include "engine/core/log.h"
#include "engine/core/scene_object.h"
#include "engine/core/text_format.h"
#include "engine/math/random.h"
#include "engine/render/camera.h"
#include "platform/device/device.h"

using Infos::ElementType;
using Infos::ItemID;
using Infos::RoboPartType;
using Infos::UseItemType;
using platform::SystemLanguage;

UtilityTool& UtilityTool::Get() {
    // Held by pointer, so no destructor runs at exit and code running during shutdown can still
    // use it.
    static UtilityTool* instance = new UtilityTool();  // never released, as the game keeps it
    return *instance;
}

UtilityTool::UtilityTool() {
    // Rows: the element of the unit hit; columns: the element of the damage.
    using E = ElementType;
    // A Fire unit takes 1.2 times the damage from Ice and 0.8 times from Dark. Each row must be
    // written out in full, because the factors of one row are not derived from another.
    elementRatios[E::Fire] = {
        {E::Fire, 1}, {E::Ice, 1.2f}, {E::Lighting, 1}, {E::Dark, 0.8f}, {E::FireLighting, 1}};
    elementRatios[E::Ice] = {
        {E::Fire, 0.8f}, {E::Ice, 1}, {E::Lighting, 1.2f}, {E::Dark, 1}, {E::FireLighting, 1}};
    elementRatios[E::Lighting] = {
        {E::Fire, 1}, {E::Ice, 0.8f}, {E::Lighting, 1}, {E::Dark, 1.2f}, {E::FireLighting, 1}};
    elementRatios[E::Dark] = {
        {E::Fire, 1.2f}, {E::Ice, 1}, {E::Lighting, 0.8f}, {E::Dark, 1}, {E::FireLighting, 1}};
    // This row has no mirror: FireLighting takes 1.2 from Ice and Dark, yet deals a plain 1 to all
    // five elements.
    elementRatios[E::FireLighting] = {
        {E::Fire, 1}, {E::Ice, 1.2f}, {E::Lighting, 1}, {E::Dark, 1.2f}, {E::FireLighting, 1}};
}

// ---- element damage ---------------------------------------------------------------------------------

float UtilityTool::GetElementDmg(ElementType dmgType, ElementType myType) const {
    // The damage's element comes first in the arguments but is the column; the unit's own element
    // picks the row. So (Ice, Fire) gives 1.2 and (Fire, Ice) gives 0.8. None on either side, or a
    // pair not in the table, leaves the damage unchanged.
    if (dmgType == ElementType::None || myType == ElementType::None) return 1;
    auto row = elementRatios.find(myType);
    if (row == elementRatios.end()) return 1;
    auto cell = row->second.find(dmgType);
    return cell == row->second.end() ? 1 : cell->second;
}

// ---- screen and world positions ---------------------------------------------------------------------

engine::Transform* UtilityTool::Canvas() {
    // Searched by name only while the reference is empty, so the search is repeated on later calls
    // until an object called "Canvas" turns up.
    if (!canvas)
        if (engine::SceneObject* found = engine::SceneObject::Find("Canvas")) canvas = found->transform();
    return canvas.get();
}

engine::Camera* UtilityTool::UICamera() {
    // Found by tag rather than by name, and looked up again while no camera is held.
    if (!uiCamera)
        if (engine::SceneObject* found = engine::SceneObject::FindWithTag("UICamera"))
            uiCamera = found->GetComponent<engine::Camera>();
    return uiCamera.get();
}

namespace {
// Logs the first missing piece, in the order main camera, UI camera, canvas. Callers pass
// UICamera() and Canvas() as arguments, which fills both members, so after a true result they use
// uiCamera and canvas directly.
bool HaveCameras(engine::Camera* main, engine::Camera* ui, engine::Transform* canvas, const char* operation) {
    if (main && ui && canvas) return true;
    engine::Debug::LogError(std::string(operation) + ": no " +
                            (!main ? "main camera"
                             : !ui ? "camera tagged UICamera"
                                   : "object named Canvas"));
    return false;
}
}  // namespace

engine::Vector3 UtilityTool::GetScreenPosition(const engine::Vector3& target) {
    engine::Camera* main = engine::Camera::main();
    if (!HaveCameras(main, UICamera(), Canvas(), "GetScreenPosition")) return target;
    engine::Vector3 screen = main->WorldToScreenPoint(target);
    // The main camera's depth means nothing to the UI camera, so it is replaced with the canvas's
    // distance from that camera before converting back to a world point.
    screen.z = engine::Vector3::Distance(canvas->position(), uiCamera->transform()->position());
    return uiCamera->ScreenToWorldPoint(screen);
}

// The reverse trip of GetScreenPosition: from the UI camera's view to the main camera's. The
// screen point alone does not fix a place in the world, so the caller supplies the depth from the
// main camera.
engine::Vector3 UtilityTool::GetWorldPosition(const engine::Vector3& target, float depth) {
    engine::Camera* main = engine::Camera::main();
    if (!HaveCameras(main, UICamera(), Canvas(), "GetWorldPosition")) return target;
    engine::Vector3 screen = uiCamera->WorldToScreenPoint(target);
    screen.z = depth;
    return main->ScreenToWorldPoint(screen);
}

engine::Vector3 UtilityTool::GetScreenInputPosition(const engine::Vector3& mouseInput) {
    // The conversion needs only the UI camera and the canvas, but a main camera is required as
    // well; without one the input comes back unchanged.
    if (!HaveCameras(engine::Camera::main(), UICamera(), Canvas(), "GetScreenInputPosition"))
        return mouseInput;
    engine::Vector3 screen = mouseInput;
    screen.z = engine::Vector3::Distance(canvas->position(), uiCamera->transform()->position());
    return uiCamera->ScreenToWorldPoint(screen);
}

// ---- random values, directions and positions --------------------------------------------------------

float UtilityTool::GetRangeRandom(float min, float max, float offsetDigit) const {
    // The bounds are scaled up, drawn between and scaled back: 1 to 2 with offsetDigit 10 draws
    // from 10 to 20, and 15 becomes 1.5. offsetDigit is a divisor, so it must not be 0.
    return engine::Random::Game().Range(min * offsetDigit, max * offsetDigit) / offsetDigit;
}

float UtilityTool::GetRangeRandom(float min, float max, float offsetDigit, float offsetRange) const {
    const float v = GetRangeRandom(min, max, offsetDigit);
    // Keeps results away from zero by pushing small ones outward: with offsetRange 0.5, 0.2
    // becomes 0.7, -0.2 becomes -0.7 and exactly 0 becomes -0.5. The push can pass the bounds, as
    // 0.2 from a range ending at 0.3 shows.
    if (std::fabs(v) >= offsetRange) return v;
    return v > 0 ? v + offsetRange : v - offsetRange;
}

// The two axes are drawn independently, so the point falls in a square of side 2 * delta around p,
// and its corners lie farther away than delta. The height stays that of p.
engine::Vector3 UtilityTool::GetRangeRandomXZ(float delta, const engine::Vector3& p) const {
    const float dx = engine::Random::Game().Range(-delta, delta);
    const float dz = engine::Random::Game().Range(-delta, delta);
    return p + engine::Vector3(dx, 0, dz);
}

engine::Vector3 UtilityTool::GetRangeRandomXZ_Round(float ranged, const engine::Vector3& center) const {
    const float x = engine::Random::Game().Range(-1.0f, 1.0f);
    const float z = engine::Random::Game().Range(-1.0f, 1.0f);
    // Normalizing discards the drawn length, so the point lies on the circle of radius ranged
    // around the center, not inside it.
    return center + engine::Vector3(x, 0, z).normalized() * ranged;
}

engine::RaycastHit UtilityTool::RayCastHit(const engine::Vector3& pos, const engine::Vector3& dir,
                                           const std::string& targetLayer) const {
    engine::RaycastHit hit;
    const int layer = engine::LayerMask::NameToLayer(targetLayer);
    // Checked before the shift below, since shifting by a negative count is undefined. The caller
    // gets an empty hit, the same answer as for a ray that meets nothing.
    if (layer < 0) {
        engine::Debug::LogError("RayCastHit: no layer named " + targetLayer);
        return hit;
    }
    // A miss resets the result, so callers can tell it by the null collider. The ray reaches 1000
    // units and tests only the named layer.
    if (!engine::Physics::Raycast(pos, dir, hit, 1000, 1 << layer)) hit = engine::RaycastHit();
    return hit;
}

// Tries dirCount random horizontal directions and returns the one with the most room before a
// wall. Distances of 4, 9 and a miss choose the second; a miss never wins over a hit, and if every
// ray misses the first direction is returned.
engine::Vector3 UtilityTool::GetRandomDir_InStage(const engine::Vector3& position, int dirCount) const {
    std::vector<engine::Vector3> dirs;
    for (int i = 0; i < dirCount; ++i) {
        engine::Vector3 dir = engine::Random::Game().InsideUnitSphere();
        // Flattening shortens the vector, so it is normalized afterwards, not before.
        dir.y = 0;
        dirs.push_back(dir.normalized());
    }
    // Reached when dirCount is 0 or negative; without this the final index would read an empty
    // list.
    if (dirs.empty()) return engine::Vector3::zero();
    size_t best = 0;
    // Starts below any real distance, so a wall touching the position, at distance 0, still counts
    // as a hit.
    float farthest = -1;
    for (size_t i = 0; i < dirs.size(); ++i) {
        const engine::RaycastHit hit = RayCastHit(position, dirs[i], "Wall");
        if (hit.collider && hit.distance > farthest) {
            farthest = hit.distance;
            best = i;
        }
    }
    return dirs[best];
}

engine::Vector3 UtilityTool::GetStageRandomPos(float height) const {
    // The stage is supplied through a callback that may not be set; an unset callback and one that
    // reports no stage both end in the point above the origin.
    const std::optional<StageArea> area = currentStageArea ? currentStageArea() : std::nullopt;
    if (!area) {
        engine::Debug::LogError("GetStageRandomPos: no stage is loaded");
        return engine::Vector3(0, height, 0);
    }
    const float x = engine::Random::Game().Range(area->minX, area->maxX);
    const float z = engine::Random::Game().Range(area->minZ, area->maxZ);
    return engine::Vector3(x, height, z);
}

// Returns the numbers 0 to max - 1 in random order by drawing again whenever a number repeats: for
// max 3, draws of 2, 2, 0, 1 give {2, 0, 1}. Repeats grow more frequent as the list fills, so
// large values of max cost many extra draws. Zero or less gives an empty list.
std::vector<int> UtilityTool::GetNotOverlapRandomArr(int max) const {
    std::vector<int> order;
    // Clamped because a negative count would turn into a huge unsigned size.
    std::vector<bool> taken(std::max(max, 0), false);
    while (static_cast<int>(order.size()) < max) {
        // The draw indexes taken directly, so this relies on the integer Range leaving out its
        // upper bound.
        const int drawn = engine::Random::Game().Range(0, max);
        if (taken[drawn]) continue;
        taken[drawn] = true;
        order.push_back(drawn);
    }
    return order;
}

// ---- weighted picks and drops -----------------------------------------------------------------------

int UtilityTool::ExportRandomValue(const std::vector<float>& probabilitys) const {
    if (probabilitys.empty()) {
        engine::Debug::LogError("ExportRandomValue: no weights to pick from");
        return -1;
    }
    // Weights are percentages on a fixed scale of 100 and are not normalized. With {20, 30, 50}, a
    // draw of 20 picks index 0 and 20.5 picks index 1. Weights that follow a running sum of 100
    // cannot be reached.
    const float r = engine::Random::Game().Range(0.0f, 100.0f);
    float below = 0;
    for (size_t i = 0; i < probabilitys.size(); ++i) {
        const float upTo = below + probabilitys[i];
        if (below < r && r <= upTo) return static_cast<int>(i);
        below = upTo;
    }
    // Takes the draws no interval covers: exactly 0, which the strict lower bound excludes, and
    // whatever lies above the sum when the weights total less than 100.
    return static_cast<int>(probabilitys.size()) - 1;
}

// Rolls loopCount times for one stage and returns one entry per roll, where none_drop marks a roll
// that gave nothing. No value at all means that the stage is unknown, has no rows or has no rolls.
std::optional<std::vector<ItemID>> UtilityTool::ExportDropItems(Infos::DropChapterDB& dropChapterDB,
                                                                int stage) const {
    // The lookup by stage is built on first use, which is why the table is taken by non-const
    // reference.
    if (dropChapterDB.DicDropStageDatas.empty()) dropChapterDB.FillDictionary();
    auto entry = dropChapterDB.DicDropStageDatas.find(stage);
    if (entry == dropChapterDB.DicDropStageDatas.end() || entry->second.dropInfos.empty())
        return std::nullopt;
    std::vector<ItemID> items;
    std::vector<float> ratios;
    float sum = 0;
    for (const Infos::DropInfo& row : entry->second.dropInfos) {
        // Rows for none_drop are ignored, since its share is worked out below from what the real
        // items leave over.
        if (row.dropItemID == ItemID::none_drop) continue;
        items.push_back(row.dropItemID);
        ratios.push_back(row.dropRatio);
        sum += row.dropRatio;
    }
    items.push_back(ItemID::none_drop);
    // Items at 10 and 25 leave 65 for none_drop. It has to stay last, because ExportRandomValue
    // gives its last index to draws that match no interval.
    ratios.push_back(100 - sum);
    std::vector<ItemID> result;
    for (int i = 0; i < entry->second.loopCount; ++i) result.push_back(items[ExportRandomValue(ratios)]);
    if (result.empty()) return std::nullopt;
    return result;
}

// ---- object trees -----------------------------------------------------------------------------------

void UtilityTool::DestoryChild(engine::Transform* parent) const {
    if (!parent) return;
    // The index loop counts on Destroy leaving the child list as it is until later; if children
    // left the list at once, the indices would shift and every second child would be skipped. The
    // parent itself stays.
    for (int i = 0; i < parent->childCount(); ++i) engine::Destroy(parent->GetChild(i)->sceneObject());
}

// Runs the action on the parent first and then on each subtree in child order. The child count is
// read again on each pass, so children the action adds are visited too.
void UtilityTool::RecursionTransform(engine::Transform* parent,
                                     const std::function<void(engine::Transform*)>& action) const {
    if (!parent) return;
    action(parent);
    for (int i = 0; i < parent->childCount(); ++i) RecursionTransform(parent->GetChild(i), action);
}

// ---- formatting and kinds ---------------------------------------------------------------------------

std::string UtilityTool::ConvertTime_MMSS(int second) const {
    const int minutes = second / 60;
    const int seconds = second % 60;
    // Below 600 seconds is the same as below 10 minutes, hence the leading zero. Hours are not
    // split off: 65 gives "01:05", 600 gives "10:00" and 3725 gives "62:05".
    const std::string minuteText = second < 600 ? "0" + std::to_string(minutes) : std::to_string(minutes);
    const std::string secondText = seconds < 10 ? "0" + std::to_string(seconds) : std::to_string(seconds);
    return engine::Format("{0}:{1}", minuteText, secondText);
}

namespace {
// Each memory chip kind, the part kind it levels, and its item.
struct MemoryChip {
    UseItemType chip;
    RoboPartType part;
    ItemID id;
};
// One table serves the lookups in both directions, so each chip kind and each part should appear
// in a single row; with a duplicate, the first row would win.
constexpr MemoryChip kMemoryChips[] = {
    {UseItemType::Memory_Weapon, RoboPartType::Arm_Left, ItemID::Itm_UP_N_MemChip_WP},
    {UseItemType::Memory_Arm, RoboPartType::Arm_Right, ItemID::Itm_UP_N_MemChip_RH},
    {UseItemType::Memory_Body, RoboPartType::Body, ItemID::Itm_UP_N_MemChip_BD},
    {UseItemType::Memory_Leg, RoboPartType::Leg, ItemID::Itm_UP_N_MemChip_LEG},
    {UseItemType::Memory_Pet, RoboPartType::Pet1, ItemID::Itm_UP_N_MemChip_PET},
};
// The returned pointer refers to the constant table and stays valid; null means that the item is
// not a memory chip.
const MemoryChip* FindChip(UseItemType chip) {
    for (const MemoryChip& row : kMemoryChips)
        if (row.chip == chip) return &row;
    return nullptr;
}
}  // namespace

RoboPartType UtilityTool::ConvertMemoryChipByUseItem(UseItemType useItemType) const {
    const MemoryChip* row = FindChip(useItemType);
    // End stands for "no part" here, so callers should test for it before using the result as a
    // part.
    return row ? row->part : RoboPartType::End;
}

UseItemType UtilityTool::ConvertMemoryChipByRoboPartType(RoboPartType roboPartType) const {
    for (const MemoryChip& row : kMemoryChips)
        if (row.part == roboPartType) return row.chip;
    return UseItemType::None;  // Pet2 and End too
}

ItemID UtilityTool::ConvertMemoryChipIdByUseItemType(UseItemType memoryType) const {
    const MemoryChip* row = FindChip(memoryType);
    return row ? row->id : ItemID::none_drop;
}

// ---- languages --------------------------------------------------------------------------------------

int UtilityTool::GetSystemIdx() const {
    return GetSystemIdx(platform::Device::Language());
}
std::string UtilityTool::GetLocalVoiceCode() const {
    return GetLocalVoiceCode(platform::Device::Language());
}
std::string UtilityTool::GetLocalCode() const {
    return GetLocalCode(platform::Device::Language());
}

// These numbers are the game's own language order, 0 to 18, and not the platform's enumeration
// values, so each needs its own case. A language without one, such as the general Chinese value,
// gets 1, the same as English.
int UtilityTool::GetSystemIdx(SystemLanguage language) {
    switch (language) {
        case SystemLanguage::Korean:
            return 0;
        case SystemLanguage::English:
            return 1;
        case SystemLanguage::Japanese:
            return 2;
        case SystemLanguage::Indonesian:
            return 3;
        case SystemLanguage::ChineseTraditional:
            return 4;
        case SystemLanguage::German:
            return 5;
        case SystemLanguage::French:
            return 6;
        case SystemLanguage::Spanish:
            return 7;
        case SystemLanguage::Thai:
            return 8;
        case SystemLanguage::Portuguese:
            return 9;
        case SystemLanguage::ChineseSimplified:
            return 10;
        case SystemLanguage::Vietnamese:
            return 11;
        case SystemLanguage::Italian:
            return 12;
        case SystemLanguage::Russian:
            return 13;
        case SystemLanguage::Dutch:
            return 14;
        case SystemLanguage::Swedish:
            return 15;
        case SystemLanguage::Polish:
            return 16;
        case SystemLanguage::Norwegian:
            return 17;
        case SystemLanguage::Turkish:
            return 18;
        default:
            return 1;
    }
}

// Maps the device languages onto three voice codes. Thai, Traditional Chinese and the general
// Chinese value share the Japanese one; Simplified Chinese has no case and falls to English with
// the rest.
std::string UtilityTool::GetLocalVoiceCode(SystemLanguage language) {
    switch (language) {
        case SystemLanguage::Chinese:
        case SystemLanguage::Japanese:
        case SystemLanguage::Thai:
        case SystemLanguage::ChineseTraditional:
            return "ja";
        case SystemLanguage::Korean:
            return "ko";
        default:
            return "en";
    }
}

std::string UtilityTool::GetLocalCode(SystemLanguage language) {
    // The platform's languages 0 to 39, in its order.
    static constexpr const char* kCodes[] = {"af", "ar", "eu", "be", "bg", "ca", "zh", "cs", "da", "nl",
                                             "en", "et", "fo", "fi", "fr", "de", "el", "he", "hu", "is",
                                             "id", "it", "ja", "ko", "lv", "lt", "no", "pl", "pt", "ro",
                                             "ru", "sr", "sk", "sl", "es", "sv", "th", "tr", "uk", "vi"};
    // The enumeration value is used directly as the position, so the list must keep the platform's
    // order: 6 gives "zh" and 22 gives "ja". Values outside 0 to 39 give "en".
    const int index = static_cast<int>(language);
    return index >= 0 && index < static_cast<int>(std::size(kCodes)) ? kCodes[index] : "en";
}
