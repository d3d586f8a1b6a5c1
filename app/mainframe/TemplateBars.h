// What the two template bars share: the sketch they draw into, the end of a
// map pick, the file chooser's filter and the bars' button set-up.
#pragma once

#include "core/CString.h"
#include "nvgraphics/GraphicsAttributes.h"

class CBtn;
class CWnd;

namespace templatebars {

inline constexpr const wchar_t* kSketch = L"templatetoolbar";
inline constexpr const wchar_t* kPattern = L"*.tpl";
inline constexpr const wchar_t* kFilter = L"Template File (*.tpl)|*.tpl||";

// Clears the heads-up message and ends the frame's pick mode.
void EndMapPick();
void SetHud(const CString& text);
// The sketch emptied (0 when there is no map).
nvgraphics::Key ResetSketch();
void DeleteSketch();
void RedrawView();
// The frame's user-interface mode; 0 without a frame.
int FrameMode();
// The project folder with its closing '/'.
CString ProjectFolder();
// Subclasses and initialises a button with the template's caption as text
// and tip; disabledImage 0: none. 1 when the control was there.
bool SetUpButton(CWnd* bar, CBtn& button, int id, int image, int size, int disabledImage);

}  // namespace templatebars
