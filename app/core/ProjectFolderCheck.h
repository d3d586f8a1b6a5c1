// The open project's folder watched from the program's idle moments: a
// folder that went away (its card taken out) is told at once.
#pragma once

class CKestrovaApp;

// When the open project's folder is gone (or another folder stands in its
// place, CKestrovaApp::ProjectFolderHolds), says so and asks until the
// surveyor either puts it back (OK: the project is then opened again from
// it, so the records the log held back reach it) or closes the project
// (Cancel: it is closed, what never reached its folder counted, and the
// start-up project manager follows; the program ends when none is chosen).
// Nothing makes the folder again meanwhile. Does nothing while it is asking.
void CheckProjectFolder(CKestrovaApp& app);
