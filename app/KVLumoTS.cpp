// The main program: the application object and the screen it runs on.
#include "app/core/KestrovaApp.h"
#include "screen/ProgramMain.h"

// The one application object, made before main runs.
static CKestrovaApp theApp;

int main() { return kv::screen::RunOnScreen("KVLumoTS", "Kestrova"); }
