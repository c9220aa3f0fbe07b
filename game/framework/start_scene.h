#pragma once
// The start scene's script: the boot. It prepares the frame rate, the sound and the scene's labels, shows
// the logo, patches the bundles and loads the tables, signs the player in to the backend by the kind of
// sign-in remembered on the device, checks the server's data version and hands over to the account
// start-up, which ends in the lobby.
//
// Patch half: before anyone signs in it brings the device's asset bundles up to
// the patch server's versions. It fetches the version file "ServerAssetBundles.ver", sums the sizes of
// the bundles the bundle cache lacks in their version, asks the player to confirm that download, fetches
// every listed bundle (from the cache when it holds that version), registers each in RoboResources and
// has the account load the static tables from the bundle "local". Then it runs the continuation the boot
// handed it (the sign-in step).
//
// When the version file cannot be fetched nothing could be registered and the tables could not load, so
// instead of finishing into a broken boot the scene says so ("Connection Error") and offers to try again
// or to quit.
//
// Sign-in half: a failed backend sign-in, version read or account start-up step is never a dead end: the
// overlay goes, a popup tells the player, and OK tries that step again (cancel quits).
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "backend/client/backend_client.h"
#include "engine/animation/animation_clip.h"
#include "engine/assets/hash128.h"
#include "engine/ui/button.h"
#include "engine/ui/graphic.h"
#include "engine/ui/slider.h"
#include "engine/ui/text_input.h"
#include "game/account/player_info.h"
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

    // The sign-in: labels, buttons, the overlay, the store-update panel, the guest confirmation, the logo.
    engine::Ref<engine::Text> versionText;      // the application version and " ver"
    engine::Ref<engine::TextInput> idField;     // developer sign-in: the custom id
    engine::Ref<engine::SceneObject> loading;   // the overlay while signing in
    engine::Ref<engine::Button> loginButton;    // developer sign-in
    engine::Ref<Infos::PlayerInfo> playerInfo;  // the account singleton (PlayerInfo::Get() when not set)
    engine::Ref<engine::SceneObject> googleLogin;
    engine::Ref<engine::SceneObject> editorLogin;
    engine::Ref<engine::SceneObject> appleLogin;
    engine::Ref<engine::SceneObject> guestLogin;
    engine::Ref<engine::SceneObject> uiGoogleUpdate;  // the store-update panel
    engine::Ref<engine::Button> uiGoogleUpdate_StoreButton;
    engine::Ref<engine::Button> uiGoogleUpdate_HideButton;
    engine::AssetRef<engine::AnimationClip> logoAni;  // its length is the logo's time
    engine::Ref<engine::SceneObject> logoCamera;
    engine::Ref<engine::SceneObject> logoCanvas;
    engine::Ref<engine::SceneObject> uiCamera;
    engine::Ref<engine::SceneObject> titleCanvas;
    engine::Ref<engine::Text> updateText1;
    engine::Ref<engine::Text> updateText2;
    engine::Ref<engine::Text> updateText3;
    engine::Ref<engine::Text> updateText4;
    engine::Ref<engine::Text> updateText5;
    engine::Ref<engine::Text> appNameText;
    engine::Ref<engine::SceneObject> uiGuestLogin;  // the guest sign-in confirmation
    engine::Ref<engine::Text> uiGuestLogin_TitleText;
    engine::Ref<engine::Text> uiGuestLogin_ContentText;
    engine::Ref<engine::Text> uiGuestLogin_ConfirmText;
    engine::Ref<engine::Text> uiGuestLogin_CacelText;
    engine::Ref<engine::Button> uiGuestLogin_ConfirmButton;
    engine::Ref<engine::Button> uiGuestLogin_CancelButton;

    static void DeclareFields(engine::FieldTable<StartScene>& f);

    // What the application gives the boot before the start scene loads.
    struct BootSettings {
        std::shared_ptr<backend::BackendClient> backendClient;
        std::string gameId = "KORVANE";              // the backend's id of the game
        std::string developerGameId = "KORVANE-DEV";  // the developer sign-in's
        std::string storeUrl = "https://korvane.example/store";
        // The developer sign-in with a typed custom id; off in a shipped game.
        bool allowCustomIdSignIn = false;
    };
    static BootSettings& Boot();
    // The game id the backend client was given (step 1, or the developer sign-in's).
    inline static std::string backendGameId;

    // ---- the sign-in's state ----
    Action loginAction;  // what hiding the store-update panel continues with
    bool isLogin = false;  // a sign-in is in progress; the sign-in operations do nothing meanwhile
    std::string signedInPlayerId;

    StartScene();
    // Builds the text tables.
    void OnCreated() override;

    // Bound to the scene's controls.
    void OnClickGoogleLogin();  // sign-in with the platform's game services
    void OnClickGuestLogin();   // shows the guest confirmation unless a sign-in is in progress
    void OnCancelGuestLogin();
    void ProgressGuestLogin();  // the guest sign-in by device id
    void OnClickLogin();        // developer sign-in with the typed id
    void OnClickGoogleUpdate();  // opens the store page; nothing else changes
    void HideGoogleUpdate();     // hides the panel and goes on as a current version would
    void ResetLoading();

    // After patching: the sign-in remembered on the device ("LoginType"), or the buttons.
    void AutoLogin();
    // The version check and then the account start-up.
    void OnLoginSuccess(const backend::SignInResult& loginResult);
    // A failed step: logged; the overlay goes and the popup's OK runs retry, cancel quits.
    void OnLoginFailure(const backend::BackendError& error, Action retry);
    void ShowRetry(Action retry);
    engine::Routine LogoRoutine();

    // ---- the patch step's state ----
    std::vector<AssetBundleVersionEntry> assetBundleVersions;  // this boot's version table, in file order
    int downloadFile_Count = 0;                                // listed bundles not cached in their version
    double downloadSize = 0;  // their size in octets; after sizing, the rounded size in MB
    bool isDownload_Confirm = false;
    // The device language's index 0 to 18, for the popups' texts (no account language is known yet).
    int system_LanguageIdx = 1;

    // Run by the patch step once the tables are loaded: the boot's sign-in step.
    Action afterPatching;

    // The boot: the game id, 60 frames a second, the sound manager, the scene's labels in the device's
    // language, the game-services sign-in, the patch step with afterPatching as its continuation (the
    // automatic sign-in unless replaced), the stored options and the logo.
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
    void BindButton(engine::SceneObject* object, void (StartScene::*operation)());
    void BindButton(engine::Button* button, void (StartScene::*operation)());
    void SignInWithBackend(const char* loginType);
    void CheckServerVersion(const backend::SignInResult& loginResult);
    void StartAccount();
    Infos::PlayerInfo& Account();
    engine::Routine PatchRoutine(Action after);
    // The text in the device language.
    std::string LocalText(Infos::UIText key) const;
    Action retryAfter_;  // the continuation the failed attempt was given
};
