// The program settings the design elements follow, read from the running
// program (or, without one, from the settings file's groups in memory).
#pragma once

// "ViewRes" of the DISPLAY settings: segments per drawn curve, 1 to 96.
int DesignViewRes();
// "ForceTangential" of the SETTINGS group: 1 when alignments are to be made
// tangent at every joint (the default).
int DesignForceTangential();
