// What the map's COGO tools share: the application's services they reach,
// the job's number formats and the step search of the area subdivision.
#pragma once

#include <functional>

#include "compute/Pnt.h"
#include "core/CString.h"
#include "core/wintypes.h"

class CFont;
class CWnd;
class CgPoint;
class CKestrovaApp;
class CSurveyUtility;
class CTDSRaw;
class NDCModel;

namespace kv::cogo {

CString LoadText(UINT id);

CKestrovaApp* App();
CSurveyUtility* Utility();
CTDSRaw* Raw();
NDCModel* Model();
// The stored point of that name: 1 with pnt filled (left as it is when it
// already holds that name). Otherwise 0, with the not-found message when
// message is 1 and the name is not empty.
int ReadPointById(const CString& name, Pnt* pnt, int message);
// The stored point of that name, null when none (no message).
CgPoint* FindPoint(const CString& name);
// Stores pnt as a new point under the station setup's next identifier
// (never overwriting; role entered, DTM attribute null, point geometry 1,
// added to the recent names and the active surface) and advances the next
// identifier past it. 1 when stored.
int StoreNextPoint(Pnt* pnt);
// The application's wait cursor while it lives.
class WaitCursor {
public:
    WaitCursor();
    ~WaitCursor();
    WaitCursor(const WaitCursor&) = delete;
    WaitCursor& operator=(const WaitCursor&) = delete;
};
// Redraws the map when there is one.
void UpdateMap();

// Design pixels to screen pixels across and down.
int ScaleX(int v);
int ScaleY(int v);
// The application's landscape flag.
bool IsLandscape();
// The COGO tool bars' re-layout on a high-resolution screen: the bar's
// height grows with the screen and font becomes its 8-point Tahoma.
void ScaleToolbar(CWnd* bar, CFont& font);
// The image of that number, or its legacy high-resolution twin when the
// application asks for those.
int Bitmap(int normal, int legacy);
// A persistent heads-up message on the map (empty clears it).
void Hud(const CString& text);

// Texts in the job's units and precision; empty for an unset value.
CString Distance(double value);
CString Direction(double azimuth);
CString Angle(double degrees);
// A resource text used as a printf format.
template <class... Args>
CString Format(UINT id, const Args&... args)
{
    CString out;
    out.Format(LoadText(id).GetString(), args...);
    return out;
}
// A one-button notice titled with the product name.
void Notice(const CString& text);
// Appends a report to the project's COGO history.
void AppendHistory(const CString& text);

// Result of a step search: the best value and the parameter it was found at.
struct StepResult {
    double value = 0.0;
    double at = 0.0;
    // 0 when the search ran out of trials, or was stopped by its caller,
    // before it had narrowed down to the smallest step.
    int settled = 0;
};

// The subdivision's search along a course: stations from 0 in steps of 100,
// 10, ..., 0.0001; a trial worse than the best so far backs up two steps and
// refines, the sixth refinement ends the search. trial(s) gives the value at
// s; worse(v, best) says when v is worse; advanced(s) may change s after each
// step and returns 0 to stop the search at once. At most maxTrials trials,
// so a value that never gets worse ends the search unsettled.
StepResult StepSearch(const std::function<double(double)>& trial, const std::function<bool(double, double)>& worse,
                      const std::function<int(double&)>& advanced, int maxTrials);

}  // namespace kv::cogo
