/*
 * Starts and stops raw data logging on the receiver and shows the current log name, memory figures
 * and the controls the model allows. UpdateLogState is the centre: it works out from the receiver
 * or the profile whether logging runs, then sets the name, the button caption and what is enabled.
 * Initialisation, a start or stop, and a format change all end in it. The memory figures come
 * separately from a timer, and rate and logging state go into the active profile as they change,
 * to be saved when the dialog closes either way.
 */
#include "app/gnssui/GPSDlgLogCtrl.h"

#include "app/core/KestrovaApp.h"
#include "core/timeapi.h"
#include "app/core/SettingsXML.h"
#include "app/gnss/G2.h"
#include "app/gnss/G2Model.h"
#include "app/gnssui/GPSDlgLogView.h"
#include "app/gnssui/GnssStatusRows.h"
#include "app/gnssui/GnssUiSupport.h"
#include "app/mainframe/Prompt.h"
#include "framework/DDX.h"

IMPLEMENT_DYNAMIC(CGPSDlgLogCtrl, CXGDialog)

BEGIN_MESSAGE_MAP(CGPSDlgLogCtrl, CXGDialog)
ON_BN_CLICKED(CGPSDlgLogCtrl::IDC_START, OnStartStop)
ON_BN_CLICKED(CGPSDlgLogCtrl::IDC_FILES, OnShowFiles)
ON_BN_CLICKED(CGPSDlgLogCtrl::IDC_FORMAT_MEMORY, OnFormatMemory)
ON_BN_CLICKED(CGPSDlgLogCtrl::IDC_AUTOSTART, OnAutoStart)
ON_CBN_SELCHANGE(CGPSDlgLogCtrl::IDC_RATE, OnRateChange)
ON_CBN_SELCHANGE(CGPSDlgLogCtrl::IDC_FORMAT, OnFormatChange)
ON_EN_KILLFOCUS(CGPSDlgLogCtrl::IDC_NAME, OnKillFocusName)
ON_WM_TIMER()
END_MESSAGE_MAP()

namespace {

constexpr UINT_PTR kTimer = 1;
// Stands in when there is no configuration: every switch and length is zero, so optional buttons
// stay hidden and no name check is made.
const structModelG2 kNoModel{};

// The seven switches of the model record's logging part.
enum { kListFiles, kFormatMemory, kAppend, kAutoStart, kDeleteAll, kDeleteOne, kReportsFile };

void Message(const CString& text)
{
    CPrompt prompt(gnssui::CLoadText(26804));
    prompt.ShowMessage(text);
}

}  // namespace

CGPSDlgLogCtrl::CGPSDlgLogCtrl(CWnd* parent)
    : CXGDialog(OrientedTemplate(IDD, IDD_LANDSCAPE), parent), m_g2(gnssui::Manager())
{
    m_config = m_g2 ? m_g2->GetConfig() : nullptr;
}

const structModelG2& CGPSDlgLogCtrl::Model() const { return m_config ? m_config->GetModel() : kNoModel; }

UINT CGPSDlgLogCtrl::ModelCode() const { return m_config ? m_config->GetActiveProfile().Model : 0; }

// Decides where the logging state comes from: 1 means the receiver is asked for its current file,
// 0 means the profile's RawLogging record is the only memory of it.
int CGPSDlgLogCtrl::ReportsCurrentFile() const { return Model().logOptions[kReportsFile] ? 1 : 0; }

INT_PTR CGPSDlgLogCtrl::DoModal()
{
    // For this brand the dialog never opens. The user gets a message instead, the driver's log
    // file state is refreshed from HasLogFile, and the caller receives 0.
    if (CGPSConfig::GetBrand(ModelCode()) == 0x80080000u) {
        CPrompt prompt(gnssui::CLoadText(26804));
        prompt.ShowMessage(gnssui::CLoadText(26570), gnssui::CLoadText(26571));
        if (G2Base* driver = gnssui::ActiveDriver())
            driver->SetLogFileState(driver->HasLogFile());
        return 0;
    }
    return CXGDialog::DoModal();
}

void CGPSDlgLogCtrl::DoDataExchange(CDataExchange* pDX)
{
    CXGDialog::DoDataExchange(pDX);
    DDX_Control(pDX, IDC_NAME, m_nameEdit);
    DDX_Control(pDX, IDC_RATE, m_rate);
    DDX_Control(pDX, IDC_FORMAT, m_formatList);
    DDX_Control(pDX, IDC_START, m_start);
    DDX_Control(pDX, IDC_FILES, m_files);
    DDX_Control(pDX, IDC_FORMAT_MEMORY, m_formatMemory);
    DDX_Text(pDX, IDC_NAME, m_name);
    DDX_Text(pDX, IDC_SIZE, m_sizeText);
    DDX_Text(pDX, IDC_FREE, m_freeText);
    DDX_Check(pDX, IDC_AUTOSTART, m_autoStart);
}

BOOL CGPSDlgLogCtrl::OnInitDialog()
{
    SetTitle(gnssui::CLoadText(26804));
    SetButtonLayout(2);
    SetCancelButton(gnssui::CLoadText(26296));
    SetHelpFile(L"GPS_Raw_Data_Logging.htm");
    CXGDialog::OnInitDialog();
    const structModelG2& model = Model();
    // Initialize is given an empty caption, so the text from the dialog template is read first and
    // put back afterwards.
    for (CBtn* b : {&m_start, &m_files, &m_formatMemory}) {
        CString caption;
        b->GetWindowText(caption);
        b->Initialize(this, b->GetDlgCtrlID(), 0, CString(), 0, 32, 1);
        b->SetWindowText(caption);
    }
    m_files.ShowWindow(model.logOptions[kListFiles] ? SW_SHOW : SW_HIDE);
    m_formatMemory.ShowWindow(model.logOptions[kFormatMemory] ? SW_SHOW : SW_HIDE);
    m_nameEdit.Init(256, this);
    if (model.logFileNameLength > 0)
        m_nameEdit.LimitText(model.logFileNameLength);
    m_rate.ResetContent();
    for (const gnssui::LogRate& r : gnssui::LogRates(model.logIntervals))
        m_rate.AddItem(gnssui::CLoadText(r.textId), static_cast<UINT>(r.code));
    // The nearest listed rate is selected, since the profile's rate may not be among those this
    // model offers. Without a configuration 16 is the starting value.
    m_rate.SelectNearestData(m_config ? m_config->GetActiveProfile().RawLogging.Rate : 16, 0);
    // rawLogFormats is a set of bits: 1 the model's own format, 2 RINEX2, 4 RINEX3. A value of 5
    // lists the own format and RINEX3, while exactly 1 leaves no choice and hides the list with
    // its label.
    if (model.rawLogFormats == 1) {
        GetDlgItem(IDC_FORMAT_LABEL)->ShowWindow(SW_HIDE);
        m_formatList.ShowWindow(SW_HIDE);
    } else {
        m_formatList.ResetContent();
        if (model.rawLogFormats & 1)
            m_formatList.AddItem(CString(model.rawLogFormatName), 1);
        if (model.rawLogFormats & 2)
            m_formatList.AddItem(L"RINEX2", 2);
        if (model.rawLogFormats & 4)
            m_formatList.AddItem(L"RINEX3", 4);
        m_formatList.SelectNearestData(m_format, 1);
    }
    m_sizeText = m_freeText = gnssui::CLoadText(26821);
    SetDlgItemText(IDC_SIZE, m_sizeText);
    SetDlgItemText(IDC_FREE, m_freeText);
    // Automatic logging at power-up: only for a receiver that answers.
    CWnd* autoStart = GetDlgItem(IDC_AUTOSTART);
    G2Base* driver = gnssui::ActiveDriver();
    int on = 0;
    // The order of the tests matters: the receiver is asked only if the model has the switch and a
    // driver exists. The box is shown only when that question was answered.
    const int answered = model.logOptions[kAutoStart] && driver && driver->GetLogAutoStart(on) == 1;
    m_autoStart = answered && on ? 1 : 0;
    if (autoStart) {
        autoStart->ShowWindow(answered ? SW_SHOW : SW_HIDE);
        CheckDlgButton(IDC_AUTOSTART, m_autoStart ? BST_CHECKED : BST_UNCHECKED);
    }
    UpdateLogState(0);
    SetTimer(kTimer, 1000, nullptr);
    return TRUE;
}

void CGPSDlgLogCtrl::UpdateLogState(int flag)
{
    const structModelG2& model = Model();
    const UINT code = ModelCode();
    G2Base* driver = gnssui::ActiveDriver();
    // Reads the controls into the members first, so that the UpdateData(FALSE) below writes back
    // current texts and not stale ones.
    UpdateData(TRUE);
    // After a start or stop, a receiver that reports its own file is given m_stateWait
    // milliseconds before it is asked. Other callers pass 0 and do not wait.
    if (flag == 1 && ReportsCurrentFile() && m_stateWait) {
        gnssui::WaitCursor wait;
        ::Sleep(m_stateWait);
    }
    if (ReportsCurrentFile()) {
        CString name;
        const int answer = driver ? driver->GetCurrentLogFile(name) : 0;
        // An answer with an empty name means no logging. Without an answer m_logging keeps its
        // value, and only the four listed models still take over the name text, which the model
        // rules further down examine.
        if (answer == 1) {
            m_logging = name.IsEmpty() ? 0 : 1;
            m_name = name;
        } else if (code == 0x40002 || code == 0x40004 || code == 0x20000001 || code == 0x20000002) {
            m_name = name;
        }
    } else if (m_config && m_config->GetActiveProfile().RawLogging.Active == 1) {
        m_logging = 1;
        m_name.Empty();
        // Going through unsigned char keeps bytes above 127 from being sign-extended: 0xE9 becomes
        // 0x00E9, not 0xFFE9. OnStartStop stores the name as low bytes in the same way.
        for (const char* c = m_config->GetActiveProfile().RawLogging.Filename; *c; ++c)
            m_name += static_cast<wchar_t>(static_cast<unsigned char>(*c));
    } else {
        m_logging = 0;
        m_name.Empty();
    }
    m_start.SetWindowText(gnssui::CLoadText(m_logging ? 26824 : 26825));
    // The name can be edited only while nothing is logged and the model has a name length other
    // than zero. The model rules below can only narrow this further.
    BOOL nameOn = !m_logging && model.logFileNameLength != 0;
    BOOL rateOn = !m_logging, formatOn = !m_logging;
    BOOL startOn = TRUE, filesOn = TRUE, formatMemoryOn = TRUE;
    // On these two models a name containing "flash" or "sd-card" in any case is taken as a notice
    // about the storage, not as a file. It is replaced by a fixed text, and name, rate, start and
    // file list are disabled.
    if (code == 0x40002 || code == 0x40004) {
        formatMemoryOn = FALSE;
        CString lower = m_name;
        lower.MakeLower();
        if (lower.Find(L"flash") >= 0 || lower.Find(L"sd-card") >= 0) {
            m_name = lower.Find(L"flash") >= 0 ? L"NO FLASH" : L"NO SD-CARD";
            nameOn = rateOn = startOn = filesOn = FALSE;
        }
    } else if (code == 0x20000001 || code == 0x20000002) {
        // These two models never let the user edit the name. An empty name is shown as a missing
        // card and disables everything but the format list; otherwise memory may be formatted only
        // while logging is stopped.
        nameOn = FALSE;
        if (m_name.IsEmpty()) {
            m_name = L"NO SD-CARD";
            rateOn = startOn = filesOn = formatMemoryOn = FALSE;
        } else {
            formatMemoryOn = !m_logging;
        }
    } else if (code == 0x80010002) {
        // Formats 2 and 4 take no user-entered name here. A current name of exactly "RINEX" also
        // switches the selection to format 4, but only after this test, so the name field follows
        // the format held before.
        if (m_format == 2 || m_format == 4)
            nameOn = FALSE;
        if (m_name == L"RINEX") {
            m_format = 4;
            m_formatList.SelectNearestData(4, 1);
        }
    }
    // Has to come after the model rules, since they may have replaced m_name.
    UpdateData(FALSE);
    m_nameEdit.EnableWindow(nameOn);
    m_rate.EnableWindow(rateOn);
    m_formatList.EnableWindow(formatOn);
    m_start.EnableWindow(startOn);
    m_files.EnableWindow(filesOn);
    m_formatMemory.EnableWindow(formatMemoryOn);
}

// Sends the user back to the name field. A message of 0 shows nothing, for callers that have
// already asked. With badIndex 5 the character from 5 to 6 is selected; a negative index puts the
// caret at the start.
void CGPSDlgLogCtrl::Refuse(UINT message, int badIndex)
{
    if (message)
        Message(gnssui::CLoadText(message));
    m_nameEdit.SetFocus();
    const int at = badIndex < 0 ? 0 : badIndex;
    m_nameEdit.SetSel(at, badIndex < 0 ? 0 : at + 1);
}

// Returns 1 when the name may be used. The spelling is checked first because it needs no receiver;
// then the name is compared with the files on the receiver, if the model can list them. Where no
// list can be had, the name is accepted on its spelling alone.
int CGPSDlgLogCtrl::ValidateLogName(const CString& name)
{
    const structModelG2& model = Model();
    if (model.logFileNameLength <= 0)
        return 1;
    int bad = -1;
    if (const UINT message = gnssui::CheckLogName(name, model.logFileNameLength, bad)) {
        Refuse(message, bad);
        return 0;
    }
    if (!model.logOptions[kListFiles])
        return 1;
    G2Base* driver = gnssui::ActiveDriver();
    if (!driver)
        return 1;
    gnssui::WaitCursor wait;
    if (driver->ListLogFiles() != 1)
        return 1;
    G2DataFileList& files = driver->GetFileList();
    int accepted = 1;
    for (int i = 0; i < files.GetCount(); ++i) {
        if (!gnssui::SameLogName(files.GetAt(i)->name, name))
            continue;
        // A model that can append leaves the decision to the user, and a refusal needs no further
        // message. Other models reject an existing name outright.
        if (model.logOptions[kAppend]) {
            CPrompt prompt(gnssui::CLoadText(26804));
            if (prompt.AskYesNo(L"The logging name already exists. Would you like to append the data?", 1) != 1) {
                accepted = 0;
                Refuse(0, -1);
            }
        } else {
            accepted = 0;
            Refuse(26806, -1);
        }
    }
    return accepted;
}

void CGPSDlgLogCtrl::OnStartStop()
{
    G2Base* driver = gnssui::ActiveDriver();
    if (!driver)
        return;
    UpdateData(TRUE);
    structProfileG2* profile = m_config ? &m_config->GetActiveProfile() : nullptr;
    if (m_logging) {
        {
            gnssui::WaitCursor wait;
            // The stop call gets the name just read from the field, so m_name is cleared only
            // afterwards.
            driver->StopRawLogging(m_name);
        }
        m_name.Empty();
        m_logging = 0;
        if (!ReportsCurrentFile() && profile) {
            profile->RawLogging.Active = 0;
            profile->RawLogging.Filename[0] = 0;
        }
    } else {
        const int rate = m_rate.GetSelData();
        // When raw logging is required, an interval longer than one second needs confirming: 1000
        // ms passes, 5000 ms asks. Answering yes returns to the dialog without starting; any other
        // answer goes on.
        if (m_g2 && m_g2->m_bRawLoggingRequired && G2Base::RateToMilliseconds(rate) > 1000) {
            CPrompt prompt(gnssui::CLoadText(26804));
            if (prompt.AskYesNo(gnssui::CLoadText(26507), 1) == 1)
                return;
        }
        // A disabled name field means the user cannot correct the name, so it is checked only when
        // the field is enabled.
        if (m_nameEdit.IsWindowEnabled() && !ValidateLogName(m_name))
            return;
        int result = 0;
        {
            gnssui::WaitCursor wait;
            result = driver->StartRawLogging(m_name, rate, m_format);
        }
        if (result == 1) {
            // The profile is marked active only after the receiver accepted the start, and only
            // for models that do not report their file. UpdateLogState reads this record back as
            // the logging state.
            if (!ReportsCurrentFile() && profile) {
                profile->RawLogging.Active = 1;
                std::string bytes;
                for (int i = 0; i < m_name.GetLength(); ++i)
                    bytes.push_back(static_cast<char>(m_name[i] & 0xFF));
                SetCharsN(profile->RawLogging.Filename, sizeof(profile->RawLogging.Filename), bytes.c_str());
            }
        } else {
            Message(gnssui::CLoadText(26522));
        }
    }
    // The flag 1 asks for the settling wait before the state is read again. The timer then brings
    // the next memory query forward to one second.
    UpdateLogState(1);
    SetTimer(kTimer, 1000, nullptr);
}

void CGPSDlgLogCtrl::OnRateChange()
{
    if (m_config)
        m_config->GetActiveProfile().RawLogging.Rate = m_rate.GetSelData();
}

void CGPSDlgLogCtrl::OnFormatChange()
{
    // The format must be stored before the update, because on one model it decides whether the
    // name can be edited.
    m_format = m_formatList.GetSelData();
    UpdateLogState(0);
}

void CGPSDlgLogCtrl::OnKillFocusName() { UpdateData(TRUE); }

void CGPSDlgLogCtrl::OnTimer(UINT_PTR nIDEvent)
{
    if (nIDEvent == kTimer) {
        // Each tick slows the timer to 30 seconds. The one-second settings elsewhere are therefore
        // single early refreshes after opening, starting, stopping or returning from another
        // window.
        SetTimer(kTimer, 30000, nullptr);
        m_sizeText = m_freeText = gnssui::CLoadText(26821);
        G2Base* driver = gnssui::ActiveDriver();
        if (driver && driver->QueryMemory() == 1) {
            int value = 0;
            // Each figure is read on its own, so one that is not available shows the placeholder
            // text while the other still appears. If the query itself fails, the fields on screen
            // are left alone.
            if (driver->GetFileList().GetMemorySize(value) == 1)
                m_sizeText.Format(gnssui::CLoadText(26830), value);
            if (driver->GetFileList().GetMemoryFree(value) == 1)
                m_freeText.Format(gnssui::CLoadText(26830), value);
            SetDlgItemText(IDC_SIZE, m_sizeText);
            SetDlgItemText(IDC_FREE, m_freeText);
        }
    }
    CXGDialog::OnTimer(nIDEvent);
}

void CGPSDlgLogCtrl::OnAutoStart()
{
    // Kept before UpdateData, which overwrites m_autoStart with the new state of the box.
    const int before = m_autoStart;
    UpdateData(TRUE);
    G2Base* driver = gnssui::ActiveDriver();
    // A receiver that did not take the setting keeps the box as it was, so
    // the box never shows a state the receiver does not have.
    if (!driver || driver->SetLogAutoStart(m_autoStart ? 1 : 0) != 1) {
        m_autoStart = before;
        CheckDlgButton(IDC_AUTOSTART, m_autoStart ? BST_CHECKED : BST_UNCHECKED);
    }
}

void CGPSDlgLogCtrl::OnFormatMemory()
{
    // The memory query is held off while the question is open and the receiver formats. The timer
    // is started again on every way out, also when the user declines, and soon shows the new free
    // space.
    KillTimer(kTimer);
    CString question = gnssui::CLoadText(35582);
    if (ModelCode() == 0x80010001)
        question += L" " + gnssui::CLoadText(35554);
    CPrompt prompt(gnssui::CLoadText(26804));
    if (prompt.AskYesNo(question, 1) == 1)
        if (G2Base* driver = gnssui::ActiveDriver())
            if (driver->RunTask(7, CString()) == 1) {
                CPrompt done(gnssui::CLoadText(26804));
                done.ShowNotice(gnssui::CLoadText(26832));
            }
    SetTimer(kTimer, 1000, nullptr);
}

void CGPSDlgLogCtrl::OnShowFiles()
{
    // The timer rests while the file window is open, so this dialog sends no memory queries
    // meanwhile. Afterwards the figures are refreshed within about a second, as files may have
    // been deleted.
    KillTimer(kTimer);
    CGPSDlgLogView view(this);
    view.DoModal();
    SetTimer(kTimer, 1000, nullptr);
}

void CGPSDlgLogCtrl::SaveSettings()
{
    auto* app = dynamic_cast<CKestrovaApp*>(KVGetApp());
    if (CSettingsXML* store = app ? app->GetSettingsXML() : nullptr)
        store->Save();
}

void CGPSDlgLogCtrl::OnOK()
{
    SaveSettings();
    CXGDialog::OnOK();
}

void CGPSDlgLogCtrl::OnCancel()
{
    // Cancel saves as well: rate and logging state were put into the profile when they changed,
    // and closing the dialog does not take them back.
    SaveSettings();
    CXGDialog::OnCancel();
}
