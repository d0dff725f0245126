// The UI kinds' one public header.
#pragma once
#include "ui/button.h"
#include "ui/canvas.h"
#include "ui/image.h"
#include "ui/immediate_gui.h"
#include "ui/rect.h"
#include "ui/slider.h"
#include "ui/text_label.h"
#include "ui/toggle.h"
