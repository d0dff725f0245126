// The advertising wrapper. Handlers only set the flag, request the next video or write a log line,
// because they run on the SDK's thread, outside the game's tick.
#include "ads/ClaseAnuncios.h"

#include <string>

std::shared_ptr<ClaseAnuncios> ClaseAnuncios::create(engine::World& world, DineroActual* _da) {
    return create(world.service<platform::AdsSdk>(), world.service<platform::AdIdentifiers>(), world.log(), _da);
}

std::shared_ptr<ClaseAnuncios> ClaseAnuncios::create(platform::AdsSdk& sdk, const platform::AdIdentifiers& ids,
                                                     engine::Log& log, DineroActual* _da) {
    return std::make_shared<ClaseAnuncios>(Token{}, sdk, ids, log, _da);
}

ClaseAnuncios::ClaseAnuncios(Token, platform::AdsSdk& sdk, const platform::AdIdentifiers& ids, engine::Log& log,
                             DineroActual* _da)
    : da(_da), sdk_(sdk), ids_(ids), log_(log) {}

void ClaseAnuncios::InitAds() {
    sdk_.initialize(ids_.appId);
    // Always the same shared object; once set it is never written again, because the closed
    // handler reads it from the SDK's thread.
    if (!bonificado) bonificado = sdk_.rewardedVideo();
}

void ClaseAnuncios::PedirInterstitial() {
    // The previous handle is dropped, not destroyed.
    interstitial = sdk_.createInterstitial(ids_.interstitialUnitId);
    interstitial->load(sdk_.buildRequest());
}

void ClaseAnuncios::InterstitialShow() {
    if (interstitial && interstitial->isLoaded()) interstitial->show();
}

void ClaseAnuncios::PedirBanner() {
    banner = sdk_.createBanner(ids_.bannerUnitId, platform::kStandardBanner, platform::AdPosition::Bottom);
    // Banner handlers hold the wrapper weakly: a banner must not keep its menu's wrapper alive.
    std::weak_ptr<ClaseAnuncios> self = weak_from_this();
    banner->onLoaded([self](platform::BannerView& s, const platform::AdEventArgs& a) {
        if (auto w = self.lock()) w->Cargado(s, a);
    });
    banner->onFailedToLoad([self](platform::BannerView& s, const platform::AdFailedToLoadArgs& a) {
        if (auto w = self.lock()) w->CargaFallida(s, a);
    });
    banner->onOpening([self](platform::BannerView& s, const platform::AdEventArgs& a) {
        if (auto w = self.lock()) w->AnuncioAbierto(s, a);
    });
    banner->onLeavingApplication([self](platform::BannerView& s, const platform::AdEventArgs& a) {
        if (auto w = self.lock()) w->AbandonandoAplicacion(s, a);
    });
    banner->load(sdk_.buildRequest());
}

void ClaseAnuncios::DestruirBanner() {
    if (!banner) return;
    banner->hide();
    banner->destroy();
}

void ClaseAnuncios::PedirBonificado() {
    // Without InitAds there is no video object to load into.
    if (!bonificado) return;
    bonificado->load(sdk_.buildRequest(), ids_.rewardedUnitId);
}

void ClaseAnuncios::MostrarBonificado() {
    if (!bonificado || !bonificado->isLoaded()) return;
    bonificado->show();
    // Added at this wrapper's first showing and never removed; the pair keeps this wrapper alive.
    // Adding it at every showing made the pairs pile up: each closing asked for one more video.
    if (subscribed_) return;
    subscribed_ = true;
    auto self = shared_from_this();
    bonificado->onRewarded([self](platform::RewardedVideo& s, const platform::AdReward& r) {
        self->HandleRewardBasedVideoRewarded(s, r);
    });
    bonificado->onClosed([self](platform::RewardedVideo& s, const platform::AdEventArgs& a) {
        self->HandleRewardBasedVideoClosed(s, a);
    });
}

void ClaseAnuncios::HandleRewardBasedVideoRewarded(platform::RewardedVideo&, const platform::AdReward&) {
    bonificadoVisto = true;
}

void ClaseAnuncios::HandleRewardBasedVideoClosed(platform::RewardedVideo&, const platform::AdEventArgs&) {
    PedirBonificado();
}

void ClaseAnuncios::Cargado(platform::BannerView&, const platform::AdEventArgs&) {
    log_.info("HandleAdLoaded event received");
}

void ClaseAnuncios::CargaFallida(platform::BannerView&, const platform::AdFailedToLoadArgs& args) {
    log_.info("HandleFailedToReceiveAd event received with message: " + args.message);
}

void ClaseAnuncios::AnuncioAbierto(platform::BannerView&, const platform::AdEventArgs&) {
    log_.info("HandleAdOpened event received");
}

void ClaseAnuncios::AbandonandoAplicacion(platform::BannerView&, const platform::AdEventArgs&) {
    log_.info("HandleAdLeavingApplication event received");
}
