// The store and edit point dialog as the tools run it: what it prepares from
// the caller's point, the identifier checks, the store sequence, the
// completion of the description from the automap codes and the antenna
// height that moves a GNSS occupation.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <vector>

#include "../../support/PictureReference.h"
#include "../../support/RefusedEntry.h"
#include "../core/ExchangeProject.h"
#include "PictureProject.h"
#include "app/cogo/PntEditAdvanced.h"
#include "app/core/FileTexts.h"
#include "app/gnss/G2Data.h"
#include "app/gnss/GPSConfig.h"
#include "app/mainframe/Prompt.h"
#include "app/mainframe/XGDialog.h"
#include "app/points/DlgEditPnts.h"
#include "app/setup/SetupManager.h"
#include "app/points/EdFcfDoc.h"
#include "app/project/AutomapCollectionKV.h"
#include "app/project/CCgPointDBKV.h"
#include "app/project/CgPointKV.h"
#include "app/project/LXDocKV.h"
#include "compute/Shot.h"
#include "compute/crds.h"
#include "framework/MessageBoxDialog.h"
#include "model/CgPoint.h"
#include "screen/WindowSurfaces.h"
#include "ui/CLoadStr.h"

using kv::ui::test::WindowDriver;
using kvtest::ExchangeProject;
using kvtest::read_bytes;
using kvtest::W;

namespace {

constexpr int kLine = 2332, kArc = 2334;

Pnt MakePnt(const wchar_t* id, double n, double e, double z, const wchar_t* desc = L"")
{
    Pnt p;
    p.InitPnt();
    p.SetIdTxt(id);
    p.northing = n;
    p.easting = e;
    p.elevation = z;
    p.SetDesc(desc);
    return p;
}

struct EditPointDialog : ::testing::Test {
    ExchangeProject project;

    void SetUp() override
    {
        ASSERT_TRUE(project.opened);
        // No question about codes that the empty automap list does not know.
        project.app().m_promptNewDesc = 0;
        project.app().SetLineCommand(0);
    }
    std::string raw() { return read_bytes(project.dir / "Site.raw"); }
    // Runs EditPoint with the dialog acted on by act; the result.
    int run(CDlgEditPnts& dlg, Pnt& pnt, unsigned options, const std::function<void(WindowDriver&)>& act)
    {
        project.session().on<CDlgEditPnts>([&](WindowDriver& d) { act(d); });
        return dlg.EditPoint(&pnt, options, nullptr, nullptr, CString());
    }
    // Presses OK, which must refuse: the message shown.
    CString refused(WindowDriver& d)
    {
        CString told;
        project.session().on<CPrompt>([&](WindowDriver& p) {
            told = p.text(IDC_PROMPT_MESSAGE);
            p.click(IDCANCEL);
        });
        d.click(IDOK);
        EXPECT_TRUE(d.exists());
        return told;
    }
};

}  // namespace

TEST_F(EditPointDialog, WhatTheDialogPreparesFromTheCallersPoint)
{
    CDlgEditPnts dlg;
    EXPECT_EQ(dlg.EditPoint(nullptr, 0, nullptr, nullptr, CString()), 2);
    EXPECT_EQ(project.session().pending_handlers(), 0u);

    const struct {
        const wchar_t* desc;
        const wchar_t* shownDesc;
        const wchar_t* note;
    } cases[] = {
        {L"FENCE:north side", L"FENCE", L"north side"},
        {L":north side", L"north side", L""},
        {L"TREE", L"TREE", L""},
    };
    for (const auto& c : cases) {
        Pnt pnt = MakePnt(L"700", 100.0, 200.0, 10.0, c.desc);
        CDlgEditPnts edit;
        EXPECT_EQ(run(edit, pnt, EDITPNT_ROLE_ENTERED | EDITPNT_KEEP_ID | EDITPNT_NO_STORE,
                      [&](WindowDriver& d) {
                          EXPECT_EQ(d.text(CDlgEditPnts::IDC_EP_DESC), c.shownDesc);
                          d.click(IDOK);
                      }),
                  1);
        EXPECT_EQ(pnt.GetDesc(), c.shownDesc);
        EXPECT_EQ(pnt.GetNote(), c.note) << CString(c.desc).ToUtf8();
        EXPECT_EQ(pnt.status, 1);
    }

    // Easting and northing without an elevation: the elevation is 0.0.
    Pnt flat = MakePnt(L"701", 100.0, 200.0, UNSET_VALUE);
    CDlgEditPnts store;
    ASSERT_EQ(run(store, flat, EDITPNT_ROLE_ENTERED | EDITPNT_KEEP_ID, [](WindowDriver& d) { d.click(IDOK); }), 1);
    ASSERT_NE(project.store()->FindPoint(L"701"), nullptr);
    EXPECT_DOUBLE_EQ(project.store()->FindPoint(L"701")->getElevation(), 0.0);
}

TEST_F(EditPointDialog, APointWithoutAPositionOpensEmptyAndIsNotStoredAtTheOrigin)
{
    Pnt pnt = MakePnt(L"800", UNSET_VALUE, 200.0, 5.0);
    CDlgEditPnts dlg;
    CString told;
    EXPECT_EQ(run(dlg, pnt, EDITPNT_ROLE_ENTERED | EDITPNT_KEEP_ID,
                  [&](WindowDriver& d) {
                      // Both horizontal fields are empty whatever the job's order.
                      int empty = 0;
                      for (int id : {CDlgEditPnts::IDC_EP_COORD0, CDlgEditPnts::IDC_EP_COORD1})
                          empty += d.text(id).IsEmpty() ? 1 : 0;
                      EXPECT_EQ(empty, 1);
                      told = refused(d);
                      d.click(IDCANCEL);
                  }),
              2);
    EXPECT_EQ(told, CLoadStr(29115));
    EXPECT_EQ(project.store()->FindPoint(L"800"), nullptr);

    // Under option 0x4000 no position is needed and nothing is stored.
    Pnt mark = MakePnt(L"801", UNSET_VALUE, UNSET_VALUE, UNSET_VALUE, L"BEGIN");
    CDlgEditPnts only;
    EXPECT_EQ(run(only, mark, EDITPNT_KEEP_ID | EDITPNT_HIDE_EXTRAS | EDITPNT_COORDS_READONLY | EDITPNT_NO_STORE,
                  [](WindowDriver& d) { d.click(IDOK); }),
              1);
    EXPECT_EQ(mark.status, 1);
    EXPECT_EQ(mark.GetIdTxt(), L"801");
    EXPECT_EQ(project.store()->FindPoint(L"801"), nullptr);
}

// Letters in a coordinate are refused where they were typed: the surveyor is
// told what the field expects, the text stays with the focus on it, and
// neither leaving the field nor Store takes a value from it. A corrected
// entry is then stored as typed, and Cancel is always open.
TEST_F(EditPointDialog, LettersInACoordinateAreRefusedAndNothingIsStoredFromThem)
{
    Pnt pnt = MakePnt(L"900", 0.0, 0.0, 0.0);
    CDlgEditPnts dlg;
    const int field = CDlgEditPnts::IDC_EP_COORD0;
    std::vector<std::wstring> told;
    auto tell = [&](const kv::msgbox::Request& r) {
        told.push_back(r.caption + L": " + r.text);
        return IDOK;
    };
    const std::wstring expected = std::wstring(CLoadStr(15593).GetString());
    EXPECT_EQ(run(dlg, pnt, EDITPNT_ROLE_ENTERED | EDITPNT_KEEP_ID,
                  [&](WindowDriver& d) {
                      for (const wchar_t* typed : {L"abc", L"51x7"}) {
                          project.session().on_message_box(tell);
                          d.type(field, typed);
                          d.press(VK_TAB);
                          ASSERT_EQ(told.size(), 1u) << "leaving the field says nothing";
                          EXPECT_NE(told[0].find(expected), std::wstring::npos) << kv::ui::test::Session::narrow(CString(told[0].c_str()));
                          EXPECT_NE(told[0].find(typed), std::wstring::npos);
                          EXPECT_EQ(d.focus_id(), field) << "the field keeps the focus";
                          EXPECT_EQ(d.text(field), typed) << "the entry is not replaced";
                          told.clear();
                      }
                      // Store straight from the field: refused once, nothing stored.
                      project.session().on_message_box(tell);
                      d.click(IDOK);
                      ASSERT_TRUE(d.exists());
                      EXPECT_EQ(told.size(), 1u);
                      EXPECT_EQ(project.store()->FindPoint(L"900"), nullptr);
                      told.clear();
                      // A corrected entry goes through.
                      d.type(field, L"5123.456");
                      d.click(IDOK);
                  }),
              1);
    EXPECT_TRUE(told.empty());
    CgPoint* stored = project.store()->FindPoint(L"900");
    ASSERT_NE(stored, nullptr);
    EXPECT_TRUE(std::fabs(stored->getNorthing() - 5123.456) < 1e-9 || std::fabs(stored->getEasting() - 5123.456) < 1e-9);

    // Cancel leaves whatever the field holds, without a word.
    Pnt other = MakePnt(L"901", 0.0, 0.0, 0.0);
    CDlgEditPnts cancelled;
    EXPECT_EQ(run(cancelled, other, EDITPNT_ROLE_ENTERED | EDITPNT_KEEP_ID,
                  [&](WindowDriver& d) {
                      d.type(field, L"abc");
                      d.click(IDCANCEL);
                  }),
              2);
    EXPECT_EQ(project.store()->FindPoint(L"901"), nullptr);
}

// Store tapped straight from a field with letters in it, the refusal on the
// screen as the surveyor sees it (a real box, which takes the focus): told
// once, after the tap, the field with the focus and its text, nothing stored.
TEST_F(EditPointDialog, StoreTappedFromARefusedFieldTellsOnceWithTheBoxOnScreen)
{
    Pnt pnt = MakePnt(L"902", 0.0, 0.0, 0.0);
    CDlgEditPnts dlg;
    const int field = CDlgEditPnts::IDC_EP_COORD0;
    int told = 0;
    EXPECT_EQ(run(dlg, pnt, EDITPNT_ROLE_ENTERED | EDITPNT_KEEP_ID,
                  [&](WindowDriver& d) {
                      d.type(field, L"51x7");
                      project.session().on_message_box([&](const kv::msgbox::Request& r) {
                          ++told;
                          return kv::ui::ScreenMessageBox(r);
                      });
                      project.session().on<CPrompt>([&](WindowDriver& box) {
                          EXPECT_NE(box.text(IDC_PROMPT_MESSAGE).Find(L"51x7"), -1);
                          box.click(IDCANCEL);
                      });
                      d.click(IDOK);
                      ASSERT_TRUE(d.exists());
                      EXPECT_EQ(told, 1);
                      EXPECT_EQ(d.focus_id(), field);
                      EXPECT_EQ(d.text(field), L"51x7");
                      d.click(IDCANCEL);
                  }),
              2);
    EXPECT_EQ(project.store()->FindPoint(L"902"), nullptr);
}

// Letters typed in the elevation of a point with a stored elevation, the
// field left by a tap on the northing (the box then on the screen, where it
// takes the focus), by a tap on the description, by Tab or by Enter: the
// elevation keeps the letters and the focus, Store stores nothing, and the
// corrected elevation is the one stored; the old one never comes back.
TEST_F(EditPointDialog, ARefusedElevationIsNeitherReplacedNorStoredHoweverTheFieldIsLeft)
{
    const int elevation = CDlgEditPnts::IDC_EP_COORD2;
    const struct {
        const char* way;
        const wchar_t* id;
        void (*leave)(WindowDriver&);
    } ways[] = {
        {"a tap on the northing", L"910", [](WindowDriver& d) { d.click(CDlgEditPnts::IDC_EP_COORD0); }},
        {"a tap on the description", L"911", [](WindowDriver& d) { d.click(CDlgEditPnts::IDC_EP_DESC); }},
        {"Tab", L"912", [](WindowDriver& d) { d.press(VK_TAB); }},
        {"Enter", L"913", [](WindowDriver& d) { d.press(VK_RETURN); }},
    };
    for (const auto& way : ways) {
        SCOPED_TRACE(way.way);
        Pnt pnt = MakePnt(way.id, 6250123.456, 334567.891, 41.25);
        CDlgEditPnts dlg;
        int told = 0;
        auto expectBox = [&] {
            project.session().on_message_box([&](const kv::msgbox::Request& r) {
                ++told;
                return kv::ui::ScreenMessageBox(r);
            });
            project.session().on<CPrompt>([](WindowDriver& box) { box.click(IDCANCEL); });
        };
        EXPECT_EQ(run(dlg, pnt, EDITPNT_ROLE_ENTERED | EDITPNT_KEEP_ID,
                      [&](WindowDriver& d) {
                          const CString northing = d.text(CDlgEditPnts::IDC_EP_COORD0);
                          d.type(elevation, L"abc");
                          expectBox();
                          way.leave(d);
                          EXPECT_EQ(told, 1);
                          EXPECT_EQ(d.focus_id(), elevation) << "the elevation keeps the focus";
                          EXPECT_EQ(d.text(elevation).ToUtf8(), "abc") << "not the old elevation";
                          EXPECT_EQ(d.text(CDlgEditPnts::IDC_EP_COORD0).ToUtf8(), northing.ToUtf8());
                          expectBox();
                          d.click(IDOK);
                          ASSERT_TRUE(d.exists());
                          EXPECT_EQ(told, 2);
                          EXPECT_EQ(d.text(elevation).ToUtf8(), "abc");
                          EXPECT_EQ(project.store()->FindPoint(way.id), nullptr) << "nothing stored";
                          // Corrected where the focus is.
                          d.type(L"39.125");
                          d.click(IDOK);
                      }),
                  1);
        CgPoint* stored = project.store()->FindPoint(way.id);
        ASSERT_NE(stored, nullptr);
        EXPECT_NEAR(stored->getElevation(), 39.125, 1e-9);
        EXPECT_NEAR(stored->getNorthing(), 6250123.456, 1e-6);
        EXPECT_NEAR(stored->getEasting(), 334567.891, 1e-6);
    }
}

// Key-In with what surveyors mistype in coordinates of real size: a Swiss or
// Czech thousands mark, a unit between digits, a decimal comma, a value the
// point table cannot hold. Each is refused however the field is left, the
// text stays, the coordinate in force is the one stored, and the box says
// why.
TEST_F(EditPointDialog, MistypedCoordinatesAreRefusedAndTheValuesInForceStored)
{
    const struct {
        int field;
        const wchar_t* typed;
        const wchar_t* word;  // in the box
    } cases[] = {
        {CDlgEditPnts::IDC_EP_COORD1, L"-742'512.345", L"thousands mark"},
        {CDlgEditPnts::IDC_EP_COORD2, L"1'234.5", L"thousands mark"},
        {CDlgEditPnts::IDC_EP_COORD2, L"5'13\"", L"below 12"},
        {CDlgEditPnts::IDC_EP_COORD0, L"6250123,456", L"point"},
        {CDlgEditPnts::IDC_EP_COORD0, L"62501x23", L"62501x23"},
        {CDlgEditPnts::IDC_EP_COORD0, L"5m5", L"5m5"},
        {CDlgEditPnts::IDC_EP_COORD0, L"6250123456", L"99999999"},
        {CDlgEditPnts::IDC_EP_COORD2, L"4125000000000", L"99999999"},
        {CDlgEditPnts::IDC_EP_COORD1, L"-100000000", L"99999999"},
    };
    Pnt pnt = MakePnt(L"920", 6250123.456, 334567.891, 41.25);
    CDlgEditPnts dlg;
    EXPECT_EQ(run(dlg, pnt, EDITPNT_ROLE_ENTERED | EDITPNT_KEEP_ID,
                  [&](WindowDriver& d) {
                      for (const auto& c : cases) {
                          SCOPED_TRACE(CString(c.typed).ToUtf8());
                          const CString kept = d.text(c.field == CDlgEditPnts::IDC_EP_COORD0
                                                          ? CDlgEditPnts::IDC_EP_COORD1
                                                          : CDlgEditPnts::IDC_EP_COORD0);
                          kvtest::ExpectRefusedEveryWay(
                              project.session(), d, c.field, c.typed, CDlgEditPnts::IDC_EP_DESC, IDOK, [&] {
                                  EXPECT_EQ(project.store()->FindPoint(L"920"), nullptr);
                                  const auto& boxes = project.session().message_boxes();
                                  ASSERT_FALSE(boxes.empty());
                                  EXPECT_NE(boxes.back().Find(c.word), -1) << boxes.back().ToUtf8();
                              });
                          EXPECT_EQ(d.text(c.field == CDlgEditPnts::IDC_EP_COORD0 ? CDlgEditPnts::IDC_EP_COORD1
                                                                                  : CDlgEditPnts::IDC_EP_COORD0),
                                    kept);
                          // The field takes back the value in force.
                          d.type(c.field, c.field == CDlgEditPnts::IDC_EP_COORD0   ? L"6250123.456"
                                          : c.field == CDlgEditPnts::IDC_EP_COORD1 ? L"334567.891"
                                                                                   : L"41.25");
                          d.press(VK_TAB);
                      }
                      d.click(IDOK);
                  }),
              1);
    CgPoint* stored = project.store()->FindPoint(L"920");
    ASSERT_NE(stored, nullptr);
    EXPECT_NEAR(stored->getNorthing(), 6250123.456, 1e-6);
    EXPECT_NEAR(stored->getEasting(), 334567.891, 1e-6);
    EXPECT_NEAR(stored->getElevation(), 41.25, 1e-9);
}

// A target height mistyped after a good one is refused in its field: the
// text stays, the shot keeps the height in force and the point its
// elevation; the sideshot stores the point with them, never with a height
// of 0 (an elevation 2 m too high).
TEST_F(EditPointDialog, ARefusedTargetHeightKeepsTheHeightInForce)
{
    Shot shot;
    shot.hz = 45.0;
    shot.zenith = 90.0;
    shot.slopeDist = 100.0;
    shot.targetHt = 1.5;
    Pnt pnt = MakePnt(L"930", 6250123.456, 334567.891, 100.0);
    pnt.key = 0;
    CDlgEditPnts dlg;
    project.session().on<CDlgEditPnts>([&](WindowDriver& d) {
        const int height = CDlgEditPnts::IDC_EP_HEIGHT;
        ASSERT_TRUE(d.is_visible(height));
        d.type(height, L"2");
        d.press(VK_TAB);
        EXPECT_DOUBLE_EQ(shot.targetHt, 2.0);
        const CString elevation = d.text(CDlgEditPnts::IDC_EP_COORD2);
        for (const wchar_t* typed : {L"2,5", L"12abc", L"5m5", L"1'55", L"5'13\"", L"100000000"})
            kvtest::ExpectRefusedEveryWay(project.session(), d, height, typed, CDlgEditPnts::IDC_EP_DESC, IDOK, [&] {
                EXPECT_DOUBLE_EQ(shot.targetHt, 2.0);
                EXPECT_EQ(d.text(CDlgEditPnts::IDC_EP_COORD2), elevation);
                EXPECT_EQ(project.store()->FindPoint(L"930"), nullptr);
            });
        d.type(height, L"2");
        d.click(IDOK);
    });
    ASSERT_EQ(dlg.EditPoint(&pnt, EDITPNT_ROLE_MEASURED | EDITPNT_KEEP_ID | EDITPNT_PLAIN_BUTTONS, &shot, nullptr,
                            CString()),
              1);
    EXPECT_DOUBLE_EQ(shot.targetHt, 2.0);
    CgPoint* stored = project.store()->FindPoint(L"930");
    ASSERT_NE(stored, nullptr);
    EXPECT_NEAR(stored->getElevation(), 99.5, 1e-9);
}

TEST_F(EditPointDialog, IdentifierChecks)
{
    project.app().m_alphaNumericIds = 0;
    project.app().m_pointIdMin = 1;
    project.app().m_pointIdMax = 9999;
    // A 33rd character is not taken (below).
    const CString id32(L'7', 32);
    const struct {
        bool alphanumeric;
        CString id;
        bool accepted;
    } cases[] = {
        {true, id32, true},   {false, L"9999", true},  {false, L"10000", false},
        {false, L"0", false}, {false, L"A12", false}, {true, L"A12", true},    {true, L" 12", false},
        // What the raw log, the field book or a file named after the point
        // cannot hold; a hyphen or a point they can.
        {true, L"BM/12", false}, {true, L"K,7", false}, {true, L"U 8", false}, {true, L"V:9", false},
        {true, L"Q\"1", false}, {true, L"BM-12.5", true},
    };
    for (const auto& c : cases) {
        project.app().m_alphaNumericIds = c.alphanumeric ? 1 : 0;
        Pnt pnt = MakePnt(L"1", 10.0, 20.0, 1.0);
        CDlgEditPnts dlg;
        CString told;
        const int result = run(dlg, pnt, EDITPNT_ROLE_ENTERED, [&](WindowDriver& d) {
            d.type(CDlgEditPnts::IDC_EP_ID, c.id);
            if (c.accepted) {
                d.click(IDOK);
                return;
            }
            told = refused(d);
            d.click(IDCANCEL);
        });
        EXPECT_EQ(result, c.accepted ? 1 : 2) << c.id.ToUtf8();
        EXPECT_EQ(told.IsEmpty(), c.accepted) << c.id.ToUtf8();
        if (!c.accepted && c.alphanumeric && CString(c.id).Trim() == c.id &&
            !kv::filetext::PointNameRefused(c.id).IsEmpty())
            EXPECT_EQ(told, kv::filetext::PointNameMessage(c.id)) << told.ToUtf8() << " for " << c.id.ToUtf8();
        EXPECT_EQ(project.store()->FindPoint(c.id) != nullptr, c.accepted) << c.id.ToUtf8();
    }

    // The range holds for new points only: a stored 10000 is edited.
    project.app().m_alphaNumericIds = 1;
    ASSERT_EQ(project.store_point(L"10000", 1.0, 2.0, 3.0), 1);
    project.app().m_alphaNumericIds = 0;
    Pnt stored;
    project.store()->FindPoint(L"10000")->getPnt(&stored);
    ASSERT_NE(stored.key, 0);
    CDlgEditPnts edit;
    EXPECT_EQ(run(edit, stored, 0, [](WindowDriver& d) { d.click(IDOK); }), 1);
    project.app().m_alphaNumericIds = 1;
}

// The name and the description stop at the 32 characters the point table
// holds: what the surveyor sees in the fields is what is stored, and what
// the store writes to the raw log.
TEST_F(EditPointDialog, TheNameAndTheDescriptionStopAtWhatThePointTableHolds)
{
    project.app().m_alphaNumericIds = 1;
    const CString forty(L"EDGE OF THE OLD BITUMEN SEAL NEAR GATE 4");
    ASSERT_EQ(forty.GetLength(), 40);
    Pnt pnt = MakePnt(L"1", 5000.0, 1000.0, 10.0);
    CDlgEditPnts dlg;
    EXPECT_EQ(run(dlg, pnt, EDITPNT_ROLE_ENTERED,
                  [&](WindowDriver& d) {
                      d.type(CDlgEditPnts::IDC_EP_ID, CString(L'7', 33));
                      EXPECT_EQ(d.text(CDlgEditPnts::IDC_EP_ID), CString(L'7', 32));
                      d.type(CDlgEditPnts::IDC_EP_DESC, forty);
                      EXPECT_EQ(d.text(CDlgEditPnts::IDC_EP_DESC), forty.Left(32));
                      d.click(IDOK);
                  }),
              1);
    CgPointKV* stored = project.store()->FindPoint(CString(L'7', 32));
    ASSERT_NE(stored, nullptr);
    EXPECT_EQ(stored->getCode(), forty.Left(32));
    EXPECT_EQ(pnt.GetDesc(), forty.Left(32));
}

TEST_F(EditPointDialog, AnIdentifierInUseIsOverwrittenOrRenumbered)
{
    ASSERT_EQ(project.store_point(L"5", 1.0, 1.0, 1.0), 1);
    const std::string before = raw();

    Pnt over = MakePnt(L"5", 50.0, 60.0, 7.0);
    CDlgEditPnts dlg;
    CString question;
    ASSERT_EQ(run(dlg, over, EDITPNT_ROLE_ENTERED | EDITPNT_KEEP_ID,
                  [&](WindowDriver& d) {
                      project.session().on<CPrompt>([&](WindowDriver& p) {
                          question = p.text(IDC_PROMPT_MESSAGE);
                          p.click(IDOK);
                      });
                      d.click(IDOK);
                  }),
              1);
    EXPECT_NE(question.Find(L"6"), -1);
    EXPECT_EQ(dlg.GetStoredCount(), 0);
    EXPECT_DOUBLE_EQ(project.store()->FindPoint(L"5")->getNorthing(), 50.0);

    Pnt next = MakePnt(L"5", 80.0, 90.0, 7.0);
    ASSERT_EQ(run(dlg, next, EDITPNT_ROLE_ENTERED | EDITPNT_KEEP_ID,
                  [&](WindowDriver& d) {
                      project.session().on<CPrompt>([](WindowDriver& p) { p.click(IDC_XG_EXTRA); });
                      d.click(IDOK);
                  }),
              1);
    EXPECT_EQ(next.GetIdTxt(), L"6");
    EXPECT_EQ(dlg.GetStoredCount(), 1);
    EXPECT_DOUBLE_EQ(project.store()->FindPoint(L"5")->getNorthing(), 50.0);
    EXPECT_DOUBLE_EQ(project.store()->FindPoint(L"6")->getNorthing(), 80.0);
    // Each store wrote its record once, ahead of the table.
    EXPECT_EQ(raw(), before + "SP,PN5,N 50.0000,E 60.0000,EL7.0000,--\n"
                              "SP,PN6,N 80.0000,E 90.0000,EL7.0000,--\n");
}

// Cancel on the question about an identifier in use answers the question
// once and leaves Store Point open with what was typed.
TEST_F(EditPointDialog, CancelOnTheIdentifierQuestionKeepsTheDialogAndTheEntries)
{
    ASSERT_EQ(project.store_point(L"5", 1.0, 1.0, 1.0), 1);
    Pnt pnt = MakePnt(L"5", 50.0, 60.0, 7.0, L"TREE");
    CDlgEditPnts dlg;
    int asked = 0;
    ASSERT_EQ(run(dlg, pnt, EDITPNT_ROLE_ENTERED | EDITPNT_KEEP_ID,
                  [&](WindowDriver& d) {
                      project.session().on<CPrompt>([&](WindowDriver& p) {
                          ++asked;
                          p.click(IDCANCEL);
                      });
                      d.click(IDOK);
                      project.session().pump();
                      ASSERT_TRUE(d.exists()) << "Cancel on the question closed Store Point";
                      EXPECT_EQ(asked, 1);
                      EXPECT_EQ(d.text(CDlgEditPnts::IDC_EP_ID), L"5");
                      EXPECT_EQ(d.text(CDlgEditPnts::IDC_EP_DESC), L"TREE");
                      d.click(IDCANCEL);
                  }),
              2);
    EXPECT_DOUBLE_EQ(project.store()->FindPoint(L"5")->getNorthing(), 1.0);
}

TEST_F(EditPointDialog, ADescriptionWithACommaIsRefused)
{
    Pnt pnt = MakePnt(L"20", 1.0, 2.0, 3.0, L"A");
    CDlgEditPnts dlg;
    CString told;
    EXPECT_EQ(run(dlg, pnt, EDITPNT_ROLE_ENTERED | EDITPNT_KEEP_ID,
                  [&](WindowDriver& d) {
                      d.type(CDlgEditPnts::IDC_EP_DESC, L"FENCE,POST");
                      told = refused(d);
                      d.click(IDCANCEL);
                  }),
              2);
    EXPECT_EQ(told, CLoadStr(29116));
    EXPECT_EQ(project.store()->FindPoint(L"20"), nullptr);
}

TEST_F(EditPointDialog, AStoredPointWithinOneMillimetreIsOffered)
{
    ASSERT_EQ(project.store_point(L"40", 1000.0, 2000.0, 100.0, L"CP"), 1);
    const struct {
        double offset;
        bool offered;
    } cases[] = {{0.0008, true}, {0.0012, false}};
    for (const auto& c : cases) {
        Pnt pnt = MakePnt(L"41", 1000.0 + c.offset, 2000.0, 100.0);
        bool asked = false, opened = false;
        if (c.offered) {
            project.session().on<CPrompt>([&](WindowDriver& p) {
                asked = true;
                p.click(IDOK);
            });
        } else {
            project.session().on<CDlgEditPnts>([&](WindowDriver& d) {
                opened = true;
                d.click(IDCANCEL);
            });
        }
        CDlgEditPnts dlg;
        const int result = dlg.EditPoint(&pnt, EDITPNT_ROLE_ENTERED | EDITPNT_SNAP, nullptr, nullptr, CString());
        EXPECT_EQ(project.session().pending_handlers(), 0u) << c.offset;
        EXPECT_EQ(asked, c.offered) << c.offset;
        EXPECT_EQ(opened, !c.offered) << c.offset;
        EXPECT_EQ(result, c.offered ? 1 : 2);
        if (c.offered) {
            EXPECT_EQ(pnt.GetIdTxt(), L"40");
            EXPECT_DOUBLE_EQ(pnt.northing, 1000.0);
        }
    }
}

TEST_F(EditPointDialog, AnArcPointFallsBackToTheLineCommandAndKeyInCounts)
{
    project.app().SetLineCommand(kArc);
    Pnt pnt = MakePnt(L"60", 10.0, 10.0, 1.0);
    CDlgEditPnts dlg;
    ASSERT_EQ(run(dlg, pnt, EDITPNT_ROLE_ENTERED | EDITPNT_KEEP_ID, [](WindowDriver& d) { d.click(IDOK); }), 1);
    EXPECT_EQ(project.app().GetLineCommand(), kLine);
    project.app().SetLineCommand(0);

    // Keyed-in points: two stored, then the surveyor cancels.
    CDlgEditPnts keyIn;
    for (const wchar_t* id : {L"70", L"71"}) {
        project.session().on<CDlgEditPnts>([id](WindowDriver& d) {
            d.type(CDlgEditPnts::IDC_EP_ID, id);
            d.click(IDOK);
        });
    }
    project.session().on<CDlgEditPnts>([](WindowDriver& d) { d.click(IDCANCEL); });
    EXPECT_EQ(keyIn.KeyInPoints(), 2);
    EXPECT_NE(project.store()->FindPoint(L"70"), nullptr);
    EXPECT_NE(project.store()->FindPoint(L"71"), nullptr);
    // KeyInPoints writes the store records itself.
    EXPECT_NE(raw().find("71"), std::string::npos);
}

namespace {

// The project's code list: SIGN, STA, STB, TREE.
void LoadCodes(ExchangeProject& project)
{
    const auto path = project.dir / "Site_codes.csv";
    kvtest::write_bytes(path, "KEY,DESC TEXT\nSIGN,Sign\nSTA,Station\nSTB,Bench\nTREE,Tree\n");
    ASSERT_NE(project.app().GetFeatureCodeDoc(), nullptr);
    ASSERT_EQ(project.app().GetFeatureCodeDoc()->Load(W(path)), 1);
}

}  // namespace

// A character the point table's code page lacks is refused with the
// table's own words before the description is offered as a feature code.
TEST_F(EditPointDialog, ACharacterThePointTableCannotStoreIsRefusedBeforeAnyQuestion)
{
    LoadCodes(project);
    project.app().m_promptNewDesc = 1;
    Pnt pnt = MakePnt(L"96", 5000.0, 1000.0, 10.0);
    CDlgEditPnts dlg;
    CString told, typed;
    EXPECT_EQ(run(dlg, pnt, EDITPNT_ROLE_ENTERED | EDITPNT_KEEP_ID,
                  [&](WindowDriver& d) {
                      d.type(CDlgEditPnts::IDC_EP_DESC, L"\u0394h");
                      typed = d.text(CDlgEditPnts::IDC_EP_DESC);
                      told = refused(d);
                      d.click(IDCANCEL);
                  }),
              2);
    EXPECT_NE(typed.Find(L'\u0394'), -1) << typed.ToUtf8();
    EXPECT_EQ(told, CCgPointDBKV::UnstorableMessage(typed)) << told.ToUtf8();
    EXPECT_EQ(project.session().pending_handlers(), 0u);
    EXPECT_EQ(project.store()->FindPoint(L"96"), nullptr);
}

TEST_F(EditPointDialog, TheDescriptionCompletesFromTheAutomapCodes)
{
    LoadCodes(project);
    Pnt pnt = MakePnt(L"90", 1.0, 2.0, 3.0);
    CDlgEditPnts dlg;
    constexpr int desc = CDlgEditPnts::IDC_EP_DESC, list = CDlgEditPnts::IDC_EP_CODE_LIST;
    run(dlg, pnt, EDITPNT_ROLE_ENTERED | EDITPNT_KEEP_ID, [&](WindowDriver& d) {
        EXPECT_FALSE(d.is_visible(list));
        d.type(desc, L"S");
        EXPECT_EQ(d.text(desc), L"SIGN");
        EXPECT_TRUE(d.is_visible(list));
        // The list stands clear of the coordinate fields.
        for (int field : {CDlgEditPnts::IDC_EP_COORD0, CDlgEditPnts::IDC_EP_COORD1, CDlgEditPnts::IDC_EP_COORD2}) {
            EXPECT_TRUE(d.is_visible(field));
            CRect both;
            const CRect fieldRect = d.rect(field), listRect = d.rect(list);
            EXPECT_FALSE(both.IntersectRect(&fieldRect, &listRect));
        }
        // The completed tail is selected: the next letter replaces it.
        d.type(L"t");
        EXPECT_EQ(d.text(desc), L"STA");
        EXPECT_EQ(d.selected_text(list), L"STA");
        // Backspace takes the tail away and does not complete again.
        d.press(VK_BACK);
        EXPECT_EQ(d.text(desc), L"ST");
        EXPECT_EQ(d.selected_text(list), L"");
        d.type(L"A");
        EXPECT_EQ(d.text(desc), L"STA");
        // Up and Down walk the list and stop at its ends.
        for (const wchar_t* expected : {L"STB", L"TREE", L"TREE"}) {
            d.press(VK_DOWN);
            EXPECT_EQ(d.text(desc), expected);
        }
        for (const wchar_t* expected : {L"STB", L"STA", L"SIGN", L"SIGN"}) {
            d.press(VK_UP);
            EXPECT_EQ(d.text(desc), expected);
        }
        // Leaving the description hides the list 250 ms later.
        d.click(CDlgEditPnts::IDC_EP_ID);
        EXPECT_TRUE(d.is_visible(list));
        project.session().advance(CDlgEditPnts::kHideDelay - 1);
        EXPECT_TRUE(d.is_visible(list));
        project.session().advance(1);
        EXPECT_FALSE(d.is_visible(list));
        EXPECT_TRUE(d.is_visible(CDlgEditPnts::IDC_EP_COORD0));
        d.click(IDOK);
    });
    EXPECT_EQ(pnt.GetDesc(), L"SIGN");
}

// A new code whose list cannot be saved (the card full or gone) is told, and
// the box goes with a tap on its button: a surveyor without a keyboard is not
// left in front of it. The point itself is stored.
TEST_F(EditPointDialog, AFeatureCodeListThatCannotBeSavedIsToldAndATapClosesTheBox)
{
    LoadCodes(project);
    project.app().m_promptNewDesc = 1;
    AutomapCollectionKV& automap = TheLXDoc().Automap();
    const CString was = automap.GetFilePath();
    automap.SetFilePath(W(project.dir / "gone" / "Site_codes.csv"));
    Pnt pnt = MakePnt(L"95", 5000.0, 1000.0, 10.0);
    CDlgEditPnts dlg;
    CString asked, told;
    EXPECT_EQ(run(dlg, pnt, EDITPNT_ROLE_ENTERED | EDITPNT_KEEP_ID,
                  [&](WindowDriver& d) {
                      d.type(CDlgEditPnts::IDC_EP_DESC, L"QQ");
                      project.session().on<CPrompt>([&](WindowDriver& p) {
                          asked = p.text(IDC_PROMPT_MESSAGE);
                          p.click(IDOK);  // yes, add the code
                      });
                      project.session().on<CPrompt>([&](WindowDriver& p) {
                          told = p.text(IDC_PROMPT_MESSAGE);
                          // A box left open fails the test.
                          p.click(IDCANCEL);
                      });
                      d.click(IDOK);
                  }),
              1);
    automap.SetFilePath(was);
    EXPECT_NE(asked.Find(L"QQ"), -1) << asked.ToUtf8();
    EXPECT_EQ(told, CString(CLoadStr(27446)));
    EXPECT_EQ(project.session().pending_handlers(), 0u);
    EXPECT_NE(project.store()->FindPoint(L"95"), nullptr);
}

// No to "add it as a new code?" holds for that code, in any letter case,
// until a list is loaded anew (the next project): the surveyor storing point
// after point with it is not asked at each. Another code is asked about.
TEST_F(EditPointDialog, ACodeDeclinedIsNotAskedAboutAgainUntilTheNextProject)
{
    LoadCodes(project);
    project.app().m_promptNewDesc = 1;
    std::vector<CString> asked;
    const auto store = [&](const wchar_t* id, const wchar_t* code, int answers) {
        for (int i = 0; i < answers; ++i)
            project.session().on<CPrompt>([&](WindowDriver& p) {
                asked.push_back(p.text(IDC_PROMPT_MESSAGE));
                p.click(IDCANCEL);  // no, do not add it
            });
        Pnt pnt = MakePnt(id, 5000.0, 1000.0, 10.0);
        CDlgEditPnts dlg;
        EXPECT_EQ(run(dlg, pnt, EDITPNT_ROLE_ENTERED | EDITPNT_KEEP_ID,
                      [&](WindowDriver& d) {
                          d.type(CDlgEditPnts::IDC_EP_DESC, code);
                          d.click(IDOK);
                      }),
                  1)
            << CString(id).ToUtf8();
        EXPECT_EQ(project.session().pending_handlers(), 0u) << CString(id).ToUtf8();
    };
    store(L"96", L"QQ", 1);
    store(L"97", L"QQ", 0);
    store(L"98", L"qq", 0);
    store(L"99", L"RR", 1);
    ASSERT_EQ(asked.size(), 2u);
    EXPECT_NE(asked[0].Find(L"QQ"), -1) << asked[0].ToUtf8();
    EXPECT_NE(asked[1].Find(L"RR"), -1) << asked[1].ToUtf8();
    EXPECT_EQ(project.app().GetFeatureCodeDoc()->FindCode(L"QQ"), nullptr) << "not added";
    // The list loaded anew asks again.
    LoadCodes(project);
    store(L"100", L"QQ", 1);
    EXPECT_EQ(asked.size(), 3u);
    for (const wchar_t* id : {L"96", L"97", L"98", L"99", L"100"})
        EXPECT_NE(project.store()->FindPoint(id), nullptr) << CString(id).ToUtf8();
}

// A stored point (an imported one) whose description is no code of the
// list is edited and kept as it was: its description was not typed here,
// and nothing is asked. A description typed over it is asked about, and a
// new point's as ever.
TEST_F(EditPointDialog, AStoredPointsDescriptionLeftAsItWasIsNotOfferedAsANewCode)
{
    LoadCodes(project);
    ASSERT_EQ(project.store_point(L"501", 5612345.678, 512345.678, 244.92, L"NS"), 1);
    project.app().m_promptNewDesc = 1;
    std::vector<CString> asked;
    const auto edit = [&](const wchar_t* typed, int answers) {
        for (int i = 0; i < answers; ++i)
            project.session().on<CPrompt>([&](WindowDriver& p) {
                asked.push_back(p.text(IDC_PROMPT_MESSAGE));
                p.click(IDCANCEL);  // no, do not add it
            });
        Pnt stored;
        project.store()->FindPoint(L"501")->getPnt(&stored);
        ASSERT_NE(stored.key, 0);
        CDlgEditPnts dlg;
        EXPECT_EQ(run(dlg, stored, 0,
                      [&](WindowDriver& d) {
                          // The elevation corrected, as a surveyor edits.
                          d.type(CDlgEditPnts::IDC_EP_COORD2, L"245.02");
                          if (typed)
                              d.type(CDlgEditPnts::IDC_EP_DESC, typed);
                          d.click(IDOK);
                      }),
                  1);
        EXPECT_EQ(project.session().pending_handlers(), 0u);
    };
    edit(nullptr, 0);
    EXPECT_TRUE(asked.empty());
    Pnt kept;
    project.store()->FindPoint(L"501")->getPnt(&kept);
    EXPECT_DOUBLE_EQ(kept.elevation, 245.02);
    EXPECT_EQ(kept.GetDesc(), CString(L"NS"));
    edit(L"QQ", 1);
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_NE(asked[0].Find(L"QQ"), -1) << asked[0].ToUtf8();
}

// While the code list shows, a tap on Northing reaches Northing: the code
// typed stays, the list goes, and the Northing typed is the one stored.
static void TapCoordinatesWhileTheCodeListShows(ExchangeProject& project)
{
    project.app().m_promptNewDesc = 0;
    LoadCodes(project);
    Pnt pnt = MakePnt(L"91", 0.0, 0.0, 0.0);
    CDlgEditPnts dlg;
    constexpr int desc = CDlgEditPnts::IDC_EP_DESC, list = CDlgEditPnts::IDC_EP_CODE_LIST;
    project.session().on<CDlgEditPnts>([&](WindowDriver& d) {
        d.type(desc, L"T");
        ASSERT_TRUE(d.is_visible(list));
        EXPECT_EQ(d.text(desc), L"TREE");
        // Each field takes the tap (the driver fails a field the list covers).
        d.type(CDlgEditPnts::IDC_EP_COORD0, L"5100.25");
        EXPECT_EQ(d.focus_id(), CDlgEditPnts::IDC_EP_COORD0);
        d.type(CDlgEditPnts::IDC_EP_COORD1, L"2200.5");
        project.session().advance(CDlgEditPnts::kHideDelay);
        EXPECT_FALSE(d.is_visible(list));
        EXPECT_EQ(d.text(desc), L"TREE");
        d.click(IDOK);
    });
    ASSERT_EQ(dlg.EditPoint(&pnt, EDITPNT_ROLE_ENTERED | EDITPNT_KEEP_ID, nullptr, nullptr, CString()), 1);
    CgPoint* stored = project.store()->FindPoint(L"91");
    ASSERT_NE(stored, nullptr);
    EXPECT_EQ(pnt.GetDesc().ToUtf8(), "TREE");
    const double n = stored->getNorthing(), e = stored->getEasting();
    EXPECT_TRUE((n == 5100.25 && e == 2200.5) || (n == 2200.5 && e == 5100.25)) << n << " " << e;
}

TEST_F(EditPointDialog, ATapOnACoordinateWhileTheCodeListShowsTypesIntoIt)
{
    TapCoordinatesWhileTheCodeListShows(project);
}

TEST(LandscapeEditPointDialog, ATapOnACoordinateWhileTheCodeListShowsTypesIntoIt)
{
    ExchangeProject landscape("Site", std::string(), 640, 480);
    ASSERT_TRUE(landscape.opened);
    TapCoordinatesWhileTheCodeListShows(landscape);
}

TEST_F(EditPointDialog, TheAntennaHeightMovesTheOccupationOnce)
{
    CGPSConfig* config = CGPSConfig::GetManagerConfig();
    ASSERT_NE(config, nullptr) << "the program made no GNSS manager";
    config->GetActiveProfile().Antenna.Height = 1.8;
    G2DataStatistics stats;
    stats.antennaHeightKind = CGPSConfig::HeightMeasured;
    stats.firstCartesian[2] = 100.0;
    stats.position.height = 50.0;
    Pnt pnt = MakePnt(L"95", 10.0, 20.0, 100.0);
    CDlgEditPnts dlg;
    project.session().on<CDlgEditPnts>([&](WindowDriver& d) {
        EXPECT_TRUE(d.is_visible(CDlgEditPnts::IDC_EP_HEIGHT));
        EXPECT_EQ(d.text(CDlgEditPnts::IDC_EP_HEIGHT_LABEL), CLoadStr(29119));
        EXPECT_EQ(std::wcstod(d.text(CDlgEditPnts::IDC_EP_HEIGHT), nullptr), 1.8);
        d.type(CDlgEditPnts::IDC_EP_HEIGHT, L"2.000");
        d.click(CDlgEditPnts::IDC_EP_ID);
        EXPECT_NEAR(std::wcstod(d.text(CDlgEditPnts::IDC_EP_COORD2), nullptr), 99.8, 1e-6);
        // The same height again changes nothing.
        d.type(CDlgEditPnts::IDC_EP_HEIGHT, L"2.000");
        d.click(CDlgEditPnts::IDC_EP_ID);
        // One that does not read is refused and never replaces the
        // profile's antenna height.
        for (const wchar_t* typed : {L"2,5", L"1'55", L"abc"})
            kvtest::ExpectRefusedEveryWay(project.session(), d, CDlgEditPnts::IDC_EP_HEIGHT, typed,
                                          CDlgEditPnts::IDC_EP_ID, IDOK, [&] {
                                              EXPECT_DOUBLE_EQ(config->GetActiveProfile().Antenna.Height, 2.0);
                                              EXPECT_NEAR(stats.position.height, 49.8, 1e-9);
                                          });
        d.type(CDlgEditPnts::IDC_EP_HEIGHT, L"2.000");
        d.click(IDOK);
    });
    ASSERT_EQ(dlg.EditPoint(&pnt, EDITPNT_ROLE_MEASURED | EDITPNT_KEEP_ID | EDITPNT_NO_STORE, nullptr, &stats,
                            CString()),
              1);
    EXPECT_NEAR(pnt.elevation, 99.8, 1e-9);
    EXPECT_NEAR(stats.firstCartesian[2], 99.8, 1e-9);
    EXPECT_NEAR(stats.position.height, 49.8, 1e-9);
    EXPECT_DOUBLE_EQ(config->GetActiveProfile().Antenna.Height, 2.0);
}

// A control point is keyed from its published values: choosing the role
// in the advanced attributes leaves a new point's coordinates open to the
// keys, and only once stored is it protected. Roles whose coordinates come
// from an observation or a computation stay locked, new or stored; a null
// or user-entered role is open both ways.
TEST_F(EditPointDialog, WhoMayKeyTheCoordinatesOfEachRole)
{
    const struct {
        int role;
        bool keyedNew, keyedStored;
    } cases[] = {
        {0, true, true},  {1, false, false}, {2, false, false}, {3, false, false}, {4, false, false},
        {5, false, false}, {6, true, true},   {7, true, false},  {8, false, false},
    };
    const int field = CDlgEditPnts::IDC_EP_COORD0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.role);
        const CString text = project.app().GetPointRoleText(c.role);
        const CString name = CString(L"R") + CString(std::to_wstring(c.role).c_str());
        // A new keyed point given the role before its coordinates are typed.
        Pnt fresh = MakePnt(name, 10.0, 20.0, 30.0);
        CDlgEditPnts keyed;
        ASSERT_EQ(run(keyed, fresh, EDITPNT_ROLE_ENTERED | EDITPNT_KEEP_ID,
                      [&](WindowDriver& d) {
                          project.session().on<CPntEditAdvanced>([&](WindowDriver& a) {
                              a.choose(CPntEditAdvanced::IDC_PA_ROLE, text);
                              a.click(IDOK);
                          });
                          d.click(CDlgEditPnts::IDC_EP_ADVANCED);
                          d.type(field, L"1234.5");
                          EXPECT_EQ(d.text(field) == L"1234.5", c.keyedNew) << d.text(field).ToUtf8();
                          d.click(IDOK);
                      }),
                  1);
        CgPoint* stored = project.store()->FindPoint(name);
        ASSERT_NE(stored, nullptr);
        EXPECT_EQ(stored->getRole(), c.role);
        const bool took = std::fabs(stored->getNorthing() - 1234.5) < 1e-9 || std::fabs(stored->getEasting() - 1234.5) < 1e-9;
        EXPECT_EQ(took, c.keyedNew);

        // The same point opened again from the coordinate database.
        Pnt again;
        static_cast<CgPointKV*>(stored)->getPnt(&again);
        CDlgEditPnts edit;
        ASSERT_EQ(run(edit, again, 0,
                      [&](WindowDriver& d) {
                          d.type(field, L"4321.5");
                          EXPECT_EQ(d.text(field) == L"4321.5", c.keyedStored) << d.text(field).ToUtf8();
                          d.click(IDOK);
                      }),
                  1);
        stored = project.store()->FindPoint(name);
        ASSERT_NE(stored, nullptr);
        const bool changed = std::fabs(stored->getNorthing() - 4321.5) < 1e-9 || std::fabs(stored->getEasting() - 4321.5) < 1e-9;
        EXPECT_EQ(changed, c.keyedStored);
    }
}

using StorePointPicture = kvtest::PictureProject;

TEST_F(StorePointPicture, LooksRight)
{
    kv::screen::WindowSurfaces surfaces;
    Pnt pnt = MakePnt(L"17", 1234.567, 4321.123, 98.765, L"FENCE");
    CDlgEditPnts dlg;
    int looked = 0;
    project->app().m_promptNewDesc = 0;
    project->session().on<CDlgEditPnts>([&](WindowDriver& d) {
        project->session().pump();
        const kv::draw::OwnedImage picture = surfaces.capture(d.hwnd());
        ASSERT_FALSE(picture.view().empty());
        EXPECT_TRUE(kvtest::matches_reference(picture.view(),
                                              std::string(KV_TEST_DATA_DIR) + "/pictures/store_point.png"));
        ++looked;
        d.click(IDCANCEL);
    });
    dlg.EditPoint(&pnt, EDITPNT_ROLE_ENTERED | EDITPNT_KEEP_ID, nullptr, nullptr, CString());
    EXPECT_EQ(looked, 1);
}

// After a name of 32 characters ending in 9 no next name fits: the surveyor
// is told, and the name offered next is never the stored one cut to 32 (the
// name of another point, "...A1"). One character shorter, the next name is
// the 32 characters of the count going on.
TEST_F(EditPointDialog, NoNextNameIsMadeByCuttingOne)
{
    const CString full((std::wstring(31, L'A') + L"9").c_str());
    const CString shorter((std::wstring(30, L'A') + L"9").c_str());
    ASSERT_EQ(project.store_point((std::wstring(31, L'A') + L"1").c_str(), 1.0, 1.0, 1.0), 1);
    const struct {
        const CString& name;
        bool told;
        CString next;
    } cases[] = {{shorter, false, CString((std::wstring(30, L'A') + L"10").c_str())}, {full, true, CString()}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name.ToUtf8());
        Pnt pnt = MakePnt(c.name, 50.0, 60.0, 7.0);
        CDlgEditPnts dlg;
        CString told;
        ASSERT_EQ(run(dlg, pnt, EDITPNT_ROLE_ENTERED | EDITPNT_KEEP_ID,
                      [&](WindowDriver& d) {
                          if (c.told)
                              project.session().on<CPrompt>([&](WindowDriver& p) {
                                  told = p.text(IDC_PROMPT_MESSAGE);
                                  p.click(IDCANCEL);
                              });
                          d.click(IDOK);
                      }),
                  1);
        EXPECT_EQ(project.session().pending_handlers(), 0u);
        const CString offered = project.app().GetSetupManager()->GetNextPointId();
        EXPECT_LE(offered.GetLength(), 32);
        EXPECT_NE(offered, CString((std::wstring(31, L'A') + L"1").c_str()));
        if (!c.told) {
            EXPECT_EQ(offered, c.next);
            continue;
        }
        CString expected;
        expected.Format(CLoadStr(38193), c.name.GetString());
        EXPECT_EQ(told, expected);
    }
}
