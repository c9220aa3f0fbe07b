// The start scene's patch step, run from the shipped scene template against a loopback patch server.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "engine/assets/bundle_cache.h"
#include "engine/assets/resources.h"
#include "engine/assets/settings.h"
#include "engine/core/application.h"
#include "engine/core/log.h"
#include "engine/core/text_format.h"
#include "engine/math/random.h"
#include "engine/net/loopback_server.h"
#include "engine/ui/interface_system.h"
#include "engine/ui/ui_raycast.h"
#include "game/account/fresh_player_info.h"
#include "game/account/player_info.h"
#include "game/framework/robo_resources.h"
#include "game/framework/start_scene.h"
#include "game/framework/start_scene_fixture.h"
#include "game/text/text_sources.h"
#include "game/text/ui_text_tool.h"
#include "platform/platform_settings.h"
#include "support/bundle_fixture.h"
#include "support/engine_fixture.h"

namespace {

namespace fs = std::filesystem;
using korvane_test::LoopbackServer;

// Starts with a slash because it is matched against the server's request lines, such as "GET
// /Korvane/...".
constexpr const char* kVersionPath = "/Korvane/Patches_0.4/ServerAssetBundles.ver";
// With an empty name this gives the folder itself, which the tests use to cut the bundle's name
// out of a request line.
std::string BundlePath(const std::string& name) {
    return "/Korvane/Patches_0.4/Android/" + name;
}

// Writes down every caption the start scene shows, once per frame after the per-frame work, which is what
// gets drawn.
class CaptionWatcher : public engine::Behaviour {
    // Has to sit on the same object as the StartScene, since it finds the scene through
    // GetComponent.
    KORVANE_COMPONENT(CaptionWatcher, engine::Behaviour)

public:
    // Null until Boot hands over its list; until then the watcher writes nothing down.
    std::vector<std::string>* captions = nullptr;
    void OnLateUpdate() override {
        const StartScene* scene = GetComponent<StartScene>();
        if (!captions || !scene || !scene->downloadText) return;
        // Compares with the last caption alone, so a text that comes back after another one is
        // written down again.
        if (captions->empty() || captions->back() != scene->downloadText->text)
            captions->push_back(scene->downloadText->text);
    }
};

// What one boot's patch step did, seen from the scene and the log.
struct PatchRun {
    bool finished = false;              // the continuation ran
    std::vector<std::string> captions;  // every caption shown, in order, repeats left out
    std::vector<std::string> popups;    // the confirmation's content each time it opened
    std::vector<std::string> errors;    // error lines of the log
    std::vector<std::string> lines;     // every line of the log
};

// Fixture that boots the shipped start scene against a local patch server. A test sets the
// server's replies, calls Boot, and checks the PatchRun it returns together with the bundle
// registry and the server's request log. Restart stands for closing and reopening the application:
// it resets the engine and the registry but keeps the bundle cache and the server, so one test can
// compare several starts.
class StartSceneTest : public korvane_test::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        // The registry, the texts and the player's data live outside the engine object, so what an
        // earlier test left there is cleared first.
        ResetRegistry();
        UITextTool::Release();
        korvane_test::ForgetPlayerInfo();
        engine::Random::Game().Seed(5);
        // Has to come before SetDeviceLanguage, which builds its settings from this copy.
        savedPlatform_ = platform::Settings();
        SetDeviceLanguage("English");
        // Writes the texts, the UI files and the sounds into the test's own folder; unloading then
        // makes sure they are read afresh from there.
        korvane_test::WriteStartSceneResources(folder.path() / "resources");
        engine::Resources::UnloadAll();
        sceneTemplate_ = korvane_test::StartSceneTemplate();
        // The base address has no path: the scene appends /Korvane/... itself, as the expected
        // URI_KEY in a later test shows.
        ASSERT_TRUE(engine::EngineSettings::SetPatchBaseUrl(server.Url("")));
    }
    void TearDown() override {
        ResetRegistry();
        UITextTool::Release();
        engine::Resources::UnloadAll();
        korvane_test::ForgetPlayerInfo();
        // Brings back the platform settings the test found, including the language it may have
        // changed.
        platform::Configure(savedPlatform_);
        EngineTest::TearDown();
    }

    // The bundles, their versions and the base address are static, so a second boot in the same
    // process would otherwise begin with the first one's results.
    static void ResetRegistry() {
        RoboResources::UnLoadAll();
        RoboResources::assetBundleVersions.clear();
        RoboResources::URI_KEY.clear();
    }
    void SetDeviceLanguage(const std::string& language) {
        // Starts from the saved settings and not the current ones, so repeated calls differ in the
        // language alone.
        platform::PlatformSettings settings = savedPlatform_;
        settings.language = language;
        platform::Configure(settings);
    }

    // A bundle holding one text asset, as the patch server serves it.
    static std::string BundleBytes(const std::string& name) {
        // The text carries the bundle's name, so a test that loads Note can tell which bundle it
        // came from: "bundle effect" for effect.
        return korvane_test::PackFiles({{name + "/Note.txt", "bundle " + name}});
    }
    void ServeBundles(const std::vector<std::string>& names) {
        for (const std::string& name : names) server.Set(BundlePath(name), BundleBytes(name));
    }
    // A version file listing the bundles with versions 1, 2, 3, ...
    static std::string VersionFile(const std::vector<std::string>& names, const char* lineEnd = "\n") {
        std::string text;
        for (size_t i = 0; i < names.size(); ++i) text += names[i] + " " + std::to_string(i + 1) + lineEnd;
        return text;
    }

    // Loads the start scene and runs frames until its patch step has run its continuation (or the scene
    // waits on its error popup). confirm: press OK whenever the download confirmation is open.
    PatchRun Boot(bool confirm = true, const std::function<void(StartScene&)>& whileWaiting = {}) {
        engine::Engine& engine = engine::Engine::Get();
        engine::InterfaceSystem::Install();
        engine.RegisterSceneTemplate("StartScene", sceneTemplate_);
        PatchRun run;
        // The hooks are set as soon as the scene has loaded, before the patch step can finish.
        // Setting afterPatching makes the end of the step raise a flag that the wait below looks
        // for.
        const int listener = engine.AddSceneLoadedListener([&](engine::Scene&) {
            StartScene* scene = Scene();
            if (!scene) return;
            scene->afterPatching = [&run] { run.finished = true; };
            scene->sceneObject()->AddComponent<CaptionWatcher>()->captions = &run.captions;
        });
        // Starts before the load so that the first lines of the step are in it.
        engine::LogCapture log;
        engine.LoadSceneAsync("StartScene");
        bool popupOpen = false;
        // Asked again and again while frames run; true ends the wait. It ends when the
        // continuation has run, when the error popup is open, or, with confirm off, when the
        // download confirmation is open.
        auto note = [&] {
            StartScene* scene = Scene();
            if (!scene) return false;
            const bool open = scene->uiDown_Confirm && scene->uiDown_Confirm->activeSelf();
            // Noted when the popup goes from closed to open, so one that stays up for many frames
            // counts once.
            if (open && !popupOpen) run.popups.push_back(scene->uiDown_ContentText->text);
            popupOpen = open;
            if (open) {
                if (!confirm) return true;
                scene->uiDown_ConfirmButton->Press();
            }
            // Without this check a failed fetch would use up the whole time limit, since the
            // continuation does not run in that case.
            if (scene->uiPatch_Error && scene->uiPatch_Error->activeSelf()) return true;
            return run.finished;
        };
        EXPECT_TRUE(korvane_test::RunFramesUntil(note, 60)) << "the patch step neither finished nor stopped";
        // Runs the test's action, such as pressing retry, on the waiting scene and then waits a
        // second time. The action has to close the error popup itself, or the second wait ends at
        // once.
        if (whileWaiting && Scene()) {
            whileWaiting(*Scene());
            run.finished = false;
            EXPECT_TRUE(korvane_test::RunFramesUntil(note, 60));
        }
        // The listener refers to local variables of this function, so it has to be gone before the
        // function returns.
        engine.RemoveSceneLoadedListener(listener);
        // Error lines go into both lists, so a test can look for a text at any level or check that
        // there were no errors.
        for (const engine::LogLine& line : log.Lines()) {
            run.lines.push_back(line.text);
            if (line.level == engine::LogLevel::Error) run.errors.push_back(line.text);
        }
        return run;
    }

    // Looks the scene up by name every time because a restart destroys the old one. Null until the
    // scene has loaded.
    static StartScene* Scene() {
        engine::SceneObject* object = engine::SceneObject::Find("StartScene");
        return object ? object->GetComponent<StartScene>() : nullptr;
    }
    // The next boot of the application: a fresh engine and registry, the same device (bundle cache).
    void Restart() {
        // The server's request log is not cleared here. Tests that care about one boot remember
        // its length beforehand.
        engine::Engine::Get().Reset();
        ResetRegistry();
        korvane_test::ForgetPlayerInfo();
    }
    // The requests the server got for the bundle folder and for the version file, as "GET /..." lines.
    std::vector<std::string> Requests() const { return server.requestLog(); }
    // Compares whole lines, where Matching below accepts a part of one.
    static bool Has(const std::vector<std::string>& list, const std::string& text) {
        return std::find(list.begin(), list.end(), text) != list.end();
    }
    static std::vector<std::string> Matching(const std::vector<std::string>& lines, const std::string& part) {
        std::vector<std::string> found;
        for (const std::string& line : lines)
            if (line.find(part) != std::string::npos) found.push_back(line);
        return found;
    }

    // Members are built in the order they are declared: the application's folders take their path
    // from this one, so it has to stay in front.
    korvane_test::TempFolder folder;
    korvane_test::ApplicationFoldersIn folders{folder.path()};
    LoopbackServer server;

private:
    platform::PlatformSettings savedPlatform_;
    engine::Json sceneTemplate_;
};

TEST_F(StartSceneTest, TheVersionFileDecidesWhatIsRequestedAndRegistered) {
    struct Case {
        const char* what;
        std::string versionFile;
        std::vector<std::string> registered;  // in order
        std::string error;                    // the one error naming the version file; empty: none
    };
    // Long enough to show the cut: the message quotes the first 80 of its 300 characters, followed
    // by "...".
    const std::string longName(300, 'n');
    // The cases follow a few rules. A line without exactly one space is passed over silently: "ui"
    // has none, "ui 1 " and "ui  1" have two. A bad name is reported and reading goes on. A
    // repeated name or a bad version ends the reading but keeps what came before, so "ui 1, effect
    // 2, ui 3, local 4" registers ui and effect and drops local. 4294967295 is 2^32 - 1, the
    // largest version accepted.
    const Case cases[] = {
        {"LF line ends", "ui 1\neffect 2\n", {"ui", "effect"}, ""},
        {"CR LF line ends read the same", "ui 1\r\neffect 2\r\n", {"ui", "effect"}, ""},
        {"CR alone ends a line too", "ui 1\reffect 2", {"ui", "effect"}, ""},
        {"a trailing space skips the line", "ui 1 \neffect 2\n", {"effect"}, ""},
        {"no space, two spaces and empty lines are skipped", "ui\n\nui  1\neffect 2\n", {"effect"}, ""},
        {"a name met again ends the reading",
         "ui 1\neffect 2\nui 3\nlocal 4\n",
         {"ui", "effect"},
         "ServerAssetBundles.ver: the bundle ui is listed twice; the lines after it are not read"},
        {"a bad version ends the reading",
         "ui 1\neffect x2\nlocal 3\n",
         {"ui"},
         "ServerAssetBundles.ver: the version \"x2\" of effect is not a whole number from 0 to 4294967295; "
         "the "
         "lines after it are not read"},
        {"a version above 32 bits ends the reading",
         "ui 4294967296\neffect 2\n",
         {},
         "ServerAssetBundles.ver: the version \"4294967296\" of ui is not a whole number from 0 to "
         "4294967295; "
         "the lines after it are not read"},
        {"the largest version reads", "ui 4294967295\n", {"ui"}, ""},
        {"a name that may not become an address is skipped",
         "../../etc 1\nui 2\n",
         {"ui"},
         "ServerAssetBundles.ver: \"../../etc\" is not a bundle name (lower-case letters, digits, \"_\", "
         "\"-\" "
         "and \".\"); the line is skipped"},
        {"upper case is no bundle name",
         "UI 1\neffect 2\n",
         {"effect"},
         "ServerAssetBundles.ver: \"UI\" is not a bundle name (lower-case letters, digits, \"_\", \"-\" and "
         "\".\"); the line is skipped"},
        {"a leading space leaves an empty name",
         " 1\neffect 2\n",
         {"effect"},
         "ServerAssetBundles.ver: \"\" is not a bundle name (lower-case letters, digits, \"_\", \"-\" and "
         "\".\"); the line is skipped"},
        {"a long name is quoted short",
         longName + " 1\neffect 2\n",
         {"effect"},
         "ServerAssetBundles.ver: \"" + longName.substr(0, 80) +
             "...\" is not a bundle name (lower-case letters, digits, \"_\", \"-\" and \".\"); the line is "
             "skipped"},
    };
    // local is on the server although no case registers it, so its absence from the requests comes
    // from the version file and not from a missing bundle.
    ServeBundles({"ui", "effect", "local"});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Restart();
        // Restart keeps the cache, and the cases reuse the same names and versions. Without
        // clearing it, ui 1 would be found cached in the second case and not requested.
        ASSERT_TRUE(engine::BundleCache::Clear());
        server.Set(kVersionPath, c.versionFile);
        // Marks where this case's requests begin in a log that runs through all the cases.
        const size_t before = Requests().size();
        const PatchRun run = Boot();
        EXPECT_TRUE(run.finished);
        EXPECT_EQ(RoboResources::BundleNames(), c.registered);
        // Compares the complete list, so a second message about the version file fails the case as
        // well.
        EXPECT_EQ(Matching(run.errors, "ServerAssetBundles.ver"),
                  c.error.empty() ? std::vector<std::string>{} : std::vector<std::string>{c.error});
        std::vector<std::string> fetched;
        const std::vector<std::string> log = Requests();
        for (size_t i = before; i < log.size(); ++i) {
            // Cuts off "GET " (4 characters) and the folder, leaving the bundle's name. The
            // version file lies above the Android folder and is not picked up here.
            if (log[i].starts_with("GET " + BundlePath("")))
                fetched.push_back(log[i].substr(4 + BundlePath("").size()));
            if (log[i].starts_with("HEAD ")) {
                // Not even the size of a rejected name may be asked for, so text from the version
                // file that is no bundle name does not end up in an address.
                EXPECT_TRUE(Has(c.registered, log[i].substr(5 + BundlePath("").size()))) << log[i];
            }
        }
        EXPECT_EQ(fetched, c.registered) << "each bundle requested once, in file order, and no other";
        for (const std::string& name : c.registered)
            EXPECT_TRUE(RoboResources::assetBundleVersions.count(name)) << name << " has its version";
    }
}

TEST_F(StartSceneTest, ABundleCachedInItsVersionIsNeitherSizedNorAskedForAgain) {
    ServeBundles({"ui", "effect"});
    server.Set(kVersionPath, VersionFile({"ui", "effect"}));
    const PatchRun first = Boot();
    EXPECT_TRUE(first.finished);
    EXPECT_EQ(first.popups.size(), 1u) << "the first start asks";
    // The order matters: the version file first, then the size of every uncached bundle, and the
    // downloads after that, because the popup has to show the total before anything is fetched.
    EXPECT_EQ(Requests(),
              (std::vector<std::string>{"GET " + std::string(kVersionPath), "HEAD " + BundlePath("ui"),
                                        "HEAD " + BundlePath("effect"), "GET " + BundlePath("ui"),
                                        "GET " + BundlePath("effect")}));

    Restart();
    // With confirm off, a popup would end the wait before the continuation ran. Finishing is
    // therefore already a sign that nothing was asked.
    const PatchRun second = Boot(false);
    EXPECT_TRUE(second.finished);
    EXPECT_TRUE(second.popups.empty()) << "nothing to download, nothing to confirm";
    // Five requests from the first start plus one for the version file.
    EXPECT_EQ(Requests().size(), 6u) << "only the version file again: " << testing::PrintToString(Requests());
    EXPECT_EQ(RoboResources::BundleNames(), (std::vector<std::string>{"ui", "effect"}));
    ASSERT_NE(RoboResources::Load<engine::TextAsset>("Note", "effect"), nullptr);
    EXPECT_EQ(RoboResources::Load<engine::TextAsset>("Note", "effect")->text(), "bundle effect");
    EXPECT_EQ(Matching(second.lines, "from the cache").size(), 2u) << testing::PrintToString(second.lines);

    Restart();
    // ui keeps version 1 and stays cached, while effect goes from 2 to 3 and has to be fetched
    // again.
    server.Set(kVersionPath, "ui 1\neffect 3\n");
    const PatchRun newVersion = Boot();
    EXPECT_EQ(newVersion.popups.size(), 1u) << "a new version of one bundle is sized and asked for";
    EXPECT_EQ(Requests().back(), "GET " + BundlePath("effect"));
    // Two sizes at the first start and one now, for effect.
    EXPECT_EQ(Matching(Requests(), "HEAD ").size(), 3u);
}

TEST_F(StartSceneTest, ThePopupShowsTheSumOfTheUncachedSizesInMegabytes) {
    struct Case {
        const char* what;
        std::vector<size_t> sizes;
        std::optional<std::string> shown;  // the size in the content; none: no popup
    };
    // A megabyte is 1,048,576 octets here: 1,572,864 of them make 1.5, 2,097,152 make 2 with no
    // decimals shown, and 1,000,000 make 0.9537, shown as 0.95. A total of 0 opens no popup.
    const Case cases[] = {
        {"1,048,576 + 524,288 octets", {1048576, 524288}, "1.5MB"},
        {"a whole number of MB", {2097152}, "2MB"},
        {"rounded to 2 decimals", {1000000}, "0.95MB"},
        {"a failed HEAD counts 0", {0}, std::nullopt},
    };
    int caseNumber = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Restart();
        ++caseNumber;
        std::vector<std::string> names;
        for (size_t i = 0; i < c.sizes.size(); ++i) {
            // The case number keeps the names apart. VersionFile starts at 1 every time and the
            // cache outlives Restart, so a shared name could be mistaken for a bundle seen in an
            // earlier case.
            names.push_back("case" + std::to_string(caseNumber) + "-part" + std::to_string(i));
            // Not a bundle: only its size matters here; size 0 stands for a missing file.
            if (c.sizes[i] > 0) server.Set(BundlePath(names.back()), std::string(c.sizes[i], 'x'));
        }
        server.Set(kVersionPath, VersionFile(names));
        const PatchRun run = Boot();
        if (!c.shown) {
            EXPECT_TRUE(run.popups.empty());
            continue;
        }
        ASSERT_EQ(run.popups.size(), 1u);
        // The shipped English text with the size in place of {0}.
        EXPECT_EQ(run.popups[0],
                  engine::Format(UITextTool::Get().GetUIText(Infos::UIText::DOWN_1, 1), *c.shown));
        // Checks against a literal text too, because the comparison above would also pass if the
        // shipped text had lost its place for the size.
        EXPECT_NE(run.popups[0].find("Download size: " + *c.shown), std::string::npos) << run.popups[0];
    }
}

TEST_F(StartSceneTest, ThePopupSpeaksTheDeviceLanguageAndItsCancelQuits) {
    SetDeviceLanguage("Korean");
    ServeBundles({"ui"});
    server.Set(kVersionPath, VersionFile({"ui"}));
    // Left unconfirmed, so the popup is still open when the checks below look at it.
    const PatchRun run = Boot(false);
    ASSERT_EQ(run.popups.size(), 1u);
    StartScene& scene = *Scene();
    // Korean is index 0 in the text table; the texts below are therefore read with 0.
    EXPECT_EQ(scene.system_LanguageIdx, 0);
    UITextTool& texts = UITextTool::Get();
    EXPECT_EQ(scene.uiDown_TitleText->text, texts.GetUIText(Infos::UIText::DOWN_2, 0));
    EXPECT_EQ(scene.uiDown_CacelText->text, texts.GetUIText(Infos::UIText::CANCEL, 0));
    EXPECT_EQ(scene.uiDown_ConfirmText->text, texts.GetUIText(Infos::UIText::OK, 0));
    // A literal check, so a wrong column in the text table cannot agree with itself.
    EXPECT_EQ(scene.uiDown_TitleText->text, "데이터 다운로드");
    // Where the headless run's player taps OK (the screen of a portrait phone, from its bottom-left corner).
    const std::vector<engine::SceneObject*> hits = engine::RaycastInterface({765, 740});
    ASSERT_FALSE(hits.empty());
    EXPECT_EQ(hits.front(), scene.uiDown_ConfirmButton->sceneObject()) << hits.front()->name();

    // Waiting for the player asks for nothing more.
    const size_t requests = Requests().size();
    // The condition is never met, so the frames run for the full span while the popup waits.
    korvane_test::RunFramesUntil([] { return false; }, 0.2);
    EXPECT_EQ(Requests().size(), requests);
    EXPECT_FALSE(engine::Application::quitRequested());
    scene.uiDown_CancelButton->Press();
    EXPECT_TRUE(engine::Application::quitRequested());
    // The quit request is kept outside the scene; cleared here so that it does not carry over into
    // the next test.
    engine::Application::CancelQuit();
}

TEST_F(StartSceneTest, AFailedBundleIsLoggedAndSkippedWhileTheCountGoesOn) {
    std::vector<std::string> names;
    for (int i = 0; i < 10; ++i) names.push_back("b" + std::to_string(i));
    ServeBundles(names);
    // Replaces the good reply that ServeBundles has just set for b3.
    server.Set(BundlePath("b3"), LoopbackServer::Reply{500, "broken"});
    server.Set(kVersionPath, VersionFile(names));
    const PatchRun run = Boot();
    EXPECT_TRUE(run.finished);

    std::vector<std::string> counts;
    // Keeps the part from the last "(" on, which leaves the counter whatever text stands in front
    // of it; captions without one are left out.
    for (const std::string& caption : run.captions)
        if (size_t open = caption.rfind('('); open != std::string::npos)
            counts.push_back(caption.substr(open));
    // b3 is the fourth bundle, so (4/10) is missing: a failed bundle shows no count, but the next
    // one is still number 5.
    EXPECT_EQ(counts, (std::vector<std::string>{"(1/10)", "(2/10)", "(3/10)", "(5/10)", "(6/10)", "(7/10)",
                                                "(8/10)", "(9/10)", "(10/10)"}));
    // The caption before this one is the initial text, so this is the first with a counter. Its
    // wording may be any of the four listed below.
    const std::string prefix = run.captions[1].substr(0, run.captions[1].rfind('('));
    EXPECT_TRUE(prefix == "Korvane online.." || prefix == "Systems functional.." ||
                prefix == "Comlink on-line.." || prefix == "Identifying target..")
        << prefix;
    EXPECT_EQ(run.captions.front(), "Initializing resources..");
    EXPECT_EQ(run.captions.back(), "Job finished!");

    ASSERT_EQ(Matching(run.errors, "ERROR: ").size(), 1u) << testing::PrintToString(run.errors);
    const std::string error = Matching(run.errors, "ERROR: ")[0];
    // The hash is made from the version: b3 is at index 3 and so has version 4, which gives
    // Hash128(4, 0, 0, 0).
    EXPECT_TRUE(error.ends_with(", URL: " + server.Url(BundlePath("b3")) + "(" +
                                engine::Hash128(4, 0, 0, 0).ToString() + ")"))
        << error;
    EXPECT_EQ(RoboResources::BundleNames().size(), 9u);
    EXPECT_FALSE(RoboResources::IsRegistered("b3"));
    // Loading from a bundle that is not registered gives null, so the failure stays limited to
    // what that bundle holds.
    EXPECT_EQ(RoboResources::Load<engine::TextAsset>("Note", "b3"), nullptr);
}

TEST_F(StartSceneTest, TheStepLogsItsStagesAndEndsWithTheTablesAndTheContinuation) {
    ServeBundles({"ui"});
    server.Set(kVersionPath, VersionFile({"ui"}));
    const PatchRun run = Boot();
    ASSERT_TRUE(run.finished);
    EXPECT_TRUE(Has(run.lines, "UnLoad_StartScene.UpdateKorvane"));
    EXPECT_TRUE(
        Has(run.lines, "Copy: " + server.Url(kVersionPath) + " to " +
                           (engine::Application::temporaryCachePath() / "ServerAssetBundles.ver").string() +
                           " succeed."));
    // The copy in the cache folder is still there after the step, with the server's exact text.
    EXPECT_EQ(korvane_test::ReadFile(engine::Application::temporaryCachePath() / "ServerAssetBundles.ver"),
              "ui 1\n");
    EXPECT_EQ(Matching(run.lines, "Bundle ui (1/1): ").size(), 1u) << "headless, each bundle logs its size";
    EXPECT_EQ(RoboResources::URI_KEY, server.Url("/Korvane/Patches_0.4/Android/"));
    StartScene& scene = *Scene();
    // The slider is hidden but keeps its final value of 1, so the bar was full when it
    // disappeared.
    EXPECT_FALSE(scene.downloadSlider->sceneObject()->activeSelf()) << "hidden once finished";
    EXPECT_EQ(scene.downloadSlider->value(), 1.0f);
    EXPECT_EQ(scene.downloadText->text, "Job finished!");
    // No bundle "local" here: the table load ran and says what it missed.
    EXPECT_FALSE(Matching(run.errors, "Datas/Local/RoboPartInfos: no such table").empty());
}

TEST_F(StartSceneTest, AVersionFileThatCannotBeFetchedIsShownWithATryAgain) {
    struct Case {
        const char* what;
        std::optional<LoopbackServer::Reply> reply;  // none: nothing listens at the address
    };
    // The third reply has status 200 but its body breaks off, so a good status alone must not
    // count as a fetched file.
    const Case cases[] = {
        {"not on the server", LoopbackServer::Reply{404, "not found"}},
        {"a server error", LoopbackServer::Reply{503, "busy"}},
        {"cut short", LoopbackServer::Reply{200, std::string(4000, 'a'), true}},
        {"no server", std::nullopt},
    };
    ServeBundles({"ui"});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Restart();
        if (c.reply)
            server.Set(kVersionPath, *c.reply);
        else
            ASSERT_TRUE(engine::EngineSettings::SetPatchBaseUrl(
                "http://127.0.0.1:" + std::to_string(LoopbackServer::ClosedPort())));
        const PatchRun run = Boot();
        // Boot still returns here because the open error popup ends its wait.
        EXPECT_FALSE(run.finished) << "no boot into missing tables";
        StartScene& scene = *Scene();
        ASSERT_TRUE(scene.uiPatch_Error->activeSelf());
        EXPECT_EQ(scene.uiPatch_Error_TitleText->text, "Connection Error");
        EXPECT_EQ(scene.uiPatch_Error_ContentText->text,
                  UITextTool::Get().GetUIText(Infos::UIText::ERROR2, 1));
        EXPECT_EQ(scene.uiPatch_Error_RetryText->text, "Try Again");
        EXPECT_EQ(scene.uiPatch_Error_QuitText->text, "Cancel");
        EXPECT_EQ(scene.downloadText->text, "Connection Error");
        EXPECT_FALSE(Has(run.captions, "Job finished!"));
        EXPECT_TRUE(RoboResources::BundleNames().empty());
        EXPECT_FALSE(Matching(run.errors, "could not be fetched").empty())
            << testing::PrintToString(run.errors);
        EXPECT_FALSE(Matching(run.errors, "Datas/Local").size()) << "the tables were not loaded";
        // Above all for the reply that breaks off: the part received must not stay behind as a
        // version file.
        EXPECT_FALSE(fs::exists(engine::Application::temporaryCachePath() / "ServerAssetBundles.ver"));
        // Points back at the running server, since the last case moved the address to a closed
        // port.
        ASSERT_TRUE(engine::EngineSettings::SetPatchBaseUrl(server.Url("")));
    }

    // Once the file is there, trying again goes all the way.
    Restart();
    server.Set(kVersionPath, LoopbackServer::Reply{404, "not found"});
    // The action runs once the error popup is up. It puts the file on the server before pressing
    // retry, and the popup is closed by the time Press returns, so Boot's second wait goes on to
    // the end of the step.
    const PatchRun retried = Boot(true, [&](StartScene& scene) {
        server.Set(kVersionPath, VersionFile({"ui"}));
        scene.uiPatch_Error_RetryButton->Press();
        EXPECT_FALSE(scene.uiPatch_Error->activeSelf());
    });
    EXPECT_TRUE(retried.finished);
    EXPECT_EQ(RoboResources::BundleNames(), (std::vector<std::string>{"ui"}));
    EXPECT_TRUE(Has(retried.captions, "Job finished!"));

    Restart();
    server.Set(kVersionPath, LoopbackServer::Reply{404, "not found"});
    // The result is not needed; the call serves to bring the scene to its error popup.
    Boot();
    Scene()->uiPatch_Error_QuitButton->Press();
    EXPECT_TRUE(engine::Application::quitRequested());
    engine::Application::CancelQuit();
}

// The build's own patch folder over HTTP: every bundle registers and the nineteen tables load without a
// single error; the next start asks the server for the version file only.
TEST_F(StartSceneTest, TheShippedPatchFolderRegistersEveryBundleAndLoadsTheTables) {
    server.ServeFolder(KORVANE_PATCH_DIR, "/");
    // The leading slash is cut off because joining a folder with an absolute path would drop the
    // folder.
    std::istringstream versionFile(
        korvane_test::ReadFile(fs::path(KORVANE_PATCH_DIR) / std::string(kVersionPath).substr(1)));
    std::vector<std::string> listed;
    // Takes the name up to the first space and leaves the version, which gives the names in the
    // order the registry should list them.
    for (std::string line; std::getline(versionFile, line);)
        if (!line.empty()) listed.push_back(line.substr(0, line.find(' ')));
    // Guards the comparisons below: with an empty version file they would hold without checking
    // anything.
    ASSERT_GE(listed.size(), 10u);

    const PatchRun first = Boot();
    ASSERT_TRUE(first.finished);
    EXPECT_TRUE(first.errors.empty()) << testing::PrintToString(first.errors);
    EXPECT_EQ(RoboResources::BundleNames(), listed);
    Infos::PlayerInfo& account = Infos::PlayerInfo::Get();
    // A sample of the tables, from different areas of the game; a table that failed to load would
    // also show in the error list checked above.
    EXPECT_TRUE(account.RoboPartInfos && account.ChapterInfo && account.GlobalBattleShop_Product &&
                account.HardModeStageInfo && account.BattleLevelExp);

    Restart();
    const size_t before = Requests().size();
    // Not confirming means that a popup, and so a bundle missing from the cache, would keep the
    // step from finishing.
    const PatchRun second = Boot(false);
    ASSERT_TRUE(second.finished);
    EXPECT_TRUE(second.errors.empty()) << testing::PrintToString(second.errors);
    EXPECT_TRUE(second.popups.empty());
    const std::vector<std::string> requests = Requests();
    // Compares just the requests made since the restart, and the whole list of them, so a stray
    // size request would fail the test too.
    EXPECT_EQ(std::vector<std::string>(requests.begin() + static_cast<long>(before), requests.end()),
              (std::vector<std::string>{"GET " + std::string(kVersionPath)}));
    EXPECT_EQ(RoboResources::BundleNames(), listed);
}

}  // namespace
