// What the instrument dialogs share: the application's driver and survey
// utility, angle and distance texts in the job's units.
#pragma once

#include "core/CString.h"

class CKestrovaApp;
class CSurveyUtility;
class CWnd;
class T2;

namespace tsui {

CKestrovaApp* App();
// Null while the application has none (a test's bare driver is set through
// the dialog instead).
T2* AppDriver();
CSurveyUtility* Utility();
// degrees as the job shows it; direction 1 normalises into a direction.
CString AngleText(double degrees, int direction);
// The typed angle or direction in degrees; 0.0 for a text that does not
// evaluate (after the evaluator's own message when showMessage is 1).
double EvalAngle(const CString& text, int showMessage);
// ok gets 0 for a text that does not evaluate.
double EvalAngle(const CString& text, int showMessage, int* ok);
// metres as the job shows a distance.
CString DistanceText(double metres, int precision = -1);
// The typed distance in metres; 0.0 when it does not evaluate.
double EvalDistance(const CString& text);
// The angle (degrees) or distance (metres) typed in the field `id` of
// `dialog` into value; an empty field reads as 0. A text that does not
// evaluate is refused in its field (the shared entry refusal) and value
// stays: false then.
bool ReadAngleField(CWnd& dialog, int id, double* value);
bool ReadDistanceField(CWnd& dialog, int id, double* value);
// The size of an offset typed in field id (job units, the sign left to the
// dialog's side buttons) into value, as above.
bool ReadOffsetSize(CWnd& dialog, int id, double* value);
void SaveSettings();

}  // namespace tsui
