#pragma once
// The shop on a fresh account: the lobby fixture's in-process backend with the shipped store, catalogue,
// gacha rules and draw tables; the desktop store stand-in selling the catalogue; the shipped tables; and a
// shop screen laid out in code with the slots a test asks for. The lobby root is a real UILobby that does
// not start (its loading panel and toasts are real); the part and pilot draw shows, built in their own
// area, are doubles that write down what they were given.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "game/account/lobby_operations.h"
#include "game/lobby/lobby_fixture.h"
#include "game/lobby/lobby_scene.h"
#include "game/services/google_admob.h"
#include "game/services/iap_mgr.h"
#include "game/shop/gacha_main.h"
#include "game/shop/ui_pilot_gacha.h"
#include "game/shop/ui_shop.h"
#include "platform/platform_settings.h"
#include "platform/store/store.h"

namespace korvane_test {

// The account owns a package of that store id, or a pilot of that name.
inline void OwnPackage(const std::string& storeId) {
    backend::ItemInstance package;
    package.ItemId = storeId;
    Infos::PlayerInfo::Get().hasPackageList.push_back(package);
}
inline void OwnPilot(const std::string& name) {
    Infos::PlayerInfo& player = Infos::PlayerInfo::Get();
    player.hasPilotList.push_back(Infos::Pilot::Create(player.PilotInfos->FindPilotInfo(name), 1, 1,
                                                       Infos::PilotRank::C_Rank, std::nullopt, "p-" + name));
}

class ShopTest : public LobbyTest {
protected:
    using Items = std::vector<std::shared_ptr<Infos::Item>>;

    void AddContent(const std::filesystem::path& content) override { AddShopContent(content); }

    void SetUp() override {
        LobbyTest::SetUp();
        platform::Store::ResetForTests();
        IAPMgr::ResetForTests();
        // The desktop store sells the backend's catalogue at the shipped prices.
        const auto storeContent = folder / "store";
        std::filesystem::create_directories(storeContent / "backend" / "catalogs");
        std::filesystem::copy_file(folder / "content" / "catalogs" / "ver_0.1.json",
                                   storeContent / "backend" / "catalogs" / "ver_0.1.json");
        std::filesystem::create_directories(storeContent / "platform");
        std::filesystem::copy_file(SourceTree() / "content" / "platform" / "store_prices.json",
                                   storeContent / "platform" / "store_prices.json");
        platform::PlatformSettings settings;
        settings.dataFolder = folder.path();
        settings.contentFolder = storeContent;
        settings.adOutcome = platform::AdOutcome::Reward;
        settings.adPanelSeconds = 0;
        platform::Configure(settings);

        // Set up as a new account is: the day's ad draws are the read-only "PartAdmob" and "PilotAdmob".
        bool made = false;
        client->CallServerFunction(
            "InitNewUser", nlohmann::ordered_json{{"Nickname", "Ace"}, {"Language", 1}, {"PartSetList", "[]"}}, false,
            [&](const backend::FunctionResult& result) {
                EXPECT_FALSE(result.Failed());
                made = true;
            },
            [&](const backend::BackendError& error) {
                ADD_FAILURE() << error.ErrorReport();
                made = true;
            });
        ASSERT_TRUE(Pump([&] { return made; }));
        Record().RoboPart_Admob = Record().Pilot_Admob = 3;
        Record().IsShowPopup = false;

        MakeRoots();
        engine::Transform* safeArea = engine::SceneObject::Find("SafeArea")->transform();
        engine::SceneObject* lobbyObject = ui_support::CreateFilling("UILobby", safeArea)->sceneObject();
        lobby = lobbyObject->AddComponent<UILobby>();
        lobby->SetEnabled(false);
        lobby->loadingPanel = ui_support::CreateFilling("LoadingPanel", lobbyObject->transform())->sceneObject();
        lobby->loadingPanel->SetActive(false);
        lobby->popupParent = ui_support::CreateFilling("PopupParent", lobbyObject->transform());
        Player().LobbyUI = lobby;

        engine::SceneObject* sceneObject = engine::SceneObject::Create("LobbyScene");
        scene = sceneObject->AddComponent<LobbyScene>();
        scene->SetEnabled(false);
        scene->uiLobby = lobby;
        scene->gacha = engine::SceneObject::Create("Gacha")->AddComponent<Gacha_Main>();

        engine::SceneObject* shopObject = ui_support::CreateFilling("Shop", lobbyObject->transform())->sceneObject();
        shopObject->SetActive(false);
        shop = shopObject->AddComponent<UIShop>();
        shop->uiLobby = lobby;
        lobby->uiShop = shop;
        shop->window = Child(shopObject, "Window");
        shop->popupBackButton = Child(shopObject, "BackButton");
        shop->popupBackButton->AddComponent<Qelt_Button>();
        shop->popupBackButton->SetActive(false);
        shop->hideGrid = Child(shopObject, "HideGrid")->transform();
        shop->coreSprite = "Icon_Core";
        shop->payKeySprites = {"Key_RN", "Key_RR", "Key_PN", "Key_PR"};
        engine::SceneObject* tabs = Child(shopObject, "Tabs");
        shop->shopTab = tabs->AddComponent<UIShopTab>();
        shop->shopTab->inGrid = Child(shopObject, "InGrid")->transform();
        shop->shopTab->hideGrid = shop->hideGrid;
        for (int i = 0; i < 4; ++i) {
            engine::SceneObject* tab = Child(tabs, "Tab" + std::to_string(i));
            tab->AddComponent<engine::Image>();
            Child(tab, "Text")->AddComponent<engine::Text>();
            shop->shopTab->tabArr.push_back({tab, {}});
        }
        shop->shopTab->sprite_On = "On";
        shop->shopTab->sprite_Off = "Off";
        shop->buyPartSetText = Child(shopObject, "PartSetText")->AddComponent<engine::Text>();
        shop->buyPartSetButton = Child(shopObject, "PartSetButton")->AddComponent<Qelt_Button>();
        shop->hanger_PayText = Child(shopObject, "HangarPrice")->AddComponent<engine::Text>();

        Gacha_Main::show = [this](Gacha_Main&, const Items& items, const backend::StoreItem* storeItem,
                                  Gacha_Main::Action step, Gacha_Main::Action rebuy) {
            partShows.push_back({items, storeItem ? storeItem->ItemId : "(none)", rebuy});
            if (step) step();
        };
        UIPilotGacha::Create = [this](const Items& items, std::function<void()> rebuy, const std::string& storeID,
                                      UIShop* from) {
            EXPECT_EQ(from, shop);
            pilotShows.push_back({items, storeID, std::move(rebuy)});
        };
        Infos::lobbyOperationHooks.ShowRewardPanel = [this](const Items& items, bool, float) { rewardPanels.push_back(items); };
        log.Clear();
    }

    void TearDown() override {
        Gacha_Main::show = {};
        UIPilotGacha::Create = {};
        Infos::lobbyOperationHooks = Infos::DefaultLobbyOperationHooks();
        Settle();
        IAPMgr::ResetForTests();
        platform::Store::ResetForTests();
        platform::Configure(platform::PlatformSettings{});
        LobbyTest::TearDown();
    }

    static engine::SceneObject* Child(engine::SceneObject* parent, const std::string& name) {
        return ui_support::CreateFilling(name, parent->transform())->sceneObject();
    }

    // A slot of that key under the shop, listed in shopSlotElements, with a price, a count and a button.
    UIShopSlotElement* Slot(Infos::Productkey key, const std::function<void(UIShopSlotElement&)>& flags = {}) {
        engine::SceneObject* object = Child(shop->hideGrid->sceneObject(), "Slot_" + Infos::NameOf(key));
        UIShopSlotElement* slot = object->AddComponent<UIShopSlotElement>();
        slot->uiShop = shop;
        slot->productkey = key;
        slot->productImage = Child(object, "Product")->AddComponent<engine::Image>();
        slot->payImage = Child(object, "PayImage")->AddComponent<engine::Image>();
        slot->payText = Child(object, "PayText")->AddComponent<engine::Text>();
        slot->countText = Child(object, "Count")->AddComponent<engine::Text>();
        slot->productButton = Child(object, "Button")->AddComponent<Qelt_Button>();
        if (flags) flags(*slot);
        shop->shopSlotElements.emplace_back(slot);
        return slot;
    }
    // A draw slot with its ad badge, in shopSlotElements and in the singles' or packs' list.
    UIShopSlotElement* DrawSlot(Infos::Productkey key, bool pack) {
        UIShopSlotElement* slot = Slot(key, [](UIShopSlotElement& s) {
            s.admobIcon = Child(s.sceneObject(), "Admob");
            s.admobText = Child(s.admobIcon.get(), "Text")->AddComponent<engine::Text>();
        });
        (pack ? shop->gachaPackSlotElements : shop->gachaSlotElements).emplace_back(slot);
        return slot;
    }

    // Shows the shop and waits until its content is laid out.
    bool OpenShop() {
        shop->Show(true);
        return RunUntil([&] { return shop->window->activeSelf() && !lobby->loadingPanel->activeSelf(); });
    }
    // A rewarded ad of the configured outcome loaded, waited for in real time (it loads on its own thread).
    bool AdLoaded() {
        GoogleAdmob* ads = Player().googleAdmob.get();
        if (!ads) return false;
        ads->RequestRewardedAd();
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (!(ads->rewardedAd && ads->rewardedAd->IsLoaded()) && std::chrono::steady_clock::now() < deadline) {
            Frame();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        Frame();
        return ads->rewardedAd && ads->rewardedAd->IsLoaded();
    }
    bool PanelOn() const { return lobby->loadingPanel->activeSelf(); }
    // The catalogue read and the store made ready.
    bool StoreReady() {
        Player().iapManager->RefreshIAPItems();
        return RunUntil([&] { return Player().iapManager->IsInitialized(); });
    }
    // The popups now shown, newest last.
    static std::vector<UIPopUp*> Popups() {
        std::vector<UIPopUp*> shown;
        for (engine::SceneObject* object : AllShown("UIPopUp"))
            if (auto* popup = object->GetComponent<UIPopUp>()) shown.push_back(popup);
        for (engine::SceneObject* object : AllShown("UIPopUp_Shop"))
            if (auto* popup = object->GetComponent<UIPopUp>()) shown.push_back(popup);
        return shown;
    }
    static std::string Title(UIPopUp* popup) { return popup && popup->titleText ? popup->titleText->text : "(none)"; }

    struct Show {
        Items items;
        std::string storeId;
        std::function<void()> rebuy;
    };
    UILobby* lobby = nullptr;
    LobbyScene* scene = nullptr;
    UIShop* shop = nullptr;
    std::vector<Show> partShows, pilotShows;
    std::vector<Items> rewardPanels;
};

}  // namespace korvane_test
