// The start scene's sign-in half: the automatic sign-in after patching, the three kinds of sign-in, the
// server's data version, the hand-over to the account start-up and the logo.
#include <charconv>

#include "engine/assets/asset_ref.h"
#include "engine/core/application.h"
#include "engine/core/log.h"
#include "engine/core/preferences.h"
#include "game/data/robo_static.h"
#include "game/framework/start_scene.h"
#include "game/text/ui_text_tool.h"
#include "game/ui/ui_popup.h"
#include "platform/device/device.h"
#include "platform/game_services/game_services.h"

namespace {

// A null object is skipped, so a control left unset on the scene template costs nothing and
// callers need no check of their own.
void Show(engine::SceneObject* object, bool shown) {
    if (object) object->SetActive(shown);
}

// "ServerVersion" as a whole number; none when it is missing or not one.
std::optional<long long> ParseVersion(const std::string& text) {
    long long value = 0;
    // The whole text has to be consumed: "12" gives 12, while "12a", " 12", "+12" and a number too
    // large for long long all give no version.
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (text.empty() || ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
    return value;
}

}  // namespace

// The settings are created on the first call and shared by every later one, so the application can
// change them through the returned reference.
StartScene::BootSettings& StartScene::Boot() {
    static BootSettings settings;
    return settings;
}

StartScene::StartScene() {
    // This is only the default continuation; assigning afterPatching before the boot hands it to
    // the patch step replaces the automatic sign-in.
    afterPatching = [this] { AutoLogin(); };
}

void StartScene::OnCreated() {
    UITextTool::Get();
}

void StartScene::BindButton(engine::SceneObject* object, void (StartScene::*operation)()) {
    if (object) BindButton(object->GetComponent<engine::Button>(), operation);
}

void StartScene::BindButton(engine::Button* button, void (StartScene::*operation)()) {
    if (button) button->onClick.AddListener([this, operation] { (this->*operation)(); });
}

// The singleton is looked up once and then kept in playerInfo; an account set on the scene
// template takes precedence over it.
Infos::PlayerInfo& StartScene::Account() {
    if (!playerInfo) playerInfo = &Infos::PlayerInfo::Get();
    return *playerInfo;
}

void StartScene::AutoLogin() {
    // Only the Google and guest paths store this value. Anything else, including a first boot with
    // nothing stored, leaves the choice to the player through the two buttons.
    const std::string loginType = engine::Preferences::GetString("LoginType");
    if (loginType == "Google") {
        OnClickGoogleLogin();
    } else if (loginType == "Guest") {
        ProgressGuestLogin();
    } else {
        Show(googleLogin.get(), true);
        Show(guestLogin.get(), true);
    }
}

void StartScene::OnClickGoogleLogin() {
    if (isLogin) return;
    // Stored before the outcome is known, so the next boot's AutoLogin takes this path again even
    // if this attempt fails.
    engine::Preferences::SetString("LoginType", "Google");
    Show(loading.get(), true);
    isLogin = true;
    const auto signIn = [this] {
        // The code is a credential: it goes to the backend and nowhere else.
        Show(loading.get(), true);
        SignInWithBackend("Google");
    };
    // With a game-services session already open there is no callback to wait for, so the backend
    // sign-in starts at once.
    if (platform::GameServices::IsAuthenticated()) {
        signIn();
        return;
    }
    // The answer may come after the scene is gone; the callback tests this reference before it
    // touches any member, including those signIn reaches through its captured this.
    engine::Ref<StartScene> self(this);
    platform::GameServices::Authenticate([self, signIn](bool success, const std::string& message) {
        if (!self) return;
        if (success) {
            signIn();
            return;
        }
        engine::Debug::LogError("Game services sign-in failed: " + message);
        // This failure does not go through the retry popup. The flag has to be cleared here, or
        // the buttons shown again below would do nothing when clicked.
        self->isLogin = false;
        Show(self->loading.get(), false);
        // The player chooses again rather than facing an empty title screen.
        Show(self->googleLogin.get(), true);
        Show(self->guestLogin.get(), true);
    });
}

void StartScene::OnClickGuestLogin() {
    if (isLogin) return;
    Show(uiGuestLogin.get(), true);
}

void StartScene::OnCancelGuestLogin() {
    Show(uiGuestLogin.get(), false);
}

void StartScene::ProgressGuestLogin() {
    // Hidden before the progress check, so the confirmation closes even when another sign-in is
    // already running. On the AutoLogin path it was not opened by a click and hiding it changes
    // nothing.
    Show(uiGuestLogin.get(), false);
    if (isLogin) return;
    engine::Preferences::SetString("LoginType", "Guest");
    Show(loading.get(), true);
    isLogin = true;
    SignInWithBackend("Guest");
}

void StartScene::OnClickLogin() {
    if (isLogin) return;
    if (!Boot().allowCustomIdSignIn) {
        engine::Debug::LogWarning("The developer sign-in is switched off in this build");
        return;
    }
    isLogin = true;
    // An id the boot has already chosen is kept; the developer id only fills an empty one.
    if (backendGameId.empty()) backendGameId = Boot().developerGameId;
    SignInWithBackend("Custom");
    engine::Preferences::SetString("ID", idField ? idField->text() : "");
}

// Sends one sign-in request of the given kind and routes its answer to OnLoginSuccess or
// OnLoginFailure. The caller sets isLogin first; this method does not check it, which lets the
// retry call it again directly.
void StartScene::SignInWithBackend(const char* loginType) {
    const std::string kind = loginType;
    engine::Ref<StartScene> self(this);
    // ShowRetry clears the flag and the overlay before the player answers, so the retry raises
    // both again. The kind is held as a string copy because the popup can outlive the caller's
    // pointer.
    const Action retry = [self, kind] {
        if (!self) return;
        self->isLogin = true;
        Show(self->loading.get(), true);
        self->SignInWithBackend(kind.c_str());
    };
    auto succeeded = [self](const backend::SignInResult& result) {
        if (self) self->OnLoginSuccess(result);
    };
    auto failed = [self, kind, retry](const backend::BackendError& error) {
        if (!self) return;
        if (kind != "Custom") engine::Debug::Log("Google Failed to login");
        self->OnLoginFailure(error, retry);
    };
    const std::shared_ptr<backend::BackendClient>& client = Boot().backendClient;
    // A missing client is reported as an ordinary failure, so the player gets the same popup, and
    // a retry succeeds in getting further once a client has been set.
    if (!client) {
        failed(backend::BackendError{"TransportError", "no backend is open", 0});
        return;
    }
    // The credential is read here rather than captured, so each retry asks for the code again
    // instead of resending the earlier one.
    if (kind == "Google") {
        client->SignInWithPlatform(platform::GameServices::GetServerAuthCode(), true, succeeded, failed);
    } else if (kind == "Guest") {
        client->SignInWithDeviceId(platform::Device::UniqueIdentifier(), true, succeeded, failed);
    } else {
        client->SignInWithCustomId(idField ? idField->text() : "", true, succeeded, failed);
    }
}

void StartScene::OnLoginFailure(const backend::BackendError& error, Action retry) {
    engine::Debug::LogWarning("Something went wrong with the sign-in or the account's start-up");
    engine::Debug::LogError(error.ErrorReport());
    ShowRetry(std::move(retry));
}

// Common end of every failed step. It returns the scene to idle before the popup opens, so a retry
// passed in must set isLogin and the overlay itself if it needs them.
void StartScene::ShowRetry(Action retry) {
    Show(loading.get(), false);
    isLogin = false;
    if (!UIPopUp::Create(LocalText(Infos::UIText::ERROR1), LocalText(Infos::UIText::ERROR2), "",
                         std::move(retry), [] { engine::Application::Quit(); }))
        engine::Debug::LogError("The retry popup could not open; the boot cannot go on");
}

void StartScene::OnLoginSuccess(const backend::SignInResult& loginResult) {
    engine::Debug::Log("Signed in: " + loginResult.PlayerId);
    signedInPlayerId = loginResult.PlayerId;
    CheckServerVersion(loginResult);
}

void StartScene::CheckServerVersion(const backend::SignInResult& loginResult) {
    engine::Ref<StartScene> self(this);
    // The sign-in result is captured by value, since the retry may run long after the response
    // that carried it. Only the version read is repeated; the player stays signed in.
    const Action retry = [self, loginResult] {
        if (!self) return;
        self->isLogin = true;
        Show(self->loading.get(), true);
        self->CheckServerVersion(loginResult);
    };
    Boot().backendClient->ReadGameData(
        {"ServerVersion"},
        [self](const backend::StringMap& data) {
            if (!self) return;
            const auto found = data.find("ServerVersion");
            const std::string value = found == data.end() ? "" : found->second;
            engine::Debug::Log("Client.version : " + std::to_string(RoboStatic::GameVersion) +
                               ", Server version :" + value);
            // Set before the versions are compared, because HideGoogleUpdate runs the same
            // continuation when the player dismisses the panel.
            self->loginAction = [self] {
                if (self) self->StartAccount();
            };
            const std::optional<long long> version = ParseVersion(value);
            if (!version)
                engine::Debug::LogError("\"ServerVersion\" is " +
                                        (found == data.end() ? "missing" : "\"" + value + "\"") +
                                        ", not a number; the client counts as current");
            // Only a newer server stops the boot: with a client at 10, a server at 11 shows the
            // panel, while 10 or 9 goes on. isLogin stays set meanwhile, until StartAccount clears
            // it.
            if (version && *version > RoboStatic::GameVersion) {
                Show(self->uiGoogleUpdate.get(), true);
                return;
            }
            self->loginAction();
        },
        [self, retry](const backend::BackendError& error) {
            if (!self) return;
            engine::Debug::LogError("ErrorTitleData");
            self->OnLoginFailure(error, retry);
        });
}

void StartScene::StartAccount() {
    Show(loading.get(), false);
    isLogin = false;
    Infos::PlayerInfo& account = Account();
    account.backendClient = Boot().backendClient;
    // The success callback holds the account and not this scene, so entering the lobby does not
    // depend on the start scene still existing.
    engine::Ref<Infos::PlayerInfo> player(&account);
    engine::Ref<StartScene> self(this);
    account.UpdateUserData(
        signedInPlayerId,
        [player] {
            if (player && player->hooks.LoadLevel) player->hooks.LoadLevel("LobbyScene", "");
        },
        [self](Action retry) {
            if (!self) return;
            // The account supplies its own retry for the step that failed; this wrapper only
            // restores the overlay and the flag before running it.
            self->ShowRetry([self, retry] {
                if (!self) return;
                Show(self->loading.get(), true);
                self->isLogin = true;
                retry();
            });
        });
}

void StartScene::OnClickGoogleUpdate() {
    engine::Debug::Log("Opening the store page");
    platform::Device::OpenURL(Boot().storeUrl);
}

void StartScene::HideGoogleUpdate() {
    Show(uiGoogleUpdate.get(), false);
    // Empty until a version read has succeeded, in which case hiding the panel does nothing more.
    if (loginAction) loginAction();
}

void StartScene::ResetLoading() {
    Show(loading.get(), false);
    if (loginButton) loginButton->interactable = true;
}

engine::Routine StartScene::LogoRoutine() {
    Show(titleCanvas.get(), false);
    Show(uiCamera.get(), false);
    Show(logoCamera.get(), true);
    Show(logoCanvas.get(), true);
    auto clip = engine::AssetRefs::Load(logoAni);
    // Without a clip the wait is zero seconds and the title replaces the logo as soon as the
    // routine resumes.
    co_await engine::WaitForSeconds(clip ? clip->length() : 0.0f);
    Show(titleCanvas.get(), true);
    Show(uiCamera.get(), true);
    Show(logoCamera.get(), false);
    Show(logoCanvas.get(), false);
}
