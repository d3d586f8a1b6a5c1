#include "app/core/EntryRefusal.h"

#include "app/core/SurveyUtility.h"
#include "core/msgbox.h"
#include "framework/CWnd.h"
#include "framework/winctrl.h"
#include "ui/CLoadStr.h"
#include "ui/CXGToolbar.h"

namespace kv::entry {
namespace {
constexpr UINT kMissingPointTitle = 25072;
constexpr UINT kMissingPointText = 25074;
}  // namespace

bool LeavingWithoutEntries(const CWnd* field)
{
    if (!field || !field->m_hWnd)
        return false;
    const HWND to = ::GetFocus();
    if (!to || to == field->m_hWnd)
        return false;
    CWnd* window = field->GetParent();
    if (!window || ::GetParent(to) != window->m_hWnd)
        return false;
    const int id = ::GetDlgCtrlID(to);
    if (id == IDCANCEL)
        return true;
    const auto* bar = dynamic_cast<const CXGToolbar*>(window);
    return bar && id == bar->GetEscapeCmd();
}

bool Refuse(CWnd* field, const CString& title, const CString& message)
{
    const bool shown = field && field->m_hWnd;
    if (shown && LeavingWithoutEntries(field))
        return false;
    CWnd* top = shown ? field->GetTopLevelParent() : nullptr;
    ::MessageBox(top ? top->m_hWnd : nullptr, message, title, MB_OK | MB_ICONEXCLAMATION);
    // The box may have ended the window (a dialog closed behind it).
    if (shown && ::IsWindow(field->m_hWnd) && ::IsWindowVisible(field->m_hWnd) && ::IsWindowEnabled(field->m_hWnd)) {
        field->SetFocus();
        field->SendMessage(EM_SETSEL, 0, -1);
    }
    return true;
}

bool RefuseMissingPoint(CWnd* field, const CString& name)
{
    CString message;
    message.Format(CString(CLoadStr(kMissingPointText)), name.GetString());
    return Refuse(field, CString(CLoadStr(kMissingPointTitle)), message);
}

bool ReadDistance(const CSurveyUtility& units, CWnd* field, const CString& title, double* value, int outputUnit)
{
    if (!field || !field->m_hWnd || !value)
        return false;
    CString text;
    field->GetWindowText(text);
    text.Trim();
    if (text.IsEmpty())
        return true;
    CString error;
    const double read = units.EvalDistanceInput(text, 0, outputUnit, 0, &error, 1, 1);
    if (!error.IsEmpty()) {
        Refuse(field, title, error);
        return false;
    }
    *value = read;
    return true;
}

}  // namespace kv::entry
