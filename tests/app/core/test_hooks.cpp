// The program's answers to the tools library beyond the simple settings:
// calculator, keypad, tool dialogs kept for the run, linework command,
// surface settings, point look-ups and resource pictures.
#include <filesystem>
#include <fstream>

#include "StartedApp.h"
#include "ViewedApp.h"
#include "app/cogo/CalculatorDlg.h"
#include "app/cogo/FindDlg.h"
#include "app/coordsys/PageRotTrans.h"
#include "app/core/PageProjJob.h"
#include "app/core/PageSettingsMisc.h"
#include "app/core/ResourceImages.h"
#include "app/core/SurveyUtility.h"
#include "app/mainframe/KeyPadDlg.h"
#include "app/mainframe/MainFrame.h"
#include "app/mainframe/SettingsDlg.h"
#include "app/points/DlgAutomapList.h"
#include "app/points/DlgEditPnts.h"
#include "app/rawdata/RawToolbar.h"
#include "app/rawdata/TDSRaw.h"
#include "compute/StatusRecords.h"
#include "draw/wingdi.h"
#include "framework/DialogTemplate.h"
#include "kits/CGridCtrl.h"
#include "nvsurface/nvsurface.h"
#include "ui/CEditEx.h"

using kv::ui::test::WindowDriver;
using kvtest::ProgramFolder;
using kvtest::StartedApp;
namespace fs = std::filesystem;

// Texts in failure messages.
void PrintTo(const CString& s, std::ostream* os) { *os << '"' << s.ToUtf8() << '"'; }

namespace {

// Adds nothing of its own to the inherited fixture but the suite's name. The tests reach the
// running program through app() and base(), its files through folder and its dialogs through
// run.session. A handler has to be queued with on<> before the call that opens its dialog, since a
// modal call returns only once the dialog has closed. A dialog that finds no handler fails the
// test.
struct Hooks : kvtest::StartedAppTest {};

}  // namespace

// Each getter is called twice and the two pointers compared: equal addresses mean the second call
// handed back the first call's object.
TEST_F(Hooks, ToolDialogsAreMadeOnceAndKept)
{
    EXPECT_EQ(app().GetAreaCalcDlg(), app().GetAreaCalcDlg());
    EXPECT_EQ(app().GetTriangleDlg(), app().GetTriangleDlg());
    EXPECT_EQ(app().GetSurfaceVolumeDlg(), app().GetSurfaceVolumeDlg());
    EXPECT_EQ(app().GetSurfaceMgrDlg(), app().GetSurfaceMgrDlg());
    EXPECT_EQ(app().GetBackGndMgrDlg(), app().GetBackGndMgrDlg());
    EXPECT_NE(base().GetCodebase(), nullptr);
    EXPECT_EQ(base().GetCodebase(), base().GetCodebase());
}

// The size has to be set before the first getter call, because the template is picked when the
// dialog is made. 240 x 320 gives template 155 for the rotate page and 2785 for the find dialog.
TEST_F(Hooks, LayoutDialogsTakeTheirTemplateByTheScreensShapeAtFirstUse)
{
    app().SetScreenSize(240, 320);  // portrait
    ASSERT_NE(app().GetRotTransPage(), nullptr);
    EXPECT_EQ(app().GetRotTransPage()->GetTemplateId(), 155u);
    EXPECT_EQ(app().GetFindDlg()->GetTemplateId(), 2785u);
    // Kept: turning the screen later does not make them again.
    app().SetScreenSize(320, 240);
    EXPECT_EQ(app().GetRotTransPage()->GetTemplateId(), 155u);
}

// The landscape ids need a test of their own: a dialog already made in portrait keeps its
// template, so the size must be set in a fixture where neither dialog has been asked for yet.
TEST_F(Hooks, LandscapeFindAndRotateTemplates)
{
    app().SetScreenSize(320, 240);
    EXPECT_EQ(app().GetRotTransPage()->GetTemplateId(), 2142u);
    EXPECT_EQ(app().GetFindDlg()->GetTemplateId(), 2781u);
}

TEST_F(Hooks, SettingsDialogIsMadeAnewOnItsPageEachTime)
{
    app().ShowSettingsDlg(2);
    CSettingsDlg* first = app().GetSettingsDlg();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->GetFirstPage(), 2);
    // From here on the pointer in first is no longer used, as a new dialog takes the place of the
    // one it names. The getter is asked again instead.
    app().ShowSettingsDlg(3);
    ASSERT_NE(app().GetSettingsDlg(), nullptr);
    EXPECT_EQ(app().GetSettingsDlg()->GetFirstPage(), 3);
}

TEST_F(Hooks, LineworkCommandKeepsTheThreeCommandsAndEndsOnAnythingElse)
{
    const struct {
        int given, kept;
    } cases[] = {{2332, 2332}, {2333, 2333}, {2334, 2334}, {2335, 0}, {0, 0}, {2331, 0}, {-1, 0}};
    for (const auto& c : cases) {
        // Every case starts from 2333, so a kept value of 0 can only come from the second call.
        // For example 2335, one past the last command, turns 2333 into 0 rather than leaving it,
        // and 2331 does the same at the lower end.
        app().SetLineCommand(2333);
        app().SetLineCommand(c.given);
        EXPECT_EQ(app().GetLineCommand(), c.kept) << c.given;
    }
}

TEST_F(Hooks, SurfaceSettingsPassThroughAndResetToTheirDefaults)
{
    // The values differ from the defaults checked after the reset (0.25 against 2.0, 5.0 and 80.0
    // against 0.0), so the reset has something to undo. All of them are exact in binary, which
    // lets the doubles be compared with EXPECT_EQ.
    app().SetContourInterval(0.25);
    app().SetMinZ(12.0);
    app().SetGridSize(5.0);
    app().SetMaxside(80.0);
    EXPECT_EQ(app().SetTinOrTgrid(1), 0);
    // Read through the surface library's own function, not the program's getter, to show that the
    // setting reached the library.
    EXPECT_EQ(dmGetContourInterval(), 0.25);
    EXPECT_EQ(app().GetMinZ(), 12.0);
    EXPECT_EQ(app().GetGridSize(), 5.0);
    EXPECT_EQ(app().GetMaxside(), 80.0);

    app().ResetSurfaceSettings();
    EXPECT_EQ(app().GetContourInterval(), 2.0);
    // No lowest elevation by default: only points without one are kept out
    // (a pit at -137.5 ft is ground like any other).
    EXPECT_EQ(app().GetMinZ(), dmUnsetElevation);
    EXPECT_EQ(app().GetGridSize(), 0.0);
    EXPECT_EQ(app().GetMaxside(), 0.0);
    EXPECT_EQ(dmGetTinOrTgrid(), 0);
}

TEST_F(Hooks, UnknownPointLeavesTheOutputAlone)
{
    // The odd start value makes any write to the output visible. The calls report an unknown point
    // differently: crds_IsPntInUse returns 1, crds_readPnt returns 0 and the resolving look-up
    // returns a null pointer.
    long out = 12345;
    EXPECT_EQ(base().crds_IsPntInUse(L"NOSUCH", &out), 1);
    EXPECT_EQ(out, 12345);
    Pnt pnt;
    pnt.InitPnt();
    pnt.SetIdTxt(L"NOSUCH");
    EXPECT_EQ(base().crds_readPnt(&pnt), 0);
    EXPECT_EQ(base().LxDoc_ResolvePntRefBase(L"NOSUCH"), nullptr);
    EXPECT_EQ(base().EdFcfDoc_FindFeatNotDefault(L"TREE"), nullptr);
    // No point stored: no name handed back.
    run.session.on<CDlgEditPnts>([](WindowDriver& d) { d.click(IDCANCEL); });
    // The name is both input and output. The points dialog is cancelled by the handler queued
    // above, so the call returns 0 and the caller's text must still be there.
    CString name = L"kept";
    EXPECT_EQ(base().CEditEx_PopupEditPntsDlg(&name), 0);
    EXPECT_EQ(name, L"kept");
}

TEST_F(Hooks, AutomapPickWithoutAChoiceKeepsTheCode)
{
    CString code = L"FENCE";
    run.session.on<CDlgAutomapList>([](WindowDriver& d) { d.click(IDCANCEL); });
    // A result of 1 would mean that a code was picked; only the difference from 1 is checked, not
    // which other value a cancel gives.
    EXPECT_NE(app().PickAutomapCode(code), 1);
    EXPECT_EQ(code, CString(L"FENCE"));
}

TEST_F(Hooks, CalculatorPushesWhatIsTypedAndKeepsItsStackBesideTheProgram)
{
    run.session.on<CCalculatorDlg>([](WindowDriver& d) {
        d.type(IDC_CALC_ENTRY, L"12.5");
        d.click(IDC_CALC_DONE);
    });
    EXPECT_EQ(base().Calculator(CString(), 1), CString(L"12.5"));
    const fs::path stack = folder.programs / "CalcStack.bin";
    ASSERT_TRUE(fs::exists(stack));
    // Twenty levels of a value and its unit code; the typed number is kept.
    ASSERT_EQ(fs::file_size(stack), 240u);
    {
        // The file is read as raw bytes in the machine's own layout. Each level takes 12 bytes, an
        // 8-byte double followed by a 4-byte unit code, so 20 levels make the 240 bytes checked
        // above. The typed number stands in the first one.
        std::ifstream in(stack, std::ios::binary);
        double first = 0.0;
        in.read(reinterpret_cast<char*>(&first), sizeof first);
        EXPECT_EQ(first, 12.5);
    }

    // A station handed in is pushed as a number; the stack survives.
    run.session.on<CCalculatorDlg>([](WindowDriver& d) { d.click(IDC_CALC_DONE); });
    // The plus sign of the station drops out: 1+234.5 becomes 1234.5, that is 1 x 1000 + 234.5.
    // Pushing it moves the earlier 12.5 up to level 2, which is read below.
    EXPECT_EQ(base().Calculator(L"1+234.5", 1), CString(L"1234.5"));
    ASSERT_NE(app().GetCalculatorDlg(), nullptr);
    EXPECT_EQ(app().GetCalculatorDlg()->GetLevel(2).value, 12.5);

    // No result wanted: none is given, whatever the stack holds.
    run.session.on<CCalculatorDlg>([](WindowDriver& d) { d.click(IDC_CALC_DONE); });
    EXPECT_EQ(base().Calculator(CString(), 0), CString());
}

TEST_F(Hooks, DamagedCalculatorStackReadsAsEmptyLevels)
{
    {
        // The file holds 17 bytes: one whole level (a NaN and unit code 1) and 5 bytes of a
        // second, which is less than the 12 a level needs. The inner block closes the stream, so
        // the bytes are on disk before the calculator opens.
        std::ofstream out(folder.programs / "CalcStack.bin", std::ios::binary);
        const double nan = std::numeric_limits<double>::quiet_NaN();
        out.write(reinterpret_cast<const char*>(&nan), 8);
        const int32_t code = 1;
        out.write(reinterpret_cast<const char*>(&code), 4);
        out << "short";
    }
    run.session.on<CCalculatorDlg>([](WindowDriver& d) { d.click(IDC_CALC_DONE); });
    // A result is asked for here, yet neither the NaN nor the cut-off level may come back as a
    // number, so the text is empty.
    EXPECT_EQ(base().Calculator(CString(), 1), CString());
}

TEST_F(Hooks, JobPageEditsTheStatusRecordOnlyWhenConfirmed)
{
    // The record is fetched once and read through the same pointer after both dialogs, so the
    // confirmed edit must be written into this very object and not into a replacement.
    TscStat* status = base().GetState();
    ASSERT_NE(status, nullptr);
    status->crewMembers = L"Ann";
    // Being constexpr, the id can be used inside the handlers below although they capture nothing.
    constexpr int kCrewField = 2627;
    run.session.on<CPageProjJob>([](WindowDriver& d) {
        EXPECT_EQ(d.text(kCrewField), L"Ann");
        d.type(kCrewField, L"Bea");
        d.click(IDCANCEL);
    });
    app().EditJobInfo();
    EXPECT_EQ(status->crewMembers, L"Ann");

    run.session.on<CPageProjJob>([](WindowDriver& d) {
        d.type(kCrewField, L"Bea");
        d.click(IDOK);
    });
    app().EditJobInfo();
    EXPECT_EQ(status->crewMembers, L"Bea");
    // No handler left over means that the page really opened both times; without this check a page
    // that never showed would also leave the text alone in the cancelled half.
    EXPECT_EQ(run.session.pending_handlers(), 0u);
}

TEST_F(Hooks, UnitsPageAppliesToTheProgramOnlyWhenConfirmed)
{
    CSurveyUtility* units = app().GetSurveyUtility();
    ASSERT_NE(units, nullptr);
    // Starts from unit 2 because the choice made below is stored as 3: after Cancel the value must
    // still be 2, and after OK it must have changed.
    units->SetLengthUnit(0, 2);
    constexpr int kLengthUnit = 2802;
    run.session.on<CPageSettingsMisc>([](WindowDriver& d) {
        d.choose(kLengthUnit, L"Feet and Inches");
        d.click(IDCANCEL);
    });
    app().EditUnits();
    EXPECT_EQ(units->GetLengthUnit(0), 2);

    run.session.on<CPageSettingsMisc>([](WindowDriver& d) {
        d.choose(kLengthUnit, L"Feet and Inches");
        d.click(IDOK);
    });
    app().EditUnits();
    EXPECT_EQ(units->GetLengthUnit(0), 3);
    EXPECT_EQ(run.session.pending_handlers(), 0u);
}

namespace {

constexpr UINT kEntryTemplate = 39001;
constexpr int kEntry = 3101;
constexpr int kReadOnly = 3102;

// A dialog on the template that KeyPadHook registers, so it can only be shown while that fixture
// is alive.
class EntryDialog : public CDialog {
public:
    EntryDialog() : CDialog(kEntryTemplate) {}
    BOOL OnInitDialog() override
    {
        CDialog::OnInitDialog();
        // The edit control is created from the template as a plain EDIT and exists only once the
        // dialog window does. Attaching it here makes the CEditEx member stand for that control,
        // so the tests can pass &dlg.entry to the keypad.
        entry.SubclassDlgItem(kEntry, this);
        return TRUE;
    }
    CEditEx entry;
};

// Registers the dialog template in memory for the length of one test and removes it in the
// destructor, which leaves the id free for the next test's fixture. The template has one editable
// and one read-only field; GridDialog uses it too and adds its grid in code.
struct KeyPadHook : Hooks {
    KeyPadHook()
    {
        kv::ui::DialogTemplate t;
        t.style = WS_POPUP | DS_MODALFRAME;
        t.cx = 240;
        t.cy = 320;
        auto edit = [](int id, DWORD style, int y) {
            kv::ui::DialogItem i;
            i.className = L"EDIT";
            i.id = id;
            i.style = style | WS_VISIBLE | WS_BORDER | WS_TABSTOP;
            i.x = 10;
            i.y = y;
            i.cx = 120;
            i.cy = 20;
            return i;
        };
        t.items = {edit(kEntry, 0, 20), edit(kReadOnly, ES_READONLY, 50)};
        kv::ui::add_dialog_template(kEntryTemplate, t);
    }
    ~KeyPadHook() override { kv::ui::remove_dialog_template(kEntryTemplate); }
};

}  // namespace

TEST_F(KeyPadHook, AcceptedEntryGoesIntoTheFieldAndCancelLeavesIt)
{
    EntryDialog dlg;
    run.session.on<EntryDialog>([&](WindowDriver& d) {
        // The field's text has to be set before the keypad opens, because the keypad takes it over
        // as its starting entry. The keypad's handler is queued from inside the dialog's own
        // handler, as the field exists only while DoModal runs.
        dlg.entry.SetWindowText(L"100");
        run.session.on<CKeyPadDlg>([](WindowDriver& k) {
            EXPECT_EQ(k.text(IDC_KEYPAD_EDIT), CString(L"100"));
            k.type(IDC_KEYPAD_EDIT, L"250.5");
            k.click(IDC_KEYPAD_OK);
        });
        base().KeyPad(&dlg.entry, 1, 0);
        EXPECT_EQ(d.text(kEntry), CString(L"250.5"));
        EXPECT_EQ(d.focus_id(), kEntry);

        run.session.on<CKeyPadDlg>([](WindowDriver& k) {
            k.type(IDC_KEYPAD_EDIT, L"999");
            k.click(IDC_KEYPAD_CANCEL);
        });
        base().KeyPad(&dlg.entry, 1, 0);
        EXPECT_EQ(d.text(kEntry), CString(L"250.5"));
        // Focus is checked after both ways out: the keypad window had it meanwhile, and the user
        // must be able to go on typing in the same field.
        EXPECT_EQ(d.focus_id(), kEntry);

        // Read-only and disabled fields get no keypad (none is answered).
        base().KeyPad(dlg.GetDlgItem(kReadOnly), 1, 0);
        dlg.entry.EnableWindow(FALSE);
        base().KeyPad(&dlg.entry, 1, 0);
        dlg.EndDialog(IDCANCEL);  // the test's dialog has no buttons
    });
    dlg.DoModal();
}

namespace {

constexpr int kGrid = 3103;

// Shares the entry dialog's template but puts a 2 x 2 grid on it with one editable cell, (1, 1),
// and one read-only cell, (1, 0), to try both outcomes of the keypad call.
class GridDialog : public CDialog {
public:
    GridDialog() : CDialog(kEntryTemplate) {}
    BOOL OnInitDialog() override
    {
        CDialog::OnInitDialog();
        grid.Create(CRect(10, 100, 230, 200), this, kGrid);
        grid.SetRowCount(2);
        grid.SetColumnCount(2);
        grid.SetItemText(1, 1, L"4.5");
        grid.SetItemText(1, 0, L"fixed");
        // The flag is added to the state the cell already has, so its other state bits stay set.
        grid.SetItemState(1, 0, grid.GetItemState(1, 0) | GVIS_READONLY);
        return TRUE;
    }
    CGridCtrl grid;
};

}  // namespace

TEST_F(KeyPadHook, GridCellTakesTheKeypadsNumberThroughItsEntryField)
{
    GridDialog dlg;
    run.session.on<GridDialog>([&](WindowDriver&) {
        dlg.grid.SetFocusCell(1, 1);
        ASSERT_TRUE(dlg.grid.EditCell(1, 1, 1));
        run.session.pump();
        CWnd* field = CWnd::GetFocus();
        ASSERT_NE(field, nullptr);
        // The parent tells the cell's entry field from the grid itself: the field is a child
        // window of the grid and has the focus once editing has begun. It is this field, not the
        // grid, that is handed to the keypad.
        ASSERT_EQ(field->GetParent(), &dlg.grid);
        run.session.on<CKeyPadDlg>([](WindowDriver& k) {
            EXPECT_EQ(k.text(IDC_KEYPAD_EDIT), CString(L"4.5"));
            k.type(IDC_KEYPAD_EDIT, L"7.25");
            k.click(IDC_KEYPAD_OK);
        });
        base().KeyPad(field, 1, 0);
        run.session.pump();  // the posted Enter ends the cell's edit
        EXPECT_EQ(dlg.grid.GetItemText(1, 1), CString(L"7.25"));

        // A cell that cannot be edited gets no keypad (none is answered).
        dlg.grid.SetFocusCell(1, 0);
        base().KeyPad(&dlg.grid, 1, 0);
        EXPECT_EQ(dlg.grid.GetItemText(1, 0), CString(L"fixed"));
        dlg.EndDialog(IDCANCEL);
    });
    dlg.DoModal();
    EXPECT_EQ(run.session.pending_handlers(), 0u);
}

namespace {

// Builds an uncompressed 24-bit bitmap file in memory: a 14-byte file header, a 40-byte info
// header, then the pixels from byte 54. Width and height must be positive.
std::vector<BYTE> bmp_24(int width, int height)
{
    // Bitmap rows are padded to a multiple of 4 bytes. A width of 3 needs 9 bytes and takes 12, so
    // a 3 x 2 picture has 24 pixel bytes and the file 78.
    const int stride = ((width * 3 + 3) / 4) * 4;
    const int pixels = stride * height;
    std::vector<BYTE> b(54 + pixels, 0);
    // Writes a 32-bit number with its lowest byte first, as the format asks whatever the machine's
    // byte order: 78 becomes 4E 00 00 00.
    auto put32 = [&](size_t at, uint32_t v) {
        for (int i = 0; i < 4; ++i)
            b[at + i] = static_cast<BYTE>(v >> (8 * i));
    };
    b[0] = 'B';
    b[1] = 'M';
    put32(2, static_cast<uint32_t>(b.size()));
    put32(10, 54);
    put32(14, 40);
    put32(18, static_cast<uint32_t>(width));
    put32(22, static_cast<uint32_t>(height));
    b[26] = 1;
    b[28] = 24;
    // Bottom row blue, every other row red (rows are stored bottom first).
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            // The bytes of a pixel run blue, green, red, so p[0] is blue and p[2] red. In the
            // 3-pixel-wide picture the pixel x = 2, y = 1 starts at 54 + 12 + 6 = 72.
            BYTE* p = &b[54 + y * stride + x * 3];
            if (y == 0)
                p[0] = 0xFF;
            else
                p[2] = 0xFF;
        }
    return b;
}

}  // namespace

TEST(ResourceImages, BitmapDecodesBottomUpRowsToTheirPlace)
{
    // Three pixels a row make the decoder deal with 3 padding bytes at each row's end; a width of
    // 4 would have none.
    const std::vector<BYTE> bytes = bmp_24(3, 2);
    HBITMAP bitmap = kv::app::DecodeBitmap(bytes.data(), bytes.size());
    ASSERT_NE(bitmap, nullptr);
    BITMAP info{};
    ASSERT_NE(::GetObject(bitmap, sizeof info, &info), 0);
    EXPECT_EQ(info.bmWidth, 3);
    EXPECT_EQ(info.bmHeight, 2);
    ::DeleteObject(bitmap);
}

TEST(ResourceImages, HostileBytesGiveNoPicture)
{
    // Each case but the empty one is this 102-byte picture with a single thing changed. The second
    // stops at byte 30, inside the 54 header bytes, and the third has 97 bytes, 5 short of its
    // last row's end.
    const std::vector<BYTE> good = bmp_24(4, 4);
    std::vector<BYTE> huge = good;
    huge[18] = 0xFF;
    huge[19] = 0xFF;  // 65535 pixels wide
    std::vector<BYTE> compressed = good;
    // Byte 30 begins the header's compression field, where 0 stands for plain pixels.
    compressed[30] = 1;
    const struct {
        const char* what;
        std::vector<BYTE> bytes;
    } cases[] = {
        {"empty", {}},
        {"cut inside the header", std::vector<BYTE>(good.begin(), good.begin() + 30)},
        {"cut inside the pixels", std::vector<BYTE>(good.begin(), good.end() - 5)},
        {"too wide", huge},
        {"compressed", compressed},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(kv::app::DecodeBitmap(c.bytes.data(), c.bytes.size()), nullptr) << c.what;
        EXPECT_EQ(kv::app::DecodeIcon(c.bytes.data(), c.bytes.size()), nullptr) << c.what;
    }
}

TEST(ResourceImages, IconTakesItsFirstPictureWithoutTheMask)
{
    // An icon file of one 2 x 2 picture of 32 bits with its 1-bit mask.
    const int width = 2, height = 2;
    // 40 bytes of header, 16 of pixels (2 x 2 x 4) and 8 of mask, 64 in all. A mask row needs only
    // 2 bits but is padded to 4 bytes.
    std::vector<BYTE> dib(40 + width * height * 4 + height * 4, 0);
    dib[0] = 40;
    dib[4] = width;
    // An icon's header counts the picture and its mask together, so 4 is stored for a picture 2
    // high. The decoded bitmap must have the height 2 again.
    dib[8] = height * 2;
    dib[12] = 1;
    dib[14] = 32;
    std::vector<BYTE> ico = {0, 0, 1, 0, 1, 0, width, height, 0, 0, 1, 0, 32, 0};
    const uint32_t size = static_cast<uint32_t>(dib.size());
    // The picture follows the 6-byte icon header and its single 16-byte directory entry, hence 22.
    // The list above supplies the first 14 of these bytes, and the size and this offset add 4
    // each.
    const uint32_t offset = 22;
    for (int i = 0; i < 4; ++i)
        ico.push_back(static_cast<BYTE>(size >> (8 * i)));
    for (int i = 0; i < 4; ++i)
        ico.push_back(static_cast<BYTE>(offset >> (8 * i)));
    ico.insert(ico.end(), dib.begin(), dib.end());
    HBITMAP icon = kv::app::DecodeIcon(ico.data(), ico.size());
    ASSERT_NE(icon, nullptr);
    BITMAP info{};
    ASSERT_NE(::GetObject(icon, sizeof info, &info), 0);
    EXPECT_EQ(info.bmWidth, 2);
    EXPECT_EQ(info.bmHeight, 2);
    ::DeleteObject(icon);
}

TEST(RawEditorCommand, ShowsTheBarWithTheProjectsLogAndKeepsIt)
{
    ProgramFolder folder;
    kvtest::ViewedApp viewed(folder);
    ASSERT_NE(viewed.frame, nullptr);
    CKestrovaApp& app = *viewed.run.app;
    CTDSRaw* raw = app.GetRawFile();
    ASSERT_NE(raw, nullptr);
    // The log is pointed at a file in the test's own folder before anything is written, so the two
    // lines counted below are the only ones in it.
    raw->SetFileName(CString::FromUtf8((folder.root / "Job1.raw").string()));
    raw->WriteLine(L"JB,NMJob1");
    raw->WriteLine(L"--first note");

    app.OpenRawEditor();
    CRawToolbar* bar = viewed.frame->GetRawToolbar();
    ASSERT_NE(bar, nullptr);
    ASSERT_NE(bar->m_hWnd, nullptr);
    EXPECT_TRUE(bar->IsWindowVisible());
    EXPECT_EQ(bar->GetLineCount(), 2);

    // Opened again, the same bar reads the log as it is now.
    raw->WriteLine(L"--second note");
    app.OpenRawEditor();
    EXPECT_EQ(viewed.frame->GetRawToolbar(), bar);
    EXPECT_EQ(bar->GetLineCount(), 3);
    // Lines are counted from 0, so index 2 is the third line, the one written after the bar was
    // first opened.
    EXPECT_EQ(bar->GetLine(2), CString(L"--second note"));
    // Lets go of Job1.raw while the program is still up; at the end of the test viewed is
    // destroyed first and the folder after it.
    raw->SetFileName(CString());
}
