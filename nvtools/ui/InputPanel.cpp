/*
 * Calls that keep no state: SIP_GetState returns 0 even after SIP_SetState.
 */
#include "ui/InputPanel.h"

void SIP_Open() {}
void SIP_Close() {}
void SIP_MoveDown() {}
void SIP_SetState(int) {}
int SIP_GetState() { return 0; }
int SIP_GetHeight() { return 0; }
