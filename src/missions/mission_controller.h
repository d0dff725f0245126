// What the two mission controllers share: a zone that offers its mission through its own accept
// button, the description and countdown, the objective (and an optional second one), completion
// with the record, the counter and the ad-or-rating rule, and the failure routine that restores
// the time limit. Mision and Misioness differ only in the hooks at the bottom.
#pragma once
#include <memory>
#include <string>

#include "engine/audio.h"
#include "engine/engine.h"
#include "ads/ClaseAnuncios.h"
#include "missions/Objetivos.h"
#include "state/DineroActual.h"
#include "ui/ui.h"

class CarUserControl;
class GuardarMisiones;

class MissionController : public engine::Component {
public:
    std::shared_ptr<ClaseAnuncios> ca;
    engine::Handle<DineroActual> dinero; // handed to the wrapper; nothing sets it
    engine::Handle<ui::TextLabel> Texto;
    engine::Handle<ui::TextLabel> CountDownText;
    std::string Descripcion;
    engine::Handle<engine::SceneObject> objetivo;
    engine::Handle<Objetivos> objetivos;
    float cuentatras = 0.0f;
    bool MisionDeTiempo = false;
    engine::Handle<engine::AudioSource> SonidoFallida;
    // The stings of a mission accepted and of one completed (none when unset).
    engine::Handle<engine::AudioSource> SonidoAceptada, SonidoCompletada;
    engine::Handle<CarUserControl> caruser;
    engine::Handle<ui::Button> Boton;
    int NumeroDeLaMision = 0;
    engine::Handle<Objetivos> _SegundaMision;
    engine::Handle<GuardarMisiones> gm;
    int numeroDemisionesGuardadas = 0;
    bool misionaceptada = false;
    float valorguardado = 0.0f;

    void start() override;
    void tick() override;
    void triggerEnter(engine::Collider& other) override;
    void triggerStay(engine::Collider& other) override;
    void triggerExit(engine::Collider& other) override;

    virtual void AcceptMision();
    // The failure routine, made but not started: the tick starts it on the mission, the abandon
    // button on itself.
    engine::Routine Misionfallida();

    static constexpr int kFailedFontSize = 100;
    static constexpr int kRestoredFontSize = 80;
    static constexpr float kFailureWait = 2.5f;
    static constexpr float kMessageShownFor = 3.0f;
    static constexpr float kObjectiveRemovedAfter = 0.2f;
    static constexpr const char* kFailedText = "Failed mision";
    static constexpr const char* kCompletedText = "Mision completed \n \n Look for another mision";
    static constexpr const char* kAcceptCaption = "Accept mision ";

    // The counts at which a completion re-arms the rating prompt instead of showing an ad.
    static bool armsRatingPrompt(int completedCount);
    // The countdown as the label shows it: one digit after the point.
    static std::string countdownText(float seconds);
    // The first objective's flag, read from the data kept after the objective was removed.
    bool firstObjectiveReached() const;

protected:
    // What a mission's own kind does differently.
    virtual void afterStart() {}
    virtual bool acceptanceBlocked() const { return false; }
    virtual void afterAcceptance() {}
    virtual void onFailureStarts() {}
    virtual void showZoneMarkers(bool on) = 0;
    virtual void switchZoneTriggers(bool on) = 0;
    virtual void offerButton() {}
    virtual void withdrawButton() {}
    virtual bool zoneDoneAfterMessage() const = 0;

    void MisionCompletada();
    engine::Routine Textoenblanco();
    bool secondObjectivePresent() const { return static_cast<bool>(_SegundaMision); }
    bool isPlayer(const engine::Collider& other) const { return other.object().compareTag("Player"); }

    // The shared fields in declaration order; a kind's own fields go in at the two marked places.
    template <class T>
    static void describeShared(engine::ComponentType<T>& t, void (*afterSound)(engine::ComponentType<T>&) = nullptr,
                               void (*beforeAccepted)(engine::ComponentType<T>&) = nullptr) {
        t.field("Texto", &T::Texto)
            .field("CountDownText", &T::CountDownText)
            .field("Descripcion", &T::Descripcion)
            .field("objetivo", &T::objetivo)
            .field("objetivos", &T::objetivos)
            .field("cuentatras", &T::cuentatras)
            .atLeast(0)
            .field("MisionDeTiempo", &T::MisionDeTiempo)
            .field("SonidoFallida", &T::SonidoFallida)
            .field("SonidoAceptada", &T::SonidoAceptada)
            .field("SonidoCompletada", &T::SonidoCompletada);
        if (afterSound) afterSound(t);
        t.field("Boton", &T::Boton)
            .field("NumeroDeLaMision", &T::NumeroDeLaMision)
            .field("_SegundaMision", &T::_SegundaMision)
            .field("numeroDemisionesGuardadas", &T::numeroDemisionesGuardadas);
        if (beforeAccepted) beforeAccepted(t);
        t.field("misionaceptada", &T::misionaceptada)
            .field("valorguardado", &T::valorguardado)
            .call("AcceptMision", &T::AcceptMision);
    }

private:
    void runCountdown();
    void testCompletion();
    void completeMission();
    void showAdOrArmRating();
};
