#include "frontend/Votar.h"

#include "frontend/configured_links.h"
#include "state/save_keys.h"

void Votar::start() {
    time().setTimeScale(0.0f);
    barraDeVoto = object().getComponentInChildren<ui::Slider>();
}

void Votar::leerBarra() {
    if (barraDeVoto) Votado = barraDeVoto->value;
}

void Votar::tick() {
    leerBarra();
    // Paused while the panel is up, the thank-you part included.
    if (Votacion) time().setTimeScale(0.0f);
}

void Votar::Si() {
    // The slider as it stands now: a value moved in this frame counts, not last tick's.
    leerBarra();
    prefs().writeInt(state::kVotado, 2);
    if (Votado > kStoreVoteAbove) frontend::openConfiguredLink(world(), &platform::LinksConfig::storePage);
    Votacion->setActive(false);
    LasGracias->setActive(true);
}

void Votar::No() {
    prefs().writeInt(state::kVotado, 1);
    time().setTimeScale(1.0f);
    object().setActive(false);
}

void Votar::DesactivarGracias() {
    time().setTimeScale(1.0f);
    LasGracias->setActive(false);
    object().setActive(false);
}
