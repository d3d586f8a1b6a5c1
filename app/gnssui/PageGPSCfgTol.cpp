/*
 * Edits one of three tolerance modes through an option tree and refuses limits that cannot be
 * used. BuildTree turns the mode into tree items and keeps a pointer to each in m_items, where a
 * null slot means the item is not shown. The two group switches and the solution type are stored
 * as they change; ReadTree collects the remaining entries on OK, and Check judges the result.
 * Because all this writes straight into the mode, OnInitDialog keeps a copy from which OnCancel
 * restores unusable values.
 */
#include "app/gnssui/PageGPSCfgTol.h"

#include <algorithm>

#include "app/core/KestrovaApp.h"
#include "app/core/SurveyUtility.h"
#include "app/gnss/G2.h"
#include "app/mainframe/Prompt.h"
#include "ui/CLoadStr.h"

IMPLEMENT_DYNAMIC(CPageGPSCfgTol, CPageGPSCfg)

BEGIN_MESSAGE_MAP(CPageGPSCfgTol, CPageGPSCfg)
ON_WM_PAINT()
ON_NOTIFY(OT_NOTIFY_ITEMCHANGED, CPageGPSCfgTol::IDC_TREE, OnTreeItemChanged)
ON_NOTIFY(OT_NOTIFY_ITEMCLICKED, CPageGPSCfgTol::IDC_TREE, OnTreeItemClicked)
END_MESSAGE_MAP()

namespace {

enum : UINT {
    kTitle = 26610,
    kRealTime = 26611,
    kEpochs = 26612,
    kSolution = 26613,
    kElevation = 26614,
    kPdop = 26615,
    kSatellites = 26616,
    kHorizontal = 26617,
    kVertical = 26618,
    kAge = 26619,
    kPostProcess = 26620,
    kUsage = 26621,
    kUsageAlways = 26622,
    kUsageOnFailure = 26623,
    kUsageStartButton = 26624,
    kTimeLabel = 26625,
    kTimeFormat = 26626,
    kOptions = 26627,
    kOverride = 26628,
    kAutoStatistics = 26629,
    kAutoStore = 26630,
    kBothOff = 26631,
    kBadElevation = 26604,
    kBadPdop = 26605,
    kBadSatellites = 26606,
    kBadHorizontal = 26635,
    kBadVertical = 26636,
    kBadEpochs = 26637,
    kBadUsage = 26638,
};

// The solution types a mode may require, in the list's order.
const UINT kSolutions[] = {4, 8, 64, 32, 256, 512, 1024, 2048, 4096, 8192, 16384, 32768, 65536, 131072, 262144};

CString Load(UINT id) { return CString(CLoadStr(id)); }

// The loaded string is itself the format, so it must take exactly one int.
CString Format(UINT id, int value)
{
    CString text;
    text.Format(Load(id), value);
    return text;
}

int ViewDebug()
{
    auto* app = dynamic_cast<CKestrovaApp*>(KVGetApp());
    return app ? app->GetViewDebug() : 0;
}

// An entry item's text read whole, a unit sign the tree shows with the value
// aside; false with what to tell ("2,5" is no PDOP of 25).
bool ItemNumber(COptionTreeItem* item, const wchar_t* unit, double* value, CString* message)
{
    auto* edit = dynamic_cast<COptionTreeItemEdit*>(item);
    // A missing item, or one that is not an entry, counts as read and leaves the value untouched.
    if (!edit)
        return true;
    kv::entry::NumberRules rules;
    // An emptied entry is refused rather than read as zero.
    rules.required = true;
    return CPageGPSCfg::ReadShownNumber(edit->GetText(), unit, value, rules, message);
}

bool ItemWhole(COptionTreeItem* item, const wchar_t* unit, int* value, CString* message)
{
    auto* edit = dynamic_cast<COptionTreeItemEdit*>(item);
    if (!edit)
        return true;
    kv::entry::NumberRules rules;
    rules.required = true;
    return CPageGPSCfg::ReadShownWhole(edit->GetText(), unit, value, rules, message);
}

}  // namespace

// A mode outside 0 to 2 falls back to 0, here and in DoModalForMode, so m_set stays a valid index;
// a mode of 3 opens the first one.
CPageGPSCfgTol::CPageGPSCfgTol(int mode, CGPSConfig* config, CWnd* parent)
    : CPageGPSCfg(IDD, kTitle, L"Tolerance_Modes.htm", 5, config, parent), m_set(mode >= 0 && mode < 3 ? mode : 0)
{
}

INT_PTR CPageGPSCfgTol::DoModalForMode(int mode)
{
    m_set = mode >= 0 && mode < 3 ? mode : 0;
    return DoModal();
}

BOOL CPageGPSCfgTol::OnInitDialog()
{
    // Modes count from 0 inside and from 1 on screen: m_set 2 is titled with 3.
    SetTitle(Format(kTitle, m_set + 1));
    SetButtonLayout(5);
    SetHelpFile(L"Tolerance_Modes.htm");
    // Steps over CPageGPSCfg's own OnInitDialog, so the title, buttons and help are set here
    // beforehand.
    CXGDialog::OnInitDialog();
    if (!GetConfig()) {
        EndDialog(IDCANCEL);
        return TRUE;
    }
    // Taken before anything can be edited, and only once a configuration is known to exist.
    // OnCancel restores from it.
    m_opened = Set();
    CRect client;
    GetClientRect(&client);
    client.DeflateRect(20, 20);
    if (!m_tree.Create(WS_CHILD | WS_VISIBLE, client, this, 0, IDC_TREE)) {
        EndDialog(1);
        return TRUE;
    }
    if (CWnd* w = GetDlgItem(IDC_NAME))
        w->SendMessage(EM_LIMITTEXT, 256, 0);
    // Comes after the tree is created, since BuildTree does nothing without a window.
    Refresh();
    return TRUE;
}

void CPageGPSCfgTol::Refresh()
{
    SetText(IDC_NAME, Set().Description);
    BuildTree();
}

void CPageGPSCfgTol::Commit(int id)
{
    // The name is the only value kept outside the tree. Tree values arrive through
    // OnTreeItemChanged and ReadTree instead.
    if (id == IDC_NAME)
        Set().Description = Text(id);
}

void CPageGPSCfgTol::BuildTree()
{
    if (!m_tree.m_hWnd)
        return;
    const structToleranceG2& t = Set();
    const structModelG2& model = GetConfig()->GetModel();
    m_tree.ShowWindow(SW_HIDE);
    m_tree.DeleteAllItems();
    // The old items have just been deleted, so their pointers must go too. Slots not filled again
    // below stay null, and the readers skip them.
    std::fill(std::begin(m_items), std::end(m_items), nullptr);

    auto check = [&](Item which, UINT label, int on, COptionTreeItem* parent) {
        auto* item = new COptionTreeItemCheckBox;
        item->SetLabelText(Load(label));
        m_tree.InsertItem(item, parent);
        item->CreateCheckBoxItem();
        // Only 1 counts as on, the same test that UpdateGroups and Check make.
        item->SetCheck(on == 1 ? TRUE : FALSE);
        m_items[which] = item;
        return item;
    };
    // Values shown with a unit sign are plain entries: the numerical entry
    // would strip the sign. Reading keeps only the number either way.
    auto number = [&](Item which, UINT label, const CString& text, COptionTreeItem* parent,
                      DWORD options = OT_EDIT_NUMERICAL) {
        auto* item = new COptionTreeItemEdit;
        item->SetLabelText(Load(label));
        m_tree.InsertItem(item, parent);
        item->CreateEditItem(options);
        item->SetWindowText(text);
        m_items[which] = item;
    };
    CString text;

    COptionTreeItem* realTime = check(RealTime, kRealTime, t.RealTime, nullptr);
    text.Format(L"%d", t.Observations);
    number(Epochs, kEpochs, text, realTime);
    {
        auto* item = new COptionTreeItemComboBox;
        item->SetLabelText(Load(kSolution));
        m_tree.InsertItem(item, realTime);
        item->CreateComboItem();
        for (UINT type : kSolutions)
            if (model.solutionTypes & type)
                item->AddString(G2::SolutionTypeText(model, type, 0), type);
        item->SelectByData(static_cast<DWORD_PTR>(t.Solution));
        m_items[Solution] = item;
    }
    // The model table carries no receiver without an elevation mask.
    m_elevationShown = true;
    if (m_elevationShown) {
        text.Format(L"%d\u00B0", t.SVElevation);
        number(Elevation, kElevation, text, realTime, 0);
    }
    text.Format(L"%.2lf", t.PDOP);
    number(Pdop, kPdop, text, realTime);
    text.Format(L"%d", t.SVComputed);
    number(Satellites, kSatellites, text, realTime);
    // Distances are shown by DistanceText and must be read back by DistanceValue, not as plain
    // numbers.
    number(Horizontal, kHorizontal, DistanceText(t.StdDevHorz), realTime);
    number(Vertical, kVertical, DistanceText(t.StdDevVert), realTime);
    // An age of 10.0 shows as "10s". ReadTree sets the "s" aside, so the sign here and the one
    // there must match.
    text.Format(L"%.0fs", t.CorrectionAge);
    number(Age, kAge, text, realTime, 0);

    // Without this group its slots stay null, and ReadTree leaves the stored usage and times as
    // they are.
    if (model.rawLogFormats != 0 || ViewDebug()) {
        COptionTreeItem* post = check(PostProcess, kPostProcess, t.PostProcess, nullptr);
        auto* usage = new COptionTreeItemComboBox;
        usage->SetLabelText(Load(kUsage));
        m_tree.InsertItem(usage, post);
        usage->CreateComboItem();
        usage->AddString(Load(kUsageAlways), 0);
        usage->AddString(Load(kUsageOnFailure), 1);
        usage->AddString(Load(kUsageStartButton), 2);
        usage->SelectByData(static_cast<DWORD_PTR>(t.PPUsage));
        m_items[Usage] = usage;
        // The order ties three things together: for i = 2 the label says 6, the value is PPTime6SV
        // and the slot is Time4 + 2. The Time4 slots must therefore stay consecutive, and ReadTree
        // must list the times in the same order.
        const int times[] = {t.PPTime4SV, t.PPTime5SV, t.PPTime6SV, t.PPTime7SV, t.PPTime8SV};
        for (int i = 0; i < 5; ++i) {
            auto* item = new COptionTreeItemEdit;
            item->SetLabelText(Format(kTimeLabel, 4 + i));
            m_tree.InsertItem(item, post);
            item->CreateEditItem(0);
            // ReadTree reads this text back with "min" as its unit, so a change to the time format
            // has to keep the two in step.
            item->SetWindowText(Format(kTimeFormat, times[i]));
            m_items[Time4 + i] = item;
        }
    }

    auto* options = new COptionTreeItemStatic;
    options->SetLabelText(Load(kOptions));
    m_tree.InsertItem(options);
    options->CreateStaticItem();
    m_items[Options] = options;
    check(Override, kOverride, t.Override, options);
    check(AutoStatistics, kAutoStatistics, t.AutoStatistics, options);
    check(AutoStore, kAutoStore, t.AutoStore, options);

    m_tree.ExpandAllItems();
    // Needs both groups and their children in place, so it follows the building. A mode stored
    // with a group off then opens with that group greyed.
    UpdateGroups();
    m_tree.PostMessage(COptionTree::UpdateMessage(), 0, 0);
}

void CPageGPSCfgTol::UpdateGroups()
{
    const structToleranceG2& t = Set();
    // The group's own check box stays usable, so the group can be switched
    // on again; its tests are greyed while it is off.
    for (auto [root, on] : {std::pair{m_items[RealTime], t.RealTime == 1}, {m_items[PostProcess], t.PostProcess == 1}}) {
        // The post-processing root is null for a model without raw logging unless the debug view
        // is on.
        if (!root)
            continue;
        for (COptionTreeItem* child : root->GetChildren())
            child->ReadOnly(on ? FALSE : TRUE);
    }
}

void CPageGPSCfgTol::OnTreeItemChanged(NMHDR* pNMHDR, LRESULT* pResult)
{
    if (pResult)
        *pResult = 0;
    const auto* n = reinterpret_cast<const NMOPTIONTREE*>(pNMHDR);
    if (!n || !n->otiItem)
        return;
    structToleranceG2& t = Set();
    bool changed = false;
    // The notified item is known not to be null, so an empty slot cannot match it. The match also
    // settles the item's type, which makes the static casts below valid.
    if (n->otiItem == m_items[RealTime] || n->otiItem == m_items[PostProcess]) {
        const int on = static_cast<COptionTreeItemCheckBox*>(n->otiItem)->GetCheck() ? 1 : 0;
        int& field = n->otiItem == m_items[RealTime] ? t.RealTime : t.PostProcess;
        changed = field != on;
        field = on;
    } else if (n->otiItem == m_items[Solution]) {
        auto* list = static_cast<COptionTreeItemComboBox*>(n->otiItem);
        if (list->GetCurSel() >= 0) {
            const int code = static_cast<int>(list->GetSelectedData());
            changed = t.Solution != code;
            t.Solution = code;
        }
    }
    // Groups are greyed and the tree updated only when a stored value really changed, so a
    // repeated notification costs nothing.
    if (changed) {
        UpdateGroups();
        m_tree.PostMessage(COptionTree::UpdateMessage(), 0, 0);
    }
}

void CPageGPSCfgTol::OnTreeItemClicked(NMHDR* pNMHDR, LRESULT* pResult)
{
    (void)pNMHDR;
    if (pResult)
        *pResult = 0;
}

// Stores every entry that reads, even when another is refused, so a false result can still leave
// the mode partly changed. The two group switches are not read here because OnTreeItemChanged has
// already stored them.
bool CPageGPSCfgTol::ReadTree(int* refused, CString* message)
{
    structToleranceG2& t = Set();
    if (auto* list = dynamic_cast<COptionTreeItemComboBox*>(m_items[Solution]); list && list->GetCurSel() >= 0)
        t.Solution = static_cast<int>(list->GetSelectedData());
    // Every entry reads whole or stays as it was; the first that does not is
    // the one told.
    int first = -1;
    CString told;
    // The reason is taken by reference, so it holds what the read has just written, whichever
    // argument is evaluated first. Copying it into told keeps the first refusal when later reads
    // reuse the same string.
    auto note = [&](bool read, Item which, const CString& why) {
        if (!read && first < 0) {
            first = which;
            told = why;
        }
    };
    CString why;
    if (m_items[Elevation])
        note(ItemWhole(m_items[Elevation], L"\u00B0", &t.SVElevation, &why), Elevation, why);
    if (m_items[Pdop])
        note(ItemNumber(m_items[Pdop], nullptr, &t.PDOP, &why), Pdop, why);
    if (m_items[Satellites])
        note(ItemWhole(m_items[Satellites], nullptr, &t.SVComputed, &why), Satellites, why);
    auto distance = [&](Item which, double* field) {
        if (auto* e = dynamic_cast<COptionTreeItemEdit*>(m_items[which]))
            note(DistanceValue(e->GetText(), field, &why), which, why);
    };
    distance(Horizontal, &t.StdDevHorz);
    distance(Vertical, &t.StdDevVert);
    if (m_items[Age])
        note(ItemNumber(m_items[Age], L"s", &t.CorrectionAge, &why), Age, why);
    // Epochs are read after the age although they stand higher in the tree. If both epochs and
    // PDOP are refused, the PDOP is the one told.
    if (m_items[Epochs])
        note(ItemWhole(m_items[Epochs], nullptr, &t.Observations, &why), Epochs, why);
    if (auto* list = dynamic_cast<COptionTreeItemComboBox*>(m_items[Usage]); list && list->GetCurSel() >= 0)
        t.PPUsage = static_cast<int>(list->GetSelectedData());
    int* times[] = {&t.PPTime4SV, &t.PPTime5SV, &t.PPTime6SV, &t.PPTime7SV, &t.PPTime8SV};
    for (int i = 0; i < 5; ++i)
        if (m_items[Time4 + i])
            note(ItemWhole(m_items[Time4 + i], L"min", times[i], &why), static_cast<Item>(Time4 + i), why);
    auto box = [this](Item which, int& field) {
        if (auto* c = dynamic_cast<COptionTreeItemCheckBox*>(m_items[which]))
            field = c->GetCheck() ? 1 : 0;
    };
    box(Override, t.Override);
    box(AutoStatistics, t.AutoStatistics);
    box(AutoStore, t.AutoStore);
    // Gives -1 when nothing was refused; OnOK depends on that before Check sets an item of its
    // own.
    if (refused)
        *refused = first;
    if (message)
        *message = told;
    return first < 0;
}

// Returns 1 for a failure and 0 when all limits pass. With a PDOP of 0.5 and 0 observations, the
// later test wins and the epochs are reported.
int CPageGPSCfgTol::Check(const structToleranceG2& t, UINT& notice, int& item) const
{
    // Every check runs; the last that fails is the one reported.
    int failed = 0;
    auto fail = [&](UINT text, int which) {
        failed = 1;
        notice = text;
        item = which;
    };
    // Either group may be off, but not both. No single item is at fault, hence -1, and OnOK then
    // selects nothing.
    if (t.RealTime != 1 && t.PostProcess != 1)
        fail(kBothOff, -1);
    if (m_elevationShown && (t.SVElevation < 0 || t.SVElevation > 89))
        fail(kBadElevation, Elevation);
    if (t.PDOP < 1.0)
        fail(kBadPdop, Pdop);
    if (t.SVComputed < 3)
        fail(kBadSatellites, Satellites);
    // Written as a negated comparison so that a value that is not a number fails as well as zero
    // and negatives.
    if (!(t.StdDevHorz > 0.0))
        fail(kBadHorizontal, Horizontal);
    if (!(t.StdDevVert > 0.0))
        fail(kBadVertical, Vertical);
    if (t.Observations < 1)
        fail(kBadEpochs, Epochs);
    // Usage 0 is "always" and stands alone; the on-failure and start-button choices need real time
    // to be switched on.
    if (t.PPUsage != 0 && t.RealTime != 1)
        fail(kBadUsage, Usage);
    return failed;
}

// Entries must read before the limits are checked, otherwise Check would judge an old value left
// behind by a refused one. The base is called only when both pass; otherwise the notice appears
// and the page stays open at the item concerned.
void CPageGPSCfgTol::OnOK()
{
    if (!GetConfig()) {
        CPageGPSCfg::OnOK();
        return;
    }
    UINT notice = 0;
    int item = -1;
    CString refusal;
    if (!ReadTree(&item, &refusal)) {
        // The entry stays as typed for the surveyor to correct.
        CPrompt prompt(GetAppTitle());
        prompt.ShowMessage(refusal);
    } else if (!Check(Set(), notice, item)) {
        CPageGPSCfg::OnOK();
        return;
    } else {
        CPrompt prompt(GetAppTitle());
        prompt.ShowMessage(Load(notice));
    }
    // The slot can be null for a value that is not shown, such as the usage without its group, so
    // only the notice appears then.
    if (item >= 0 && m_items[item]) {
        m_tree.SelectItem(m_items[item]);
        m_tree.EnsureVisible(m_items[item]);
        m_tree.SetFocus();
    }
}

void CPageGPSCfgTol::OnCancel()
{
    // A failed OK has already put the values into the mode, and the opener
    // saves the profile and sends the elevation mask to the receiver: the
    // values no check would pass go back to what they were.
    if (GetConfig()) {
        structToleranceG2& t = Set();
        const structToleranceG2& o = m_opened;
        // The conditions repeat those in Check, and a limit changed there has to change here too.
        // Values that pass are kept even on Cancel. The switches go back first because the usage
        // test at the end depends on real time: if a mode opened with real time on and usage 1,
        // and both groups were then switched off, real time returns to 1 and the usage may stay.
        if (t.RealTime != 1 && t.PostProcess != 1) {
            t.RealTime = o.RealTime;
            t.PostProcess = o.PostProcess;
        }
        if (t.SVElevation < 0 || t.SVElevation > 89)
            t.SVElevation = o.SVElevation;
        if (t.PDOP < 1.0)
            t.PDOP = o.PDOP;
        if (t.SVComputed < 3)
            t.SVComputed = o.SVComputed;
        if (!(t.StdDevHorz > 0.0))
            t.StdDevHorz = o.StdDevHorz;
        if (!(t.StdDevVert > 0.0))
            t.StdDevVert = o.StdDevVert;
        if (t.Observations < 1)
            t.Observations = o.Observations;
        if (t.PPUsage != 0 && t.RealTime != 1)
            t.PPUsage = o.PPUsage;
    }
    CPageGPSCfg::OnCancel();
}

void CPageGPSCfgTol::PlaceControls()
{
    CRect free;
    GetClientRect(&free);
    LayoutFrame(free);
    CWnd* label = GetDlgItem(IDC_NAME_LABEL);
    CWnd* name = GetDlgItem(IDC_NAME);
    int top = free.top + 4;
    if (label && name) {
        CRect l, e;
        label->GetWindowRect(&l);
        // Window rectangles are in screen coordinates, but only their widths and heights are used,
        // so no conversion is needed.
        name->GetWindowRect(&e);
        label->MoveWindow(free.left + 5, top + 2, l.Width(), l.Height());
        // With free running from 0 to 240 and a label 50 wide, the name starts at 59 and is 176
        // wide. The lower bound of 0 keeps a very narrow window from giving a negative width.
        const int x = free.left + 5 + l.Width() + 4;
        name->MoveWindow(x, top, std::max(0, free.right - 5 - x), e.Height());
        top += e.Height() + 2;
    }
    // The tree takes all the height left below the name row, replacing the provisional rectangle
    // it was created with.
    if (m_tree.m_hWnd)
        m_tree.MoveWindow(free.left, top, free.Width(), std::max(0, free.bottom - top));
    // Cleared last, so painting does not lay the page out again until something marks the layout
    // as changed.
    m_bLayoutDirty = 0;
}

void CPageGPSCfgTol::OnPaint()
{
    // Controls are moved before the base paints, so the frame is drawn around their new places.
    if (m_bLayoutDirty)
        PlaceControls();
    CPageGPSCfg::OnPaint();
}
