// The game's one way to advertising: banner, interstitial and the shared rewarded video.
// Each component that wants ads makes its own wrapper with ClaseAnuncios::create and holds it; the
// rewarded-video subscriptions hold it too, so it outlives its owner once it has shown a video.
#pragma once
#include <atomic>
#include <memory>

#include "engine/log.h"
#include "engine/world.h"
#include "platform/ads/ads_config.h"
#include "platform/ads/ads_sdk.h"

class DineroActual;

class ClaseAnuncios : public std::enable_shared_from_this<ClaseAnuncios> {
    struct Token {
        explicit Token() = default;
    };

public:
    // The only way to make one: the rewarded-video subscriptions need shared ownership of it.
    // The SDK must outlive the wrapper; the log must outlive every banner the wrapper requested.
    static std::shared_ptr<ClaseAnuncios> create(platform::AdsSdk& sdk, const platform::AdIdentifiers& ids,
                                                 engine::Log& log, DineroActual* _da);
    // The same, with the SDK and identifiers the world provides as services.
    static std::shared_ptr<ClaseAnuncios> create(engine::World& world, DineroActual* _da);
    ClaseAnuncios(Token, platform::AdsSdk& sdk, const platform::AdIdentifiers& ids, engine::Log& log,
                  DineroActual* _da);
    ClaseAnuncios(const ClaseAnuncios&) = delete;
    ClaseAnuncios& operator=(const ClaseAnuncios&) = delete;

    std::shared_ptr<platform::BannerView> banner;
    std::shared_ptr<platform::InterstitialAd> interstitial;
    std::shared_ptr<platform::RewardedVideo> bonificado;
    std::atomic<bool> bonificadoVisto{false}; // set on the SDK's thread, read by the wallet's tick
    DineroActual* da;

    void InitAds();
    void PedirInterstitial();
    void InterstitialShow();
    void PedirBanner();
    void DestruirBanner();
    void PedirBonificado();
    void MostrarBonificado();

    // Handlers; they run on the SDK's thread.
    void HandleRewardBasedVideoRewarded(platform::RewardedVideo& sender, const platform::AdReward& reward);
    void HandleRewardBasedVideoClosed(platform::RewardedVideo& sender, const platform::AdEventArgs& args);
    void Cargado(platform::BannerView& sender, const platform::AdEventArgs& args);
    void CargaFallida(platform::BannerView& sender, const platform::AdFailedToLoadArgs& args);
    void AnuncioAbierto(platform::BannerView& sender, const platform::AdEventArgs& args);
    void AbandonandoAplicacion(platform::BannerView& sender, const platform::AdEventArgs& args);

private:
    platform::AdsSdk& sdk_;
    const platform::AdIdentifiers ids_;
    engine::Log& log_;
    bool subscribed_ = false; // to the shared video's reward and close, once per wrapper
};
