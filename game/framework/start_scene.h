#pragma once
// The start scene's script, patch half: before anyone signs in it brings the device's asset bundles up to
// the patch server's versions. It fetches the version file "ServerAssetBundles.ver", sums the sizes of
// the bundles the bundle cache lacks in their version, asks the player to confirm that download, fetches
// every listed bundle (from the cache when it holds that version), registers each in RoboResources and
// has the account load the static tables from the bundle "local". Then it runs the continuation the boot
// handed it (the sign-in step).
//
// When the version file cannot be fetched nothing could be registered and the tables could not load, so
// instead of finishing into a broken boot the scene says so ("Connection Error") and offers to try again
// or to quit.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/assets/hash128.h"
#include "engine/ui/button.h"
#include "engine/ui/graphic.h"
#include "engine/ui/slider.h"
#include "game/framework/base_scene.h"
#include "game/text/text_enums.h"

class StartScene : public Base::Scene {
    KORVANE_COMPONENT(StartScene, Base::Scene)

public:
    using Action = std::function<void()>;

    // One row of the version table.
    struct AssetBundleVersionEntry {
        std::string BundleName;  // as written in the file
        engine::Hash128 Version;
    };

    // ---- set on the scene template ----
    engine::Ref<engine::Slider> downloadSlider;  // progress, hidden until the patch step starts
    engine::Ref<engine::Text> downloadText;      // progress caption
    // The download confirmation and its four texts, with its two buttons.
    engine::Ref<engine::SceneObject> uiDown_Confirm;
    engine::Ref<engine::Text> uiDown_TitleText;
    engine::Ref<engine::Text> uiDown_ContentText;
    engine::Ref<engine::Text> uiDown_CacelText;
    engine::Ref<engine::Text> uiDown_ConfirmText;
    engine::Ref<engine::Button> uiDown_ConfirmButton;
    engine::Ref<engine::Button> uiDown_CancelButton;
    // Shown when the version file cannot be fetched: what went wrong, try again, or quit.
    engine::Ref<engine::SceneObject> uiPatch_Error;
    engine::Ref<engine::Text> uiPatch_Error_TitleText;
    engine::Ref<engine::Text> uiPatch_Error_ContentText;
    engine::Ref<engine::Text> uiPatch_Error_RetryText;
    engine::Ref<engine::Text> uiPatch_Error_QuitText;
    engine::Ref<engine::Button> uiPatch_Error_RetryButton;
    engine::Ref<engine::Button> uiPatch_Error_QuitButton;

    static void DeclareFields(engine::FieldTable<StartScene>& f);

    // ---- the patch step's state ----
    std::vector<AssetBundleVersionEntry> assetBundleVersions;  // this boot's version table, in file order
    int downloadFile_Count = 0;                                // listed bundles not cached in their version
    double downloadSize = 0;  // their size in octets; after sizing, the rounded size in MB
    bool isDownload_Confirm = false;
    // The device language's index 0 to 18, for the popups' texts (no account language is known yet).
    int system_LanguageIdx = 1;

    // Run by the patch step once the tables are loaded: the boot's sign-in step.
    Action afterPatching;

    // The boot: takes the device's language, hides the progress bar and the popups, binds the popups'
    // buttons and starts the patch step with afterPatching as its continuation.
    void OnStart() override;

    // Logs "UnLoad_StartScene.UpdateKorvane" and calls InitializePatches(after).
    void UpdateKorvane(Action after);
    // Shows the progress bar at 0 with "Initializing resources..", then fetches and reads the version file
    // and starts UpdateRoutin(after); when the file cannot be fetched it shows the error popup instead.
    void InitializePatches(Action after);
    // Fetches web_file with a GET and writes the body to local_file (deleted first when is_overwrite);
    // succeeded tells whether it was written. Failures are logged with the request's error text.
    engine::Routine DownloadFile(std::string web_file, std::filesystem::path local_file, bool is_overwrite,
                                 bool& succeeded);
    // The second half: sizing, the confirmation, the downloads and registration, "Job finished!", the
    // table load and after.
    engine::Routine UpdateRoutin(Action after);

    void Active_Download_Confirm_Popup(double size);
    void OnConfirm_Download();  // hides the popup; the downloads start
    void OnCancel_Download();   // quits the application
    void OnRetry_Patch();       // hides the error popup and starts the patch step again
    void OnQuit_Patch();        // quits the application

    // Fills both version tables (this scene's and RoboResources') from the version file's text. Lines are
    // split at CR and LF; a line is used only when splitting it at every space gives exactly two parts. A
    // name that may not become an address or a file name is logged and skipped; a bad version number or a
    // name met again is logged and ends the reading, the lines before it kept.
    void ReadVersionFile(std::string_view text);

    // The patch server's addresses below the base address in use (EngineSettings::PatchBaseUrl).
    static std::string VersionFileUrl();
    static std::string BundleFolderUrl();
    // Where the version file is kept on the device, replaced on every boot.
    static std::filesystem::path LocalVersionFile();
    // Octets to MB (1,048,576 octets), rounded to 2 decimals, a tie going to the even last digit.
    static double ToMegabytes(double octets);
    // The size as the popup shows it: the shortest decimal form followed by "MB" ("1.5MB", "12MB").
    static std::string SizeText(double megabytes);

private:
    engine::Routine PatchRoutine(Action after);
    // The text in the device language.
    std::string LocalText(Infos::UIText key) const;
    Action retryAfter_;  // the continuation the failed attempt was given
};
