// The garage and the city built in code, the way their scene files lay them out: the two cars
// ("Coche1" with a one-slot body, "Coche2" with five slots), their paint sets, the wallet on the
// money label, the level sliders and the buttons wired with their prices.
#pragma once
#include <initializer_list>
#include <string>
#include <vector>

#include "garage/CambiarColor.h"
#include "car/CarUserControl.h"
#include "garage/MejorasEnJuego.h"
#include "garage/Mejorando.h"
#include "car/register.h"
#include "garage/register.h"
#include "physics/drive_controller.h"
#include "physics/rigid_body.h"
#include "render/mesh_renderer.h"
#include "state/DineroActual.h"
#include "state/register.h"
#include "support/game_world.h"
#include "ui/ui.h"

namespace testing_support {

// Builds two scenes in code for tests, a garage with its upgrade menu and a city with two
// driveable cars, and keeps pointers to the parts a test needs to press or read. GarageWorld
// registers the component kinds first; loadGarage or loadCity then clears the matching scene
// struct and hands load a callback that runs its build. Both builds make their cars through
// carObject, with the same object names and the same default materials, so what is chosen in one
// scene can be compared with what appears in the other. The structs own nothing: their pointers
// refer to objects created in the world.
inline std::vector<engine::MaterialAsset> materialList(std::initializer_list<const char*> names) {
    std::vector<engine::MaterialAsset> out;
    for (const char* n : names) out.push_back({n});
    return out;
}
// Reduces assets to their names, keeping order and duplicates, so a renderer's slots can be
// compared with a plain list of strings.
inline std::vector<std::string> names(const std::vector<engine::MaterialAsset>& m) {
    std::vector<std::string> out;
    for (const auto& a : m) out.push_back(a.name);
    return out;
}

// Both scenes take their paints from these two lists, so an index means the same paint in the
// garage and in the city: index 2 is Azul for the first car and Naranja for the second.
inline const std::vector<engine::MaterialAsset> kPinturas1 = materialList({"Rojo", "Verde", "Azul", "Negro", "Blanco"});
inline const std::vector<engine::MaterialAsset> kPinturas2 =
    materialList({"Plata", "Oro", "Naranja", "Morado", "Gris"});
// What the bodies wear in the scene before any paint.
inline const std::vector<engine::MaterialAsset> kCuerpo1 = materialList({"Coche1Base"});
// Coche2Base sits at index 1, not 0, unlike the first car, whose only material is at index 0.
inline const std::vector<engine::MaterialAsset> kCuerpo2 =
    materialList({"Cristal", "Coche2Base", "Llantas", "Faros", "Interior"});

// The three prices differ, so a call that carries the wrong one can be told apart.
inline constexpr int kPrecioVelocidad = 300;
inline constexpr int kPrecioFreno = 200;
inline constexpr int kPrecioAceleracion = 400;
// The two colours differ in red, green and blue, so a mix-up between the two images shows in each
// of those channels.
inline constexpr glm::vec4 kColorBoton1{0.2f, 0.3f, 0.4f, 1.0f};
inline constexpr glm::vec4 kColorBoton2{0.9f, 0.8f, 0.7f, 1.0f};

// The renderer goes on the child object, not on the car itself, and comes back through bodyOut.
// The active flag is set last, once the child and its renderer exist.
inline engine::SceneObject& carObject(engine::World& w, const char* name, bool active,
                                      const std::vector<engine::MaterialAsset>& body, render::MeshRenderer*& bodyOut) {
    auto& car = w.createObject(name);
    auto& carroceria = w.createObject("Carroceria", &car);
    bodyOut = &carroceria.addComponent<render::MeshRenderer>();
    bodyOut->materials = body;
    car.setActive(active);
    return car;
}

struct GarageScene {
    struct Layout {
        bool coche1 = true, coche2 = true;              // present in the scene
        bool coche1Active = true, coche2Active = false; // as the scene leaves them
        std::vector<engine::MaterialAsset> pinturas1 = kPinturas1, pinturas2 = kPinturas2;
        std::vector<engine::MaterialAsset> cuerpo2 = kCuerpo2;
    };

    DineroActual* wallet = nullptr;
    ui::TextLabel* money = nullptr;
    engine::SceneObject* coche1 = nullptr;
    engine::SceneObject* coche2 = nullptr;
    render::MeshRenderer* body1 = nullptr;
    render::MeshRenderer* body2 = nullptr;
    ui::Slider* sliderVelocidad = nullptr;
    ui::Slider* sliderAceleracion = nullptr;
    ui::Slider* sliderFreno = nullptr;
    ui::Button* botonVelocidad = nullptr;
    ui::Button* botonFreno = nullptr;
    ui::Button* botonAceleracion = nullptr;
    ui::Button* botonPintura = nullptr;
    ui::Button* botonSiguiente = nullptr;
    ui::Image* boton1 = nullptr;
    ui::Image* boton2 = nullptr;
    Mejorando* mejorando = nullptr;
    CambiarColor* cambiarColor = nullptr;

    // The wallet, cars and sliders come before the menu because Mejorando is given their pointers
    // and handles as they stand at that moment.
    void build(engine::World& w, const Layout& l) {
        auto& dinero = w.createObject("Dinero");
        money = &dinero.addComponent<ui::TextLabel>();
        wallet = &dinero.addComponent<DineroActual>();
        wallet->botonBonificado = w.createObject("BotonBonificado").handle();

        // A car left out of the layout is never created, so its object and body pointers stay
        // null.
        if (l.coche1) coche1 = &carObject(w, "Coche1", l.coche1Active, kCuerpo1, body1);
        if (l.coche2) coche2 = &carObject(w, "Coche2", l.coche2Active, l.cuerpo2, body2);

        sliderVelocidad = &slider(w, "SliderVelocidad");
        sliderAceleracion = &slider(w, "SliderAceleracion");
        sliderFreno = &slider(w, "SliderFreno");

        auto& menu = w.createObject("MenuMejoras");
        mejorando = &menu.addComponent<Mejorando>();
        mejorando->_Da = wallet;
        mejorando->materialesCoche1 = l.pinturas1;
        mejorando->materialesCoche2 = l.pinturas2;
        mejorando->meshRender = {body1, body2};
        // The test avoids calling handle() through a null pointer. An absent car still takes up
        // its place, so the second car stays at index 1 in both this list and meshRender.
        mejorando->_coches = {coche1 ? coche1->handle() : nullptr, coche2 ? coche2->handle() : nullptr};
        // The order is speed, acceleration, brake, which is not the order in which the buttons
        // below are made.
        mejorando->slider = {sliderVelocidad, sliderAceleracion, sliderFreno};

        // The method is given as a string, so the compiler does not check it: renaming the method
        // means changing it here too.
        botonVelocidad = &button(w, "BotonVelocidad", menu, "MejoraDeVelocidad", kPrecioVelocidad);
        botonFreno = &button(w, "BotonFreno", menu, "MejoraDeFreno", kPrecioFreno);
        botonAceleracion = &button(w, "BotonAceleracion", menu, "MejoraDeAceleracion", kPrecioAceleracion);
        // Painting and switching cars carry no price, so their click entries hold an empty
        // argument.
        botonPintura = &button(w, "BotonPintura", menu, "CambioMat", std::nullopt);
        botonSiguiente = &button(w, "BotonSiguiente", menu, "SiguienteCoche", std::nullopt);

        auto& b1 = w.createObject("BotonCoche1");
        boton1 = &b1.addComponent<ui::Image>();
        boton1->colour = kColorBoton1;
        auto& b2 = w.createObject("BotonCoche2");
        boton2 = &b2.addComponent<ui::Image>();
        boton2->colour = kColorBoton2;
        auto& pair = w.createObject("Resaltado");
        cambiarColor = &pair.addComponent<CambiarColor>();
        cambiarColor->Boton1 = b1.handle();
        cambiarColor->Boton2 = b2.handle();
        // The click is sent to the object that holds CambiarColor, not to the button's own object.
        b1.addComponent<ui::Button>().onClick.push_back({pair.handle(), "BotonRojo1", std::nullopt});
        b2.addComponent<ui::Button>().onClick.push_back({pair.handle(), "BotonRojo2", std::nullopt});
    }

    // Same order as mejorando->slider: {1, 0, 2} means speed 1, acceleration 0, brake 2.
    std::vector<float> sliders() const { return {sliderVelocidad->value, sliderAceleracion->value, sliderFreno->value}; }

private:
    // Whole numbers from 0 to 3 give four positions; the starting value is left as the component
    // sets it.
    static ui::Slider& slider(engine::World& w, const char* name) {
        auto& s = w.createObject(name).addComponent<ui::Slider>();
        s.minValue = 0;
        s.maxValue = 3;
        s.wholeNumbers = true;
        return s;
    }
    static ui::Button& button(engine::World& w, const char* name, engine::SceneObject& target, const char* call,
                              std::optional<int> price) {
        auto& b = w.createObject(name).addComponent<ui::Button>();
        b.onClick.push_back({target.handle(), call, price});
        return b;
    }
};

// Looks up "Player" at its start and notes the selected car's tuning at its first physics tick.
class PlayerProbe : public engine::Component {
    CITYDRIVE_COMPONENT(PlayerProbe)
public:
    engine::Handle<engine::SceneObject> playerAtStart;
    bool sawPhysicsTick = false;
    // These stay zero until sawPhysicsTick is true, so check that flag before trusting them.
    float slipLimit = 0, brakeTorque = 0;
    int aceleracion = 0;

    // Both city cars are built active and tagged Player, so this records which one the lookup
    // gives at start. physicsTick searches again instead of reusing it, as the answer may differ
    // by then.
    void start() override { playerAtStart = world().findWithTag("Player"); }
    void physicsTick() override {
        if (sawPhysicsTick) return;
        sawPhysicsTick = true;
        auto player = world().findWithTag("Player");
        // Needs a tagged object with both a DriveController and a CarUserControl; CityScene::car
        // adds both.
        slipLimit = player->getComponent<physics::DriveController>()->slipLimit;
        brakeTorque = player->getComponent<physics::DriveController>()->brakeTorque;
        aceleracion = player->getComponent<CarUserControl>()->aceleracion;
    }
};

struct CityCar {
    engine::SceneObject* object = nullptr;
    render::MeshRenderer* body = nullptr;
    physics::DriveController* drive = nullptr;
    CarUserControl* control = nullptr;
};

// Scene tuning of the two cars, before any upgrade.
inline constexpr float kSlip1 = 0.3f, kSlip2 = 0.25f;
// Each tuning value differs between the cars, so a reading such as 3000 points to the second car's
// untouched brakes.
inline constexpr float kFreno1 = 4000.0f, kFreno2 = 3000.0f;
inline constexpr int kAceleracion1 = 50, kAceleracion2 = 80;

struct CityScene {
    struct Layout {
        std::vector<engine::MaterialAsset> cuerpo2 = kCuerpo2;
        bool withRenderers = true;
    };

    PlayerProbe* probe = nullptr;
    CityCar coche1, coche2;
    MejorasEnJuego* mejoras = nullptr;

    void build(engine::World& w, const Layout& l) {
        probe = &w.createObject("Sonda").addComponent<PlayerProbe>();
        coche1 = car(w, "Coche1", kCuerpo1, kSlip1, kFreno1, kAceleracion1);
        coche2 = car(w, "Coche2", l.cuerpo2, kSlip2, kFreno2, kAceleracion2);
        mejoras = &w.createObject("Mejoras").addComponent<MejorasEnJuego>();
        mejoras->materiales1 = kPinturas1;
        mejoras->materiales2 = kPinturas2;
        // Without renderers the cars still have bodies, but MejorasEnJuego is not told about them.
        if (l.withRenderers) mejoras->rend = {coche1.body, coche2.body};
        mejoras->Coches = {coche1.object->handle(), coche2.object->handle()};
    }

private:
    static CityCar car(engine::World& w, const char* name, const std::vector<engine::MaterialAsset>& body, float slip,
                       float brake, int push) {
        CityCar c;
        // carObject fills c.body by reference. Returning c copies only pointers, which still refer
        // to the same objects.
        c.object = &carObject(w, name, true, body, c.body);
        c.object->setTag("Player");
        c.object->addComponent<physics::RigidBody>();
        c.drive = &c.object->addComponent<physics::DriveController>();
        c.drive->slipLimit = slip;
        c.drive->brakeTorque = brake;
        c.control = &c.object->addComponent<CarUserControl>();
        c.control->aceleracion = push;
        return c;
    }
};

// A game world with the garage's kinds registered, to load the two scenes into.
struct GarageWorld : GameWorld {
    GarageWorld() {
        registerStateKinds(registry);
        registerCarKinds(registry);
        registerGarageKinds(registry);
    }
    GarageScene garage;
    CityScene city;

    void loadGarage(const GarageScene::Layout& layout = {}) {
        // Clearing first matters when a layout omits a car: build would not touch that pointer,
        // and it would still hold the one from an earlier load.
        garage = {};
        // The layout is captured by copy because the default argument is a temporary that ends
        // with the call.
        load("MenuMejoras", [this, layout](engine::World& w) { garage.build(w, layout); });
    }
    void loadCity(const CityScene::Layout& layout = {}) {
        city = {};
        load("Ciudad", [this, layout](engine::World& w) { city.build(w, layout); });
    }
};

} // namespace testing_support
