#include "app/core/PageProjJob.h"

#include "app/core/EntryRefusal.h"
#include "app/core/FileTexts.h"
#include "app/rawdata/TDSRaw.h"
#include "compute/StatusRecords.h"
#include "framework/DDX.h"
#include "ui/CLoadStr.h"

namespace {

constexpr UINT kTitle = 23386;
constexpr int kFieldIds[8] = {2630, 2631, 2632, 806, 805, 2629, 2628, 2627};

// One job text: its control, its place in the status record and the note
// string the raw-data log records it with. Table order is the note order.
struct JobText {
    int control;
    CString TscStat::*record;
    CString CPageProjJob::*page;
    UINT note;
};

constexpr JobText kJobTexts[8] = {
    {2627, &TscStat::crewMembers, &CPageProjJob::m_crewMembers, 21991},
    {2628, &TscStat::instrumentName, &CPageProjJob::m_instrumentName, 21992},
    {2629, &TscStat::instrumentSN, &CPageProjJob::m_instrumentSN, 21993},
    {2630, &TscStat::temperature, &CPageProjJob::m_temperature, 21994},
    {2631, &TscStat::pressure, &CPageProjJob::m_pressure, 21995},
    {2632, &TscStat::ppm, &CPageProjJob::m_ppm, 21996},
    {805, &TscStat::note1, &CPageProjJob::m_note1, 21997},
    {806, &TscStat::note2, &CPageProjJob::m_note2, 21998},
};

// The fields that hold a number (temperature, pressure, ppm): read whole,
// without a unit or exponent, or refused; the text typed is what the log
// and the settings keep, so it must say the number.
constexpr int kNumberIds[3] = {2630, 2631, 2632};

bool IsNumberField(int id) { return id == 2630 || id == 2631 || id == 2632; }

}  // namespace

IMPLEMENT_DYNCREATE(CPageProjJob, CXGDialog)

BEGIN_MESSAGE_MAP(CPageProjJob, CXGDialog)
ON_CONTROL_RANGE(EN_KILLFOCUS, 805, 806, OnFieldKillFocus)
ON_CONTROL_RANGE(EN_KILLFOCUS, 2627, 2632, OnFieldKillFocus)
ON_WM_SIZE()
ON_WM_PAINT()
END_MESSAGE_MAP()

CPageProjJob::CPageProjJob(CWnd* parent) : CXGDialog(IDD, parent) {}

CPageProjJob::~CPageProjJob() = default;

void CPageProjJob::LoadFrom(const TscStat* record)
{
    if (!record)
        return;
    for (const JobText& t : kJobTexts)
        this->*t.page = record->*t.record;
}

int CPageProjJob::SaveTo(TscStat* record) const
{
    if (!record)
        return 0;
    for (const JobText& t : kJobTexts)
        record->*t.record = this->*t.page;
    return 1;
}

std::vector<CString> CPageProjJob::GetJobNotes(const TscStat* record) const
{
    std::vector<CString> notes;
    if (!record)
        return notes;
    bool changed = false;
    for (const JobText& t : kJobTexts)
        changed = changed || this->*t.page != record->*t.record;
    if (!changed)
        return notes;
    for (const JobText& t : kJobTexts) {
        CString note;
        note.Format(CLoadStr(t.note), static_cast<const wchar_t*>(this->*t.page));
        notes.push_back(note);
    }
    return notes;
}

int CPageProjJob::WriteJobNotes(const TscStat* record, CTDSRaw* raw) const
{
    if (!record || !raw)
        return 0;
    for (const CString& note : GetJobNotes(record))
        raw->WriteNote(note);
    return 1;
}

void CPageProjJob::DoDataExchange(CDataExchange* pDX)
{
    CXGDialog::DoDataExchange(pDX);
    for (int i = 0; i < 8; ++i)
        DDX_Control(pDX, kFieldIds[i], m_fields[i]);
    for (const JobText& t : kJobTexts) {
        if (IsNumberField(t.control))
            kv::entry::DDX_Entry(pDX, t.control, this->*t.page);
        else
            DDX_Text(pDX, t.control, this->*t.page);
        // Checked when read only: loading would otherwise cut the fields
        // down to the text limit, and a longer entry must be refused, not
        // silently shortened.
        if (pDX->m_bSaveAndValidate)
            DDV_MaxChars(pDX, this->*t.page, kMaxText);
        // The settings file, the log's notes and the exports' headers are
        // Windows-1252: a character they lack is refused here, not written
        // as '?' and shown so after the next start.
        kv::filetext::DDV_FileText(pDX, this->*t.page);
    }
}

BOOL CPageProjJob::OnInitDialog()
{
    SetTitle(CLoadStr(kTitle));
    SetHelpFile(L"job_info.htm");
    CXGDialog::OnInitDialog();
    // The fields take more than a text keeps, so an over-long entry is
    // reported when it is read instead of being cut off while typed.
    for (CEditEx& field : m_fields)
        field.SetLimitText(256);
    return TRUE;
}

bool CPageProjJob::ReadNumberField(int id)
{
    kv::entry::NumberRules rules;
    rules.form.exponent = false;
    double ignored = 0.0;
    return kv::entry::ReadNumber(GetDlgItem(id), CString(CLoadStr(kTitle)), &ignored, rules);
}

void CPageProjJob::OnOK()
{
    if (!kv::entry::ReadPendingEntries(this, std::span<const int>(kNumberIds),
                                       [this](int id) { return ReadNumberField(id); }))
        return;
    CXGDialog::OnOK();
}

void CPageProjJob::OnFieldKillFocus(UINT id)
{
    if (m_exchanging)
        return;
    if (IsNumberField(static_cast<int>(id)) && GetDlgItem(static_cast<int>(id)) && !ReadNumberField(static_cast<int>(id)))
        return;
    m_exchanging = true;
    if (UpdateData(TRUE))
        UpdateData(FALSE);
    m_exchanging = false;
}

void CPageProjJob::OnSize(UINT type, int cx, int cy)
{
    CXGDialog::OnSize(type, cx, cy);
    m_layoutPending = true;
}

void CPageProjJob::OnPaint()
{
    if (m_layoutPending) {
        m_layoutPending = false;
        FitFields();
    }
    CXGDialog::OnPaint();
}

void CPageProjJob::FitFields()
{
    CRect area;
    GetClientRect(&area);
    LayoutFrame(area);
    for (CEditEx& field : m_fields) {
        if (!field.m_hWnd)
            continue;
        CRect r;
        field.GetWindowRect(&r);
        ScreenToClient(&r);
        const int right = area.right - 10;
        if (right <= r.left)
            continue;
        // The 2 extra pixels are added once, not at every size change.
        const int height = m_fieldsGrown ? r.Height() : r.Height() + 2;
        field.MoveWindow(r.left, r.top, right - r.left, height);
    }
    m_fieldsGrown = true;
}
