#pragma once
// Operations that many parts of the game share, on one object made on first use that lives for the whole
// run: the element damage matrix, conversions between the battle camera, the interface camera and the
// screen, random directions and positions in a stage, weighted picks and a stage's drop roll, time texts,
// memory-chip kinds, and the device language as the game's language index and as language codes.
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/object.h"
#include "engine/math/vector3.h"
#include "engine/physics/physics.h"
#include "game/data/data_enums.h"
#include "game/data/drop_tables.h"
#include "platform/device/system_language.h"

namespace engine {
class Camera;
class Transform;
}  // namespace engine

class UtilityTool {
public:
    static UtilityTool& Get();

    // ---- element damage -----------------------------------------------------------------------------
    // The factor of damage of element dmgType on a unit of element myType: 1 when either is None,
    // otherwise 1.2 for a strong match, 0.8 for a weak one, else 1.
    float GetElementDmg(Infos::ElementType dmgType, Infos::ElementType myType) const;

    // ---- screen and world positions (the interface has its own camera in front of the canvas) -------
    // A battle point as seen by the main camera, as a world point of the interface camera on the canvas.
    engine::Vector3 GetScreenPosition(const engine::Vector3& target);
    // An interface point as a world point of the main camera at that depth.
    engine::Vector3 GetWorldPosition(const engine::Vector3& target, float depth);
    // A touch or pointer position (pixels) as a world point of the interface camera on the canvas.
    engine::Vector3 GetScreenInputPosition(const engine::Vector3& mouseInput);

    // ---- random values, directions and positions ----------------------------------------------------
    // Uniform between min × offsetDigit and max × offsetDigit, divided by offsetDigit.
    float GetRangeRandom(float min, float max, float offsetDigit) const;
    // The same, pushed out by offsetRange when it falls closer to 0 than that.
    float GetRangeRandom(float min, float max, float offsetDigit, float offsetRange) const;
    // p moved by a uniform amount from -delta to delta along x, then z.
    engine::Vector3 GetRangeRandomXZ(float delta, const engine::Vector3& p) const;
    // A point at distance ranged from center in a random horizontal direction.
    engine::Vector3 GetRangeRandomXZ_Round(float ranged, const engine::Vector3& center) const;
    // Of dirCount random horizontal directions, the one whose ray meets a "Wall" farthest away (the first
    // when none meets one): where a monster has the most room to wander.
    engine::Vector3 GetRandomDir_InStage(const engine::Vector3& position, int dirCount) const;
    // The first hit of a ray up to 1000 units against the named layer; an empty record when none.
    engine::RaycastHit RayCastHit(const engine::Vector3& pos, const engine::Vector3& dir,
                                  const std::string& targetLayer) const;
    // A random point at that height inside the gold-event rectangle of the current stage.
    engine::Vector3 GetStageRandomPos(float height) const;
    // The gold-event rectangle of the stage in play; the battle driver answers it while a stage is loaded.
    struct StageArea {
        float minX = 0, maxX = 0, minZ = 0, maxZ = 0;
    };
    std::function<std::optional<StageArea>()> currentStageArea;
    // 0 to max - 1 in random order (empty for max <= 0).
    std::vector<int> GetNotOverlapRandomArr(int max) const;

    // ---- weighted picks and drops -------------------------------------------------------------------
    // Picks an index by percent weights: with r drawn uniformly from 0 to 100 (both ends possible), the
    // first index whose running sum reaches r from below (sum before it < r <= sum up to it); the last
    // index when none does (r above the total, or exactly 0). -1, logged, for no weights at all.
    int ExportRandomValue(const std::vector<float>& probabilitys) const;
    // The stage's drops: loopCount weighted draws among its items, none_drop taking the rest of 100
    // percent (a none_drop draw is kept in the list). None for a stage the table does not hold, one without
    // rows, or a loopCount of 0.
    std::optional<std::vector<Infos::ItemID>> ExportDropItems(Infos::DropChapterDB& dropChapterDB,
                                                              int stage) const;

    // ---- object trees -------------------------------------------------------------------------------
    // Destroys every child of parent at the end of the frame.
    void DestoryChild(engine::Transform* parent) const;
    // Runs action on parent, then on every descendant, depth first.
    void RecursionTransform(engine::Transform* parent,
                            const std::function<void(engine::Transform*)>& action) const;

    // ---- formatting and kinds -----------------------------------------------------------------------
    // "02:05" for 125 seconds; minutes go past 59 ("62:05").
    std::string ConvertTime_MMSS(int second) const;
    Infos::RoboPartType ConvertMemoryChipByUseItem(Infos::UseItemType useItemType) const;
    Infos::UseItemType ConvertMemoryChipByRoboPartType(Infos::RoboPartType roboPartType) const;
    Infos::ItemID ConvertMemoryChipIdByUseItemType(Infos::UseItemType memoryType) const;

    // ---- languages (the device's, or the one given) -------------------------------------------------
    // The game's language index 0 to 18, the column of a text row; 1 (English) for languages it lacks.
    int GetSystemIdx() const;
    static int GetSystemIdx(platform::SystemLanguage language);
    // The default voice language: "ko", "ja" or "en".
    std::string GetLocalVoiceCode() const;
    static std::string GetLocalVoiceCode(platform::SystemLanguage language);
    // The two-letter ISO 639-1 code; "en" for the two Chinese scripts and Unknown.
    std::string GetLocalCode() const;
    static std::string GetLocalCode(platform::SystemLanguage language);

private:
    UtilityTool();
    // The canvas and the interface camera, found again after a scene change took the cached ones.
    engine::Transform* Canvas();
    engine::Camera* UICamera();

    std::map<Infos::ElementType, std::map<Infos::ElementType, float>> elementRatios;
    engine::Ref<engine::Transform> canvas;
    engine::Ref<engine::Camera> uiCamera;
};
