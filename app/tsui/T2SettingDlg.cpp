/*
 * Shows the instrument's settings in a property tree whose shape depends on the model code. Values
 * travel in a circle: LoadSettings may read the instrument into m_settings, Build writes that copy
 * into the tree, and SaveSettings takes the tree back into it and may send it out. A change in the
 * tree posts a message to the dialog, whose handler saves first and loads second. m_settings keeps
 * temperature and pressure in unit 0, and the chosen units matter only for display. With a model
 * that has no tree, Build and SaveSettings do nothing.
 */
#include "app/tsui/T2SettingDlg.h"

#include <cwchar>

#include "app/core/SurveyUtility.h"
#include "app/tsui/InstDialogSupport.h"
#include "framework/CDC.h"
#include "ui/CLoadStr.h"

namespace {

// Registering the name yields a message number that does not collide with other messages. The
// dialog posts it to itself: wParam 1 sends the settings, lParam 1 reads them again.
const UINT g_t2Message = ::RegisterWindowMessage(L"T2_Message");

constexpr UINT kCategoryAtmosphere = 15308, kCategoryInstrument = 15368;
// Each number serves twice: CLoadStr loads the label text by it, and m_items uses it as the key by
// which GetItem finds the item.
constexpr UINT kTemperature = 15242, kTemperatureUnit = 15243, kPressure = 15362, kPressureUnit = 15363;
constexpr UINT kPpm = 15241, kRefractionChoice = 15367, kOption0 = 15384, kOption7 = 15380, kOption1 = 15387,
               kOption2 = 15369, kOption3 = 15388, kRefraction = 15073, kOption6 = 15074;

// A list item given by a message number (as text) or a literal.
CString ItemText(const wchar_t* text)
{
    // Values below 0x10000 cannot be addresses of literals on Windows, so they are taken as
    // message numbers, as resource ids are. Msg(15244) loads message 15244, while L"0.14" is a
    // real address and is copied as text.
    const auto id = reinterpret_cast<uintptr_t>(text);
    if (id < 0x10000)
        return CString(CLoadStr(static_cast<UINT>(id)));
    return CString(text);
}

const wchar_t* Msg(UINT id) { return reinterpret_cast<const wchar_t*>(static_cast<uintptr_t>(id)); }

// Rounds to no decimals, because the fields filled this way are made for digits only and
// SaveSettings reads them with GetEditInt: 1013.25 is shown as 1013.
CString Whole(double value)
{
    CString text;
    text.Format(L"%.0f", value);
    return text;
}

}  // namespace

IMPLEMENT_DYNAMIC(CT2SettingDlg, CXGDialog)

BEGIN_MESSAGE_MAP(CT2SettingDlg, CXGDialog)
ON_NOTIFY(OT_NOTIFY_ITEMCHANGED, CT2SettingDlg::IDC_TREE, OnItemChanged)
ON_NOTIFY(OT_NOTIFY_ITEMCLICKED, CT2SettingDlg::IDC_TREE, OnItemClicked)
ON_REGISTERED_MESSAGE(g_t2Message, OnSettingsMessage)
ON_WM_PAINT()
END_MESSAGE_MAP()

CT2SettingDlg::CT2SettingDlg(CWnd* pParent) : CXGDialog(IDD, pParent) {}

CT2SettingDlg::Tree CT2SettingDlg::TreeOf() const
{
    // Without a driver the code is 0, which matches no model and so gives None.
    const UINT code = m_pT2 ? m_pT2->GetModelCode() : 0;
    if (code == 0x4000001 || code == 0x4000008 || code == 0x40000002)
        return Atmosphere;
    if (code == 0x10000004)
        return Options;
    return None;
}

COptionTreeItem* CT2SettingDlg::GetItem(UINT label) const
{
    for (const auto& [id, item] : m_items)
        if (id == label)
            return item;
    // Callers pass the result straight to dynamic_cast, which turns null into null, so a label
    // that is not in the present tree is simply skipped.
    return nullptr;
}

COptionTreeItem* CT2SettingDlg::Category(UINT label)
{
    auto* item = new COptionTreeItem;
    item->SetLabelText(CString(CLoadStr(label)));
    m_tree.InsertItem(item);
    m_items.emplace_back(label, item);
    return item;
}

COptionTreeItemEdit* CT2SettingDlg::Edit(UINT label, COptionTreeItem* parent, bool digitsOnly, bool enabled)
{
    auto* item = new COptionTreeItemEdit;
    item->SetLabelText(CString(CLoadStr(label)));
    // The item joins the tree before its edit control is created, so that the control has a tree
    // to live in; List keeps the same order.
    m_tree.InsertItem(item, parent);
    item->CreateEditItem(digitsOnly ? OT_EDIT_NUMERICAL : 0);
    item->EnableItem(enabled ? TRUE : FALSE);
    m_items.emplace_back(label, item);
    return item;
}

COptionTreeItemComboBox* CT2SettingDlg::List(UINT label, COptionTreeItem* parent,
                                             std::initializer_list<std::pair<const wchar_t*, int>> items)
{
    auto* item = new COptionTreeItemComboBox;
    item->SetLabelText(CString(CLoadStr(label)));
    m_tree.InsertItem(item, parent);
    item->CreateComboItem();
    for (const auto& [text, data] : items)
        item->AddString(ItemText(text), static_cast<DWORD_PTR>(data));
    m_items.emplace_back(label, item);
    return item;
}

void CT2SettingDlg::Build()
{
    const Tree tree = TreeOf();
    const UINT code = m_pT2 ? m_pT2->GetModelCode() : 0;
    if (tree == None)
        return;
    // The two trees share labels but not lists: kOption7 offers different choices in each. Items
    // built for one model code are therefore not reused for another.
    if (m_builtFor != code) {
        // Another model's tree: its items make way for this one's.
        m_tree.DeleteAllItems();
        // m_items holds plain pointers to the items just deleted, so it must be emptied together
        // with the tree. Being empty, it also triggers the building below.
        m_items.clear();
        m_builtFor = code;
    }
    // Later calls for the same model skip this block and only refill the values, which keeps the
    // items and their expanded state.
    if (m_items.empty()) {
        COptionTreeItem* atmosphere = Category(kCategoryAtmosphere);
        Edit(kTemperature, atmosphere, true);
        List(kTemperatureUnit, atmosphere, {{Msg(15244), 0}, {Msg(15339), 1}});
        Edit(kPressure, atmosphere, true);
        List(kPressureUnit, atmosphere, {{Msg(15364), 0}, {Msg(15365), 1}, {Msg(15366), 2}});
        if (tree == Atmosphere) {
            Edit(kPpm, atmosphere, true, false);
            List(kRefractionChoice, atmosphere, {{Msg(15310), 0}, {L"0.14", 1}, {L"0.20", 2}});
            COptionTreeItem* instrument = Category(kCategoryInstrument);
            Edit(kOption0, instrument, true);
            List(kOption7, instrument, {{Msg(15385), 0}, {Msg(15386), 1}, {Msg(15210), 2}});
            List(kOption1, instrument,
                 {{Msg(15310), 0}, {Msg(15370), 1}, {Msg(15371), 2}, {Msg(15372), 3}, {Msg(15373), 4}, {Msg(15374), 5}});
            List(kOption2, instrument, {{Msg(15310), 0}, {Msg(15370), 1}, {Msg(15371), 2}, {Msg(15372), 3}});
            List(kOption3, instrument,
                 {{Msg(15310), 0}, {Msg(15370), 1}, {Msg(15371), 2}, {Msg(15372), 3}, {Msg(15373), 4},
                  {Msg(15374), 5}, {Msg(15375), 6}, {Msg(15376), 7}, {Msg(15377), 8}, {Msg(15378), 9}});
        } else {
            Edit(kPpm, atmosphere, false);
            Edit(kRefraction, atmosphere, false);
            COptionTreeItem* instrument = Category(kCategoryInstrument);
            List(kOption7, instrument, {{Msg(15210), 0}, {Msg(15383), 1}, {Msg(15382), 2}});
            List(kOption6, instrument, {{Msg(15310), 0}, {Msg(15309), 1}});
            List(kOption1, instrument, {{L"20%", 1}, {L"40%", 2}, {L"60%", 3}, {L"80%", 4}, {L"100%", 5}});
        }
    }
    auto edit = [this](UINT label, const CString& text) {
        if (auto* e = dynamic_cast<COptionTreeItemEdit*>(GetItem(label)))
            e->SetWindowText(text);
    };
    // A value that is not in the list clears the selection instead of showing a wrong choice. In
    // the Options tree kOption1 starts at 1, so a stored 0 selects nothing, and SaveSettings then
    // leaves that 0 alone.
    auto select = [this](UINT label, int data) {
        if (auto* l = dynamic_cast<COptionTreeItemComboBox*>(GetItem(label)))
            if (l->SelectByData(static_cast<DWORD_PTR>(data)) < 0)
                l->SetCurSel(-1);
    };
    // The conversion takes the value, its present unit and the wanted one: here from unit 0 to the
    // shown unit, in SaveSettings the other way.
    edit(kTemperature, Whole(CSurveyUtility::ConvertTemperature(m_settings.temperature, 0, m_temperatureUnit)));
    select(kTemperatureUnit, m_temperatureUnit);
    edit(kPressure, Whole(CSurveyUtility::ConvertPressure(m_settings.pressure, 0, m_pressureUnit)));
    select(kPressureUnit, m_pressureUnit);
    if (tree == Atmosphere) {
        edit(kPpm, Whole(m_settings.ppm));
        select(kRefractionChoice, m_settings.option[8]);
        CString option0;
        option0.Format(L"%d", m_settings.option[0]);
        edit(kOption0, option0);
        select(kOption7, m_settings.option[7]);
        select(kOption1, m_settings.option[1]);
        select(kOption2, m_settings.option[2]);
        select(kOption3, m_settings.option[3]);
    } else {
        CString ppm, refraction;
        ppm.Format(L"%.4f", m_settings.ppm);
        refraction.Format(L"%.6f", m_settings.refractionCoefficient);
        edit(kPpm, ppm);
        edit(kRefraction, refraction);
        select(kOption7, m_settings.option[7]);
        select(kOption6, m_settings.option[6]);
        select(kOption1, m_settings.option[1]);
    }
}

BOOL CT2SettingDlg::OnInitDialog()
{
    SetTitle(CString(CLoadStr(15248)));
    SetButtonLayout(2);
    SetCancelButton(CString(CLoadStr(26296)), 595, 3153);
    CXGDialog::OnInitDialog();
    if (!m_pT2)
        m_pT2 = tsui::AppDriver();
    CRect client;
    GetClientRect(&client);
    client.DeflateRect(20, 20);
    // Each opening creates the tree window anew at a provisional size, so the next layout in
    // OnPaint has to fit it again.
    m_fitted = 0;
    if (!m_tree.Create(WS_CHILD | WS_VISIBLE, client, this, 0, IDC_TREE)) {
        EndDialog(IDCANCEL);
        return TRUE;
    }
    LoadSettings(1);
    // Done at the first opening only, so that categories the user has closed since then stay
    // closed.
    if (!m_expandedOnce) {
        m_tree.ExpandAllItems();
        m_expandedOnce = 1;
    }
    return TRUE;
}

void CT2SettingDlg::OnPaint()
{
    // Constructed even when there is nothing to lay out: it validates the window, which would
    // otherwise keep receiving WM_PAINT.
    CPaintDC dc(this);
    if (m_bLayoutDirty && m_hWnd) {
        CRect free;
        GetClientRect(&free);
        LayoutFrame(free);
        m_bLayoutDirty = 0;
        if (!m_fitted && m_tree.m_hWnd) {
            m_tree.MoveWindow(free.left + 1, free.top + 1, free.Width() - 2, free.Height() - 3);
            m_fitted = 1;
        }
    }
}

void CT2SettingDlg::LoadSettings(int query)
{
    // Any other query value leaves m_settings as it is and only shows it again, as after a change
    // of unit.
    if (query == 1 && m_pT2)
        m_pT2->ReadInstrumentSettings(&m_settings);
    // The tree stays hidden while Build deletes, creates and refills items, so the intermediate
    // states are not drawn.
    if (m_tree.m_hWnd)
        m_tree.ShowWindow(SW_HIDE);
    Build();
    if (m_tree.m_hWnd) {
        m_tree.ShowWindow(SW_SHOW);
        m_tree.UpdateTree();
    }
}

void CT2SettingDlg::SaveSettings(int send)
{
    const Tree tree = TreeOf();
    if (tree == None)
        return;
    // Writes the target only when the text reads as an integer, and returns whether it did, so
    // callers convert nothing from an empty field.
    auto whole = [this](UINT label, double* value) {
        auto* e = dynamic_cast<COptionTreeItemEdit*>(GetItem(label));
        int v = 0;
        if (e && e->GetEditInt(v))
            *value = v;
        return e && e->GetEditInt(v);
    };
    auto decimal = [this](UINT label, double* value) {
        auto* e = dynamic_cast<COptionTreeItemEdit*>(GetItem(label));
        double v = 0.0;
        if (e && e->GetEditDouble(v))
            *value = v;
    };
    auto selected = [this](UINT label, int* value) {
        auto* l = dynamic_cast<COptionTreeItemComboBox*>(GetItem(label));
        // With nothing selected GetCurSel is negative and the setting keeps its value.
        if (l && l->GetCurSel() >= 0)
            *value = static_cast<int>(l->GetItemData(l->GetCurSel()));
    };
    // Temperature and pressure were shown in the units in force before the
    // unit lists are read.
    double shown = 0.0;
    // Reading the unit list first would take a number shown in the old unit for one in the new
    // unit and store a wrong temperature; the same holds for pressure.
    if (whole(kTemperature, &shown))
        m_settings.temperature = CSurveyUtility::ConvertTemperature(shown, m_temperatureUnit, 0);
    selected(kTemperatureUnit, &m_temperatureUnit);
    if (whole(kPressure, &shown))
        m_settings.pressure = CSurveyUtility::ConvertPressure(shown, m_pressureUnit, 0);
    selected(kPressureUnit, &m_pressureUnit);
    if (tree == Atmosphere) {
        whole(kPpm, &m_settings.ppm);
        selected(kRefractionChoice, &m_settings.option[8]);
        // The helper works on doubles, so the int option passes through a local that starts with
        // its present value.
        double option0 = m_settings.option[0];
        if (whole(kOption0, &option0))
            m_settings.option[0] = static_cast<int>(option0);
        selected(kOption7, &m_settings.option[7]);
        selected(kOption1, &m_settings.option[1]);
        selected(kOption2, &m_settings.option[2]);
        selected(kOption3, &m_settings.option[3]);
    } else {
        decimal(kPpm, &m_settings.ppm);
        decimal(kRefraction, &m_settings.refractionCoefficient);
        selected(kOption7, &m_settings.option[7]);
        selected(kOption6, &m_settings.option[6]);
        selected(kOption1, &m_settings.option[1]);
    }
    if (send == 1 && m_pT2)
        m_pT2->ApplyInstrumentSettings(m_settings);
}

void CT2SettingDlg::OnItemChanged(NMHDR* pNotifyStruct, LRESULT* result)
{
    *result = 0;
    const auto* nm = reinterpret_cast<const NMOPTIONTREE*>(pNotifyStruct);
    if (!nm || !nm->otiItem)
        return;
    // Stays 0 when the item is not in m_items; 0 equals none of the labels tested below, so
    // nothing is posted.
    UINT label = 0;
    for (const auto& [id, item] : m_items)
        if (item == nm->otiItem)
            label = id;
    // A new unit changes only the display: 0, 0 saves without sending and loads without asking the
    // instrument. The message is posted, not sent, so the tree is rebuilt or refilled only after
    // this notification has returned.
    if (label == kTemperatureUnit || label == kPressureUnit) {
        PostMessage(g_t2Message, 0, 0);
        return;
    }
    // These go out at once and are then read back, so the tree shows what the instrument reports.
    // The others wait in the tree until the next save that sends, at the latest the one in
    // OnCancel.
    const bool atOnce = label == kTemperature || label == kPressure || label == kOption1 ||
                        (TreeOf() == Atmosphere && (label == kOption2 || label == kOption3));
    if (atOnce)
        PostMessage(g_t2Message, 1, 1);
}

void CT2SettingDlg::OnItemClicked(NMHDR*, LRESULT* result) { *result = 0; }

LRESULT CT2SettingDlg::OnSettingsMessage(WPARAM wParam, LPARAM lParam)
{
    // Saving has to come first: LoadSettings refills the tree from m_settings and would wipe out
    // the entry that caused the message.
    SaveSettings(wParam == 1 ? 1 : 0);
    LoadSettings(lParam == 1 ? 1 : 0);
    return 0;
}

void CT2SettingDlg::OnCancel()
{
    // Closing does not discard anything: the tree is saved and sent, and the dialog then ends
    // through the base class's OnOK.
    SaveSettings(1);
    CXGDialog::OnOK();
}
