#pragma once
// The window system the toolkit runs on (the Qt one in the program, the in-memory one in tests).
// Without one, every function that needs it does nothing and reports failure.

#include "platform/whiteboard/wb_platform.h"

void app_set_system(platform::wb::System* system);
platform::wb::System* app_system();

// Starts a program (the on-screen keyboard): its path and no arguments, never through a shell.
// 1 when it started.
int app_start_program(const char* file);
