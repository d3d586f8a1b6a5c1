// The running program's side of the driver's host: questions through the
// prompt, notes into the open raw-data log, and live observations posted to
// the main frame, which hands them to its windows on the user-interface
// thread.
#include "app/totalstation/T2Host.h"

#include <memory>

#include "app/core/BTDevice.h"
#include "app/core/KestrovaApp.h"
#include "app/core/SettingsXML.h"
#include "app/mainframe/MainFrame.h"
#include "app/mainframe/Prompt.h"
#include "app/mapview/NDCView.h"
#include "app/mapview/SuspendRedraw.h"
#include "app/rawdata/TDSRaw.h"
#include "app/totalstation/GPSSerial.h"
#include "app/totalstation/T2.h"
#include "app/tsui/DlgManualShot.h"
#include "app/tsui/ObservationToolbar.h"
#include "app/tsui/T2CfgSearchDlg.h"
#include "app/tsui/T2DialogBar.h"
#include "app/tsui/T2LevelDlg.h"
#include "framework/CWnd.h"
#include "ui/CLoadStr.h"

namespace {

constexpr unsigned kDriverTitle = 35500;

CKestrovaApp* App() { return dynamic_cast<CKestrovaApp*>(AfxGetApp()); }
CMainFrame* Frame() { return dynamic_cast<CMainFrame*>(AfxGetMainWnd()); }

class AppHost : public T2Host {
public:
    int EnterManualShot(int kind, const Shot* prefill, Shot* out) override
    {
        CDlgManualShot dialog;
        dialog.m_entryMode = kind;
        if (prefill)
            CDlgManualShot::SetLastValues(prefill->hz, prefill->zenith, prefill->slopeDist);
        if (dialog.DoModal() != IDOK)
            return 0;
        out->hz = dialog.m_hz;
        out->zenith = dialog.m_zenith;
        out->slopeDist = dialog.m_slope;
        return 1;
    }
    int GetMeasurementMode() override
    {
        CMainFrame* frame = Frame();
        CT2DialogBar* bar = frame ? frame->GetT2DialogBar() : nullptr;
        return bar ? bar->GetCurrentMode() : -1;
    }
    // The staking bar does not hand out its observation yet.
    int GetStakeObservation(Shot*, double*) override { return 0; }
    int AskYesNo(unsigned title, unsigned question) override
    {
        CPrompt prompt{CString(CLoadStr(title))};
        return prompt.AskYesNo(CString(CLoadStr(question)), 1) == 1 ? 1 : 0;
    }
    // The search settings of the profile; the settings file keeps them.
    int ShowSearchSettings() override
    {
        CT2CfgSearchDlg dlg(AfxGetMainWnd());
        dlg.DoModal();
        if (CKestrovaApp* app = App()) {
            if (T2* t2 = app->GetT2())
                t2->StoreCurrentProfile();
            app->SaveSettings();
        }
        return 1;
    }
    void WriteRawNote(const CString& text) override
    {
        CKestrovaApp* app = App();
        if (CTDSRaw* raw = app ? app->GetRawFile() : nullptr)
            raw->WriteNote(text);
    }
    void WritePrismNote() override
    {
        CKestrovaApp* app = App();
        if (CTDSRaw* raw = app ? app->GetRawFile() : nullptr)
            raw->WritePrismNote();
    }
    void PostTrackedPoint(double northing, double easting, double elevation, double speed, double azimuth,
                          int) override
    {
        if (CMainFrame* frame = Frame())
            frame->PostTrackUpdate(northing, easting, elevation, speed, azimuth);
    }
    // The read-out bar keeps the values under its own lock and shows them
    // on the user-interface thread; the stake bar takes none yet.
    void PostLiveObservation(const T2LiveObservation& display, const T2LiveObservation& reduced,
                             const CString& status) override
    {
        CMainFrame* frame = Frame();
        CObservationToolbar* readout = frame ? frame->GetObservationToolbar() : nullptr;
        if (!readout)
            return;
        auto shot = [](const T2LiveObservation& o) {
            Shot s;
            s.hz = o.hz;
            s.zenith = o.zenith;
            s.slopeDist = o.slope;
            return s;
        };
        readout->ShowTotalStationObservation(shot(display), shot(reduced),
                                             status.IsEmpty() ? nullptr : status.GetString());
    }
    void PostPulseShot(const Shot& shot) override
    {
        if (CMainFrame* frame = Frame())
            frame->PostRanvexReading(shot);
    }
    void ClearTargetArrow() override
    {
        CKestrovaApp* app = App();
        if (NDCView* map = app ? app->GetNDCView() : nullptr)
            if (map->ClearTargetArrow())
                map->UpdateDisplay(0);
    }
    // Without a main window there is nothing to show the page over.
    int ShowLevelPage(T2& driver) override
    {
        CWnd* main = AfxGetMainWnd();
        if (!main || !main->GetSafeHwnd())
            return 0;
        CSuspendRedraw quiet;
        CT2LevelDlg page(main);
        page.SetDriver(&driver);
        page.DoModal();
        return 1;
    }
    void ShowConnectNotice(const CString& text, const wchar_t* helpPage) override
    {
        CWnd* main = AfxGetMainWnd();
        if (!main || !main->GetSafeHwnd())
            return;
        CPrompt prompt{CString(CLoadStr(kDriverTitle))};
        if (helpPage)
            prompt.SetHelpFile(helpPage);
        prompt.ShowMessage(text);
    }
    // Without the program there is nobody to ask, and nowhere to keep the
    // pick.
    void WaitCursor(int on) override
    {
        if (CKestrovaApp* app = App())
            app->DoWaitCursor(on ? 1 : -1);
    }
    int PickBluetoothDevice(CGPSSerial& link, PortSettings& port) override
    {
        CKestrovaApp* app = App();
        if (!app)
            return 0;
        CBTDevice* device = nullptr;
        if (link.SelectBluetoothDevice(&device, 5, nullptr) != 1 || !device)
            return 0;
        const std::unique_ptr<CBTDevice> chosen(device);
        CSettingsXML* store = app->GetSettingsXML();
        // The device list keeps a new device itself; the profile with its
        // port is written with the program settings.
        port.SetBluetoothDevice(chosen.get(), store ? store->GetBTDevices() : nullptr);
        app->SaveSettings();
        return 1;
    }
    void KeepProfile(T2& driver) override
    {
        driver.StoreCurrentProfile();
        // While the program starts, its settings are still being read into
        // place: the exit writes what was learned, as it writes the rest.
        if (CKestrovaApp* app = App(); app && app->GetStartupFlag() != 1)
            app->SaveSettings();
    }
    void KeepInForce(T2& driver) override
    {
        // Start-up reads the settings and never writes them back.
        CKestrovaApp* app = App();
        if (!app || app->GetStartupFlag() == 1)
            return;
        driver.StoreCurrentProfile();
        app->SaveSettings();
        if (CSettingsXML* store = app->GetSettingsXML())
            store->SaveAs(CSettingsXML::DefaultPath());
    }
    int ConfirmInstrument(T2&, const CString& question) override
    {
        CPrompt prompt{CString(CLoadStr(kDriverTitle))};
        return prompt.AskYesNo(question, 0) == 1 ? 1 : 0;
    }
    void InstrumentConnected(T2&) override
    {
        if (CKestrovaApp* app = App())
            app->CheckSetupInstrument();
    }
    int InstrumentChanged(T2&) override
    {
        CKestrovaApp* app = App();
        return app ? app->CheckSetupInstrument() : 0;
    }
};

}  // namespace

T2Host* T2AppHost()
{
    static AppHost host;
    return &host;
}
