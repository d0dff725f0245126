// A small city for mission tests, built in code: the player's car, the shared labels, the wallet,
// the abandon button and the coins-won counter, plus mission zones with their own buttons and
// objectives. Trigger calls come from where things are: a stand-in physics reports every pair of
// box colliders whose boxes overlap (one of them a trigger), so a test moves the car into a zone.
#pragma once
#include <array>
#include <cmath>
#include <optional>
#include <string>
#include <vector>

#include "engine/engine.h"
#include "garage/CarUserControl.h"
#include "garage/car_control_register.h"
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
#include "physics/rigid_body.h"
#include "render/mesh_renderer.h"
#include "state/DineroActual.h"
#include "state/register.h"
#include "support/game_world.h"
#include "ui/ui.h"

namespace testing_missions {

// Overlaps of axis-aligned boxes (rotation ignored): enough to say who is inside which zone.
class BoxOverlaps : public engine::PhysicsBackend {
public:
    explicit BoxOverlaps(engine::World& world) : world_(world) {}
    void step(float) override {}
    void overlaps(std::vector<engine::ContactPair>& out) override {
        std::vector<physics::BoxCollider*> boxes;
        for (const auto& o : world_.objects())
            if (auto b = o->getComponent<physics::BoxCollider>(); b && b->live()) boxes.push_back(b.get());
        for (std::size_t i = 0; i < boxes.size(); ++i)
            for (std::size_t j = i + 1; j < boxes.size(); ++j)
                if ((boxes[i]->isTrigger || boxes[j]->isTrigger) && touch(*boxes[i], *boxes[j]))
                    out.push_back({boxes[i], boxes[j]});
    }

private:
    static bool touch(const physics::BoxCollider& a, const physics::BoxCollider& b) {
        const glm::vec3 ca = a.transform().position() + a.center, cb = b.transform().position() + b.center;
        const glm::vec3 ha = a.size * a.transform().lossyScale() * 0.5f, hb = b.size * b.transform().lossyScale() * 0.5f;
        for (int k = 0; k < 3; ++k)
            if (std::abs(ca[k] - cb[k]) > ha[k] + hb[k]) return false;
        return true;
    }
    engine::World& world_;
};

// One mission zone of the test city and what belongs to it.
struct Zone {
    engine::SceneObject* zone = nullptr;
    engine::SceneObject* button = nullptr;
    ui::TextLabel* caption = nullptr;
    engine::SceneObject* objective = nullptr;
    Objetivos* objetivos = nullptr;
    ControladorMision* controller = nullptr;
    glm::vec3 where{0.0f};
    glm::vec3 objectiveAt{0.0f};
};

struct ZoneSpec {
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
    BoxOverlaps overlaps{world};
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
        world.setPhysics(&overlaps);
        registerStateKinds(registry);
        registerMissionsKinds(registry);
        registerCarControlKinds(registry);
        clips.add("fallo", 1.0f);
    }

    // Loads the city with these zones; `extra` runs last, inside the same load.
    void loadCity(std::vector<ZoneSpec> specs, std::function<void(engine::World&)> extra = {}) {
        load("Ciudad", [this, specs, extra](engine::World& w) {
            zones.clear();
            buildHud(w);
            buildCar(w);
            for (const ZoneSpec& s : specs) zones.push_back(buildZone(w, s));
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

    void carAt(glm::vec3 p) { car->transform().setPosition(p); }
    void carOut() { carAt({0, 0, -500}); }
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
        abandoner = &abandonObject.addComponent<AbandonarMision>();
        abandoner->boton = abandon;
        abandoner->_misionfallida = failedLabel;
        abandon->listeners.add([this] { abandoner->AbandonarLaMision(); });
    }

    void buildCar(engine::World& w) {
        car = &w.createObject("Coche1");
        car->setTag("Player");
        body = &car->addComponent<physics::RigidBody>();
        body->mass = 1000.0f;
        box(*car, {2, 1.5f, 4}, false);
        car->addComponent<physics::DriveController>();
        control = &car->addComponent<CarUserControl>();
        control->texto = speed;
        record = &car->addComponent<GuardarMisiones>();
        car->transform().setPosition({0, 0, -500});
    }

    Zone buildZone(engine::World& w, const ZoneSpec& s) {
        Zone z;
        z.where = s.at;
        z.objectiveAt = s.at + glm::vec3(0, 0, 100);
        z.zone = &w.createObject(s.name);
        z.zone->setTag("Mision");
        z.zone->transform().setPosition(s.at);
        box(*z.zone, {6, 4, 6}, true);
        z.zone->addComponent<render::MeshRenderer>();
        w.createObject("Marca", z.zone).addComponent<render::MeshRenderer>();

        z.button = &w.createObject("BotonMision" + std::to_string(s.number));
        auto& button = z.button->addComponent<ui::Button>();
        z.caption = &w.createObject("Texto", z.button).addComponent<ui::TextLabel>();
        z.button->setActive(false);

        z.objective = &w.createObject("Objetivo" + std::to_string(s.number));
        z.objective->setTag("ObjetivoMision");
        z.objective->transform().setPosition(z.objectiveAt);
        box(*z.objective, {4, 4, 4}, true);
        z.objective->addComponent<render::MeshRenderer>();
        z.objetivos = &z.objective->addComponent<Objetivos>();
        if (s.reward > 0) z.objective->addComponent<ConseguirMonedas>().recompensa = s.reward;
        z.objective->setActive(false);

        ControladorMision* c = nullptr;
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
