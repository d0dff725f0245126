// Keeps the menu audio object across scene loads, so the menu music plays on between menus.
#pragma once
#include "engine/engine.h"

class MusicaMenu : public engine::Component {
    CITYDRIVE_COMPONENT(MusicaMenu)
public:
    void start() override { world().keepAcrossLoads(object()); }
};
