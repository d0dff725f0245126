// The wallet: the one component through which coins are shown, earned and spent. It sits on the
// money label, always computes from the stored balance, and pays the video bonus once.
#pragma once
#include <memory>

#include "engine/engine.h"
#include "ads/ClaseAnuncios.h"
#include "ui/ui.h"

class DineroActual : public engine::Component {
    CITYDRIVE_COMPONENT(DineroActual)
public:
    int Dinero = 0;
    engine::Handle<ui::TextLabel> texto;
    bool unaPorAnuncio = false;
    engine::Handle<engine::SceneObject> botonBonificado;
    std::shared_ptr<ClaseAnuncios> ca;

    void LoadMoney();
    void SaveMoney();
    void SpendMoney(int dineroGastado);
    void RecibirMonedas(int Recompensa);
    void MostrarBonif();

    void wakeUp() override;
    void start() override;
    void tick() override;

    static constexpr int kVideoBonus = 200;

    static void describe(engine::ComponentType<DineroActual>& t) {
        t.field("Dinero", &DineroActual::Dinero)
            .field("botonBonificado", &DineroActual::botonBonificado)
            .required("the button that offers the rewarded video, hidden once its bonus is paid")
            .call("MostrarBonif", &DineroActual::MostrarBonif)
            .call("LoadMoney", &DineroActual::LoadMoney)
            .call("SaveMoney", &DineroActual::SaveMoney)
            .call("SpendMoney", &DineroActual::SpendMoney, engine::CallArg::Amount)
            .call("RecibirMonedas", &DineroActual::RecibirMonedas, engine::CallArg::Amount);
    }
};
