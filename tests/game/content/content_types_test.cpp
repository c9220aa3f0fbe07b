// Every type the shipped content names resolves in the type registry: each component of every template
// and scene (objects and their children), and each record's type, under content/bundles and
// content/builtin. A failure names the file, the place and the type.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "engine/assets/asset.h"
#include "engine/assets/asset_files.h"
#include "engine/core/component.h"
#include "engine/core/type_registry.h"
#include "game/content/content_fixture.h"

namespace korvane_test {
namespace {

namespace fs = std::filesystem;
using engine::AssetKind;
using engine::Json;
using engine::TypeRegistry;

// Walks one object and its children depth first, stretching the path by a name at each level, so a
// fault in a child of Root in a.json is reported as a.json/Root/Child. An object with no name
// shows as Object. A value that is not a JSON object ends the walk there without a failure.
void CheckObject(const Json& object, const std::string& where) {
    if (!object.is_object()) return;
    const std::string here = where + "/" + object.value("name", "Object");
    if (object.contains("components") && object["components"].is_array())
        for (const Json& component : object["components"]) {
            // A component that is not an object, or that has no type, is looked up under the empty
            // name instead of being skipped, so it cannot slip past the check.
            const std::string type = component.is_object() ? component.value("type", "") : "";
            // EXPECT and not ASSERT, so one run goes on to list every unregistered type instead of
            // stopping at the first.
            EXPECT_NE(TypeRegistry::Get().Find(type, engine::Component::StaticType()), nullptr)
                << here << ": component type \"" << type << "\" is not registered";
        }
    if (object.contains("children") && object["children"].is_array())
        for (const Json& child : object["children"]) CheckObject(child, here);
}

TEST(ContentTypesTest, EveryTypeTheContentNamesIsRegistered) {
    int checked = 0;
    for (const char* folder : {"bundles", "builtin"})
        for (const auto& entry : fs::recursive_directory_iterator(ContentRoot() / folder)) {
            if (!entry.is_regular_file()) continue;
            const AssetKind kind = engine::AssetKindOf(entry.path().filename().string());
            // The kind is judged from the file name alone, so files of other kinds are passed over
            // without being parsed.
            if (kind != AssetKind::Template && kind != AssetKind::Scene && kind != AssetKind::Record) continue;
            const std::string file = fs::relative(entry.path(), ContentRoot()).string();
            const Json json = ReadJsonFile(entry.path());
            // Counted so that the check at the end can tell a clean run from one that found no
            // files to look at.
            ++checked;
            if (kind == AssetKind::Template) CheckObject(json, file);
            if (kind == AssetKind::Scene && json.contains("objects"))
                for (const Json& object : json["objects"]) CheckObject(object, file);
            if (kind == AssetKind::Record) {
                const std::string type = json.value("record", "");
                // Records are looked up against DataAsset where components use Component, so each
                // name is sought under the base its use calls for.
                EXPECT_NE(TypeRegistry::Get().Find(type, engine::DataAsset::StaticType()), nullptr)
                    << file << ": record type \"" << type << "\" is not registered";
            }
        }
    EXPECT_GT(checked, 0) << "no content found under " << ContentRoot();
}

// The shipped records load as their registered types, with the fields the game reads.
TEST(ContentTypesTest, ATableRecordLoadsAsItsRegisteredType) {
    const fs::path file = ContentRoot() / "bundles" / "local" / "Datas" / "Local" / "ChapterInfo.json";
    // Must exist before the load, since the final check counts the errors logged while the record
    // is read.
    engine::LogCapture log;
    auto asset = engine::DataAsset::FromJson(ReadJsonFile(file), file.filename().string());
    ASSERT_NE(asset, nullptr);
    EXPECT_EQ(asset->type().name, "ChapterInfo");
    // The type name and the C++ class are checked separately: the name shows what the registry
    // chose, the cast that the object really is that class and its chapters can be read.
    auto* table = dynamic_cast<Infos::ChapterInfo*>(asset.get());
    ASSERT_NE(table, nullptr);
    EXPECT_FALSE(table->chapters.empty());
    EXPECT_EQ(log.Count(engine::LogLevel::Error), 0);
}

}  // namespace
}  // namespace korvane_test
