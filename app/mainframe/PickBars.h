// What the bars that pick in the map share: the heads-up message, the end of
// a map pick, sketches, point look-ups, button set-up and the layout of their
// controls in scaled pixels.
#pragma once

#include <algorithm>
#include <initializer_list>

#include "core/CString.h"
#include "framework/CWnd.h"
#include "nvgraphics/GraphicsAttributes.h"

class CBtn;
class CgPoint;
class CHiDpi;

namespace pickbars {

// The template bars' sketch and the file chooser's pattern and filter.
inline constexpr const wchar_t* kTemplateSketch = L"templatetoolbar";
inline constexpr const wchar_t* kTemplatePattern = L"*.tpl";
inline constexpr const wchar_t* kTemplateFilter = L"Template File (*.tpl)|*.tpl||";

void SetHud(const CString& text);
// Clears the heads-up message and ends the frame's pick mode.
void EndMapPick();
// The sketch emptied (0 when there is no map); deleted.
nvgraphics::Key ResetSketch(const wchar_t* name);
void DeleteSketch(const wchar_t* name);
void RedrawView();
// The frame's user-interface mode; 0 without a frame.
int FrameMode();
// The project folder with its closing '/'.
CString ProjectFolder();
// The job point of that name; message 1 tells the surveyor when there is none.
CgPoint* FindJobPoint(const CString& name, int message);
// Subclasses and initialises a button with the template's caption as text
// and tip; disabledImage 0: none. 1 when the control was there.
bool SetUpButton(CWnd* bar, CBtn& button, int id, int image, int size, int disabledImage);

// The high-resolution set-up of a bar's first activation; nothing happens
// on an ordinary screen. The frame leaves these bars' controls at their
// template sizes, so each step is done once.
// Gives the controls the tool bars' font.
void GiveBarFont(CWnd* bar, std::initializer_list<int> ids);
// Moves and sizes the controls to their template position and size times
// the second scale factor.
void ScaleFromTemplate(CWnd* bar, std::initializer_list<int> ids);
// Makes the controls taller by the second scale factor.
void MakeTaller(CWnd* bar, std::initializer_list<int> ids);

// Lengths in design pixels scaled for the screen, and controls placed by id
// in the bar's client pixels.
class BarLayout {
public:
    explicit BarLayout(CWnd* bar);
    int sx(int v) const;
    int sy(int v) const;
    // The client width used, at most 400 design pixels.
    int Width() const { return std::min(m_client.Width(), sx(400)); }
    int Height() const { return m_client.Height(); }
    void Place(int id, int x, int y, int cx, int cy) const;
    // A control's current size in pixels (0 when missing).
    CSize SizeOf(int id) const;

private:
    CWnd* m_bar;
    CHiDpi* m_dpi;
    CRect m_client;
};

}  // namespace pickbars
