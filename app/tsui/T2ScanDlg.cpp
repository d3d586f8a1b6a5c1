/*
 * Lets the user set a grid of directions in degrees and drives the instrument through it node by
 * node. Leaving a field, or measuring two corners, changes the public range members; Refresh then
 * rewrites the field texts, recomputes m_pointCount and enables OK only for a positive step. OnOK
 * first reads an entry still being typed, asks for confirmation, then loops over the nodes,
 * turning, measuring and handing each good shot to m_store. The percentage and the time left rest
 * on the m_pointCount of the last Refresh, so code that sets a range member directly has to call
 * Refresh before the scan.
 */
#include "app/tsui/T2ScanDlg.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include "app/core/EntryRefusal.h"
#include "app/mainframe/Prompt.h"
#include "app/totalstation/T2.h"
#include "app/tsui/InstDialogSupport.h"
#include "compute/cogo_angles.h"
#include "core/timeapi.h"
#include "framework/DDX.h"
#include "kits/CProgressWnd.h"
#include "ui/CBtn.h"
#include "ui/CLoadStr.h"

namespace {

int AskYesNo(UINT message)
{
    CPrompt prompt{CXGDialog::GetAppTitle()};
    return prompt.AskYesNo(CString(CLoadStr(message)), 1) == IDOK ? 1 : 0;
}

void Notice(const CString& text)
{
    CPrompt prompt{CXGDialog::GetAppTitle()};
    prompt.ShowMessage(text);
}

}  // namespace

IMPLEMENT_DYNAMIC(CT2ScanDlg, CXGDialog)

BEGIN_MESSAGE_MAP(CT2ScanDlg, CXGDialog)
ON_EN_KILLFOCUS(CT2ScanDlg::IDC_HZ_START, OnKillFocusHzStart)
ON_EN_KILLFOCUS(CT2ScanDlg::IDC_HZ_END, OnKillFocusHzEnd)
ON_EN_KILLFOCUS(CT2ScanDlg::IDC_V_START, OnKillFocusVStart)
ON_EN_KILLFOCUS(CT2ScanDlg::IDC_V_END, OnKillFocusVEnd)
ON_EN_KILLFOCUS(CT2ScanDlg::IDC_STEP, OnKillFocusStep)
ON_BN_CLICKED(CT2ScanDlg::IDC_DONT_ASK, OnDontAskClicked)
ON_BN_CLICKED(IDC_XG_EXTRA, OnDefineCorners)
END_MESSAGE_MAP()

CT2ScanDlg::CT2ScanDlg(CWnd* pParent) : CXGDialog(IDD, pParent) {}

CT2ScanDlg::~CT2ScanDlg() = default;

int CT2ScanDlg::PointCount(double hzStart, double hzEnd, double vStart, double vEnd, double step)
{
    // Written as a negation so that a NaN step, which fails any comparison, is turned away
    // together with zero and negative ones.
    if (!(step > 0.0))
        return 0;
    // The + 1.0 counts both ends of a range. With the default members, rows = (120 - 60) / 1 + 1 =
    // 61 and columns = 30 / 1 + 1 = 31, which makes 1891 nodes.
    const double rows = (vEnd - vStart) / step + 1.0;
    const double columns = normang(hzEnd - hzStart) / step + 1.0;
    const double count = rows * columns;
    // A reversed vertical range gives no nodes; the product is only a count
    // when both factors are.
    if (rows <= 0.0)
        return static_cast<int>(std::max(-2.0e9, count));
    // The limit is applied while the value is still a double: a tiny step can give a count beyond
    // int, and casting that would be undefined.
    return static_cast<int>(std::min(2.0e9, count));
}

// Negative input counts as zero, which covers a scan that has visited more nodes than
// m_pointCount. 7524 seconds become 2, 5 and 24.
void CT2ScanDlg::SplitSeconds(long long seconds, int* hours, int* minutes, int* secs)
{
    if (seconds < 0)
        seconds = 0;
    *hours = static_cast<int>(seconds / 3600);
    *minutes = static_cast<int>((seconds / 60) % 60);
    *secs = static_cast<int>(seconds % 60);
}

void CT2ScanDlg::DoDataExchange(CDataExchange* pDX)
{
    CXGDialog::DoDataExchange(pDX);
    const int ids[5] = {IDC_HZ_START, IDC_HZ_END, IDC_V_START, IDC_V_END, IDC_STEP};
    for (int i = 0; i < 5; ++i)
        DDX_Control(pDX, ids[i], m_edits[i]);
    kv::entry::DDX_Entry(pDX, IDC_HZ_START, m_strHzStart);
    kv::entry::DDX_Entry(pDX, IDC_HZ_END, m_strHzEnd);
    kv::entry::DDX_Entry(pDX, IDC_V_START, m_strVStart);
    kv::entry::DDX_Entry(pDX, IDC_V_END, m_strVEnd);
    kv::entry::DDX_Entry(pDX, IDC_STEP, m_strStep);
    DDX_Text(pDX, IDC_SUMMARY, m_strSummary);
    DDX_Check(pDX, IDC_DONT_ASK, m_dontAsk);
}

BOOL CT2ScanDlg::OnInitDialog()
{
    SetTitle(CString(CLoadStr(15249)));
    SetButtonLayout(3);
    SetOkButton(CString(CLoadStr(15250)));
    SetExtraButton(CString(CLoadStr(15251)));
    SetCancelButton(CString(CLoadStr(26296)));
    SetHelpFile(L"Point_Scanning.htm");
    CXGDialog::OnInitDialog();
    if (!m_pT2)
        m_pT2 = tsui::AppDriver();
    // The edits are attached to their controls by DDX_Control in the data exchange, so they are
    // set up only after the base class has initialised the dialog.
    for (CEditEx& edit : m_edits)
        edit.Init(256, this);
    Refresh();
    return TRUE;
}

void CT2ScanDlg::Refresh()
{
    m_strHzStart = tsui::AngleText(m_hzStart, 1);
    m_strHzEnd = tsui::AngleText(m_hzEnd, 1);
    m_strVStart = tsui::AngleText(m_vStart, 0);
    m_strVEnd = tsui::AngleText(m_vEnd, 0);
    m_strStep = tsui::AngleText(m_step, 0);
    const bool usable = m_step > 0.0;
    if (!usable) {
        m_strSummary = CString(CLoadStr(15264));
    } else {
        // While the step is unusable m_pointCount keeps its former value; OnOK returns before
        // using it in that case.
        m_pointCount = PointCount(m_hzStart, m_hzEnd, m_vStart, m_vEnd, m_step);
        m_strSummary.Format(CLoadStr::ForCount(15263, 37670, m_pointCount), m_pointCount);
    }
    if (CBtn* ok = GetOkButton())
        ok->EnableWindow(usable);
    UpdateData(FALSE);
}

void CT2ScanDlg::FieldLeft(int id, double* value)
{
    tsui::ReadAngleField(*this, id, value);
    // A refused field keeps its entry (the data exchange leaves it).
    Refresh();
}

void CT2ScanDlg::OnKillFocusHzStart()
{
    // The controls are read before FieldLeft because its Refresh ends in UpdateData(FALSE), which
    // writes the members back over the controls.
    UpdateData(TRUE);
    FieldLeft(IDC_HZ_START, &m_hzStart);
}

void CT2ScanDlg::OnKillFocusHzEnd()
{
    UpdateData(TRUE);
    FieldLeft(IDC_HZ_END, &m_hzEnd);
}

void CT2ScanDlg::OnKillFocusVStart()
{
    UpdateData(TRUE);
    FieldLeft(IDC_V_START, &m_vStart);
}

void CT2ScanDlg::OnKillFocusVEnd()
{
    UpdateData(TRUE);
    FieldLeft(IDC_V_END, &m_vEnd);
}

void CT2ScanDlg::OnKillFocusStep()
{
    UpdateData(TRUE);
    FieldLeft(IDC_STEP, &m_step);
}

// Keeps m_dontAsk in step with the box, so that the UpdateData(FALSE) of a later Refresh does not
// put the old tick back.
void CT2ScanDlg::OnDontAskClicked() { UpdateData(TRUE); }

void CT2ScanDlg::OnDefineCorners()
{
    if (!m_pT2)
        return;
    m_pT2->SetLaserPointer(1, nullptr);
    Notice(CString(CLoadStr(15259)));
    Shot first, second;
    bool measured = m_pT2->Measure(&first, 2, nullptr, nullptr) == 1;
    if (measured) {
        Notice(CString(CLoadStr(15260)));
        measured = m_pT2->Measure(&second, 2, nullptr, nullptr) == 1;
    }
    if (measured) {
        // The first corner gives the horizontal start and the vertical end, the second the other
        // two. Shots at 10/110 and 40/80 set 10 to 40 horizontally and 80 to 110 vertically.
        // Nothing is assigned until both shots have succeeded, so a failure leaves the old ranges
        // whole.
        m_hzStart = first.hz;
        m_vEnd = first.zenith;
        m_hzEnd = second.hz;
        m_vStart = second.zenith;
    } else {
        Notice(CString(CLoadStr(15261)));
    }
    m_pT2->SetLaserPointer(0, nullptr);
    SetFocus();
    Refresh();
}

void CT2ScanDlg::OnOK()
{
    // The angle still being typed (Enter in the field) is read as leaving
    // the field reads it; one refused and still there stops the scan.
    const bool read = kv::entry::ReadPendingEntries(
        this, {IDC_HZ_START, IDC_HZ_END, IDC_V_START, IDC_V_END, IDC_STEP}, [this](int id) {
            double* value = id == IDC_HZ_START ? &m_hzStart
                            : id == IDC_HZ_END ? &m_hzEnd
                            : id == IDC_V_START ? &m_vStart
                            : id == IDC_V_END   ? &m_vEnd
                                                : &m_step;
            const bool ok = tsui::ReadAngleField(*this, id, value);
            Refresh();
            return ok;
        });
    if (!read)
        return;
    if (!m_pT2 || !(m_step > 0.0))
        return;
    UpdateData(TRUE);
    // A reflectorless mode for the grid; leaving the menu keeps the mode.
    m_pT2->ShowEdmModeMenu(0, 1);
    if (!AskYesNo(15252))
        return;

    const Clock clock = m_clock ? m_clock : Clock([] { return ::GetTickCount64(); });
    const ULONGLONG started = clock();
    double h = m_hzStart;
    double hEnd = m_hzEnd;
    // Lets h climb through a range that crosses zero: 350 to 20 is scanned as 350 to 380.
    if (hEnd < h)
        hEnd += 360.0;
    int measured = 0, failed = 0, stop = 0, forward = 0, dontAsk = m_dontAsk;
    // Used as a divisor below, and a reversed vertical range can make m_pointCount zero or
    // negative.
    const int count = std::max(1, m_pointCount);

    auto progress = std::make_unique<CProgressWnd>(this, static_cast<LPCTSTR>(CString(CLoadStr(15253))), FALSE, TRUE);
    m_progress = progress.get();
    progress->SetRange(0, 100);
    progress->SetPos(0);

    while (h <= hEnd && !stop) {
        forward = !forward;
        for (double v = m_vStart; v <= m_vEnd && !stop; v += m_step) {
            // v climbs in each column and only the angle sent is mirrored. For 60 to 120 by 1 the
            // first column goes 60, 61, 62 and the second 120, 119, 118, so the instrument need
            // not swing back between columns.
            const double z = forward ? v : m_vEnd - (v - m_vStart);
            m_pT2->SetPrism(1, 0, nullptr);
            bool ok = m_pT2->TurnTo(h, z, 0, nullptr, nullptr) == 1;
            if (ok) {
                Shot shot;
                ok = m_pT2->Measure(&shot, 1, nullptr, nullptr) == 1 && m_store && m_store(shot) == 1;
            }
            // Counts visited nodes, failed ones included, so the bar and the time left move on
            // after a failure too.
            ++measured;
            const int percent = std::min(100, static_cast<int>(static_cast<double>(measured) / count * 100.0));
            CString text(CLoadStr(15254));
            // The first five nodes show a plain text, as they are too few for an estimate. Later,
            // 10 nodes in 40 s give 4 s each; with 1881 nodes left that is 7524 s.
            if (measured > 5) {
                const long long elapsed = static_cast<long long>((clock() - started) / 1000);
                const long long perPoint = elapsed / measured;
                int hours = 0, minutes = 0, seconds = 0;
                SplitSeconds(perPoint * (m_pointCount - measured), &hours, &minutes, &seconds);
                text.Format(CLoadStr(15255), hours, minutes, seconds);
            }
            progress->SetPos(percent);
            progress->SetText(text);
            progress->PeekAndPump(FALSE);
            if (progress->Cancelled()) {
                if (AskYesNo(15256)) {
                    stop = 1;
                } else {
                    progress->SetFocus();
                    // Without clearing the flag, a stop the user has just declined would be asked
                    // about again after the next node.
                    progress->m_bCancelled = FALSE;
                }
            }
            if (!ok) {
                ++failed;
                // Yes silences this question for the rest of the scan only, since the local copy
                // changes and m_dontAsk does not. The scan goes on after either answer.
                if (!dontAsk && !stop && AskYesNo(15257))
                    dontAsk = 1;
            }
        }
        h += m_step;
    }
    progress->Hide();
    if (!stop) {
        CString summary;
        summary.Format(CLoadStr(15258), measured, failed);
        Notice(summary);
    }
    // Cleared before the window object is destroyed, so that GetProgress does not return a
    // dangling pointer.
    m_progress = nullptr;
    progress.reset();
}
