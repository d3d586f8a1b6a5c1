// The keyboard shortcut map: which command a key runs in which mode with
// which instrument, the answers the dialogs ask for, the settings file and
// the dialog in which the surveyor edits the keys.
#include <vector>

#include "ProjectFrame.h"
#include "../core/FakePort.h"
#include "app/mainframe/KeyMapDlg.h"
#include "app/mainframe/MainFrame.h"
#include "app/mainframe/Menu1Dlg.h"
#include "app/mainframe/Prompt.h"
#include "app/core/SettingsXML.h"
#include "app/setup/TargetCollection.h"
#include "app/totalstation/T2.h"
#include "app/tsui/T2DialogBar.h"
#include "kits/CGridCtrl.h"
#include "ui/CLoadStr.h"

using kv::ui::test::WindowDriver;

namespace {

// The commands the instrument bar is sent.
std::vector<UINT>* g_barCommands = nullptr;
// The bar's own window procedure, kept so that other messages can be passed on and so that
// TearDown can put it back. These are globals because a window procedure receives no pointer to
// the fixture.
WNDPROC g_barProc = nullptr;

LRESULT CALLBACK RecordBarCommands(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    // Only the routing is tested here: the bar would measure or search,
    // which its own tests cover.
    if (message == WM_COMMAND && g_barCommands) {
        // The low word of wParam is the command id. Returning 0 here ends the message, so the bar
        // never acts on it.
        g_barCommands->push_back(LOWORD(wParam));
        return 0;
    }
    // Everything else, painting and sizing included, must reach the bar's own procedure or the
    // window would stop working.
    return CallWindowProc(g_barProc, hwnd, message, wParam, lParam);
}

// Turns a command number into its position in the shortcut table, or -1 when no entry has it.
// GetItem takes the position, not the command.
int index_of(CKeyMapDlg& keys, int command)
{
    for (int i = 0; i < CKeyMapDlg::GetShortcutCount(); ++i)
        if (keys.GetItem(i)->command == command)
            return i;
    return -1;
}

struct KeyMapTest : kvtest::ProjectFrameTest {
    void SetUp() override
    {
        kvtest::ProjectFrameTest::SetUp();
        // A fatal failure in the base SetUp returns only from that function, so it has to be
        // tested for before the frame is used.
        if (HasFatalFailure())
            return;
        bar = frame()->GetT2DialogBar();
        ASSERT_NE(bar, nullptr);
        g_barCommands = &barCommands;
        g_barProc = reinterpret_cast<WNDPROC>(
            ::SetWindowLongPtr(bar->m_hWnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&RecordBarCommands)));
    }
    void TearDown() override
    {
        // googletest calls TearDown even after a failed SetUp, so the bar may be null. The old
        // procedure goes back first, while the globals that the recording one reads are still set.
        if (bar && bar->m_hWnd && g_barProc)
            ::SetWindowLongPtr(bar->m_hWnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(g_barProc));
        g_barCommands = nullptr;
        g_barProc = nullptr;
    }
    CKeyMapDlg& keys() { return *app().GetKeyMap(); }

    CT2DialogBar* bar = nullptr;
    std::vector<UINT> barCommands;
};

}  // namespace

TEST(KeyNames, DigitsLettersNamedKeysAndTheRestInHex)
{
    // Digits and capital letters are their own names. Key 0, meaning no key, has a name in the
    // string table, while a code without a name shows as hex. 'a' is one of those: its code is
    // 0x61, and the A key's code is 0x41.
    const struct {
        int key;
        CString name;
    } cases[] = {
        {'7', L"7"},
        {'Q', L"Q"},
        {0, CString(CLoadStr(22566))},
        {13, CString(CLoadStr(22567))},
        {VK_F1 + 11, CString(CLoadStr(22596))},
        {VK_DOWN, CString(CLoadStr(22584))},
        {193, CString(CLoadStr(22597))},
        {206, CString(CLoadStr(22600))},
        {0xBA, L"0xBA"},
        {'a', L"0x61"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CKeyMapDlg::GetKeyName(c.key), c.name) << c.key;
}

TEST_F(KeyMapTest, DispatchTableByModeInstrumentConnectionAndBusyBar)
{
    kvtest::FakePort port;
    // NotHandled means RunCommand returns 0 and the key is passed on. Handled means it returns 1
    // without sending the bar a command; the last three also name the command the bar must
    // receive.
    enum Expect { NotHandled, Handled, Measure, MeasureGnss, PrismSearch };
    // Rows differ in one condition where possible. Command 2 in mode 3 is handled with a connected
    // total station, but not while the bar measures (barMode 3), not with a receiver and not in
    // mode 7. Command 43 starts the prism search with no connection, and command 41 is handled
    // even during a measurement.
    const struct {
        int command;
        int mode;
        UINT type;  // 2 a total station, 4 a GNSS receiver
        bool connected;
        int barMode;  // 3 is a running measurement
        Expect expect;
    } cases[] = {
        {1, 3, 2, true, 2, Measure},     {1, 7, 4, false, 2, MeasureGnss}, {1, 8, 2, true, 2, NotHandled},
        {2, 3, 2, true, 2, Handled},     {2, 3, 2, true, 3, NotHandled},   {2, 3, 4, false, 2, NotHandled},
        {2, 7, 2, true, 2, NotHandled},  {43, 7, 2, false, 2, PrismSearch}, {44, 3, 2, false, 2, Handled},
        {53, 3, 2, false, 2, NotHandled}, {29, 3, 2, true, 2, NotHandled},  {51, 3, 2, true, 2, NotHandled},
        {0, 3, 2, true, 2, NotHandled},   {30, 3, 2, false, 2, NotHandled}, {30, 3, 2, true, 2, Handled},
        {41, 7, 2, true, 3, Handled},     {35, 8, 2, true, 2, NotHandled},  {33, 3, 4, false, 2, NotHandled},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "command " << c.command << " mode " << c.mode << " type " << c.type);
        // Every row starts disconnected, so a connection made for one row cannot help the next.
        app().GetT2()->Disconnect(0);
        app().SetInstType(c.type);
        if (c.connected)
            kvtest::connect_total_station(app(), port);
        bar->SetMeasurementMode(c.barMode);
        // Cleared after the preparation, so that only what RunCommand itself sends is compared.
        barCommands.clear();
        const int handled = keys().RunCommand(c.command, 0, c.mode);
        EXPECT_EQ(handled, c.expect == NotHandled ? 0 : 1);
        const std::vector<UINT> sent = c.expect == Measure       ? std::vector<UINT>{2587}
                                       : c.expect == MeasureGnss ? std::vector<UINT>{2264}
                                       : c.expect == PrismSearch ? std::vector<UINT>{1607}
                                                                 : std::vector<UINT>{};
        EXPECT_EQ(barCommands, sent);
    }
    // Sideshot (auto) switches the observation mode.
    app().SetInstType(2);
    // The last row of the table left a receiver selected, so instrument type and bar mode are set
    // again. Nothing reconnects, so command 2 is accepted here without a connection.
    bar->SetMeasurementMode(2);
    EXPECT_EQ(keys().RunCommand(2, 0, 3), 1);
    EXPECT_EQ(bar->GetCurrentMode(), 1);
    // The port is a local of this test, so the instrument lets go of it before it is destroyed.
    app().GetT2()->Disconnect(0);
}

TEST_F(KeyMapTest, CogoHistoryKeyStaysWithTheNumberFieldsOfTheCogoTools)
{
    // In the traverse bar and the inverse tool a key that types into their
    // number and bearing fields is theirs.
    for (int mode : {8, 18}) {
        // A result of 0 lets the key go on to the field instead of opening the history. The
        // lower-case s shows that both letter cases are left alone.
        for (UINT key : {UINT('N'), UINT('s'), UINT('7'), UINT('.'), UINT('-')})
            EXPECT_EQ(keys().RunCommand(27, key, mode), 0) << mode << " " << key;
    }
    EXPECT_EQ(keys().RunCommand(27, 'V', 9), 0);
}

TEST_F(KeyMapTest, DispatchTakesTheFirstEntryOfAKeyAndNothingWhenSwitchedOff)
{
    // Two entries on one key: the first in the table (measure) runs, not
    // the prism search after it.
    const int measure = index_of(keys(), 1);
    const int search = index_of(keys(), 43);
    // The whole test rests on this table order; if it changed, the test would stop here instead of
    // blaming the dispatch.
    ASSERT_LT(measure, search);
    keys().GetItem(measure)->key = VK_F1 + 1;
    keys().GetItem(search)->key = VK_F1 + 1;
    keys().GetItem(index_of(keys(), 29))->key = VK_F1 + 2;
    app().SetInstType(2);
    EXPECT_EQ(keys().DispatchKey(VK_F1 + 1, 3), 1);
    EXPECT_EQ(barCommands, std::vector<UINT>{2587});
    // IsShortcut only answers whether the key belongs to that command; it runs nothing. Key 0
    // stands for no key and so is never a shortcut.
    EXPECT_EQ(keys().IsShortcut(29, VK_F1 + 2), 1);
    EXPECT_EQ(keys().IsShortcut(29, 0), 0);
    // A key of no entry is passed on.
    EXPECT_EQ(keys().DispatchKey(VK_F1 + 7, 3), 0);

    keys().SetShortcutsDisable(1);
    // Without this the 2587 recorded above would still be there and the emptiness check would
    // fail.
    barCommands.clear();
    EXPECT_EQ(keys().DispatchKey(VK_F1 + 1, 3), 0);
    EXPECT_TRUE(barCommands.empty());
    EXPECT_EQ(keys().IsShortcut(29, VK_F1 + 2), 0);
    // The keys and the switch live in the app's map, not in the fixture, so the test puts them
    // back itself.
    keys().SetShortcutsDisable(0);
    keys().LoadDefaults();
}

TEST(KeyMapSettings, EveryKeyWrittenAndReadBackIncludingNone)
{
    // Both app runs use this one folder. The first run ends with its block, so the second can get
    // the keys only from the saved file.
    kvtest::ProgramFolder folder;
    const CString file = CString::FromUtf8((folder.root / "keys.ini").string());
    std::vector<int> written;
    {
        kvtest::StartedApp run(folder);
        ASSERT_TRUE(run.started);
        CKeyMapDlg* keys = run.app->GetKeyMap();
        for (int i = 0; i < CKeyMapDlg::GetShortcutCount(); ++i) {
            // Every third key none, the others spread over the whole byte.
            const int key = i % 3 == 0 ? 0 : (i * 37 + 11) % 256;
            // Entry 1 gets 48, entry 2 gets 85, and entry 7 gets 270 % 256 = 14; entries 0, 3, 6
            // and so on get none.
            keys->GetItem(i)->key = key;
            written.push_back(key);
        }
        keys->SetUserButton(42);
        run.app->SaveSettings(file);
    }
    const std::string text = kvtest::read_text(folder.root / "keys.ini");
    // A missing key is written out as 0x00 rather than left out; otherwise reading could not clear
    // a command that has a default key.
    EXPECT_NE(text.find("MeasPnt=0x00"), std::string::npos);
    kvtest::StartedApp run(folder);
    ASSERT_TRUE(run.started);
    CKeyMapDlg* keys = run.app->GetKeyMap();
    // Starting from the defaults shows that the file overrides them, the zeros included.
    keys->LoadDefaults();
    run.app->LoadSettings(file, nullptr);
    for (int i = 0; i < CKeyMapDlg::GetShortcutCount(); ++i)
        EXPECT_EQ(keys->GetItem(i)->key, written[static_cast<size_t>(i)]) << keys->GetItem(i)->name.ToUtf8();
    EXPECT_EQ(keys->GetUserButton(), 42);
}

TEST_F(KeyMapTest, TheDialogCapturesAKeyWarnsOfADuplicateAndKeepsBoth)
{
    const int store = index_of(keys(), 22);  // W by default
    const int measure = index_of(keys(), 1);
    int notices = 0;
    session().on<CKeyMapDlg>([&](WindowDriver& d) {
        auto* dialog = dynamic_cast<CKeyMapDlg*>(d.wnd());
        ASSERT_NE(dialog, nullptr);
        EXPECT_FALSE(d.is_visible(IDC_KEYMAP_HINT));
        // The first row is selected on opening: the measure command.
        auto* grid = dynamic_cast<CGridCtrl*>(CWnd::FromHandle(d.item(IDC_KEYMAP_GRID)));
        ASSERT_NE(grid, nullptr);
        // Grid row 0 is the header, so table entry n is shown in row n + 1; column 1 holds the
        // key's name.
        EXPECT_EQ(grid->GetItemText(measure + 1, 1), CString(CLoadStr(22567)));
        d.click(IDC_KEYMAP_ASSIGN);
        // While a key is awaited the hint takes the grid's place and OK is disabled, so the edits
        // cannot be accepted halfway.
        EXPECT_EQ(dialog->GetCaptureIndex(), measure);
        EXPECT_TRUE(d.is_visible(IDC_KEYMAP_HINT));
        EXPECT_FALSE(d.is_visible(IDC_KEYMAP_GRID));
        EXPECT_FALSE(d.is_enabled(IDOK));
        // W belongs to the store command already.
        session().on<CPrompt>([&](WindowDriver& p) {
            ++notices;
            EXPECT_NE(p.text(IDC_PROMPT_MESSAGE).Find(L"W"), -1);
            p.click(IDCANCEL);
        });
        d.press('W');
        // The message only warns. Closing it with Cancel does not take the key back: the wait is
        // over and both commands hold W in the edited copy.
        EXPECT_EQ(dialog->GetCaptureIndex(), -1);
        EXPECT_EQ(dialog->GetEditedItem(measure)->key, 'W');
        EXPECT_EQ(dialog->GetEditedItem(store)->key, 'W');
        EXPECT_EQ(grid->GetItemText(measure + 1, 1), L"W");
        EXPECT_TRUE(d.is_enabled(IDOK));

        // Escape is a key like any other while one is awaited; Cancel ends
        // the wait only.
        d.click(IDC_KEYMAP_ASSIGN);
        // During the wait Cancel returns to the grid, and -1 marks that no entry is being
        // captured. Only outside a wait does the same button close the dialog.
        d.click(IDCANCEL);
        EXPECT_TRUE(d.exists());
        EXPECT_EQ(dialog->GetCaptureIndex(), -1);

        d.click(IDC_KEYMAP_CLEAR);
        // Clearing needs no capture; it sets the key of the selected row, still the measure
        // command, to 0.
        EXPECT_EQ(dialog->GetEditedItem(measure)->key, 0);
        d.click(IDC_KEYMAP_USER_BUTTON);
        // 1 is the command number of the selected measure row.
        EXPECT_EQ(dialog->GetEditedUserButton(), 1);
        d.click(IDOK);
    });
    keys().DoModal();
    EXPECT_EQ(notices, 1);
    // OK made the edits the live map's.
    EXPECT_EQ(keys().GetItem(measure)->key, 0);
    EXPECT_EQ(keys().GetItem(store)->key, 'W');
    EXPECT_EQ(keys().GetUserButton(), 1);
    // The count of notices and the empty queue together show that the duplicate was reported
    // exactly once.
    EXPECT_EQ(session().pending_handlers(), 0u);

    // Cancel drops the edits; the switch-off box takes effect at once.
    session().on<CKeyMapDlg>([&](WindowDriver& d) {
        d.click(IDC_KEYMAP_ASSIGN);
        d.press(VK_F1 + 5);
        // The edited copy has the new key before Cancel, so the 0 found in the live map afterwards
        // proves that the copy was dropped.
        EXPECT_EQ(dynamic_cast<CKeyMapDlg*>(d.wnd())->GetEditedItem(measure)->key, VK_F1 + 5);
        d.check(IDC_KEYMAP_OFF, true);
        d.click(IDCANCEL);
    });
    keys().DoModal();
    EXPECT_EQ(keys().GetItem(measure)->key, 0);
    EXPECT_EQ(keys().GetShortcutsDisable(), 1);
    keys().SetShortcutsDisable(0);
}

TEST_F(KeyMapTest, ATargetKeyMakesItsTargetTheForesightTarget)
{
    kvtest::FakePort port;
    app().SetInstType(2);
    kvtest::connect_total_station(app(), port);
    CTargetCollection* targets = app().GetSettingsXML()->GetTargets();
    ASSERT_NE(targets, nullptr);
    const int link = app().GetT2()->GetOnboardLinkType();
    // FindTargetIndex counts only the targets that suit the link, from 0, and returns a position
    // in the whole collection. Command 30 + n picks the nth of them, so command 31 picks this one.
    const int second = targets->FindTargetIndex(1, link);
    ASSERT_NE(second, -1);
    // The first suitable target is made current so that the switch to the second is visible.
    targets->SetForesightIndex(targets->FindTargetIndex(0, link));
    EXPECT_EQ(keys().RunCommand(31, 0, 3), 1);
    EXPECT_EQ(targets->GetCurrentIndex(CTargetCollection::kForesight), second);
    // A number past the suitable targets leaves the foresight target alone.
    int count = 0;
    while (targets->FindTargetIndex(count, link) != -1)
        ++count;
    // With three suitable targets, numbers 0 to 2, count ends at 3 and command 33 points past
    // them: still handled, but nothing changes. With more than eleven, 30 + count would pass 41,
    // so the check is skipped.
    if (count <= 11) {
        EXPECT_EQ(keys().RunCommand(30 + count, 0, 3), 1);
        EXPECT_EQ(targets->GetCurrentIndex(CTargetCollection::kForesight), second);
    }
    app().GetT2()->Disconnect(0);
}
