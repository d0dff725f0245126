// MusicaMenu has nothing beyond its start, which lives in the header.
#include "frontend/MusicaMenu.h"
