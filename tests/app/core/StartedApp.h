// A program folder of its own for each test (the resource library beside a
// stand-in program file, the registry and the instance lock in it) and the
// application started there through the test driver.
#pragma once

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <utime.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>
#include <ctime>
#include <string>

#include "app/core/DlgStart.h"
#include "app/core/KestrovaApp.h"
#include "app/core/KestrovaDoc.h"
#include "app/totalstation/T2.h"
#include "app/totalstation/T2Host.h"
#include "core/files.h"
#include "framework/DialogTemplate.h"
#include "framework/TestDriver.h"
#include "os/registry.h"

namespace kvtest {

namespace fs = std::filesystem;

inline fs::path build_bin_folder()
{
    wchar_t exe[MAX_PATH + 1] = {};
    ::GetModuleFileName(nullptr, exe, MAX_PATH);
    return fs::path(CString(exe).ToUtf8()).parent_path();
}

// A temporary root holding Programs/ (the program folder) and the registry.
class ProgramFolder {
public:
    explicit ProgramFolder(bool withResources = true)
    {
        char tmpl[] = "/tmp/kvstartXXXXXX";
        root = fs::path(mkdtemp(tmpl));
        programs = root / "Programs";
        fs::create_directories(programs);
        if (withResources)
            add_resources();
        kv::os::set_registry_file((root / "registry.txt").string());
    }
    ~ProgramFolder()
    {
        std::error_code ec;
        fs::remove_all(root, ec);
    }
    void add_resources()
    {
        fs::copy_file(build_bin_folder() / "nvresources.dll", programs / "nvresources.dll",
                      fs::copy_options::overwrite_existing);
    }
    std::string ini_text() const
    {
        std::ifstream in(programs / "norvix.ini");
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }
    void write_ini(const std::string& text) const { std::ofstream(programs / "norvix.ini") << text; }
    fs::path root, programs;
};

inline CString running_status()
{
    HKEY key = nullptr;
    if (RegOpenKeyEx(HKEY_LOCAL_MACHINE, L"SOFTWARE\\Norvane Software, Inc.\\Kestrova", 0, KEY_READ, &key) !=
        ERROR_SUCCESS)
        return L"(no key)";
    wchar_t buf[16] = {};
    DWORD size = sizeof(buf);
    DWORD type = 0;
    const LONG rc =
        RegQueryValueEx(key, L"StatusRunning", nullptr, &type, reinterpret_cast<LPBYTE>(buf), &size);
    RegCloseKey(key);
    return rc == ERROR_SUCCESS ? CString(buf) : CString(L"(no value)");
}

// Messages the last program left behind, its WM_QUIT included, so that the
// next program started on this thread is not ended by them.
// A window a failed case left with a region to paint gives a message at
// every peek: after a bound the drain stops and says which, so that the
// failure shows as a failure and not as a program that never ends.
inline void drain_messages()
{
    MSG m;
    for (int n = 0; ::PeekMessage(&m, nullptr, 0, 0, PM_REMOVE); ++n) {
        if (n == 100000) {
            ADD_FAILURE() << "messages keep coming after the program ended (message " << m.message << ")";
            return;
        }
    }
}

// The program's own host for the driver, except that the notices of a
// failed connection are not shown: every start connects the start-up
// instrument, which no test machine has. The driver's own tests check them.
class QuietConnectHost : public T2Host {
public:
    int EnterManualShot(int kind, const Shot* prefill, Shot* out) override
    {
        return app().EnterManualShot(kind, prefill, out);
    }
    int GetMeasurementMode() override { return app().GetMeasurementMode(); }
    int GetStakeObservation(Shot* out, double* tolerance) override { return app().GetStakeObservation(out, tolerance); }
    int AskYesNo(unsigned title, unsigned question) override { return app().AskYesNo(title, question); }
    int ShowSearchSettings() override { return app().ShowSearchSettings(); }
    void WriteRawNote(const CString& text) override { app().WriteRawNote(text); }
    void WritePrismNote() override { app().WritePrismNote(); }
    void PostTrackedPoint(double northing, double easting, double elevation, double speed, double azimuth,
                          int centre) override
    {
        app().PostTrackedPoint(northing, easting, elevation, speed, azimuth, centre);
    }
    void PostLiveObservation(const T2LiveObservation& display, const T2LiveObservation& reduced,
                             const CString& status) override
    {
        app().PostLiveObservation(display, reduced, status);
    }
    void PostPulseShot(const Shot& shot) override { app().PostPulseShot(shot); }
    void ClearTargetArrow() override { app().ClearTargetArrow(); }
    int ShowLevelPage(T2& driver) override { return app().ShowLevelPage(driver); }
    void ShowConnectNotice(const CString&, const wchar_t*) override {}
    int PickBluetoothDevice(CGPSSerial&, PortSettings&) override { return 0; }
    void KeepProfile(T2& driver) override { app().KeepProfile(driver); }
    void InstrumentConnected(T2& driver) override { app().InstrumentConnected(driver); }
    void KeepInForce(T2& driver) override { app().KeepInForce(driver); }
    int ConfirmInstrument(T2& driver, const CString& question) override
    {
        return app().ConfirmInstrument(driver, question);
    }

private:
    static T2Host& app() { return *T2AppHost(); }
};

class TestApp : public CKestrovaApp {
public:
    explicit TestApp(const kvtest::ProgramFolder& folder) : m_folder(folder) {}

protected:
    CString GetModuleFilePath() const override
    {
        return CString::FromUtf8((m_folder.programs / "KVLumoTS").string());
    }
    CString GetInstanceLockFolder() const override { return CString::FromUtf8(m_folder.root.string()); }
    // Every robot of the fake instrument reads its tilt: the level page
    // that follows a connect is left out unless a test asks for it
    // (T2::SetLevelPageOnConnect), so a connect needs no dialog handler.
    T2* CreateT2() override
    {
        T2* driver = CKestrovaApp::CreateT2();
        if (driver) {
            driver->SetLevelPageOnConnect(0);
            driver->SetHost(&m_connectHost);
        }
        return driver;
    }

private:
    QuietConnectHost m_connectHost;
    const kvtest::ProgramFolder& m_folder;
};

// Project files are compared byte for byte, so no line endings are translated.
inline std::string read_text(const fs::path& p)
{
    std::ifstream in(p, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

inline void write_text(const fs::path& p, const std::string& text) { std::ofstream(p, std::ios::binary) << text; }

// Sets a file's last change to that local time, as lists of projects and
// files read it.
inline void set_mtime(const fs::path& file, int year, int month, int day, int hour, int minute)
{
    struct tm t {};
    t.tm_year = year - 1900;
    t.tm_mon = month - 1;
    t.tm_mday = day;
    t.tm_hour = hour;
    t.tm_min = minute;
    t.tm_isdst = -1;
    const time_t when = mktime(&t);
    struct utimbuf times {
        when, when
    };
    ASSERT_EQ(utime(file.c_str(), &times), 0) << file;
}

// An empty dialog template made in code, of the quarter-VGA design screen;
// tests add their controls and register it under a number of their own.
inline kv::ui::DialogTemplate plain_template()
{
    kv::ui::DialogTemplate t;
    t.style = WS_POPUP | DS_MODALFRAME;
    t.cx = 240;
    t.cy = 320;
    t.fontFace = L"Tahoma";
    t.pointSize = 8;
    return t;
}

// Starts the program with the session's handlers waiting, lets them all run,
// and shuts it down again so that the next test starts on an empty queue.
inline void run_program(kv::ui::test::Session& session, TestApp& app)
{
    ASSERT_TRUE(app.InitInstance());
    session.pump();
    EXPECT_EQ(session.pending_handlers(), 0u);
    if (app.m_pMainWnd)
        app.m_pMainWnd->DestroyWindow();
    session.pump();
    app.ExitInstance();
    drain_messages();
}

using DocumentBody = std::function<void(kv::ui::test::Session&, CKestrovaApp&, CKestrovaDoc&)>;

// The document exists while the start-up project manager is shown, so the body
// runs then; the manager is left with Cancel afterwards. A project opened by
// the body brings the main window up over the manager, which raiseManager
// puts back on top before it is answered.
inline void run_with_document(const ProgramFolder& folder, const DocumentBody& body, bool raiseManager = false)
{
    kv::ui::test::Session session;
    TestApp app(folder);
    session.on<CDlgStart>([&](kv::ui::test::WindowDriver& w) {
        CKestrovaDoc* doc = app.GetDocument();
        ASSERT_NE(doc, nullptr);
        body(session, app, *doc);
        if (w.exists()) {
            if (raiseManager)
                w.wnd()->BringWindowToTop();
            w.click(IDCANCEL);
        }
    });
    run_program(session, app);
}

// A program folder with the data folder "KV Projects" beside it, which the
// start takes as its projects root, for tests on the document the start-up
// project manager holds.
struct DocumentTest : ::testing::Test {
    ProgramFolder folder;
    fs::path data = folder.root / "KV Projects";

    void SetUp() override { fs::create_directories(data); }

    // An empty ini leaves the project without a settings file.
    fs::path make_project(const std::string& name, const std::string& ini)
    {
        const fs::path dir = data / name;
        fs::create_directories(dir);
        if (!ini.empty())
            write_text(dir / (name + ".ini"), ini);
        return dir;
    }

    void run(const DocumentBody& body, bool raiseManager = false) { run_with_document(folder, body, raiseManager); }
};

// Shuts a started application down as the framework does at exit: the main
// window goes, what that queued runs, then the application's own exit.
template <class App>
void shut_down(kv::ui::test::Session& session, std::unique_ptr<App>& app)
{
    if (!app)
        return;
    if (app->m_pMainWnd)
        app->m_pMainWnd->DestroyWindow();
    session.pump();
    app->ExitInstance();
    app.reset();
}

// Starts the application in its folder and leaves the start-up project
// manager with Cancel, as a person quitting at once would.
struct StartedApp {
    // width, height: the screen in pixels (portrait unless told).
    explicit StartedApp(ProgramFolder& f, int width = 480, int height = 640)
        : folder(f), session(width, height), app(std::make_unique<TestApp>(f))
    {
        session.on<CDlgStart>([this](kv::ui::test::WindowDriver& w) {
            statusWhileManagerShown = running_status();
            w.click(IDCANCEL);
        });
        started = app->InitInstance();
        session.pump();
    }
    ~StartedApp()
    {
        shut_down(session, app);
        drain_messages();
    }
    ProgramFolder& folder;
    kv::ui::test::Session session;
    std::unique_ptr<TestApp> app;
    BOOL started = FALSE;
    CString statusWhileManagerShown;
};


// The application started for each test, with what its start-up left queued
// cleared: the quit of leaving the project manager would otherwise end the
// first dialog the test runs at once.
struct StartedAppTest : ::testing::Test {
    StartedAppTest() { drain_messages(); }
    ProgramFolder folder;
    StartedApp run{folder};
    CKestrovaApp& app() { return *run.app; }
    CKVBaseApp& base() { return *run.app; }
};

}  // namespace kvtest
