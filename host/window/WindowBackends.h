// Internal to host/window: the backend constructors used by Window_Create.
#pragma once
#include <memory>
#include <string>

#include "host/window/WindowBase.h"

std::unique_ptr<IWindow> OffscreenWindow_Create(const WindowDesc& desc);
// Null when SDL's video cannot start or the window cannot be made; reason says why.
std::unique_ptr<IWindow> SdlWindow_Create(const WindowDesc& desc, std::string* reason);
