// The scaling the topographic bars 2 and 3 share.
#pragma once

class CWnd;

// On a high-resolution screen the bar keeps its width and its height is
// scaled; elsewhere nothing changes.
void ScaleTopoBarHeight(CWnd* bar);
