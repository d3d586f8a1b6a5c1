/*
 * Formats and reads angles and distances for dialogs through the application's survey utility. The
 * text functions fall back to plain numbers when there is no utility, while the field readers then
 * leave the value alone and report success. Their false result means that the entry was refused,
 * so a dialog should stop there.
 */
#include "app/tsui/InstDialogSupport.h"

#include <cmath>

#include "app/core/EntryRefusal.h"
#include "app/core/KestrovaApp.h"
#include "app/core/SurveyUtility.h"
#include "app/totalstation/T2.h"
#include "framework/CWnd.h"
#include "ui/CLoadStr.h"

namespace tsui {

CKestrovaApp* App() { return dynamic_cast<CKestrovaApp*>(AfxGetApp()); }

T2* AppDriver()
{
    CKestrovaApp* app = App();
    return app ? app->GetT2() : nullptr;
}

CSurveyUtility* Utility()
{
    CKestrovaApp* app = App();
    return app ? app->GetSurveyUtility() : nullptr;
}

CString AngleText(double degrees, int direction)
{
    CString text;
    if (CSurveyUtility* u = Utility())
        u->FormatAngle(text, degrees, direction, 0, 0, -1);
    else
        text.Format(L"%.4f", degrees);
    return text;
}

// An empty error text is the sign of success. Failure returns 0.0, just like a true zero, so a
// caller that must tell them apart passes ok.
double EvalAngle(const CString& text, int showMessage, int* ok)
{
    CString error;
    double value = 0.0;
    if (CSurveyUtility* u = Utility())
        value = u->EvalDirectionInput(text, 0, 0, showMessage, &error, 1, 1, 1);
    else if (!CSurveyUtility::ParseNumber(text, &value))
        error = text;
    if (ok)
        *ok = error.IsEmpty() ? 1 : 0;
    return error.IsEmpty() ? value : 0.0;
}

double EvalAngle(const CString& text, int showMessage) { return EvalAngle(text, showMessage, nullptr); }

CString DistanceText(double metres, int precision)
{
    CString text;
    if (CSurveyUtility* u = Utility()) {
        CSurveyUtility::DistanceOptions options;
        // Length code 1 goes with the metres passed in; code 0 would mean the job's unit.
        options.fromUnit = 1;
        options.precision = precision;
        u->FormatDistance(text, metres, options);
    } else {
        text.Format(L"%.3f", metres);
    }
    return text;
}

double EvalDistance(const CString& text)
{
    if (CSurveyUtility* u = Utility())
        return u->EvalDistanceInput(text, 0, 1, 1, nullptr, 1, 1);
    double value = 0.0;
    CSurveyUtility::ParseNumber(text, &value);
    return value;
}

namespace {
constexpr UINT kDistanceTitle = 15594, kDirectionTitle = 15595;

// A distance is read in `distanceUnit` (a length code, 0 the job's unit).
bool ReadField(CWnd& dialog, int id, double* value, bool angle, int distanceUnit = 1)
{
    CWnd* field = dialog.m_hWnd ? dialog.GetDlgItem(id) : nullptr;
    CSurveyUtility* u = Utility();
    if (!field || !u || !value)
        return true;
    CString text;
    field->GetWindowText(text);
    // An empty field counts as a valid zero and replaces the value held.
    if (text.Trim().IsEmpty()) {
        *value = 0.0;
        return true;
    }
    return angle ? kv::entry::ReadDirection(*u, field, CString(CLoadStr(kDirectionTitle)), value, 0, 1)
                 : kv::entry::ReadDistance(*u, field, CString(CLoadStr(kDistanceTitle)), value, distanceUnit);
}
}  // namespace

bool ReadAngleField(CWnd& dialog, int id, double* value) { return ReadField(dialog, id, value, true); }

bool ReadDistanceField(CWnd& dialog, int id, double* value) { return ReadField(dialog, id, value, false); }

bool ReadOffsetSize(CWnd& dialog, int id, double* value)
{
    if (!value)
        return true;
    // Reads into a copy, so a refused entry leaves the caller's value alone. The entry is taken in
    // the job's unit (code 0) and loses its sign: -0.35 becomes 0.35. An unset or non-finite
    // number becomes 0.
    double read = *value;
    if (!ReadField(dialog, id, &read, false, 0))
        return false;
    *value = std::isfinite(read) && read != UNSET_VALUE ? std::fabs(read) : 0.0;
    return true;
}

void SaveSettings()
{
    if (CKestrovaApp* app = App())
        app->SaveSettings();
}

}  // namespace tsui
