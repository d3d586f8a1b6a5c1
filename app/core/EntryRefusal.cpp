#include "app/core/EntryRefusal.h"

#include <algorithm>
#include <map>
#include <vector>

#include "app/core/SurveyUtility.h"
#include "core/msgbox.h"
#include "framework/DDX.h"
#include "framework/CWnd.h"
#include "framework/input.h"
#include "framework/winctrl.h"
#include "ui/CLoadStr.h"
#include "ui/CXGToolbar.h"

namespace kv::entry {
namespace {
constexpr UINT kMissingPointTitle = 25072;
constexpr UINT kMissingPointText = 25074;

// A refusal waiting for the tap under way to end.
struct Waiting {
    HWND field = nullptr;
    CString title, message;
    // What the field held when it was refused.
    CString entry;
};

// The refusals waiting, at most one a field; user-interface thread only.
std::vector<Waiting>& WaitingRefusals()
{
    static std::vector<Waiting> waiting;
    return waiting;
}

// Takes the field's waiting refusal out of the list; false when it has none.
bool TakeWaiting(HWND field, Waiting* out)
{
    auto& waiting = WaitingRefusals();
    for (auto it = waiting.begin(); it != waiting.end(); ++it) {
        if (it->field == field) {
            if (out)
                *out = *it;
            waiting.erase(it);
            return true;
        }
    }
    return false;
}

CString EntryOf(HWND field)
{
    const int n = ::GetWindowTextLength(field);
    std::vector<wchar_t> text(static_cast<std::size_t>(std::max(n, 0)) + 1, L'\0');
    ::GetWindowText(field, text.data(), n + 1);
    return CString(text.data());
}

// The entry each field was last refused for, as told. A tap elsewhere (a
// map button) that leaves a field again with the same entry does not bring
// the same box back: the surveyor was told, and the entry waits in its field.
std::map<HWND, CString>& ToldEntries()
{
    static std::map<HWND, CString> told;
    return told;
}

void RememberTold(HWND field, const CString& entry)
{
    auto& told = ToldEntries();
    std::erase_if(told, [](const auto& t) { return !::IsWindow(t.first); });
    told[field] = entry;
}

// The field whose refusal is on the screen now, if any.
HWND& FieldBeingTold()
{
    static HWND field = nullptr;
    return field;
}

// refocus: the field takes the focus back after the box.
void Tell(CWnd* field, const CString& title, const CString& message, bool refocus = true)
{
    const bool shown = field && field->m_hWnd;
    CWnd* top = shown ? field->GetTopLevelParent() : nullptr;
    if (shown)
        RememberTold(field->m_hWnd, EntryOf(field->m_hWnd));
    {
        // The box takes the focus: a field that had it back is left again,
        // and must not be refused a second time for the entry being told.
        HWND& told = FieldBeingTold();
        const HWND outer = told;
        told = shown ? field->m_hWnd : nullptr;
        ::MessageBox(top ? top->m_hWnd : nullptr, message, title, MB_OK | MB_ICONEXCLAMATION);
        told = outer;
    }
    // The box may have ended the window (a dialog closed behind it).
    if (refocus && shown && ::IsWindow(field->m_hWnd) && ::IsWindowVisible(field->m_hWnd) &&
        ::IsWindowEnabled(field->m_hWnd)) {
        field->SetFocus();
        field->SendMessage(EM_SETSEL, 0, -1);
    }
}

// The tap has ended: the refusal is told, unless its entry is gone. A tap
// within the field's own window (another field, its Store) brings the focus
// back to the field; one that took the surveyor elsewhere (the map's bars)
// keeps what it started there (a pan, a zoom), and the entry waits in its
// field.
void TellWaiting(HWND field)
{
    Waiting w;
    if (!TakeWaiting(field, &w))
        return;
    if (!::IsWindow(field) || !::IsWindowVisible(field) || EntryOf(field) != w.entry)
        return;
    const HWND now = ::GetFocus();
    const HWND own = ::GetParent(field);
    const bool stayed = !now || now == field || (own && (now == own || ::IsChild(own, now)));
    const auto told = ToldEntries().find(field);
    if (!stayed && told != ToldEntries().end() && told->second == w.entry)
        return;
    Tell(CWnd::FromHandle(field), w.title, w.message, stayed);
}
}  // namespace

bool LeavingWithoutEntries(const CWnd* field)
{
    if (!field || !field->m_hWnd)
        return false;
    const HWND to = ::GetFocus();
    if (!to || to == field->m_hWnd)
        return false;
    // Only a tap takes that way out. A key that moves the focus onto it (Tab,
    // or Enter stepping to a bar's next control) is a move within the
    // window: the entry is read as any move reads it, or Store would later
    // pass over a field that was never refused.
    if (::GetKeyState(VK_LBUTTON) >= 0)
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
    if (shown && field->m_hWnd == FieldBeingTold())
        return true;
    if (shown && ::GetKeyState(VK_LBUTTON) < 0) {
        // A box opened in the middle of a tap would take the tap's lift and
        // leave the tapped button half pressed; the tap ends first.
        const HWND h = field->m_hWnd;
        TakeWaiting(h, nullptr);
        WaitingRefusals().push_back({h, title, message, EntryOf(h)});
        // The focus is on its way to the tapped control: within the field's
        // own window it comes straight back, before that control is told.
        const HWND to = ::GetFocus();
        const HWND own = ::GetParent(h);
        if (to && to != h && own && ::IsChild(own, to) && ::IsWindowVisible(h) && ::IsWindowEnabled(h))
            ::SetFocus(h);
        kv::ui::after_press([h] { TellWaiting(h); });
        return true;
    }
    // Told now: what waited for this field is said by this box.
    if (shown)
        TakeWaiting(field->m_hWnd, nullptr);
    Tell(field, title, message);
    return true;
}

bool HoldsRefusedEntry(const CWnd* field)
{
    if (!field || !field->m_hWnd || !::IsWindow(field->m_hWnd))
        return false;
    const HWND h = field->m_hWnd;
    const CString entry = EntryOf(h);
    for (const Waiting& w : WaitingRefusals())
        if (w.field == h && w.entry == entry)
            return true;
    const auto told = ToldEntries().find(h);
    return told != ToldEntries().end() && told->second == entry;
}

bool ReadPendingEntries(CWnd* window, std::initializer_list<int> ids, const std::function<bool(int id)>& read)
{
    return ReadPendingEntries(window, std::span<const int>(ids.begin(), ids.size()), read);
}

bool ReadPendingEntries(CWnd* window, std::span<const int> ids, const std::function<bool(int id)>& read)
{
    if (!window || !window->m_hWnd)
        return true;
    const HWND focus = ::GetFocus();
    for (int id : ids) {
        CWnd* field = window->GetDlgItem(id);
        if (!field || !field->m_hWnd || !::IsWindowVisible(field->m_hWnd) || !::IsWindowEnabled(field->m_hWnd))
            continue;
        if (field->m_hWnd != focus && !HoldsRefusedEntry(field))
            continue;
        if (!read(id))
            return false;
    }
    return true;
}

void DDX_Entry(CDataExchange* pDX, int id, CString& text)
{
    if (!pDX)
        return;
    if (!pDX->m_bSaveAndValidate && pDX->m_pDlgWnd) {
        CWnd* field = pDX->m_pDlgWnd->GetDlgItem(id);
        if (field && HoldsRefusedEntry(field))
            return;
    }
    DDX_Text(pDX, id, text);
}

bool RefuseMissingPoint(CWnd* field, const CString& name)
{
    CString message;
    message.Format(CString(CLoadStr(kMissingPointText)), name.GetString());
    return Refuse(field, CString(CLoadStr(kMissingPointTitle)), message);
}

namespace {
// The text of `field` read by `evaluate` (text, reason) into value; an empty
// field leaves value alone; what does not read is refused.
bool ReadEntry(CWnd* field, const CString& title, double* value,
               const std::function<double(const CString& text, CString* error)>& evaluate)
{
    if (!field || !field->m_hWnd || !value)
        return false;
    CString text;
    field->GetWindowText(text);
    text.Trim();
    if (text.IsEmpty())
        return true;
    CString error;
    const double read = evaluate(text, &error);
    if (!error.IsEmpty()) {
        Refuse(field, title, error);
        return false;
    }
    *value = read;
    return true;
}
}  // namespace

namespace {
constexpr UINT kDecimalComma = 29210, kNotANumber = 29211, kNoExponent = 29212, kNegative = 29213,
               kOutOfRange = 29214, kNotWhole = 29215, kEmpty = 29216, kNotPositive = 29217, kNumberTitle = 29218,
               kOutsideRange = 29219;

CString Told(UINT id, const CString& text)
{
    CString message;
    message.Format(CString(CLoadStr(id)), text.GetString());
    return message;
}

CString FieldText(CWnd* field)
{
    CString text;
    field->GetWindowText(text);
    return text;
}

CString TitleOr(const CString& title) { return title.IsEmpty() ? CString(CLoadStr(kNumberTitle)) : title; }

// An empty text is Empty; a read one passes the rules.
template <typename T, typename Read>
bool ReadByRules(const CString& text, T* value, const NumberRules& rules, CString* message, Read read)
{
    CString t = text;
    t.Trim();
    T v{};
    kv::number::Refusal why = read(t, &v);
    if (why == kv::number::Refusal::Ok && rules.positive && !(v > 0)) {
        if (message)
            *message = NotAboveZeroText(t);
        return false;
    }
    if (why == kv::number::Refusal::Ok) {
        if (value)
            *value = v;
        return true;
    }
    if (why == kv::number::Refusal::Empty && !rules.required)
        return true;
    if (message)
        *message = NumberRefusalText(t, why);
    return false;
}
}  // namespace

CString NumberRefusalText(const CString& text, kv::number::Refusal why)
{
    switch (why) {
    case kv::number::Refusal::Ok:
        return CString();
    case kv::number::Refusal::Empty:
        return CString(CLoadStr(kEmpty));
    case kv::number::Refusal::DecimalComma:
        return Told(kDecimalComma, text);
    case kv::number::Refusal::NoExponent:
        return Told(kNoExponent, text);
    case kv::number::Refusal::Negative:
        return Told(kNegative, text);
    case kv::number::Refusal::OutOfRange:
        return Told(kOutOfRange, text);
    case kv::number::Refusal::NotWhole:
        return Told(kNotWhole, text);
    case kv::number::Refusal::NotANumber:
        break;
    }
    return Told(kNotANumber, text);
}

CString NotAboveZeroText(const CString& text)
{
    CString t = text;
    t.Trim();
    return Told(kNotPositive, t);
}

bool ReadNumberText(const CString& text, double* value, const NumberRules& rules, CString* message)
{
    return ReadByRules(text, value, rules, message, [&](const CString& t, double* v) {
        return kv::number::Read(std::wstring_view(t.GetString(), static_cast<size_t>(t.GetLength())), v, rules.form);
    });
}

bool ReadWholeText(const CString& text, int* value, const NumberRules& rules, CString* message)
{
    return ReadByRules(text, value, rules, message, [&](const CString& t, int* v) {
        return kv::number::ReadWhole(std::wstring_view(t.GetString(), static_cast<size_t>(t.GetLength())), v,
                                     rules.form.negative);
    });
}

bool ReadNumber(CWnd* field, const CString& title, double* value, const NumberRules& rules)
{
    if (!field || !field->m_hWnd)
        return false;
    CString message;
    if (ReadNumberText(FieldText(field), value, rules, &message))
        return true;
    Refuse(field, TitleOr(title), message);
    return false;
}

bool ReadWholeNumber(CWnd* field, const CString& title, int* value, const NumberRules& rules)
{
    if (!field || !field->m_hWnd)
        return false;
    CString message;
    if (ReadWholeText(FieldText(field), value, rules, &message))
        return true;
    Refuse(field, TitleOr(title), message);
    return false;
}

bool RefuseOutOfRange(CWnd* field, const CString& title, const CString& lowText, const CString& highText)
{
    CString text = field && field->m_hWnd ? FieldText(field) : CString();
    text.Trim();
    CString message;
    message.Format(CString(CLoadStr(kOutsideRange)), text.GetString(), lowText.GetString(), highText.GetString());
    return Refuse(field, TitleOr(title), message);
}

bool ReadDistance(const CSurveyUtility& units, CWnd* field, const CString& title, double* value, int outputUnit,
                  int inputUnit)
{
    return ReadEntry(field, title, value, [&](const CString& text, CString* error) {
        return units.EvalDistanceInput(text, inputUnit, outputUnit, 0, error, 1, 1);
    });
}

bool ReadDirection(const CSurveyUtility& units, CWnd* field, const CString& title, double* value, int outputUnit,
                   int noBearing)
{
    return ReadEntry(field, title, value, [&](const CString& text, CString* error) {
        return units.EvalDirectionInput(text, 0, outputUnit, 0, error, 1, 1, noBearing);
    });
}

}  // namespace kv::entry
