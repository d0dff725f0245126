#include "frontend/MenuStart.h"

MenuStart::MenuStart() {
    registerRoutine("Degradado1", [this] { return Degradado1(); });
}

void MenuStart::start() {
    world().keepAcrossLoads(object());
    PantallaNegra->colour.a = 0.0f;
}

// Not guarded against a second press: each press runs its own fade and its own load.
void MenuStart::BotonStart() { startRoutine("Degradado1"); }

engine::Routine MenuStart::Degradado1() {
    while (PantallaNegra->colour.a < 1.0f) {
        PantallaNegra->colour.a += kPasoAlfa;
        co_await engine::waitSeconds(kEsperaPaso);
    }
    scenes().load("Menu");
    co_await engine::waitSeconds(kEsperaNegro);
    while (PantallaNegra->colour.a > 0.0f) {
        PantallaNegra->colour.a -= kPasoAlfa;
        co_await engine::waitSeconds(kEsperaPaso);
    }
}
