// The rendering kinds' one public header.
#pragma once
#include "render/camera.h"
#include "render/material.h"
#include "render/mesh_renderer.h"
