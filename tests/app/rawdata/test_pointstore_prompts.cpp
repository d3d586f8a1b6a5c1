// The point store's commands that ask the surveyor: undoing the last stored
// points, deleting the occupied station or the backsight point, and storing
// drawing vertices where a stored point lies already.
#include <filesystem>
#include <optional>

#include "../core/StartedApp.h"
#include "RawLogTesting.h"
#include "../../nvtools/support/TempDir.h"
#include "app/coordsys/LTParamDlg.h"
#include "app/figures/Figures.h"
#include "app/figures/PtLookup.h"
#include "app/mainframe/MainFrame.h"
#include "app/mainframe/Prompt.h"
#include "app/project/CCgPointDBKV.h"
#include "app/project/CgPointKV.h"
#include "app/project/CgPointsKV.h"
#include "app/project/LXDocKV.h"
#include "app/rawdata/SvPnts.h"
#include "app/rawdata/TDSRaw.h"
#include "app/setup/SetupManager.h"
#include "app/tsui/T2DialogBar.h"
#include "compute/Pnt.h"
#include "kits/CGridCtrl.h"
#include "ui/CLoadStr.h"

using kv::ui::test::WindowDriver;

namespace {

CString W(const std::string& s) { return CString::FromUtf8(s); }

struct PointStorePrompts : ::testing::Test {
    PointStorePrompts() : run(folder)
    {
        MSG m;
        while (::PeekMessage(&m, nullptr, 0, 0, PM_REMOVE)) {
        }
        auto* group = new CgPointsKV(&TheLXDoc());
        store.SetPoints(group);
        EXPECT_EQ(group->OpenDatabase(W(dir.file("Job1.dbf"))), 1);
        run.app->GetRawFile()->SetFileName(W(dir.file("Job1.raw")));
        CSvPnts::ResetVertexQuestion();
    }
    ~PointStorePrompts() override
    {
        if (CSetupManager* setup = run.app->GetSetupManager())
            setup->GetOrientate()->Clear();
        run.app->GetRawFile()->SetFileName(CString());
    }
    void TearDown() override { EXPECT_EQ(run.session.pending_handlers(), 0u); }

    void Store(const CString& name, double n, double e, double z, const wchar_t* desc = L"")
    {
        Pnt p;
        p.SetIdTxt(name);
        p.northing = n;
        p.easting = e;
        p.elevation = z;
        p.SetDesc(desc);
        ASSERT_EQ(store.StorePoint(&p, 1, 0, 0, 0, 0, 1, 0, 0, 1), 1);
    }
    void app_alpha(int on) { run.app->m_alphaNumericIds = on; }
    void answer(int button, CString* shown = nullptr)
    {
        run.session.on<CPrompt>([button, shown](WindowDriver& d) {
            if (shown)
                *shown = d.text(IDC_PROMPT_MESSAGE).IsEmpty() ? d.text(IDC_PROMPT_LONG_MESSAGE)
                                                              : d.text(IDC_PROMPT_MESSAGE);
            d.click(button);
        });
    }

    kvtest::ProgramFolder folder;
    kvtest::StartedApp run;
    TempDir dir;
    CSvPnts store;
};

TEST_F(PointStorePrompts, UndoDeletesTheLastTenStoredPointsOneByOne)
{
    for (int i = 1; i <= 11; ++i)
        Store(CString(std::to_wstring(i).c_str()), i, i, 0.0);

    // No: nothing changes.
    CString asked;
    answer(IDCANCEL, &asked);
    store.UndoLastPoint();
    CString expected;
    expected.Format(CLoadStr(25091), L"11");
    EXPECT_EQ(asked, expected);
    EXPECT_NE(store.FindPoint(L"11"), nullptr);

    for (int i = 11; i >= 2; --i) {
        answer(IDOK);
        store.UndoLastPoint();
        EXPECT_EQ(store.FindPoint(CString(std::to_wstring(i).c_str())), nullptr) << i;
    }
    EXPECT_EQ(store.GetPointCount(), 1);
    // The eleventh command finds nothing left to undo.
    answer(IDCANCEL, &asked);
    store.UndoLastPoint();
    EXPECT_EQ(asked, CString(CLoadStr(25089)));
    EXPECT_NE(store.FindPoint(L"1"), nullptr);

    // Each store wrote its store record, each undo its delete record.
    const std::string log = TempDir::read(dir.file("Job1.raw"));
    EXPECT_EQ(log.rfind("SP,PN1,", 0), 0u);
    EXPECT_EQ(log.find("DP,PN"), log.find("DP,PN11\n"));
    EXPECT_LT(log.find("SP,PN11,"), log.find("DP,PN11\n"));
    EXPECT_NE(log.find("DP,PN2\n"), std::string::npos);
    EXPECT_EQ(log.find("DP,PN1\n"), std::string::npos);
}

TEST_F(PointStorePrompts, UndoOfAPointDeletedMeanwhileOnlyDropsTheName)
{
    Store(L"A", 1.0, 1.0, 0.0);
    Store(L"B", 2.0, 2.0, 0.0);
    ASSERT_EQ(store.DeletePoint(store.FindPoint(L"B"), 0), 1);
    const std::string before = TempDir::read(dir.file("Job1.raw"));
    answer(IDOK);
    store.UndoLastPoint();
    EXPECT_EQ(TempDir::read(dir.file("Job1.raw")), before) << "the undo wrote a record";
    EXPECT_EQ(store.GetRecentName(0), CString(L"A"));
    EXPECT_NE(store.FindPoint(L"A"), nullptr);
}

TEST_F(PointStorePrompts, UndoOfAnOverwriteBringsTheEarlierValuesBack)
{
    Store(L"P", 1.0, 2.0, 3.0, L"FENCE");
    Store(L"P", 10.0, 20.0, 30.0, L"POST");
    answer(IDOK);
    store.UndoLastPoint();
    CgPointKV* p = store.FindPoint(L"P");
    ASSERT_NE(p, nullptr);
    EXPECT_DOUBLE_EQ(p->getNorthing(), 1.0);
    EXPECT_DOUBLE_EQ(p->getElevation(), 3.0);
    EXPECT_EQ(p->getCode(), CString(L"FENCE"));
    // Each store logged once: the two the surveyor made and the undo's.
    EXPECT_EQ(TempDir::read(dir.file("Job1.raw")), "SP,PNP,N 1.0000,E 2.0000,EL3.0000,--FENCE\n"
                                                   "SP,PNP,N 10.0000,E 20.0000,EL30.0000,--POST\n"
                                                   "SP,PNP,N 1.0000,E 2.0000,EL3.0000,--FENCE\n");
    // The store that made it is undone next: the point goes.
    answer(IDOK);
    store.UndoLastPoint();
    EXPECT_EQ(store.FindPoint(L"P"), nullptr);
    EXPECT_NE(TempDir::read(dir.file("Job1.raw")).find("DP,PNP\n"), std::string::npos);
}

TEST_F(PointStorePrompts, TransformSelectedPointsAppliesTheLocalisationAndLogsEach)
{
    Store(L"1", 100.0, 200.0, 10.0);
    Store(L"2", 110.0, 210.0, 11.0);
    Store(L"3", 120.0, 220.0, 12.0);
    CLTParamDlg* localisation = run.app->GetLTParamDlg();
    ASSERT_NE(localisation, nullptr);
    localisation->ResetParameters();
    localisation->GetParameters()->transN = 5.0;
    localisation->GetParameters()->transE = -2.0;
    CGridCtrl grid;
    store.GetPoints()->AttachGrid(&grid, 0);
    ASSERT_EQ(grid.GetRowCount(), 4);
    // Rows 1 and 3 (names 1 and 3) picked one by one.
    for (int row : {1, 3})
        for (int col = 0; col < grid.GetColumnCount(); ++col)
            grid.SetItemState(row, col, GVIS_SELECTED);
    ASSERT_TRUE(grid.IsCellSelected(1, 1));
    ASSERT_FALSE(grid.IsCellSelected(2, 1));
    CString shown;
    answer(IDCANCEL, &shown);
    EXPECT_EQ(store.TransformSelectedPoints(&grid), 2);
    CString expected;
    expected.Format(CLoadStr(25104), 2);
    EXPECT_EQ(shown, expected);
    EXPECT_DOUBLE_EQ(store.FindPoint(L"1")->getNorthing(), 105.0);
    EXPECT_DOUBLE_EQ(store.FindPoint(L"1")->getEasting(), 198.0);
    EXPECT_DOUBLE_EQ(store.FindPoint(L"2")->getNorthing(), 110.0);
    EXPECT_DOUBLE_EQ(store.FindPoint(L"3")->getNorthing(), 125.0);
    const std::string log = TempDir::read(dir.file("Job1.raw"));
    EXPECT_EQ(log, "SP,PN1,N 100.0000,E 200.0000,EL10.0000,--\n"
                   "SP,PN2,N 110.0000,E 210.0000,EL11.0000,--\n"
                   "SP,PN3,N 120.0000,E 220.0000,EL12.0000,--\n"
                   "--" + CString(CLoadStr(25102)).ToUtf8() + "\n" +
                       "AP,PN1,N 105.0000,E 198.0000,EL10.0000,--\n"
                       "AP,PN3,N 125.0000,E 218.0000,EL12.0000,--\n");
    localisation->ResetParameters();
}

// Every store writes the point's record itself, once and before the table
// holds the point: the plain store-point record, or what the tool storing
// it writes instead (the innermost writer counts); nothing for a store that
// is refused or changes no value a record carries; and a store the table
// refuses after its record is taken back in the log.
TEST_F(PointStorePrompts, EachStoreWritesItsRecordOnceAheadOfTheTable)
{
    CCgPointDBKV* table = store.GetPoints()->GetTable();
    ASSERT_NE(table, nullptr);
    auto log = [this] { return TempDir::read(dir.file("Job1.raw")); };
    const auto field = rawlog_test::Field;

    // Plain: the store-point record, written while the table lacks the point.
    bool tableHeldItFirst = true;
    {
        const CSvPnts::LogAs watch(&store, [&](const Pnt& stored) {
            tableHeldItFirst = table->RecFind(stored.GetIdTxt()) != 0;
            run.app->GetRawFile()->WriteStorePoint(stored);
        });
        Pnt a = field(L"A", 5302000.125, 3521000.375, 312.5, L"TOPO");
        ASSERT_EQ(store.StorePoint(&a, 1, 0, 0, 0, 0, 1, 0, 0, 1), 1);
    }
    EXPECT_FALSE(tableHeldItFirst);
    EXPECT_EQ(log(), "SP,PNA,N 5302000.1250,E 3521000.3750,EL312.5000,--TOPO\n");

    const struct {
        const char* what;
        const wchar_t* name;
        double north;
        int overwrite;
        int writer;  // 0 none, 1 a note in front, 2 nested: the inner one not logged
        int result;
        std::string added;
    } cases[] = {
        {"the same values again", L"A", 5302000.125, 1, 0, 1, ""},
        {"a taken name without overwrite", L"A", 5302010.0, 0, 0, 0, ""},
        {"moved", L"A", 5302010.0, 1, 0, 1, "SP,PNA,N 5302010.0000,E 3521000.3750,EL312.5000,--TOPO\n"},
        {"a tool's records", L"B", 5302020.0, 1, 1, 1,
         "--by tool\nSP,PNB,N 5302020.0000,E 3521000.3750,EL312.5000,--TOPO\n"},
        {"the log's own record read back", L"C", 5302030.0, 1, 2, 1, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string before = log();
        CTDSRaw* raw = run.app->GetRawFile();
        std::optional<CSvPnts::LogAs> outer, inner;
        if (c.writer >= 1)
            outer.emplace(&store, [raw](const Pnt& stored) {
                raw->WriteNote(L"by tool");
                raw->WriteStorePoint(stored);
            });
        if (c.writer == 2)
            inner.emplace(&store, CSvPnts::NotLogged);
        Pnt p = field(c.name, c.north, 3521000.375, 312.5, L"TOPO");
        EXPECT_EQ(store.StorePoint(&p, c.overwrite, 0, 0, 0, 0, 1, 0, 0, 1), c.result);
        inner.reset();
        outer.reset();
        EXPECT_EQ(log().substr(before.size()), c.added);
    }

    // A description wider than the table's field reaches the log as the
    // table holds it.
    const CString wide(L"0123456789012345678901234567890123456789");
    ASSERT_GT(wide.GetLength(), CCgPointDB::kCodeWidth);
    std::string before = log();
    Pnt w = field(L"W", 5302040.0, 3521000.375, 312.5, wide);
    ASSERT_EQ(store.StorePoint(&w, 1, 0, 0, 0, 0, 1, 0, 0, 1), 1);
    EXPECT_EQ(store.FindPoint(L"W")->getCode(), wide.Left(CCgPointDB::kCodeWidth));
    EXPECT_EQ(log().substr(before.size()), "SP,PNW,N 5302040.0000,E 3521000.3750,EL312.5000,--" +
                                               wide.Left(CCgPointDB::kCodeWidth).ToUtf8() + "\n");

    // A record the table holds and the point group does not know: the
    // table refuses the new point after its record went to the log, and the
    // log takes it back.
    {
        CgPointKV record(store.GetPoints());
        Pnt held = field(L"T", 5302050.0, 3521000.375, 312.5, L"");
        record.setName(L"T");
        record.Init(&held, 1);
        ASSERT_TRUE(table->RecAdd(&record));
    }
    ASSERT_EQ(store.FindPoint(L"T"), nullptr);
    before = log();
    Pnt t = field(L"T", 5302060.0, 3521000.375, 312.5, L"");
    EXPECT_EQ(store.StorePoint(&t, 1, 0, 0, 0, 0, 1, 0, 0, 1), 0);
    EXPECT_EQ(log().substr(before.size()), "SP,PNT,N 5302060.0000,E 3521000.3750,EL312.5000,--\nDP,PNT\n");
}

TEST_F(PointStorePrompts, DeletingTheStationAsksAndClearsTheSetup)
{
    Store(L"STN", 100.0, 100.0, 10.0, L"CP");
    Store(L"BS", 200.0, 100.0, 10.0);
    Store(L"X", 150.0, 150.0, 10.0);
    COrientate* o = run.app->GetSetupManager()->GetOrientate();
    o->stationPoint = store.FindPoint(L"STN");
    o->backsightPoint = store.FindPoint(L"BS");

    // Any other point goes without a question.
    ASSERT_EQ(store.DeletePoint(store.FindPoint(L"X"), 1), 1);

    CString asked;
    answer(IDCANCEL, &asked);
    EXPECT_EQ(store.DeletePoint(store.FindPoint(L"STN"), 1), 0);
    CString expected;
    expected.Format(CLoadStr(15302), L"STN", L"CP");
    EXPECT_EQ(asked, expected);
    ASSERT_NE(store.FindPoint(L"STN"), nullptr);
    EXPECT_EQ(o->stationPoint, store.FindPoint(L"STN"));

    answer(IDOK, &asked);
    ASSERT_EQ(store.DeletePoint(store.FindPoint(L"BS"), 1), 1);
    expected.Format(CLoadStr(15303), L"BS");
    EXPECT_EQ(asked, expected);
    EXPECT_EQ(store.FindPoint(L"BS"), nullptr);
    // The setup no longer points at deleted points.
    EXPECT_EQ(o->stationPoint, nullptr);
    EXPECT_EQ(o->backsightPoint, nullptr);
    if (auto* frame = dynamic_cast<CMainFrame*>(run.app->m_pMainWnd)) {
        if (CT2DialogBar* bar = frame->GetT2DialogBar()) {
            EXPECT_EQ(bar->GetCurrentMode(), 36);
        }
    }
}

TEST_F(PointStorePrompts, CoincidentVertexIsAskedOncePerRun)
{
    Store(L"1", 10.0, 20.0, 30.0);
    Pnt vertex;
    vertex.northing = 10.0;
    vertex.easting = 20.0;
    vertex.elevation = 30.00005;

    // No: a new point is stored at the vertex, never over the stored one.
    answer(IDCANCEL);
    ASSERT_EQ(store.StoreVertexPoint(&vertex, L"corner"), 1);
    EXPECT_EQ(CSvPnts::GetVertexAskFlag(), 0);
    EXPECT_EQ(store.GetPointCount(), 2);
    EXPECT_DOUBLE_EQ(store.FindPoint(L"1")->getElevation(), 30.0);
    CgPointKV* stored = store.FindPoint(vertex.GetIdTxt());
    ASSERT_NE(stored, nullptr);
    EXPECT_NE(vertex.GetIdTxt(), CString(L"1"));
    EXPECT_EQ(stored->getNote(), CString(L"corner"));

    // Later coincident vertices are not asked about again in this run.
    Pnt again = vertex;
    again.key = 0;
    ASSERT_EQ(store.StoreVertexPoint(&again, nullptr), 1);
    EXPECT_EQ(store.GetPointCount(), 3);

    // Yes: stored points at vertices are used as they are.
    CSvPnts::ResetVertexQuestion();
    answer(IDOK);
    Pnt used = vertex;
    used.key = 0;
    ASSERT_EQ(store.StoreVertexPoint(&used, nullptr), 1);
    ASSERT_EQ(store.StoreVertexPoint(&used, nullptr), 1);
    EXPECT_EQ(store.GetPointCount(), 3);
    EXPECT_NE(store.IdLookup(used.key), nullptr);
}

TEST_F(PointStorePrompts, KeptPointErrorIsShownOnEveryRequest)
{
    app_alpha(0);
    EXPECT_EQ(store.ValidatePointName(L"12A"), 0);
    ptlookup_keepError(&store);
    EXPECT_NE(ptlookup_keptText(0).Find(CString(CLoadStr(15095))), -1);
    EXPECT_NE(ptlookup_keptText(1).Find(L"\"12A\""), -1);
    // Kept: the store itself has nothing pending any more, and the texts
    // stay for the next request.
    CString message, detail, third;
    EXPECT_EQ(store.GetErrorText(message, detail, third), 0);
    ptlookup_keepError(&store);
    EXPECT_NE(ptlookup_keptText(1).Find(L"\"12A\""), -1);
    app_alpha(1);
}

// A text the table's code page cannot keep is refused at every store and
// told: through the point store (checked once, ahead of its raw record), and
// straight into the table while a store checked just before stands for
// another point, or for the same point whose text changed after its store.
TEST_F(PointStorePrompts, TextsTheTableCannotKeepAreRefusedOnEveryPath)
{
    CgPointsKV* group = store.GetPoints();
    CCgPointDBKV* table = group->GetTable();
    const CString unstorable(L"\u4E00");
    CgPointKV kept(group);
    kept.setName(L"K1");
    kept.setNorthing(1.0);
    kept.setEasting(2.0);
    CgPointKV refused(group);
    refused.setName(L"R" + unstorable);
    refused.setNorthing(3.0);
    refused.setEasting(4.0);
    {
        const CCgPointDBKV::Fitted fitted(table, &kept);
        CString shown;
        answer(IDCANCEL, &shown);
        EXPECT_EQ(table->RecAdd(&refused), 0);
        EXPECT_EQ(table->DBLastError(), CCgPointDBKV::kErrTextNotStorable);
        EXPECT_NE(shown.Find(refused.getName()), -1) << shown.ToUtf8();
        EXPECT_EQ(table->RecAdd(&kept), 1);
        kept.setCode(L"C" + unstorable);
        ASSERT_EQ(table->RecFind(L"K1"), 1);
        answer(IDCANCEL);
        EXPECT_EQ(table->RecUpdate(&kept, 1), 0);
        EXPECT_EQ(table->DBLastError(), CCgPointDBKV::kErrTextNotStorable);
    }
    EXPECT_EQ(table->RecFind(refused.getName()), 0);

    const std::string log = TempDir::read(dir.file("Job1.raw"));
    Pnt p;
    p.SetIdTxt(L"P" + unstorable);
    p.northing = 5.0;
    p.easting = 6.0;
    p.elevation = 7.0;
    answer(IDCANCEL);
    EXPECT_EQ(store.StorePoint(&p, 1, 0, 0, 0, 0, 1, 0, 0, 1), 0);
    EXPECT_EQ(store.FindPoint(p.idTxt), nullptr);
    EXPECT_EQ(TempDir::read(dir.file("Job1.raw")), log) << "a refused point reached the log";
}

}  // namespace
