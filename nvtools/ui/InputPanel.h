// The soft input panel calls the program makes; this system has no panel to
// drive, so they change nothing and report a hidden panel.
#pragma once

void SIP_Open();
void SIP_Close();
void SIP_MoveDown();
void SIP_SetState(int state);
// 0: hidden.
int SIP_GetState();
// Pixels to keep free for the panel: 0.
int SIP_GetHeight();
