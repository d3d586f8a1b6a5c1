// The property tree driven as a person would: choice lists, entries with
// their options, check boxes, taps on texts, hidden and read-only rows, the
// update message, a parent that rebuilds the tree from its handler, and its
// picture.
#include "kits/COptionTree.h"
#include "kits/KitsDriver.h"
#include "kits_fixture.h"

namespace {

using kits_test::KitsFixture;
namespace drv = kv::kits::test;

struct TreeParent : CWnd {
    COptionTree tree;
    std::vector<std::pair<UINT, COptionTreeItem*>> heard;
    bool rebuildOnClick = false;
    void on_changed(NMHDR* h, LRESULT* r) {
        heard.emplace_back(0xFBAF, reinterpret_cast<NMOPTIONTREE*>(h)->otiItem);
        *r = 0;
    }
    void on_clicked(NMHDR* h, LRESULT* r) {
        heard.emplace_back(0xFBA9, reinterpret_cast<NMOPTIONTREE*>(h)->otiItem);
        if (rebuildOnClick) {
            tree.DeleteAllItems();
            tree.InsertItem(new COptionTreeItem())->SetLabelText(L"Rebuilt");
        }
        *r = 0;
    }
    DECLARE_MESSAGE_MAP()
};
// The 16-bit codes, as the settings dialog's map names them.
BEGIN_MESSAGE_MAP(TreeParent, CWnd)
    ON_NOTIFY(64431, 2578, on_changed)
    ON_NOTIFY(64425, 2578, on_clicked)
END_MESSAGE_MAP()

struct OptionTree : KitsFixture {
    TreeParent parent;
    COptionTreeItem* root = nullptr;
    COptionTreeItemComboBox* channel = nullptr;
    COptionTreeItemEdit* frequency = nullptr;
    COptionTreeItemEdit* mount = nullptr;
    COptionTreeItemCheckBox* repeater = nullptr;
    COptionTreeItemStatic* network = nullptr;
    COptionTreeItemEdit* fec = nullptr;

    void SetUp() override {
        KitsFixture::SetUp();
        ASSERT_TRUE(parent.CreateEx(0, nullptr, L"p", WS_CHILD | WS_VISIBLE, 0, 0, 480, 640, host.m_hWnd, 5));
        ASSERT_TRUE(parent.tree.Create(WS_VISIBLE | WS_BORDER, CRect(0, 0, 480, 400), &parent, 0, 2578));
        root = parent.tree.InsertItem(new COptionTreeItem());
        root->SetLabelText(L"Settings");
        channel = static_cast<COptionTreeItemComboBox*>(parent.tree.InsertItem(new COptionTreeItemComboBox(), root));
        channel->SetLabelText(L"Channel");
        channel->CreateComboItem();
        channel->AddString(L"Channel 1", 10);
        channel->AddString(L"Channel 2", 20);
        channel->AddString(L"Channel 3", 30);
        channel->SelectByData(10);
        frequency = static_cast<COptionTreeItemEdit*>(parent.tree.InsertItem(new COptionTreeItemEdit(), root));
        frequency->SetLabelText(L"Frequency (MHz)");
        frequency->CreateEditItem(OT_EDIT_NUMERICAL);
        frequency->SetWindowText(L"1545.5000");
        mount = static_cast<COptionTreeItemEdit*>(parent.tree.InsertItem(new COptionTreeItemEdit(), root));
        mount->SetLabelText(L"Mount point");
        mount->CreateEditItem(OT_EDIT_UPPERCASE);
        repeater = static_cast<COptionTreeItemCheckBox*>(parent.tree.InsertItem(new COptionTreeItemCheckBox(), root));
        repeater->SetLabelText(L"Repeater");
        repeater->CreateCheckBoxItem();
        network = static_cast<COptionTreeItemStatic*>(parent.tree.InsertItem(new COptionTreeItemStatic(), root));
        network->SetLabelText(L"Network Settings");
        network->CreateStaticItem();
        network->SetStaticText(L"caster.example:2101");
        fec = static_cast<COptionTreeItemEdit*>(parent.tree.InsertItem(new COptionTreeItemEdit(), root));
        fec->SetLabelText(L"FEC");
        fec->CreateEditItem();
        fec->SetHidden(TRUE);
        parent.tree.ExpandAllItems();
        session.pump();
    }
    void TearDown() override {
        parent.DestroyWindow();
        KitsFixture::TearDown();
    }
};

TEST_F(OptionTree, ValuesChangedThroughTapsAreCommittedAndReported) {
    COptionTree& t = parent.tree;
    drv::choose_item(session, t, channel, L"Channel 2");
    EXPECT_EQ(channel->GetSelectedData(), 20u);
    drv::edit_item(session, t, frequency, L"-1545.75");
    double f = 0;
    EXPECT_TRUE(frequency->GetEditDouble(f));
    EXPECT_DOUBLE_EQ(f, -1545.75);
    drv::edit_item(session, t, mount, L"rtcm3_near");
    EXPECT_EQ(mount->GetText(), CString(L"RTCM3_NEAR"));
    drv::toggle_item(session, t, repeater);
    EXPECT_TRUE(repeater->GetCheck());
    drv::click_item(session, t, network);

    // Each tap is reported first, each committed value after it.
    const std::vector<std::pair<UINT, COptionTreeItem*>> want = {
        {0xFBA9, channel}, {0xFBAF, channel}, {0xFBA9, frequency}, {0xFBAF, frequency}, {0xFBA9, mount},
        {0xFBAF, mount},   {0xFBA9, repeater}, {0xFBAF, repeater}, {0xFBA9, network}};
    EXPECT_EQ(parent.heard, want);
    EXPECT_EQ(t.GetFocusedItem(), network);
    EXPECT_EQ(t.GetEditingItem(), nullptr);
}

TEST_F(OptionTree, ReadOnlyDisabledAndHiddenRows) {
    COptionTree& t = parent.tree;
    repeater->ReadOnly();
    drv::toggle_item(session, t, repeater);
    EXPECT_FALSE(repeater->GetCheck());
    frequency->EnableItem(FALSE);
    const CPoint v = t.GetValueRect(frequency).CenterPoint();
    session.window(&t).tap(v.x, v.y);
    EXPECT_EQ(t.GetEditingItem(), nullptr);  // no editor opens
    parent.heard.clear();

    const auto& rows = t.VisibleItems();
    EXPECT_EQ(std::find(rows.begin(), rows.end(), fec), rows.end());
    fec->SetHidden(FALSE);
    ::PostMessage(t.m_hWnd, RegisterWindowMessage(L"OptionTreeUpdate"), 0, 0);
    session.pump();
    EXPECT_NE(std::find(rows.begin(), rows.end(), fec), rows.end());
    root->SetHidden(TRUE);  // the children go with it
    t.UpdateTree();
    EXPECT_TRUE(t.VisibleItems().empty());
}

TEST_F(OptionTree, EscapeKeepsTheValueAndNumbersThatDoNotScanReadAsZero) {
    COptionTree& t = parent.tree;
    session.window(&t).tap(t.GetValueRect(mount).CenterPoint().x, t.GetValueRect(mount).CenterPoint().y);
    ASSERT_EQ(t.GetEditingItem(), mount);
    session.window(&t).type(L"xyz");
    session.window(&t).press(VK_ESCAPE);
    EXPECT_EQ(mount->GetText(), CString());
    EXPECT_EQ(t.GetEditingItem(), nullptr);

    int n = 7;
    double d = 7;
    mount->SetWindowText(L"abc");
    EXPECT_FALSE(mount->GetEditInt(n));
    EXPECT_FALSE(mount->GetEditDouble(d));
    EXPECT_EQ(n, 0);
    EXPECT_EQ(d, 0.0);
    EXPECT_EQ(channel->SelectByData(99), CB_ERR);
    EXPECT_EQ(channel->GetCurSel(), -1);
    EXPECT_EQ(channel->GetSelectedData(5), 5u);
}

TEST_F(OptionTree, ParentMayRebuildTheTreeFromItsHandler) {
    parent.rebuildOnClick = true;
    drv::toggle_item(session, parent.tree, repeater);  // the item is gone after the click
    ASSERT_EQ(parent.tree.GetRootItems().size(), 1u);
    EXPECT_EQ(parent.tree.GetRootItems()[0]->GetLabelText(), CString(L"Rebuilt"));
    EXPECT_EQ(parent.heard.size(), 1u);
}

TEST_F(OptionTree, EditorOpenWhenTheTreeIsClearedCommitsNothing) {
    COptionTree& t = parent.tree;
    session.window(&t).tap(t.GetValueRect(mount).CenterPoint().x, t.GetValueRect(mount).CenterPoint().y);
    ASSERT_EQ(t.GetEditingItem(), mount);
    parent.heard.clear();
    t.DeleteAllItems();
    session.pump();
    EXPECT_TRUE(parent.heard.empty());
}

TEST_F(OptionTree, RendersLegibly) {
    repeater->SetCheck(TRUE);
    repeater->SetCheckText(L"On", L"Off");
    network->ReadOnly();
    parent.tree.SetFocusedItem(frequency);
    session.window(&parent.tree).tap(300, parent.tree.GetValueRect(channel).CenterPoint().y);
    ASSERT_EQ(parent.tree.GetDroppedItem(), channel);
    expect_screen_picture("optiontree");
}

// A choice list opens wherever its row is on the screen: below the row when
// its lines fit there, above when they fit there instead, else on the side
// with more room, shortened, with a bar; every line can be chosen by a tap.
TEST_F(OptionTree, ChoiceListsOpenWhereverTheirRowIs) {
    const struct {
        int treeTop;  // screen pixels; the tree is 200 pixels tall
        int lines;
        bool above;   // the list opens above its row
        bool bar;     // shortened, with a bar
    } cases[] = {{0, 4, false, false}, {440, 4, true, false}, {440, 30, true, true}, {0, 30, false, true},
                 {220, 30, true, true}};
    parent.ShowWindow(SW_HIDE);
    for (const auto& c : cases) {
        SCOPED_TRACE("tree at " + std::to_string(c.treeTop) + ", " + std::to_string(c.lines) + " lines");
        TreeParent low;
        ASSERT_TRUE(low.CreateEx(0, nullptr, L"low", WS_CHILD | WS_VISIBLE, 0, c.treeTop, 480, 200, host.m_hWnd, 6));
        ASSERT_TRUE(low.tree.Create(WS_VISIBLE, CRect(0, 0, 480, 200), &low, 0, 2578));
        COptionTreeItem* section = low.tree.InsertItem(new COptionTreeItem());
        section->SetLabelText(L"Projection");
        for (int i = 0; i < 4; ++i)
            low.tree.InsertItem(new COptionTreeItemEdit(), section)->SetLabelText(L"Parameter");
        auto* choice = static_cast<COptionTreeItemComboBox*>(low.tree.InsertItem(new COptionTreeItemComboBox(), section));
        choice->SetLabelText(L"Projection");
        for (int i = 0; i < c.lines; ++i) choice->AddString(CString(L"Projection ") + CString(std::to_wstring(i).c_str()), i);
        choice->SetCurSel(0);
        low.tree.ExpandAllItems();
        session.pump();
        // The row sits low in the tree, scrolled into view.
        drv::choose_item(session, low.tree, choice, L"Projection 1");
        EXPECT_EQ(choice->GetCurSel(), 1);
        const CRect row = low.tree.GetValueRect(choice);
        const CPoint v = row.CenterPoint();
        session.window(&low.tree).tap(v.x, v.y);
        ASSERT_EQ(low.tree.GetDroppedItem(), choice);
        const CRect first = low.tree.GetDropLineRect(0);
        const CRect last = low.tree.GetDropLineRect(c.lines - 1);
        CRect shown = first;
        shown.UnionRect(&first, &last);
        CPoint top = shown.TopLeft(), bottom = shown.BottomRight();
        low.tree.ClientToScreen(&top);
        low.tree.ClientToScreen(&bottom);
        EXPECT_GE(top.y, 0);
        EXPECT_LE(bottom.y, 640);
        if (c.above)
            EXPECT_LE(last.bottom, row.top + 2);
        else
            EXPECT_GE(first.top, row.bottom - 2);
        EXPECT_EQ(!session.window(&low.tree).scroll_bar(1002, SB_VERT).IsRectEmpty(), c.bar);
        // The last line, brought into view, is chosen by a tap.
        session.window(&low.tree).tap(last.CenterPoint().x, last.CenterPoint().y);
        EXPECT_EQ(choice->GetCurSel(), c.lines - 1);
        EXPECT_EQ(low.tree.GetDroppedItem(), nullptr);
        EXPECT_EQ(low.heard.back(), std::make_pair(UINT{0xFBAF}, static_cast<COptionTreeItem*>(choice)));
        low.DestroyWindow();
        session.pump();
    }
}

// Every row can be worked without a finger: Up and Down go from row to row,
// Right (or Space, F4) opens a list or an entry and Left shuts a branch;
// in an open list Down and Enter choose, Escape keeps the value; Tab reads an
// entry and goes on to the next value.
TEST_F(OptionTree, RowsAreWorkedByKeys) {
    COptionTree& t = parent.tree;
    auto keys = session.window(&t);
    t.SetFocus();
    t.SetFocusedItem(root);
    keys.press(VK_DOWN);
    EXPECT_EQ(t.GetFocusedItem(), channel);
    keys.press(VK_RIGHT);
    ASSERT_EQ(t.GetDroppedItem(), channel);
    keys.press(VK_DOWN);
    keys.press(VK_DOWN);
    keys.press(VK_RETURN);
    EXPECT_EQ(t.GetDroppedItem(), nullptr);
    EXPECT_EQ(channel->GetSelectedData(), 30u);
    EXPECT_EQ(::GetFocus(), t.m_hWnd);
    keys.press(VK_F1 + 3);  // F4
    ASSERT_EQ(t.GetDroppedItem(), channel);
    keys.press(VK_UP);
    keys.press(VK_ESCAPE);
    EXPECT_EQ(t.GetDroppedItem(), nullptr);
    EXPECT_EQ(channel->GetSelectedData(), 30u);

    keys.press(VK_DOWN);
    EXPECT_EQ(t.GetFocusedItem(), frequency);
    keys.press(VK_RIGHT);
    ASSERT_EQ(t.GetEditingItem(), frequency);
    keys.press('A', false, true);  // select all
    keys.type(L"1550.25");
    keys.press(VK_TAB);
    double f = 0;
    EXPECT_TRUE(frequency->GetEditDouble(f));
    EXPECT_DOUBLE_EQ(f, 1550.25);
    EXPECT_EQ(t.GetEditingItem(), mount);  // Tab went on to the next entry
    keys.type(L"near");
    keys.press(VK_TAB);
    EXPECT_EQ(mount->GetText(), CString(L"NEAR"));
    EXPECT_EQ(t.GetFocusedItem(), repeater);
    keys.press(VK_SPACE);
    EXPECT_TRUE(repeater->GetCheck());

    t.SetFocusedItem(mount);
    keys.press(VK_LEFT);  // to its branch
    EXPECT_EQ(t.GetFocusedItem(), root);
    keys.press(VK_LEFT);  // shut
    EXPECT_EQ(t.VisibleItems().size(), 1u);
    keys.press(VK_RIGHT);  // open again
    EXPECT_GT(t.VisibleItems().size(), 1u);
}

}  // namespace

// A numerical entry keeps what was typed, and what is no number whole does
// not read as one: nothing is dropped to make the rest read ("1545,75" is no
// 154575, "12a" no 12).
TEST_F(OptionTree, NumericalEntriesKeepTheirTextAndReadWholeOrNotAtAll) {
    COptionTree& t = parent.tree;
    double f = 7;
    int whole = 7;
    for (const wchar_t* typed : {L"-1545.7x5", L"1545,75", L"0x1A", L"inf", L"1e", L"1.2.3"}) {
        drv::edit_item(session, t, frequency, typed);
        EXPECT_EQ(frequency->GetText(), CString(typed));
        EXPECT_FALSE(frequency->GetEditDouble(f)) << CString(typed).ToUtf8();
        EXPECT_FALSE(frequency->GetEditInt(whole)) << CString(typed).ToUtf8();
    }
    const struct {
        const wchar_t* typed;
        bool isWhole;
        double value;
    } read[] = {{L" -12 ", true, -12}, {L"+7", true, 7}, {L"1545.75", false, 1545.75}, {L"2.5e-3", false, 0.0025}};
    for (const auto& r : read) {
        drv::edit_item(session, t, frequency, r.typed);
        EXPECT_TRUE(frequency->GetEditDouble(f)) << CString(r.typed).ToUtf8();
        EXPECT_DOUBLE_EQ(f, r.value);
        EXPECT_EQ(frequency->GetEditInt(whole) == TRUE, r.isWhole) << CString(r.typed).ToUtf8();
        if (r.isWhole)
            EXPECT_EQ(whole, static_cast<int>(r.value));
    }
}
