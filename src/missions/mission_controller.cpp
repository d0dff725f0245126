/*
 * Runs a mission from offer to end, with misionaceptada as the state that gates the tick. Waiting
 * in the zone shows the button, AcceptMision closes the zones and shows the objective, and each
 * tick then runs the countdown before testing the objectives. Completion and failure both clear
 * the flag and open the zones again. The completed count lives in the preferences and is read
 * afresh before it is raised.
 */
#include "missions/mission_controller.h"

#include <fmt/format.h>

#include "car/CarUserControl.h"
#include "missions/GuardarMisiones.h"
#include "missions/zone_parts.h"
#include "state/save_keys.h"

using missions::setActive;
using missions::setFontSize;
using missions::setText;

bool MissionController::armsRatingPrompt(int completedCount) {
    return completedCount == 2 || completedCount == 4 || completedCount == 6 || completedCount == 8;
}

std::string MissionController::countdownText(float seconds) { return fmt::format("{:.1f}", seconds); }

// A handle whose objective was removed is not empty, so the flag still reads true while a second
// objective is being driven to.
bool MissionController::firstObjectiveReached() const { return !objetivos.empty() && objetivos.data().completado; }

void MissionController::start() {
    ca = ClaseAnuncios::create(world(), dinero.get());
    ca->InitAds();
    if (auto description = world().findWithTag("Descripcion")) Texto = description->getComponent<ui::TextLabel>();
    if (objetivo) objetivos = objetivo->getComponent<Objetivos>();
    // Keeps the full time limit for Misionfallida to copy back, since the countdown uses up
    // cuentatras itself.
    valorguardado = cuentatras;
    if (auto player = world().findWithTag("Player")) {
        caruser = player->getComponent<CarUserControl>();
        gm = player->getComponent<GuardarMisiones>();
    }
    numeroDemisionesGuardadas = prefs().readInt(state::kMisionesCompletadas);
    prefs().writeInt(state::kMisionesCompletadas, numeroDemisionesGuardadas);
    afterStart();
}

void MissionController::tick() {
    runCountdown();
    testCompletion();
}

// Time stands still while the car's control is disabled. The routine started at zero clears
// misionaceptada, which ends the countdown.
void MissionController::runCountdown() {
    if (!misionaceptada || !MisionDeTiempo || !caruser || !caruser->enabled()) return;
    cuentatras -= time().deltaTime();
    setText(CountDownText, countdownText(cuentatras));
    if (cuentatras > 0.0f) return;
    setFontSize(Texto, kFailedFontSize);
    setText(Texto, kFailedText);
    log().info("Tiempo en 0");
    startRoutine(Misionfallida());
}

// A living second objective holds completion back: it is activated on each tick until reached, and
// once its object is gone the handle tests false and the mission completes.
void MissionController::testCompletion() {
    if (!misionaceptada || !firstObjectiveReached()) return;
    if (secondObjectivePresent()) {
        // The second objective counts once it has been reached and removed.
        if (!_SegundaMision->completado) _SegundaMision->object().setActive(true);
        return;
    }
    completeMission();
}

// MisionCompletada opens the zones again, so this zone's own marker and trigger have to be
// switched off after it.
void MissionController::completeMission() {
    // First: should a step below fail, the next tick must not record and count the mission again.
    misionaceptada = false;
    if (gm) gm->GuardarLaMision(NumeroDeLaMision);
    if (MisionDeTiempo) setText(CountDownText, "");
    setText(Texto, kCompletedText);
    if (SonidoCompletada) SonidoCompletada->play();
    MisionCompletada();
    // This zone stays dark and closed until it is removed.
    missions::setOwnMarker(object(), false);
    missions::setOwnTrigger(object(), false);
}

void MissionController::MisionCompletada() {
    numeroDemisionesGuardadas = prefs().readInt(state::kMisionesCompletadas) + 1;
    if (Boton) destroy(Boton->object());
    showAdOrArmRating();
    misionaceptada = false;
    if (objetivo) destroy(*objetivo, kObjectiveRemovedAfter);
    startRoutine(Textoenblanco());
    showZoneMarkers(true);
    switchZoneTriggers(true);
    if (caruser) caruser->setEnabled(true);
}

// The new count is stored in either case. At count 4 with a stored kVotado of 1, that value
// becomes 0 and no ad is requested; with a value of 2, or at count 5, the ad call is made.
void MissionController::showAdOrArmRating() {
    const int votado = prefs().readInt(state::kVotado);
    prefs().writeInt(state::kMisionesCompletadas, numeroDemisionesGuardadas);
    if (armsRatingPrompt(numeroDemisionesGuardadas) && votado != 2) prefs().writeInt(state::kVotado, 0);
    else ca->InterstitialShow();
}

void MissionController::AcceptMision() {
    if (acceptanceBlocked()) return;
    ca->PedirInterstitial();
    numeroDemisionesGuardadas = prefs().readInt(state::kMisionesCompletadas);
    setText(Texto, Descripcion);
    if (Boton) Boton->object().setActive(false);
    setActive(objetivo, true);
    misionaceptada = true;
    if (SonidoAceptada) SonidoAceptada->play();
    missions::setOwnTrigger(object(), false);
    missions::setOwnMarker(object(), false);
    showZoneMarkers(false);
    switchZoneTriggers(false);
    startRoutine(Textoenblanco());
    afterAcceptance();
}

// The mission ends and the zones open before the wait. A limit of 60 reads 0 for 2.5 s and is then
// 60 again.
engine::Routine MissionController::Misionfallida() {
    onFailureStarts();
    if (SonidoFallida) SonidoFallida->play();
    setActive(objetivo, false);
    if (_SegundaMision) _SegundaMision->object().setActive(false);
    cuentatras = 0.0f;
    misionaceptada = false;
    if (MisionDeTiempo) setText(CountDownText, "");
    showZoneMarkers(true);
    switchZoneTriggers(true);
    co_await engine::waitSeconds(kFailureWait);
    cuentatras = valorguardado;
    setFontSize(Texto, kRestoredFontSize);
    setText(Texto, "");
}

// The zone's removal is decided after the 3 s, from misionaceptada as it stands then.
engine::Routine MissionController::Textoenblanco() {
    co_await engine::waitSeconds(kMessageShownFor);
    setText(Texto, "");
    if (zoneDoneAfterMessage()) destroy(object());
    if (object().getComponent<Objetivos>()) object().setActive(false);
}

void MissionController::triggerEnter(engine::Collider&) {
    if (!object().getComponent<Objetivos>()) return;
    setText(Texto, Descripcion);
    startRoutine(Textoenblanco());
}

// Repeats while the player stays, so offerButton must bear repeated calls. After completion the
// destroyed button's handle tests false and nothing is offered.
void MissionController::triggerStay(engine::Collider& other) {
    if (!isPlayer(other) || !Boton) return;
    Boton->object().setActive(true);
    if (auto label = Boton->object().getComponentInChildren<ui::TextLabel>())
        label->text = kAcceptCaption + std::to_string(NumeroDeLaMision);
    offerButton();
}

void MissionController::triggerExit(engine::Collider& other) {
    if (!isPlayer(other) || !Boton) return;
    Boton->object().setActive(false);
    if (auto label = Boton->object().getComponentInChildren<ui::TextLabel>()) label->text.clear();
    withdrawButton();
}
