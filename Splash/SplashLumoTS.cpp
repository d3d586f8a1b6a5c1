// The launcher SplashLumoTS: shows the splash on the screen and starts the
// main program from its own folder.
#include "Splash/SplashApp.h"
#include "screen/ProgramMain.h"

// The one application object, made before main runs.
static CSplashApp theApp;

int main() { return kv::screen::RunOnScreen("SplashLumoTS", "Kestrova"); }
