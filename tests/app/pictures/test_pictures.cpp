// Regenerate the references: KV_UPDATE_PICTURES=1 ctest -R AppPicture (in build/test), then look at every one.
//
// Every dialog of the application core, the dialog kit of the main window and
// the tools library's kit as the screen shows it: the started program on its
// 640 x 480 landscape screen (and on a 480 x 640 one for dialogs with a layout
// for each orientation), painting through the window surfaces the presenter
// shows. Each picture is checked for faults that need no reference (a flat or
// black button, a caption that did not paint, a control under the header
// strip or off the dialog, a bottom row off the screen) and compared with
// tests/data/pictures/<name>.png.
#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <utime.h>

#include <algorithm>
#include <atomic>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "../../support/PictureReference.h"
#include "../core/StartedApp.h"
#include "app/core/BTDevice.h"
#include "app/core/BTDeviceDlg.h"
#include "app/core/BTDeviceListDlg.h"
#include "app/core/DlgReconnect.h"
#include "app/core/DlgStart.h"
#include "app/core/KestrovaApp.h"
#include "app/core/NewProjNameDlg.h"
#include "app/core/NoteDlg.h"
#include "app/core/PageProjJob.h"
#include "app/core/PageSettingsMisc.h"
#include "app/core/SettingsXML.h"
#include "app/gnss/G2.h"
#include "app/setup/ProfileT2.h"
#include "app/totalstation/GPSSerial.h"
#include "app/totalstation/T2.h"
#include "app/totalstation/T2Host.h"
#include "bluetooth/bluetooth.h"
#include "ui/CLoadStr.h"
#include "app/gnssui/PageGPSCfgAnt.h"
#include "app/gnssui/PageGPSCfgAuto.h"
#include "app/gnssui/PageGPSCfgLnk.h"
#include "app/gnssui/PageGPSCfgMod.h"
#include "app/gnssui/PageGPSCfgRef.h"
#include "app/gnssui/PageGPSCfgSen.h"
#include "app/gnssui/PageGPSCfgTol.h"
#include "app/mainframe/CWaitDlg.h"
#include "app/mainframe/FileBrowse.h"
#include "app/mainframe/KeyPadDlg.h"
#include "app/mainframe/Menu1Dlg.h"
#include "app/mainframe/Prompt.h"
#include "app/mainframe/TextDlg.h"
#include "app/mainframe/XGDialog.h"
#include "audio/audio.h"
#include "compute/Pnt.h"
#include "draw/Canvas.h"
#include "framework/winctrl.h"
#include "screen/WindowSurfaces.h"
#include "ui/CBtn.h"
#include "ui/CHiDpi.h"
#include "ui/CKVBaseApp.h"

namespace {

namespace fs = std::filesystem;
using kv::ui::test::WindowDriver;
using kvtest::ProgramFolder;
using kvtest::TestApp;

struct Screen {
    int width;
    int height;
};
constexpr Screen kLandscape{640, 480};
constexpr Screen kPortrait{480, 640};

// What a picture may show without that being a fault.
struct Allow {
    // Controls whose pixels depend on the machine (a temporary folder's
    // name, the machine's own folders): left out of the comparison.
    std::vector<int> machineDependent;
    // Controls nested in a scrolled area may run past it.
    bool scrolledContent = false;
};

// ------------------------------------------------------------ checks

// Luminance 0..255 of a pixel.
int luma(uint32_t p)
{
    const int r = (p >> 16) & 0xFF, g = (p >> 8) & 0xFF, b = p & 0xFF;
    return (r * 299 + g * 587 + b * 114) / 1000;
}

CString window_text(HWND w)
{
    wchar_t text[256] = {};
    ::GetWindowText(w, text, 255);
    return CString(text);
}

std::string describe(HWND w)
{
    wchar_t cls[64] = {};
    ::GetClassName(w, cls, 63);
    std::ostringstream s;
    s << CString(cls).ToUtf8() << " " << ::GetDlgCtrlID(w) << " \"" << window_text(w).ToUtf8() << "\"";
    return s.str();
}

bool is_push_button(HWND w)
{
    wchar_t cls[64] = {};
    ::GetClassName(w, cls, 63);
    if (CString(cls).CompareNoCase(L"BUTTON") != 0)
        return false;
    const DWORD type = static_cast<DWORD>(::GetWindowLong(w, GWL_STYLE)) & BS_TYPEMASK;
    return type == BS_PUSHBUTTON || type == BS_DEFPUSHBUTTON || type == BS_OWNERDRAW;
}

bool is_group_box(HWND w)
{
    wchar_t cls[64] = {};
    ::GetClassName(w, cls, 63);
    return CString(cls).CompareNoCase(L"BUTTON") == 0 &&
           (static_cast<DWORD>(::GetWindowLong(w, GWL_STYLE)) & BS_TYPEMASK) == BS_GROUPBOX;
}

// A window's rectangle in the pixels of the picture of its top-level window.
CRect in_picture(HWND w, const CRect& top)
{
    CRect r;
    ::GetWindowRect(w, &r);
    r.OffsetRect(-top.left, -top.top);
    return r;
}

CRect client_in_picture(HWND w, const CRect& top)
{
    CRect c;
    ::GetClientRect(w, &c);
    ::MapWindowPoints(w, nullptr, reinterpret_cast<LPPOINT>(&c), 2);
    c.OffsetRect(-top.left, -top.top);
    return c;
}

bool inside(const CRect& inner, const CRect& outer)
{
    return inner.left >= outer.left && inner.top >= outer.top && inner.right <= outer.right &&
           inner.bottom <= outer.bottom;
}

// A button's face must show something: not one flat colour, not black, and
// a caption must leave pixels that stand out from the face inside the frame
// and focus rectangle, which stand out too.
// r: the button's rectangle, area: the part of the picture its parent shows
// (picture pixels).
void check_button(HWND button, const CRect& r, const CRect& area, const kv::draw::Image& picture)
{
    CRect shown;
    shown.IntersectRect(&r, &area);
    const CRect whole(0, 0, picture.width, picture.height);
    shown.IntersectRect(&shown, &whole);
    if (shown.IsRectEmpty())
        return;
    // The face is the commonest colour. A face is long runs of one colour
    // along a row, so the pixels are counted a run at a time: sorting every
    // pixel of every button cost more than drawing the dialogs.
    std::map<uint32_t, size_t> counts;
    size_t total = 0;
    for (int y = shown.top; y < shown.bottom; ++y) {
        for (int x = shown.left; x < shown.right;) {
            const uint32_t colour = picture.at(x, y) & 0xFFFFFF;
            int end = x + 1;
            while (end < shown.right && (picture.at(end, y) & 0xFFFFFF) == colour)
                ++end;
            counts[colour] += static_cast<size_t>(end - x);
            total += static_cast<size_t>(end - x);
            x = end;
        }
    }
    uint32_t face = 0;
    size_t most = 0;
    for (const auto& [colour, count] : counts) {
        if (count > most) {
            most = count;
            face = colour;
        }
    }
    EXPECT_LT(most, total) << describe(button) << " is one flat colour";
    EXPECT_GE(luma(face), 48) << describe(button) << " has a black face";
    // A button scrolled partly out of view may show its caption or not.
    if (window_text(button).Trim().IsEmpty() || shown != r)
        return;
    const CHiDpi* dpi = KVGetApp()->GetHiDpi();
    CRect inner = shown;
    inner.DeflateRect(dpi->ScaleX(4), dpi->ScaleY(4));
    const int faceLuma = luma(face);
    int standing = 0;
    for (int y = inner.top; y < inner.bottom; ++y)
        for (int x = inner.left; x < inner.right; ++x) {
            if (std::abs(luma(picture.at(x, y)) - faceLuma) >= 96)
                ++standing;
        }
    EXPECT_GE(standing, 12) << describe(button) << ": its caption left no readable pixels";
}

// The checks every picture must pass whatever its reference says.
void check_layout(HWND dlg, const kv::draw::Image& picture, const Allow& allow)
{
    CRect top;
    ::GetWindowRect(dlg, &top);
    const CRect client = client_in_picture(dlg, top);
    auto* xg = dynamic_cast<CXGDialog*>(CWnd::FromHandle(dlg));
    const HWND header = xg && xg->GetHeader() ? xg->GetHeader()->m_hWnd : nullptr;
    const int contentTop = client.top + (xg ? xg->GetHeaderHeight() : 0);
    const kv::ScreenGeometry screen = kv::screen_geometry();
    const CRect screenRect(0, 0, screen.width, screen.height);

    // The dialog on the screen, its bottom row with it.
    EXPECT_TRUE(inside(top, screenRect)) << "the dialog reaches off the screen";
    if (xg) {
        for (CBtn* b : {xg->GetOkButton(), xg->GetCancelButton(), xg->GetExtraButton()}) {
            if (b && b->m_hWnd && ::IsWindowVisible(b->m_hWnd)) {
                CRect r;
                ::GetWindowRect(b->m_hWnd, &r);
                EXPECT_TRUE(inside(r, screenRect)) << describe(b->m_hWnd) << " of the bottom row is off the screen";
            }
        }
    }

    std::function<void(HWND, const CRect&, bool)> walk = [&](HWND parent, const CRect& area, bool nested) {
        // Group boxes hold other controls: those lie inside them or apart.
        std::vector<std::pair<HWND, CRect>> siblings, boxes;
        for (HWND w = ::GetWindow(parent, GW_CHILD); w; w = ::GetWindow(w, GW_HWNDNEXT)) {
            if (!::IsWindowVisible(w) || w == header)
                continue;
            const CRect r = in_picture(w, top);
            if (r.IsRectEmpty())
                continue;
            if (!nested || !allow.scrolledContent) {
                EXPECT_TRUE(inside(r, area)) << describe(w) << " at " << r.left << "," << r.top << "-" << r.right
                                             << "," << r.bottom << " reaches out of " << area.left << ","
                                             << area.top << "-" << area.right << "," << area.bottom;
            }
            EXPECT_GE(r.top, contentTop) << describe(w) << " lies in the header strip";
            if (is_push_button(w))
                check_button(w, r, area, picture);
            (is_group_box(w) ? boxes : siblings).emplace_back(w, r);
            walk(w, client_in_picture(w, top), true);
        }
        // The dialog base's free area reaches sy(1) into its button row, and
        // layouts that fill it touch the row that far; nobody sees that.
        const int touch = xg ? KVGetApp()->GetHiDpi()->ScaleY(1) : 0;
        for (size_t i = 0; i < siblings.size(); ++i)
            for (size_t j = i + 1; j < siblings.size(); ++j) {
                CRect both;
                both.IntersectRect(&siblings[i].second, &siblings[j].second);
                EXPECT_FALSE(both.Width() > touch && both.Height() > touch)
                    << describe(siblings[i].first) << " and " << describe(siblings[j].first) << " overlap by "
                    << both.Width() << " x " << both.Height();
            }
        for (const auto& [box, frame] : boxes)
            for (const auto& [w, r] : siblings) {
                CRect both;
                both.IntersectRect(&frame, &r);
                EXPECT_TRUE(both.IsRectEmpty() || both == r)
                    << describe(w) << " crosses the frame of " << describe(box);
            }
    };
    walk(dlg, client, false);
}

// ------------------------------------------------------------ the program

// The program started in a folder of its own on a screen of that size, its
// windows painting into the surfaces the screen shows.
class PictureRun {
public:
    explicit PictureRun(Screen screen) : session(screen.width, screen.height) { fs::create_directories(data); }
    ~PictureRun()
    {
        kvtest::shut_down(session, app);
        kvtest::drain_messages();
    }

    // Starts the program; atManager acts on the start-up project manager,
    // which is then left with Cancel as a person quitting it would.
    void start(const std::function<void(WindowDriver&)>& atManager = {})
    {
        app = std::make_unique<TestApp>(folder);
        session.on<CDlgStart>([&](WindowDriver& w) {
            if (atManager)
                atManager(w);
            if (w.exists())
                w.click(IDCANCEL);
        });
        ASSERT_TRUE(app->InitInstance());
        session.pump();
        // The quit of leaving the manager is not for the dialogs run next.
        kvtest::drain_messages();
    }

    // Lets the dialog paint, checks its picture and compares it with the
    // reference of that name.
    void look(WindowDriver& d, const std::string& name, const Allow& allow = {})
    {
        session.pump();
        ++looked;
        const kv::draw::OwnedImage picture = surfaces.capture(d.hwnd());
        ASSERT_FALSE(picture.view().empty()) << name << " painted nothing";
        {
            SCOPED_TRACE(name);
            check_layout(d.hwnd(), picture.view(), allow);
        }
        CRect top;
        ::GetWindowRect(d.hwnd(), &top);
        std::vector<RECT> ignored;
        for (int id : allow.machineDependent) {
            if (HWND w = ::GetDlgItem(d.hwnd(), id))
                ignored.push_back(in_picture(w, top));
        }
        EXPECT_TRUE(kvtest::matches_reference(picture.view(),
                                              std::string(KV_TEST_DATA_DIR) + "/pictures/" + name + ".png", ignored));
    }

    fs::path add_project(const std::string& name, int y, int mo, int d, int h, int mi)
    {
        const fs::path dir = data / name;
        fs::create_directories(dir);
        const fs::path ini = dir / (name + ".ini");
        std::ofstream(ini) << "[VERSION]\nVersionNumber=1.0\n[FILES]\nProjectType=KV2004\n";
        kvtest::set_mtime(ini, y, mo, d, h, mi);
        return dir;
    }

    ProgramFolder folder;
    fs::path data = folder.root / "KV Projects";
    kv::ui::test::Session session;
    // After the session, whose headless canvas it replaces: the program
    // paints through the same surfaces as on the screen.
    kv::screen::WindowSurfaces surfaces;
    std::unique_ptr<TestApp> app;
    int looked = 0;
};

// ------------------------------------------------------------ the cases

enum : int {
    kStartNew = CDlgStart::IDC_START_NEW,
    kNameField = 744,
    kSettingsButton = IDC_XG_EXTRA,
};

// From the start-up project manager to the new project's settings menu,
// where atMenu acts and leaves the menu; the rest is left with Cancel on the
// way back.
void at_settings_menu(PictureRun& run, const std::string& nameLook, const std::function<void(WindowDriver&)>& atMenu)
{
    run.start([&](WindowDriver& manager) {
        run.session.on<CNewProjNameDlg>([&](WindowDriver& d) {
            d.type(kNameField, L"Bridge 12");
            if (!nameLook.empty())
                run.look(d, nameLook);
            if (atMenu) {
                run.session.on<CMenu1Dlg>([&](WindowDriver& m) { atMenu(m); });
                d.click(kSettingsButton);
            }
            d.click(IDCANCEL);
        });
        manager.click(kStartNew);
    });
}

void start_empty(PictureRun& run)
{
    run.start([&](WindowDriver& d) { run.look(d, "start_empty", {{CDlgStart::IDC_START_FOLDER}}); });
}

void start_projects(PictureRun& run, const std::string& name)
{
    run.add_project("Bridge 12", 2026, 3, 4, 9, 5);
    run.add_project("Canal Survey", 2025, 11, 20, 16, 40);
    run.add_project("Avenue", 2026, 1, 15, 8, 0);
    run.start([&](WindowDriver& d) { run.look(d, name, {{CDlgStart::IDC_START_FOLDER}}); });
}

void new_project(PictureRun& run, const std::string& name) { at_settings_menu(run, name, {}); }

void settings_menu(PictureRun& run)
{
    at_settings_menu(run, {}, [&](WindowDriver& m) {
        run.look(m, "newproject_settings_menu");
        m.click(IDCANCEL);
    });
}

// A page of the new project's settings menu (item index), looked at as it opens.
template <class Page>
void settings_page(PictureRun& run, int item, const std::string& name)
{
    at_settings_menu(run, {}, [&](WindowDriver& m) {
        run.session.on<Page>([&](WindowDriver& p) {
            run.look(p, name);
            p.click(IDCANCEL);
        });
        // The menu comes back once the page is closed.
        run.session.on<CMenu1Dlg>([](WindowDriver& again) { again.click(IDCANCEL); });
        // The page makes its item buttons when it first lays out.
        run.session.pump();
        m.click(IDC_MENU_FIRST_ITEM + item);
    });
}

void reconnect(PictureRun& run, const std::string& name)
{
    run.start();
    CDlgReconnect dlg;
    run.session.on<CDlgReconnect>([&](WindowDriver& d) {
        run.look(d, name);
        d.click(IDOK);
    });
    dlg.DoModal();
}

void note(PictureRun& run)
{
    run.start();
    kv::audio::MemoryDevice device;
    kv::audio::set_device(&device);
    // However the case ends, no later one records into this device.
    struct Unset {
        ~Unset() { kv::audio::set_device(nullptr); }
    } unset;
    const fs::path project = run.data / "Bridge 12";
    fs::create_directories(project);
    Pnt point;
    point.SetIdTxt(L"P7");
    point.SetNote(L"kerb");
    CNoteDlg dlg;
    dlg.SetFolder(CString::FromUtf8(project.string() + "/"));
    dlg.SetPoint(&point);
    run.session.on<CNoteDlg>([&](WindowDriver& d) {
        run.look(d, "note");
        d.click(IDCANCEL);
    });
    dlg.DoModal();
}

CBTDevice* bt_device(const wchar_t* user, const wchar_t* name, const wchar_t* address, const wchar_t* pin)
{
    auto* d = new CBTDevice;
    d->Set(user, name, address, pin, L"");
    return d;
}

void bt_device_dlg(PictureRun& run)
{
    run.start();
    CBTDeviceCollection* devices = run.app->GetSettingsXML()->GetBTDevices();
    std::unique_ptr<CBTDevice> device(bt_device(L"ROVER", L"GQ-5", L"0x00A0F1234567", L"1234"));
    CBTDeviceDlg dlg;
    dlg.SetData(0, device.get(), devices);
    run.session.on<CBTDeviceDlg>([&](WindowDriver& d) {
        run.look(d, "bt_device");
        d.click(IDCANCEL);
    });
    dlg.DoModal();
}

void bt_device_list(PictureRun& run)
{
    run.start();
    CBTDeviceCollection* devices = run.app->GetSettingsXML()->GetBTDevices();
    devices->Add(bt_device(L"ROVER", L"GQ-5", L"0x00A0F1234567", L"1234"));
    devices->Add(bt_device(L"BASE", L"GQ-5", L"0x00A0F1234568", L""));
    devices->Add(bt_device(L"Total station", L"ZPS-16", L"0x0017E9A0B1C2", L"0000"));
    CBTDeviceListDlg dlg;
    dlg.SetData(devices, 1, nullptr);
    run.session.on<CBTDeviceListDlg>([&](WindowDriver& d) {
        run.look(d, "bt_device_list");
        d.click(IDOK);
    });
    dlg.DoModal();
}

// Bluetooth without a radio: the search finds what the case lists.
struct ListedDevices : kv::bluetooth::Searcher {
    kv::bluetooth::SearchResult Search(int, size_t, const std::atomic<bool>*) override
    {
        kv::bluetooth::SearchResult found;
        found.status = kv::bluetooth::SearchStatus::Found;
        found.devices = {{0x0017E9A0B1C2ull, L"ZPS-16 M30"}, {0x00A0F1234567ull, L"GQ-5"}, {0x0011223344AAull, L""}};
        return found;
    }
};

// The total station's Bluetooth record names no device: the pick list as
// connecting asks for one, or the naming of the device picked.
void bt_pick(PictureRun& run, bool naming)
{
    run.start();
    ListedDevices searcher;
    kv::bluetooth::set_searcher(&searcher);
    struct Unset {
        ~Unset() { kv::bluetooth::set_searcher(nullptr); }
    } unset;
    T2* t2 = run.app->GetT2();
    ASSERT_NE(t2, nullptr);
    PortSettings port = *t2->GetProfile()->GetPort(0);
    port.m_port = -1;
    port.SetBluetooth(L"", L"", L"", L"", L"", nullptr);
    run.session.on<CMenu1Dlg>([&](WindowDriver& m) {
        if (!naming) {
            run.look(m, "bt_pick");
            m.click(IDCANCEL);
            return;
        }
        run.session.on<CBTDeviceDlg>([&](WindowDriver& d) {
            run.look(d, "bt_pick_name");
            d.click(IDCANCEL);
        });
        dynamic_cast<CMenu1Dlg*>(m.wnd())->SelectItem(0);
    });
    EXPECT_EQ(T2AppHost()->PickBluetoothDevice(*t2->GetPort(), port), 0);
}

void wait(PictureRun& run)
{
    run.start();
    CKestrovaApp& app = *run.app;
    app.BeginWaitDlg();
    run.session.on<CWaitDlg>([&](WindowDriver& d) {
        app.UpdateWaitText(L"Reading the instrument's settings");
        run.look(d, "wait");
        app.EndWaitDlg(L"");
    });
    app.RunWaitDlg(L"Connecting", L"Please wait");
}

// The dialog base alone in one of its bottom-button layouts, with every
// header image it can show, over a plain template made here.
constexpr UINT kPlainTemplate = 39003;

class FramedDialog : public CXGDialog {
public:
    FramedDialog() : CXGDialog(kPlainTemplate) { m_bShowStartImage = 1; }
};

void frame(PictureRun& run, const std::string& name, int layout)
{
    kv::ui::DialogTemplate t = kvtest::plain_template();
    kv::ui::add_dialog_template(kPlainTemplate, t);
    run.start();
    FramedDialog dlg;
    dlg.SetTitle(L"Button Layout");
    dlg.SetButtonLayout(layout);
    if (layout == 3 || layout == 4)
        dlg.SetExtraButton(L"Skip", 0, 0);
    run.session.on<CXGDialog>([&](WindowDriver& d) {
        run.look(d, name);
        if (layout == 0)
            dlg.EndDialog(IDCANCEL);
        else
            d.click(layout == 5 ? IDOK : IDCANCEL);
    });
    dlg.DoModal();
    kv::ui::remove_dialog_template(kPlainTemplate);
}

// A prompt run by ask, looked at and answered with the button.
void prompt(PictureRun& run, const std::string& name, int answer, const std::function<void(CPrompt&)>& ask)
{
    run.start();
    CPrompt p(L"Stake Point");
    run.session.on<CPrompt>([&](WindowDriver& d) {
        run.look(d, name);
        d.click(answer);
    });
    ask(p);
}

const wchar_t* const kReport =
    L"Station      1001\r\n"
    L"Backsight    1000   Az 45.0000\r\n"
    L"Point        Northing      Easting     Elev\r\n"
    L"2001       5012.345    1020.456   101.234\r\n"
    L"2002       5030.120    1044.871   101.950\r\n"
    L"2003       5047.902    1069.287   102.611\r\n"
    L"Closure    0.006 m   1:18500\r\n";

void text(PictureRun& run, const std::string& name, const CString& check)
{
    run.start();
    CTextDlg dlg;
    run.session.on<CTextDlg>([&](WindowDriver& d) {
        run.look(d, name);
        d.click(IDCANCEL);
    });
    dlg.ShowText(L"Traverse Report", kReport, check.IsEmpty() ? 0 : 1, check);
}

// The file browser over a folder of survey files beside the program folder;
// the tree shows the machine's own folders and is left out of the comparison.
void file_browse(PictureRun& run, const std::string& name, int flags, const CString& title)
{
    run.start();
    const fs::path folder = run.folder.root / "Data";
    fs::create_directories(folder / "Photos");
    int minute = 0;
    for (const char* file : {"topo.xml", "stake.xml", "control.csv", "site.jpg", "north.tif"}) {
        std::ofstream(folder / file) << std::string(700 + 300 * minute, 'x');
        kvtest::set_mtime(folder / file, 2026, 3, 4, 9, minute += 7);
    }
    CFileBrowse browse;
    browse.SetTitle(title);
    browse.SetFlags(flags);
    browse.SetFilter(flags & FB_FOLDER ? CString(L"*") : CString(L"*.xml,*.csv"));
    browse.SetFolder(CString::FromUtf8(folder.string() + "/"));
    run.session.on<CFileBrowseKV>([&](WindowDriver& d) {
        if (flags & FB_SAVE)
            d.type(IDC_FB_NAME, L"topo 2");
        run.look(d, name, {{IDC_FB_TREE}});
        d.click(IDCANCEL);
    });
    browse.DoModal();
}

void keypad(PictureRun& run, const std::string& name, const CString& textShown, int digitsOnly)
{
    run.start();
    CKeyPadDlg pad;
    run.session.on<CKeyPadDlg>([&](WindowDriver& d) {
        run.look(d, name);
        d.click(IDC_KEYPAD_CANCEL);
    });
    pad.Run(textShown, digitsOnly, 0, -1, 0);
}

void menu(PictureRun& run, const std::string& name, int count, int numberKeys)
{
    static const wchar_t* const kItems[] = {
        L"Topo",         L"Stake Points",  L"Stake Lines",   L"Resection",    L"Backsight",    L"Occupy Point",
        L"Offsets",      L"Traverse",      L"Sideshots",     L"Remote Elev.", L"Missing Line", L"Inverse",
        L"Intersection", L"Area",          L"Curve Solve",   L"Triangle",     L"Rotate",       L"Translate",
        L"Scale",        L"Point List",    L"Raw Data",      L"Feature Codes", L"Layers",      L"Map",
        L"Import",       L"Export",        L"Units",         L"Coordinate System", L"Instrument", L"Job Info",
    };
    run.start();
    CMenu1Dlg m;
    m.SetTitle(L"Survey");
    m.m_bNumberKeys = numberKeys;
    for (int i = 0; i < count; ++i)
        m.AddItem(kItems[i % 30], 100 + i, 0);
    run.session.on<CMenu1Dlg>([&](WindowDriver& d) {
        run.look(d, name, {{}, count > 10});
        d.click(IDCANCEL);
    });
    m.ShowMenu(0);
}

// The GNSS manager's active profile made one of the mode on the receiver model.
CGPSConfig& gnss_profile(PictureRun& run, int mode, UINT model, int correction = 1)
{
    CGPSConfig& config = *run.app->GetG2()->GetConfig();
    config.ResetActiveProfile();
    config.GetActiveProfile().Model = model;
    config.GetActiveProfile().Correction.Mode = correction;
    config.AddProfile(L"Site rover", mode);
    config.ValidateProfile();
    return config;
}

// A page of the GNSS profile, looked at as it opens.
template <class Page, class... Args>
void gnss_page(PictureRun& run, const std::string& name, int mode, UINT model, int correction, Args... args)
{
    run.start();
    CGPSConfig& config = gnss_profile(run, mode, model, correction);
    Page page(args..., &config, nullptr);
    run.session.on<Page>([&](WindowDriver& d) {
        run.look(d, name);
        // Escape: on some pages OK connects or starts corrections.
        ::SendMessage(d.hwnd(), WM_COMMAND, IDCANCEL, 0);
    });
    page.DoModal();
}

void gnss_menu(PictureRun& run)
{
    run.start();
    CGPSConfig& config = gnss_profile(run, 4, 0x00100040);
    run.session.on<CMenu1Dlg>([&](WindowDriver& d) {
        run.look(d, "gnss_menu", {{}, true});
        d.click(IDCANCEL);
    });
    config.ShowConfigurationMenu();
}

struct Case {
    const char* name;
    Screen screen;
    std::function<void(PictureRun&)> show;
};

const Case kCases[] = {
    {"start_empty", kLandscape, start_empty},
    {"start_projects", kLandscape, [](PictureRun& r) { start_projects(r, "start_projects"); }},
    {"start_projects_portrait", kPortrait, [](PictureRun& r) { start_projects(r, "start_projects_portrait"); }},
    {"newproject_landscape", kLandscape, [](PictureRun& r) { new_project(r, "newproject_landscape"); }},
    {"newproject_portrait", kPortrait, [](PictureRun& r) { new_project(r, "newproject_portrait"); }},
    {"newproject_settings_menu", kLandscape, settings_menu},
    {"units_landscape", kLandscape, [](PictureRun& r) { settings_page<CPageSettingsMisc>(r, 0, "units_landscape"); }},
    {"units_portrait", kPortrait, [](PictureRun& r) { settings_page<CPageSettingsMisc>(r, 0, "units_portrait"); }},
    {"job_information", kLandscape, [](PictureRun& r) { settings_page<CPageProjJob>(r, 3, "job_information"); }},
    {"reconnect_landscape", kLandscape, [](PictureRun& r) { reconnect(r, "reconnect_landscape"); }},
    {"reconnect_portrait", kPortrait, [](PictureRun& r) { reconnect(r, "reconnect_portrait"); }},
    {"note", kLandscape, note},
    {"bt_device", kLandscape, bt_device_dlg},
    {"bt_device_list", kLandscape, bt_device_list},
    {"bt_pick", kLandscape, [](PictureRun& r) { bt_pick(r, false); }},
    {"bt_pick_name", kLandscape, [](PictureRun& r) { bt_pick(r, true); }},
    {"wait", kLandscape, wait},
    {"frame_layout0", kLandscape, [](PictureRun& r) { frame(r, "frame_layout0", 0); }},
    {"frame_layout4", kLandscape, [](PictureRun& r) { frame(r, "frame_layout4", 4); }},
    {"frame_layout6", kLandscape, [](PictureRun& r) { frame(r, "frame_layout6", 6); }},
    {"prompt_message", kLandscape,
     [](PictureRun& r) {
         prompt(r, "prompt_message", IDCANCEL, [](CPrompt& p) { p.ShowMessage(L"Point 2001 stored."); });
     }},
    {"prompt_message_check", kPortrait,
     [](PictureRun& r) {
         prompt(r, "prompt_message_check", IDCANCEL, [](CPrompt& p) {
             p.ShowMessage(L"The staking list has no point left to stake.", L"Turn Off 'Use Staking List' option.");
         });
     }},
    {"prompt_question", kLandscape,
     [](PictureRun& r) {
         prompt(r, "prompt_question", IDOK,
                [](CPrompt& p) { p.AskYesNo(L"Point 2001 exists. Overwrite it?", 1, L"Do not ask again"); });
     }},
    {"prompt_notice", kLandscape,
     [](PictureRun& r) {
         prompt(r, "prompt_notice", IDCANCEL,
                [](CPrompt& p) { p.ShowNotice(L"The battery is low. Store your work and change it soon."); });
     }},
    // What the driver shows when the instrument did not answer.
    {"connect_notice", kLandscape,
     [](PictureRun& r) {
         // Over the project manager, as at start-up.
         r.start([&](WindowDriver&) {
             r.session.on<CPrompt>([&](WindowDriver& d) {
                 r.look(d, "connect_notice");
                 d.click(IDCANCEL);
             });
             T2AppHost()->ShowConnectNotice(CString(CLoadStr(35503)), L"no_communication.htm");
         });
     }},
    {"prompt_text", kLandscape,
     [](PictureRun& r) {
         prompt(r, "prompt_text", IDCANCEL, [](CPrompt& p) { p.AskText(L"Name of the new layer:", L"Fences", 16); });
     }},
    {"prompt_three_way", kLandscape,
     [](PictureRun& r) {
         prompt(r, "prompt_three_way", IDCANCEL, [](CPrompt& p) {
             p.SetOkButton(L"Store");
             p.SetExtraButton(L"Skip");
             p.SetCancelButton(L"Cancel");
             p.AskThreeWay(L"The prism height changed to 1.850 m. Store the point with it?", 1);
         });
     }},
    {"prompt_long", kLandscape,
     [](PictureRun& r) {
         prompt(r, "prompt_long", IDCANCEL, [](CPrompt& p) {
             CString message;
             for (int i = 1; i <= 12; ++i) {
                 CString line;
                 line.Format(L"Point %d was measured twice; the second measurement differs by more than the "
                             L"tolerance.\r\n",
                             2000 + i);
                 message += line;
             }
             p.ShowMessage(message);
         });
     }},
    {"text", kLandscape, [](PictureRun& r) { text(r, "text", CString()); }},
    {"text_check", kLandscape, [](PictureRun& r) { text(r, "text_check", L"Show this report after every setup"); }},
    {"filebrowse_open", kLandscape,
     [](PictureRun& r) { file_browse(r, "filebrowse_open", FB_OPEN, L"Import Points"); }},
    {"filebrowse_save", kLandscape,
     [](PictureRun& r) { file_browse(r, "filebrowse_save", FB_SAVE, L"Export Points"); }},
    {"filebrowse_save_portrait", kPortrait,
     [](PictureRun& r) { file_browse(r, "filebrowse_save_portrait", FB_SAVE, L"Export Points"); }},
    {"filebrowse_folder", kLandscape,
     [](PictureRun& r) { file_browse(r, "filebrowse_folder", FB_FOLDER, L"Data Folder"); }},
    {"keypad_numeric_landscape", kLandscape,
     [](PictureRun& r) { keypad(r, "keypad_numeric_landscape", L"101.250", 1); }},
    {"keypad_alpha_landscape", kLandscape, [](PictureRun& r) { keypad(r, "keypad_alpha_landscape", L"Fence", 0); }},
    {"keypad_numeric_portrait", kPortrait,
     [](PictureRun& r) { keypad(r, "keypad_numeric_portrait", L"101.250", 1); }},
    {"keypad_alpha_portrait", kPortrait, [](PictureRun& r) { keypad(r, "keypad_alpha_portrait", L"Fence", 0); }},
    {"menu_one_column", kLandscape, [](PictureRun& r) { menu(r, "menu_one_column", 5, 1); }},
    {"menu_two_columns", kLandscape, [](PictureRun& r) { menu(r, "menu_two_columns", 10, 0); }},
    {"menu_scrolling", kLandscape, [](PictureRun& r) { menu(r, "menu_scrolling", 30, 0); }},
    {"gnss_menu", kLandscape, gnss_menu},
    {"gnss_receiver", kLandscape,
     [](PictureRun& r) { gnss_page<CPageGPSCfgSen>(r, "gnss_receiver", 4, 0x20000001, 1); }},
    {"gnss_tolerances", kLandscape,
     [](PictureRun& r) { gnss_page<CPageGPSCfgTol>(r, "gnss_tolerances", 4, 0x00100040, 1, 1); }},
    {"gnss_reference", kLandscape,
     [](PictureRun& r) { gnss_page<CPageGPSCfgRef>(r, "gnss_reference", 16, 0x00100040, 1); }},
    {"gnss_antenna", kLandscape,
     [](PictureRun& r) { gnss_page<CPageGPSCfgAnt>(r, "gnss_antenna", 4, 0x00100080, 1); }},
    {"gnss_auto_record", kLandscape,
     [](PictureRun& r) { gnss_page<CPageGPSCfgAuto>(r, "gnss_auto_record", 4, 0x00100040, 1); }},
    {"gnss_link", kLandscape,
     [](PictureRun& r) { gnss_page<CPageGPSCfgLnk>(r, "gnss_link", 4, 0x00100040, 1024); }},
    {"gnss_modem", kLandscape,
     [](PictureRun& r) { gnss_page<CPageGPSCfgMod>(r, "gnss_modem", 4, 0x00400001, 1024); }},
};

// Test names and failure messages name the case, not its bytes.
void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

class AppPicture : public ::testing::TestWithParam<Case> {};

TEST_P(AppPicture, LooksRight)
{
    const Case& c = GetParam();
    PictureRun run(c.screen);
    c.show(run);
    EXPECT_EQ(run.looked, 1) << c.name << " was not shown";
    EXPECT_EQ(run.session.pending_handlers(), 0u);
}

// The failure messages of the reference-free checks on a picture.
std::vector<std::string> layout_faults(HWND dlg, const kv::draw::Image& picture)
{
    ::testing::TestPartResultArray results;
    {
        ::testing::ScopedFakeTestPartResultReporter reporter(
            ::testing::ScopedFakeTestPartResultReporter::INTERCEPT_ONLY_CURRENT_THREAD, &results);
        check_layout(dlg, picture, {});
    }
    std::vector<std::string> faults;
    for (int i = 0; i < results.size(); ++i)
        faults.emplace_back(results.GetTestPartResult(i).message());
    return faults;
}

// Whether one of the faults names every one of the parts.
::testing::AssertionResult reports(const std::vector<std::string>& faults, const std::vector<std::string>& parts)
{
    for (const std::string& f : faults) {
        if (std::all_of(parts.begin(), parts.end(),
                        [&f](const std::string& p) { return f.find(p) != std::string::npos; }))
            return ::testing::AssertionSuccess();
    }
    ::testing::AssertionResult result = ::testing::AssertionFailure() << "no fault naming";
    for (const std::string& p : parts)
        result << " [" << p << "]";
    result << " among:";
    for (const std::string& f : faults)
        result << "\n  " << f;
    return result;
}

void fill(kv::draw::Image& picture, const CRect& r, uint32_t colour)
{
    for (int y = std::max(0, static_cast<int>(r.top)); y < std::min(picture.height, static_cast<int>(r.bottom)); ++y)
        for (int x = std::max(0, static_cast<int>(r.left)); x < std::min(picture.width, static_cast<int>(r.right));
             ++x)
            picture.at(x, y) = colour;
}

// The checks that need no reference fail on the faults they are there for,
// so a reference written from a faulty picture does not hide them.
TEST(AppPictureChecks, CatchWhatTheyAreFor)
{
    PictureRun run(kLandscape);
    run.start();
    CPrompt prompt(L"Stake Point");
    run.session.on<CPrompt>([&](WindowDriver& d) {
        run.session.pump();
        CRect top;
        ::GetWindowRect(d.hwnd(), &top);
        const CRect yes = in_picture(d.item(IDOK), top);
        const uint32_t face = run.surfaces.capture(d.hwnd()).view().at(yes.left + 6, yes.top + 6);
        {
            const kv::draw::OwnedImage sound = run.surfaces.capture(d.hwnd());
            const std::vector<std::string> none = layout_faults(d.hwnd(), sound.view());
            EXPECT_TRUE(none.empty()) << none.front();
        }
        {
            kv::draw::OwnedImage blank = run.surfaces.capture(d.hwnd());
            CRect inside = yes;
            inside.DeflateRect(3, 3);
            fill(blank.view(), inside, face);
            EXPECT_TRUE(reports(layout_faults(d.hwnd(), blank.view()), {"\"Yes\": its caption left no readable pixels"}));
        }
        {
            kv::draw::OwnedImage black = run.surfaces.capture(d.hwnd());
            fill(black.view(), yes, 0);
            const std::vector<std::string> faults = layout_faults(d.hwnd(), black.view());
            EXPECT_TRUE(reports(faults, {"\"Yes\" is one flat colour"}));
            EXPECT_TRUE(reports(faults, {"\"Yes\" has a black face"}));
        }
        const kv::draw::OwnedImage picture = run.surfaces.capture(d.hwnd());
        CWnd* message = d.wnd()->GetDlgItem(IDC_PROMPT_MESSAGE);
        ASSERT_NE(message, nullptr);
        CRect placed;
        message->GetWindowRect(&placed);
        d.wnd()->ScreenToClient(&placed);
        message->MoveWindow(placed.left, 10, placed.Width(), placed.Height());
        EXPECT_TRUE(reports(layout_faults(d.hwnd(), picture.view()), {"STATIC 2626", "lies in the header strip"}));
        message->MoveWindow(top.Width() - 20, placed.top, placed.Width(), placed.Height());
        EXPECT_TRUE(reports(layout_faults(d.hwnd(), picture.view()), {"STATIC 2626", "reaches out of"}));
        CRect no = in_picture(d.item(IDCANCEL), top);
        message->MoveWindow(no.left - 20, no.top - 20, placed.Width(), placed.Height());
        EXPECT_TRUE(reports(layout_faults(d.hwnd(), picture.view()), {"STATIC 2626", "BUTTON 2 \"No\"", "overlap"}));
        d.click(IDCANCEL);
    });
    prompt.AskYesNo(L"Point 2001 exists. Overwrite it?", 1);
}

INSTANTIATE_TEST_SUITE_P(Dialogs, AppPicture, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<Case>& info) { return std::string(info.param.name); });

struct FontCaches : ::testing::Environment {
    void TearDown() override { kv::draw::release_font_caches(); }
};
const auto* const g_fontCaches = ::testing::AddGlobalTestEnvironment(new FontCaches);

}  // namespace
