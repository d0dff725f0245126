#include "state/DineroActual.h"

#include <algorithm>
#include <cstdint>
#include <limits>
#include <string>

#include "state/save_keys.h"

namespace {
// Balances are 32-bit in the store; a sum past the limit stops at the limit instead of wrapping.
int clampedSum(std::int64_t a, std::int64_t b) {
    const std::int64_t s = a + b;
    return static_cast<int>(
        std::clamp<std::int64_t>(s, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
}
} // namespace

void DineroActual::wakeUp() {
    ca = ClaseAnuncios::create(world(), nullptr);
    ca->InitAds();
    ca->PedirBonificado();
}

void DineroActual::start() {
    texto = object().getComponent<ui::TextLabel>();
    LoadMoney();
    SaveMoney();
}

void DineroActual::tick() {
    texto->text = std::to_string(Dinero) + "$";
    if (ca && ca->bonificadoVisto && !unaPorAnuncio) {
        unaPorAnuncio = true; // first: a step below that failed must not pay the bonus again next frame
        RecibirMonedas(kVideoBonus);
        if (botonBonificado) botonBonificado->setActive(false);
    }
    if (input().keyDown("m")) SaveMoney();
}

void DineroActual::LoadMoney() { Dinero = prefs().readInt(state::kDinero); }

void DineroActual::SaveMoney() { prefs().writeInt(state::kDinero, Dinero); }

void DineroActual::SpendMoney(int dineroGastado) {
    Dinero = clampedSum(prefs().readInt(state::kDinero), -static_cast<std::int64_t>(dineroGastado));
    SaveMoney();
}

void DineroActual::RecibirMonedas(int Recompensa) {
    Dinero = clampedSum(prefs().readInt(state::kDinero), Recompensa);
    prefs().writeInt(state::kDinero, Dinero);
}

void DineroActual::MostrarBonif() {
    if (ca) ca->MostrarBonificado();
}
