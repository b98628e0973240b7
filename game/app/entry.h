#pragma once
// The game's entry point, called by every host: the native-init hook and the application it made.
#include "engine/application.h"

/// The native-init hook: creates the application object (a second call replaces the first).
void nativeInit();
/// The application object made by the last nativeInit(), or nullptr before it.
eng::Application* application();
