/*
 * Runs the start screen from first frame to the end of patching: it prepares labels and buttons,
 * fetches a list of asset bundles with their versions, downloads or takes from the cache each
 * listed bundle, and registers those that arrive. OnStart begins a chain of routines in which
 * PatchRoutine fetches and reads the list and UpdateRoutin measures the download, waits for the
 * player's consent and then loads. The list in assetBundleVersions is what links the two. The
 * caller's callback is handed along the whole chain and runs only at its end; when the list cannot
 * be fetched, it is parked in retryAfter_ until the player tries again.
 */
#include "game/framework/start_scene.h"

#include <charconv>
#include <cmath>
#include <fstream>
#include <iterator>
#include <memory>
#include <system_error>

#include "engine/assets/bundle_cache.h"
#include "engine/assets/settings.h"
#include "engine/core/application.h"
#include "engine/core/log.h"
#include "engine/core/text_format.h"
#include "engine/math/random.h"
#include "engine/net/http.h"
#include "game/account/player_info.h"
#include "game/data/cell_forms.h"
#include "game/framework/robo_resources.h"
#include "game/framework/sound_manager.h"
#include "game/framework/utility_tool.h"
#include "game/shop/ui_option.h"
#include "game/text/ui_text_tool.h"
#include "platform/device/device.h"
#include "platform/game_services/game_services.h"

namespace {

// The slashes at both ends let the addresses be built by plain joining, so the base address in
// front is expected to end without one.
constexpr std::string_view kPatchFolder = "/Korvane/Patches_0.4/";
constexpr std::string_view kVersionFileName = "ServerAssetBundles.ver";

// Accepts a number only when it fills the whole text: "12" gives 12, while "", "12a", " 12" and a
// value too large for T give nullopt. A minus sign is accepted only for signed types.
template <class T>
std::optional<T> ParseWhole(std::string_view text) {
    T value{};
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (ec != std::errc() || end != text.data() + text.size() || text.empty()) return std::nullopt;
    return value;
}

// A piece of the downloaded file as a log line quotes it: at most 80 characters.
std::string Quoted(std::string_view text) {
    // A text of 81 characters keeps its first 80 and ends in three dots, so a damaged file cannot
    // flood the log.
    return "\"" + std::string(text.substr(0, 80)) + (text.size() > 80 ? "...\"" : "\"");
}

// A null object is passed over, so OnStart and the routines can run in a scene that leaves some
// references unset.
void Show(engine::SceneObject* object, bool shown) {
    if (object) object->SetActive(shown);
}

void SetText(engine::Text* text, std::string value) {
    if (text) text->text = std::move(value);
}

}  // namespace

// Each string repeats its member's spelling, uiDown_CacelText included. Renaming a member does not
// change the registered name unless the string is changed with it.
void StartScene::DeclareFields(engine::FieldTable<StartScene>& f) {
    f.Add("downloadSlider", &StartScene::downloadSlider)
        .Add("downloadText", &StartScene::downloadText)
        .Add("uiDown_Confirm", &StartScene::uiDown_Confirm)
        .Add("uiDown_TitleText", &StartScene::uiDown_TitleText)
        .Add("uiDown_ContentText", &StartScene::uiDown_ContentText)
        .Add("uiDown_CacelText", &StartScene::uiDown_CacelText)
        .Add("uiDown_ConfirmText", &StartScene::uiDown_ConfirmText)
        .Add("uiDown_ConfirmButton", &StartScene::uiDown_ConfirmButton)
        .Add("uiDown_CancelButton", &StartScene::uiDown_CancelButton)
        .Add("uiPatch_Error", &StartScene::uiPatch_Error)
        .Add("uiPatch_Error_TitleText", &StartScene::uiPatch_Error_TitleText)
        .Add("uiPatch_Error_ContentText", &StartScene::uiPatch_Error_ContentText)
        .Add("uiPatch_Error_RetryText", &StartScene::uiPatch_Error_RetryText)
        .Add("uiPatch_Error_QuitText", &StartScene::uiPatch_Error_QuitText)
        .Add("uiPatch_Error_RetryButton", &StartScene::uiPatch_Error_RetryButton)
        .Add("uiPatch_Error_QuitButton", &StartScene::uiPatch_Error_QuitButton)
        .Add("versionText", &StartScene::versionText)
        .Add("idField", &StartScene::idField)
        .Add("loading", &StartScene::loading)
        .Add("loginButton", &StartScene::loginButton)
        .Add("playerInfo", &StartScene::playerInfo)
        .Add("googleLogin", &StartScene::googleLogin)
        .Add("editorLogin", &StartScene::editorLogin)
        .Add("appleLogin", &StartScene::appleLogin)
        .Add("guestLogin", &StartScene::guestLogin)
        .Add("uiGoogleUpdate", &StartScene::uiGoogleUpdate)
        .Add("uiGoogleUpdate_StoreButton", &StartScene::uiGoogleUpdate_StoreButton)
        .Add("uiGoogleUpdate_HideButton", &StartScene::uiGoogleUpdate_HideButton)
        .Add("logoAni", &StartScene::logoAni)
        .Add("logoCamera", &StartScene::logoCamera)
        .Add("logoCanvas", &StartScene::logoCanvas)
        .Add("uiCamera", &StartScene::uiCamera)
        .Add("titleCanvas", &StartScene::titleCanvas)
        .Add("updateText1", &StartScene::updateText1)
        .Add("updateText2", &StartScene::updateText2)
        .Add("updateText3", &StartScene::updateText3)
        .Add("updateText4", &StartScene::updateText4)
        .Add("updateText5", &StartScene::updateText5)
        .Add("appNameText", &StartScene::appNameText)
        .Add("uiGuestLogin", &StartScene::uiGuestLogin)
        .Add("uiGuestLogin_TitleText", &StartScene::uiGuestLogin_TitleText)
        .Add("uiGuestLogin_ContentText", &StartScene::uiGuestLogin_ContentText)
        .Add("uiGuestLogin_ConfirmText", &StartScene::uiGuestLogin_ConfirmText)
        .Add("uiGuestLogin_CacelText", &StartScene::uiGuestLogin_CacelText)
        .Add("uiGuestLogin_ConfirmButton", &StartScene::uiGuestLogin_ConfirmButton)
        .Add("uiGuestLogin_CancelButton", &StartScene::uiGuestLogin_CancelButton);
}

std::string StartScene::VersionFileUrl() {
    return engine::EngineSettings::PatchBaseUrl() + std::string(kPatchFolder) + std::string(kVersionFileName);
}

// Ends in a slash because UpdateRoutin appends the bundle name directly.
std::string StartScene::BundleFolderUrl() {
    return engine::EngineSettings::PatchBaseUrl() + std::string(kPatchFolder) + "Android/";
}

// PatchRoutine uses this path both as the download target and for reading the list back, so the
// two cannot drift apart.
std::filesystem::path StartScene::LocalVersionFile() {
    return engine::Application::temporaryCachePath() / kVersionFileName;
}

// Gives megabytes of 1024 * 1024 octets with two decimals: 5000000 octets are 4.768, times 100 and
// rounded 477, so 4.77. The tie 131072 octets (0.125) becomes 0.12, and 5000 octets become 0.
double StartScene::ToMegabytes(double octets) {
    // nearbyint rounds a tie to the even neighbour in the default rounding mode.
    return std::nearbyint(octets / 1024 / 1024 * 100) / 100;
}

std::string StartScene::SizeText(double megabytes) {
    char buffer[64];
    const auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, megabytes);
    return std::string(buffer, ec == std::errc() ? end : buffer) + "MB";
}

// Depends on system_LanguageIdx, so it gives the device's language only after OnStart has set that
// index.
std::string StartScene::LocalText(Infos::UIText key) const {
    return UITextTool::Get().GetUIText(key, system_LanguageIdx);
}

void StartScene::OnStart() {
    // Steps 1 to 3: the backend's game id, the frame rate, the sound manager.
    backendGameId = Boot().gameId;
    engine::Application::SetTargetFrameRate(60);
    // Called for its effect, not its result. The manager sets its volumes when it is made, so it
    // has to exist before the stored options are applied further down, or they would be
    // overwritten.
    Managers::SoundManager::GetManager();
    // Steps 4 to 7: everything hidden that waits for its moment, the labels in the device's language.
    for (engine::SceneObject* hidden : {googleLogin.get(), editorLogin.get(), appleLogin.get(), guestLogin.get()})
        Show(hidden, false);
    if (downloadSlider) Show(downloadSlider->sceneObject(), false);
    Show(uiDown_Confirm.get(), false);
    Show(uiPatch_Error.get(), false);
    Show(uiGoogleUpdate.get(), false);
    Show(uiGuestLogin.get(), false);
    Show(loading.get(), false);
    SetText(versionText.get(), platform::Device::ApplicationVersion() + " ver");
    // Has to come before the first LocalText call, since each label below is looked up with this
    // index.
    system_LanguageIdx = UtilityTool::GetSystemIdx(platform::Device::Language());
    SetText(updateText1.get(), LocalText(Infos::UIText::UPDATE_1));
    SetText(updateText2.get(), LocalText(Infos::UIText::UPDATE_2));
    SetText(updateText3.get(), LocalText(Infos::UIText::UPDATE_3));
    SetText(updateText4.get(), LocalText(Infos::UIText::OK));
    SetText(updateText5.get(), LocalText(Infos::UIText::CANCEL));
    SetText(appNameText.get(), LocalText(Infos::UIText::APPNAME));
    SetText(uiGuestLogin_TitleText.get(), "LOGIN");
    SetText(uiGuestLogin_ContentText.get(), LocalText(Infos::UIText::LOGIN_1));
    SetText(uiGuestLogin_ConfirmText.get(), LocalText(Infos::UIText::OK));
    SetText(uiGuestLogin_CacelText.get(), LocalText(Infos::UIText::CANCEL));
    // These lambdas hold a plain pointer to this component, which therefore has to outlive any
    // click that can reach them.
    if (uiDown_ConfirmButton) uiDown_ConfirmButton->onClick.AddListener([this] { OnConfirm_Download(); });
    if (uiDown_CancelButton) uiDown_CancelButton->onClick.AddListener([this] { OnCancel_Download(); });
    if (uiPatch_Error_RetryButton)
        uiPatch_Error_RetryButton->onClick.AddListener([this] { OnRetry_Patch(); });
    if (uiPatch_Error_QuitButton) uiPatch_Error_QuitButton->onClick.AddListener([this] { OnQuit_Patch(); });
    BindButton(googleLogin.get(), &StartScene::OnClickGoogleLogin);
    BindButton(guestLogin.get(), &StartScene::OnClickGuestLogin);
    BindButton(loginButton.get(), &StartScene::OnClickLogin);
    BindButton(uiGuestLogin_ConfirmButton.get(), &StartScene::ProgressGuestLogin);
    BindButton(uiGuestLogin_CancelButton.get(), &StartScene::OnCancelGuestLogin);
    BindButton(uiGoogleUpdate_StoreButton.get(), &StartScene::OnClickGoogleUpdate);
    BindButton(uiGoogleUpdate_HideButton.get(), &StartScene::HideGoogleUpdate);
    // Step 8: the game-services sign-in, then the patch step, which reads the version file at once.
    platform::GameServices::Initialize({true, false, {"profile"}});
    platform::GameServices::SetDebugLog(true);
    platform::GameServices::Activate();
    // Returns as soon as the patch routine is waiting for the network; the callback runs much
    // later, when UpdateRoutin ends.
    UpdateKorvane(afterPatching);
    // Steps 9 and 10: the stored options, and the logo beside the patch routine.
    Shop::UIOption::InitSet();
    StartRoutine(LogoRoutine(), "LogoRoutine");
}

void StartScene::UpdateKorvane(Action after) {
    engine::Debug::Log("UnLoad_StartScene.UpdateKorvane");
    InitializePatches(std::move(after));
}

// The common entry for the first attempt and for a retry, so it puts the slider and its text back
// to their starting state before launching the routine.
void StartScene::InitializePatches(Action after) {
    if (downloadSlider) {
        Show(downloadSlider->sceneObject(), true);
        downloadSlider->SetValue(0);
    }
    SetText(downloadText.get(), "Initializing resources..");
    StartRoutine(PatchRoutine(std::move(after)), "InitializePatches");
}

engine::Routine StartScene::PatchRoutine(Action after) {
    bool fetched = false;
    // The flag lives in this routine's frame, which stays alive while it waits here, so the
    // reference remains valid. Overwriting removes the previous list first; a failed download can
    // thus never lead to an old list being read.
    co_await DownloadFile(VersionFileUrl(), LocalVersionFile(), true, fetched);
    if (!fetched) {
        // Nothing can be registered and the tables cannot load: the player is told and may try again.
        engine::Debug::LogError(
            "The bundle version file could not be fetched; waiting for the player to try again");
        // This routine ends below, so the callback is moved to a member, where OnRetry_Patch picks
        // it up.
        retryAfter_ = std::move(after);
        if (downloadSlider) Show(downloadSlider->sceneObject(), false);
        SetText(downloadText.get(), LocalText(Infos::UIText::ERROR1));
        SetText(uiPatch_Error_TitleText.get(), LocalText(Infos::UIText::ERROR1));
        SetText(uiPatch_Error_ContentText.get(), LocalText(Infos::UIText::ERROR2));
        SetText(uiPatch_Error_RetryText.get(), LocalText(Infos::UIText::TRY));
        SetText(uiPatch_Error_QuitText.get(), LocalText(Infos::UIText::CANCEL));
        Show(uiPatch_Error.get(), true);
        co_return;
    }
    // Binary mode keeps the line ends as sent; ReadVersionFile handles CR and LF itself.
    std::ifstream in(LocalVersionFile(), std::ios::binary);
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    ReadVersionFile(text);
    StartRoutine(UpdateRoutin(std::move(after)), "UpdateRoutin");
}

// Turns lines of the form "name version" into entries: "maps 7" becomes the name maps with the
// hash (7, 0, 0, 0). A bad name costs only its own line, but a bad version or a repeated name ends
// the reading. Entries stored before that point stay, and PatchRoutine goes on with them. The list
// is not cleared first; within this flow a retry is offered only when nothing has been read yet.
void StartScene::ReadVersionFile(std::string_view text) {
    std::vector<std::string_view> lines;  // split at CR and at LF alike
    for (std::string_view piece : Infos::Split(text, '\n'))
        for (std::string_view line : Infos::Split(piece, '\r')) lines.push_back(line);
    for (std::string_view line : lines) {
        const std::vector<std::string_view> parts = Infos::Split(line, ' ');
        // Blank pieces, such as those between CR and LF, fall out here without a log line.
        if (parts.size() != 2) continue;
        const std::string name(parts[0]);
        if (!engine::IsSafeBundleName(name)) {
            // The name becomes part of an address and of a cache file's name.
            engine::Debug::LogError(
                std::string(kVersionFileName) + ": " + Quoted(name) +
                " is not a bundle name (lower-case letters, digits, \"_\", \"-\" and \".\"); "
                "the line is skipped");
            continue;
        }
        // Values such as "-1", "7a" and "4294967296" all fail here.
        const std::optional<uint32_t> version = ParseWhole<uint32_t>(parts[1]);
        if (!version) {
            engine::Debug::LogError(
                std::string(kVersionFileName) + ": the version " + Quoted(parts[1]) + " of " + name +
                " is not a whole number from 0 to 4294967295; the lines after it are not read");
            return;
        }
        // The first listing of a name wins, because a second one stops the reading before anything
        // is stored.
        for (const AssetBundleVersionEntry& entry : assetBundleVersions)
            if (entry.BundleName == name) {
                engine::Debug::LogError(std::string(kVersionFileName) + ": the bundle " + name +
                                        " is listed twice; the lines after it are not read");
                return;
            }
        // The version fills the first word and the rest stay zero. This hash is what the bundle
        // cache is asked for, so changed content needs a new number in the list to be told apart
        // from a cached copy.
        const engine::Hash128 hash(*version, 0, 0, 0);
        // Stored twice: the vector keeps the file's order for the loops in UpdateRoutin, the map
        // in RoboResources allows a lookup by name.
        assetBundleVersions.push_back({name, hash});
        RoboResources::assetBundleVersions[name] = hash;
    }
}

// The address and path are taken by value because the routine outlives the call that starts it.
// The flag is a reference, so the caller must keep it alive until the routine ends.
engine::Routine StartScene::DownloadFile(std::string web_file, std::filesystem::path local_file,
                                         bool is_overwrite, bool& succeeded) {
    // Cleared first so that each early exit below reports failure; only the last line sets it.
    succeeded = false;
    std::error_code ignored;
    // The error code keeps the call from throwing, and a missing file is no error. Without
    // is_overwrite an old file survives a failed request, yet a successful one still replaces it.
    if (is_overwrite) std::filesystem::remove(local_file, ignored);
    auto request = engine::HttpRequest::Get(web_file);
    co_await request;
    if (!request->succeeded()) {
        engine::Debug::LogError(request->error() + " (" + web_file + ")");
        co_return;
    }
    if (local_file.has_parent_path()) std::filesystem::create_directories(local_file.parent_path(), ignored);
    std::ofstream out(local_file, std::ios::binary | std::ios::trunc);
    out.write(request->body().data(), static_cast<std::streamsize>(request->body().size()));
    // Closing flushes the buffer, so the check has to follow it: a full disk may show only now. A
    // file that could not be opened is caught by the same check.
    out.close();
    if (!out) {
        engine::Debug::LogError("Cannot write " + local_file.string());
        // Removes what may be a partial file so that it is not taken for a complete one.
        std::filesystem::remove(local_file, ignored);
        co_return;
    }
    engine::Debug::Log(engine::Format("Copy: {0} to {1} succeed.", web_file, local_file.string()));
    succeeded = true;
}

// Goes over the list twice: first to add up the size of what is not cached, then to fetch every
// bundle, cached or not, and register it. The player's consent is awaited in between, before any
// bundle is downloaded.
engine::Routine StartScene::UpdateRoutin(Action after) {
    static const char* const kPrefixes[] = {"Korvane online..", "Systems functional..", "Comlink on-line..",
                                            "Identifying target.."};
    // Drawn once per run, so the progress text changes only in its numbers. The bound 4 has to
    // match the number of prefixes.
    const std::string prefix = kPrefixes[engine::Random::Game().Range(0, 4)];
    int downloadCount = 0;
    // Set before both loops, which build their addresses from it; the cache check and the later
    // fetch must use the same address and version.
    RoboResources::URI_KEY = BundleFolderUrl();

    for (const AssetBundleVersionEntry& entry : assetBundleVersions) {
        const std::string address = RoboResources::URI_KEY + entry.BundleName;
        if (engine::BundleCache::IsVersionCached(address, entry.Version)) continue;
        ++downloadFile_Count;
        // Asks for the headers alone, so the size is known without transferring the bundle.
        auto head = engine::HttpRequest::Head(address);
        co_await head;
        // A failed request, or an answer without a length, adds nothing.
        if (!head->succeeded()) continue;
        if (auto length = head->GetResponseHeader("Content-Length"))
            if (auto octets = ParseWhole<int64_t>(*length)) downloadSize += static_cast<double>(*octets);
    }

    // With everything cached, or with no size reported by the server, there is no question and
    // loading starts at once.
    if (downloadFile_Count > 0 && downloadSize > 0) {
        // From here on downloadSize holds megabytes, no longer octets.
        downloadSize = ToMegabytes(downloadSize);
        // The loop below then checks once per frame for the flag set by OnConfirm_Download;
        // cancelling quits the application instead.
        Active_Download_Confirm_Popup(downloadSize);
        while (!isDownload_Confirm) co_await engine::WaitForEndOfFrame();
    }

    const int entries = static_cast<int>(assetBundleVersions.size());
    int registered = 0;
    for (const AssetBundleVersionEntry& entry : assetBundleVersions) {
        // Counts attempts, not successes, so a failed bundle still moves the numbering on: if the
        // second of four fails, the text goes from (1/4) to (3/4).
        ++downloadCount;
        const std::string address = RoboResources::URI_KEY + entry.BundleName;
        auto request = engine::BundleCache::Fetch(address, entry.Version);
        co_await request;
        if (!request->succeeded()) {
            engine::Debug::LogError(engine::Format("ERROR: {0}, URL: {1}({2})", request->error(), address,
                                                   entry.Version.ToString()));
            // One failed bundle does not stop the others, and the callback still runs at the end.
            // The closing log line shows the gap between registered and listed bundles.
            continue;
        }
        std::error_code ec;
        // The size is only for the log; with the error code a missing file is logged as 0 octets
        // instead of throwing.
        const auto octets =
            std::filesystem::file_size(engine::BundleCache::PathFor(address, entry.Version), ec);
        engine::Debug::Log(engine::Format("Bundle {0} ({1}/{2}): {3} octets, {4}", entry.BundleName,
                                          downloadCount, entries,
                                          ec ? 0ull : static_cast<unsigned long long>(octets),
                                          request->fromCache() ? "from the cache" : "downloaded"));
        if (downloadSlider) {
            Show(downloadSlider->sceneObject(), true);
            // The share of the whole list, cached bundles included: the second of four gives 0.5.
            // An empty list never gets here, so entries is not zero.
            downloadSlider->SetValue(static_cast<float>(downloadCount) / static_cast<float>(entries));
        }
        SetText(downloadText.get(), prefix + engine::Format("({0}/{1})", downloadCount, entries));
        RoboResources::SetBundle(entry.BundleName, request->TakeBundle());
        ++registered;
        // The bundle has been handed over, so the request is released before the wait rather than
        // held through it.
        request.reset();
        // Gives the screen a frame to show the new progress, which matters when cached bundles
        // follow each other quickly.
        co_await engine::WaitForEndOfFrame();
    }

    // Fills the bar even if the last bundle failed or the list was empty.
    if (downloadSlider) downloadSlider->SetValue(1);
    SetText(downloadText.get(), "Job finished!");
    // Leaves the finished text readable for a second before the slider goes.
    co_await engine::WaitForSeconds(1);
    if (downloadSlider) Show(downloadSlider->sceneObject(), false);
    // Done before the callback, so that code finds the local player data already loaded.
    Infos::PlayerInfo::Get().LoadLocalFile();
    engine::Debug::Log(engine::Format("Patching done: {0} of {1} bundles registered", registered, entries));
    if (after) after();
}

// Expects megabytes, already rounded. The size text takes the {0} place in the translated
// sentence, for example as "4.77MB".
void StartScene::Active_Download_Confirm_Popup(double size) {
    Show(uiDown_Confirm.get(), true);
    SetText(uiDown_TitleText.get(), LocalText(Infos::UIText::DOWN_2));
    SetText(uiDown_ContentText.get(), engine::Format(LocalText(Infos::UIText::DOWN_1), SizeText(size)));
    SetText(uiDown_CacelText.get(), LocalText(Infos::UIText::CANCEL));
    SetText(uiDown_ConfirmText.get(), LocalText(Infos::UIText::OK));
}

// Does not start the download itself; it sets the flag that the waiting UpdateRoutin checks at the
// end of each frame.
void StartScene::OnConfirm_Download() {
    Show(uiDown_Confirm.get(), false);
    isDownload_Confirm = true;
}

void StartScene::OnCancel_Download() {
    engine::Application::Quit();
}

// Starts again from the version file. The move leaves retryAfter_ to be filled anew by
// PatchRoutine if this attempt fails too, so the player can retry any number of times.
void StartScene::OnRetry_Patch() {
    Show(uiPatch_Error.get(), false);
    InitializePatches(std::move(retryAfter_));
}

void StartScene::OnQuit_Patch() {
    engine::Application::Quit();
}
