// The main menu: a bottom banner while it shows, a button that removes it, and the play button
// that goes on to the garage.
#pragma once
#include <memory>

#include "engine/engine.h"
#include "ads/ClaseAnuncios.h"
#include "state/DineroActual.h"

class MenuPricipal : public engine::Component {
    CITYDRIVE_COMPONENT(MenuPricipal)
public:
    engine::Handle<DineroActual> dinero; // never assigned: the wrapper gets no wallet
    std::shared_ptr<ClaseAnuncios> ca;

    void wakeUp() override;
    void start() override;

    void DestroyBanner();
    void AJugar();

    static void describe(engine::ComponentType<MenuPricipal>& t) {
        t.call("DestroyBanner", &MenuPricipal::DestroyBanner).call("AJugar", &MenuPricipal::AJugar);
    }
};
