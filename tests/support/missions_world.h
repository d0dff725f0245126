// A small city for mission tests, built in code: the player's car, the shared labels, the wallet,
// the abandon button and the coins-won counter, plus mission zones with their own buttons and
// objectives, on a flat ground with the physics running: trigger calls come from the simulation,
// whether a test drives the car or puts it down inside a zone.
#pragma once
#include <array>
#include <cmath>
#include <optional>
#include <string>
#include <vector>

#include "engine/engine.h"
#include "car/CarUserControl.h"
#include "car/register.h"
#include "missions/AbandonarMision.h"
#include "missions/ConseguirMonedas.h"
#include "missions/GuardarMisiones.h"
#include "missions/Mision.h"
#include "missions/Misioness.h"
#include "missions/MonedasGanadas.h"
#include "missions/Objetivos.h"
#include "missions/register.h"
#include "physics/box_collider.h"
#include "physics/drive_controller.h"
#include "physics/physics_system.h"
#include "physics/rigid_body.h"
#include "render/mesh_renderer.h"
#include "state/DineroActual.h"
#include "state/register.h"
#include "support/game_world.h"
#include "support/physics_car.h"
#include "ui/ui.h"

namespace testing_missions {

// One mission zone of the test city and what belongs to it.
struct Zone {
    engine::SceneObject* zone = nullptr;
    engine::SceneObject* button = nullptr;
    ui::TextLabel* caption = nullptr;
    engine::SceneObject* objective = nullptr;
    Objetivos* objetivos = nullptr;
    MissionController* controller = nullptr;
    glm::vec3 where{0.0f};
    glm::vec3 objectiveAt{0.0f};
};

// Zones stand side by side along x, each objective 60 m ahead of its zone.
inline glm::vec3 lane(int i) { return {-90.0f + 45.0f * static_cast<float>(i), 0.0f, 0.0f}; }

struct ZoneLayout {
    std::string name;
    int number = 1;
    glm::vec3 at{0.0f};
    bool timed = false;
    float timeLimit = 0.0f;
    int reward = 0;           // 0: an objective without a reward component
    bool secondController = false; // Misioness instead of Mision
    bool failSound = false;
    bool bindButton = true;        // Misioness only: the scene binds its button
};

struct City : testing_support::GameWorld {
    std::unique_ptr<physics::PhysicsSystem> physicsSystem = physics::PhysicsSystem::install(world);
    engine::SceneObject* car = nullptr;
    physics::RigidBody* body = nullptr;
    CarUserControl* control = nullptr;
    GuardarMisiones* record = nullptr;
    ui::TextLabel* description = nullptr;
    ui::TextLabel* countdown = nullptr;
    ui::TextLabel* speed = nullptr;
    ui::TextLabel* coinsWon = nullptr;
    MonedasGanadas* counter = nullptr;
    ui::Button* abandon = nullptr;
    AbandonarMision* abandoner = nullptr;
    ui::TextLabel* failedLabel = nullptr;
    DineroActual* wallet = nullptr;
    std::vector<Zone> zones;

    City() {
        registerStateKinds(registry);
        registerMissionsKinds(registry);
        registerCarKinds(registry);
        clips.add("fallo", 1.0f);
    }

    // Loads the city with these zones; `extra` runs last, inside the same load.
    void loadCity(std::vector<ZoneLayout> layouts, std::function<void(engine::World&)> extra = {}) {
        load("Ciudad", [this, layouts, extra](engine::World& w) {
            zones.clear();
            buildHud(w);
            buildCar(w);
            for (const ZoneLayout& s : layouts) zones.push_back(buildZone(w, s));
            slotEveryMision();
            if (extra) extra(w);
        });
    }

    Zone& zone(std::size_t i) { return zones.at(i); }
    Mision& mision(std::size_t i) { return static_cast<Mision&>(*zones.at(i).controller); }

    // Frames of exactly one physics step each (0.02 s), the ad network following the clock.
    void steps(int n = 1) {
        for (int i = 0; i < n; ++i) {
            world.frame(engine::Time::kPhysicsStep);
            testing_ads::stepTo(ads, world.time().unscaledTime());
        }
    }
    void run(double seconds) { steps(static_cast<int>(seconds / engine::Time::kPhysicsStep + 0.5)); }

    // Puts the car down at rest, wheels on the ground, facing +z.
    void carAt(glm::vec3 p) {
        car->transform().setPosition({p.x, 0.6f, p.z});
        car->transform().setEulerAngles({0, 0, 0});
        body->setVelocity({0, 0, 0});
        body->setAngularVelocity({0, 0, 0});
    }
    static constexpr glm::vec3 kOutside{0, 0, -150};
    void carOut() { carAt(kOutside); }
    // Drive in and wait there for a few steps, so the zone has seen the car stay.
    void waitInZone(std::size_t i, int stepsInside = 3) {
        carAt(zones.at(i).where);
        steps(stepsInside);
    }
    void acceptAt(std::size_t i) {
        waitInZone(i);
        zones.at(i).button->getComponent<ui::Button>()->click();
    }
    // Drives onto the objective: its trigger and the ticks that follow happen in this one frame.
    void reachObjective(std::size_t i) { reach(*zones.at(i).objective); }
    void reach(engine::SceneObject& place) {
        carAt(place.transform().position());
        steps(1);
    }
    // Puts a zone's controller in the record's slot of its number.
    void slot(int k, Mision* m) {
        static const std::array<engine::Handle<Mision> GuardarMisiones::*, 11> slots = {
            &GuardarMisiones::mis0, &GuardarMisiones::mis1, &GuardarMisiones::mis2, &GuardarMisiones::mis3,
            &GuardarMisiones::mis4, &GuardarMisiones::mis5, &GuardarMisiones::mis6, &GuardarMisiones::mis7,
            &GuardarMisiones::mis8, &GuardarMisiones::mis9, &GuardarMisiones::mis10};
        record->*slots.at(k) = engine::Handle<Mision>(m);
    }
    // Every mission-zone controller goes into its slot, as the city scene sets them.
    void slotEveryMision() {
        for (Zone& z : zones)
            if (auto* m = dynamic_cast<Mision*>(z.controller); m && m->NumeroDeLaMision >= 0 && m->NumeroDeLaMision <= 10)
                slot(m->NumeroDeLaMision, m);
    }
    int interstitialsShown() const { return ads.counts(platform::AdKind::Interstitial).shows; }

    static void box(engine::SceneObject& o, glm::vec3 size, bool trigger) {
        auto& c = o.addComponent<physics::BoxCollider>();
        c.size = size;
        c.isTrigger = trigger;
    }

private:
    static ui::TextLabel& label(engine::World& w, const std::string& name, const std::string& tag = "") {
        auto& o = w.createObject(name);
        if (!tag.empty()) o.setTag(tag);
        return o.addComponent<ui::TextLabel>();
    }

    void buildHud(engine::World& w) {
        description = &label(w, "Descripcion", "Descripcion");
        description->fontSize = 80;
        countdown = &label(w, "CuentaAtras");
        speed = &label(w, "Velocidad");
        auto& money = w.createObject("Dinero");
        money.addComponent<ui::TextLabel>();
        wallet = &money.addComponent<DineroActual>();
        wallet->botonBonificado = w.createObject("BotonBonificado").handle();
        auto& won = w.createObject("MonedasGanadas");
        coinsWon = &won.addComponent<ui::TextLabel>();
        counter = &won.addComponent<MonedasGanadas>();
        counter->texto = coinsWon;
        counter->Copa = w.createObject("Copa").handle();
        counter->Copa->setActive(false);
        failedLabel = &label(w, "MisionFallida");
        auto& abandonObject = w.createObject("BotonAbandonar");
        abandon = &abandonObject.addComponent<ui::Button>();
        abandonObject.addComponent<ui::TextLabel>().text = "Abandon";
        abandoner = &w.createObject("HUD").addComponent<AbandonarMision>();
        abandoner->boton = abandon;
        abandoner->_misionfallida = failedLabel;
        abandon->listeners.add([this] { abandoner->AbandonarLaMision(); });
    }

    void buildCar(engine::World& w) {
        testing_support::buildGround(w);
        car = &testing_support::buildCar(w, "Coche1", kOutside);
        car->setTag("Player");
        body = car->getComponent<physics::RigidBody>().get();
        control = &car->addComponent<CarUserControl>();
        control->texto = speed;
        record = &car->addComponent<GuardarMisiones>();
    }

    Zone buildZone(engine::World& w, const ZoneLayout& s) {
        Zone z;
        z.where = s.at;
        z.objectiveAt = s.at + glm::vec3(0, 0, 60);
        z.zone = &w.createObject(s.name);
        z.zone->setTag("Mision");
        z.zone->transform().setPosition(s.at + glm::vec3(0, 1, 0));
        box(*z.zone, {6, 4, 6}, true);
        z.zone->addComponent<render::MeshRenderer>();
        w.createObject("Marca", z.zone).addComponent<render::MeshRenderer>();

        z.button = &w.createObject("BotonMision" + std::to_string(s.number));
        auto& button = z.button->addComponent<ui::Button>();
        z.caption = &w.createObject("Texto", z.button).addComponent<ui::TextLabel>();
        z.button->setActive(false);

        z.objective = &w.createObject("Objetivo" + std::to_string(s.number));
        z.objective->setTag("ObjetivoMision");
        z.objective->transform().setPosition(z.objectiveAt + glm::vec3(0, 1, 0));
        box(*z.objective, {4, 4, 4}, true);
        z.objective->addComponent<render::MeshRenderer>();
        z.objetivos = &z.objective->addComponent<Objetivos>();
        if (s.reward > 0) z.objective->addComponent<ConseguirMonedas>().recompensa = s.reward;
        z.objective->setActive(false);

        MissionController* c = nullptr;
        if (s.secondController) {
            c = &z.zone->addComponent<Misioness>();
            if (s.bindButton) button.onClick.push_back({z.zone->handle(), "AcceptMision", std::nullopt});
        } else {
            c = &z.zone->addComponent<Mision>();
        }
        c->Descripcion = "Drive to the harbour " + std::to_string(s.number);
        c->objetivo = z.objective->handle();
        c->cuentatras = s.timeLimit;
        c->MisionDeTiempo = s.timed;
        c->CountDownText = countdown;
        c->Boton = &button;
        c->NumeroDeLaMision = s.number;
        if (s.failSound) {
            auto& sound = z.zone->addComponent<engine::AudioSource>();
            sound.clip.name = "fallo";
            c->SonidoFallida = &sound;
        }
        z.controller = c;
        return z;
    }
};

} // namespace testing_missions
