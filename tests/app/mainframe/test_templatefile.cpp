// Point and figure templates: the file written byte for byte, read back by
// its line state machine, placed with a rotation and created in a job.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "ProjectFrame.h"
#include "app/figures/Figures.h"
#include "app/mainframe/TemplateFile.h"
#include "app/project/CgPointKV.h"
#include "app/rawdata/SvPnts.h"
#include "app/setup/SetupManager.h"
#include "compute/Pnt.h"
#include "ui/FigureDB.h"

namespace fs = std::filesystem;

namespace {

struct Scratch {
    Scratch()
    {
        char pattern[] = "/tmp/kvtplXXXXXX";
        dir = fs::path(mkdtemp(pattern));
    }
    ~Scratch()
    {
        std::error_code ignored;
        fs::remove_all(dir, ignored);
    }
    CString path(const char* name) const { return CString::FromUtf8((dir / name).string()); }
    std::string read(const char* name) const
    {
        std::ifstream in(dir / name, std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }
    void write(const char* name, const std::string& text) const
    {
        std::ofstream(dir / name, std::ios::binary) << text;
    }
    fs::path dir;
};

CgPointKV* point(const wchar_t* name, double n, double e, double z, const wchar_t* code = L"")
{
    auto* p = new CgPointKV(nullptr);
    p->setName(name);
    p->setNorthing(n);
    p->setEasting(e);
    p->setElevation(z);
    p->setCode(code);
    return p;
}

// A figure through the points, node types as given.
FigInfo* figure(std::initializer_list<std::pair<CgPoint*, int>> nodes)
{
    FigInfo* fig = CFigures::NewFigInfo();
    SegmentPnt* last = nullptr;
    for (auto [p, type] : nodes) {
        Pnt pnt;
        p->getPnt(&pnt);
        last = CFigures::NewNode(fig, &pnt, type, last);
        if (!fig->first)
            fig->first = last;
    }
    return fig;
}

std::vector<int> node_types(const FigInfo* fig)
{
    std::vector<int> types;
    for (const SegmentPnt* n = fig ? fig->first : nullptr; n; n = n->next)
        types.push_back(n->type);
    return types;
}

const FigInfo* first_figure(const CTemplateFile& t)
{
    for (const TemplateSelect& item : t.GetItems())
        if (item.kind == 1)
            return item.figure;
    return nullptr;
}

const char* kTwoPointsOneLine =
    "Points_Start\n"
    "  Point,P1,100.0000,200.0000,10.0000,FENCE\n"
    "  Point,P2,100.0000,201.0000,-99999999.0000,\n"
    "Points_End\n"
    "\n"
    "Figures_Start\n"
    "  Figure_Start\n"
    "    Node,P1,Tangent\n"
    "    Node,P2,Tangent\n"
    "  Figure_End\n"
    "Figures_End\n"
    "\n";

}  // namespace

TEST(TemplateFile, WritesTheFileLineForLineAndReadsTheFirstPointAsReference)
{
    Scratch scratch;
    std::unique_ptr<CgPointKV> p1(point(L"P1", 100, 200, 10, L"FENCE")), p2(point(L"P2", 100, 201, UNSET_VALUE));
    FigInfo* line = figure({{p1.get(), 0}, {p2.get(), 0}});
    {
        CTemplateFile saving(0);
        saving.AddPoint(p1.get(), p1.get(), 0);
        saving.AddPoint(p1.get(), p1.get(), 0);  // the same point once only
        saving.AddPoint(p2.get(), p2.get(), 0);
        saving.AddFigure(line);
        saving.AddFigure(line);
        EXPECT_EQ(saving.GetCount(), 3);
        EXPECT_EQ(saving.HasPoint(p2.get()), 1);
        EXPECT_EQ(saving.HasFigure(line), 1);
        ASSERT_EQ(saving.Write(scratch.path("a.tpl")), 1);
    }
    // The job's own figure is not the template's to free.
    CFigures::FreeFigure(line);
    EXPECT_EQ(scratch.read("a.tpl"), kTwoPointsOneLine);
    EXPECT_FALSE(fs::exists(scratch.dir / "a.tpl.tmp"));

    CTemplateFile opened(1);
    ASSERT_EQ(opened.Read(scratch.path("a.tpl")), 1);
    ASSERT_EQ(opened.GetCount(), 3);
    const auto& items = opened.GetItems();
    EXPECT_EQ(items[0].reference, 1);
    EXPECT_EQ(items[1].reference, 0);
    EXPECT_EQ(items[0].source->getCode(), L"FENCE");
    EXPECT_NE(items[0].placed, items[0].source);
    EXPECT_FALSE(items[1].source->hasValue_Elevation());
    EXPECT_EQ(node_types(first_figure(opened)), (std::vector<int>{0, 0}));
    double n = 0, e = 0, z = 0;
    ASSERT_EQ(opened.GetReferenceCoords(n, e, z), 1);
    EXPECT_DOUBLE_EQ(e, 200.0);
    EXPECT_EQ(opened.Write(scratch.path("b.tpl")), 1);
    EXPECT_EQ(scratch.read("b.tpl"), kTwoPointsOneLine);
}

TEST(TemplateFile, PlacingTranslatesAndTurnsClockwiseAboutTheReferencePoint)
{
    Scratch scratch;
    scratch.write("a.tpl", std::string("Points_Start\n"
                                       "  Point,R,100.0000,200.0000,10.0000,\n"
                                       "  Point,E1,100.0000,201.0000,12.0000,\n"
                                       "  Point,NZ,101.0000,200.0000,-99999999.0000,\n"
                                       "Points_End\n\nFigures_Start\n  Figure_Start\n"
                                       "    Node,R,Tangent\n    Node,E1,Tangent\n  Figure_End\nFigures_End\n"));
    CTemplateFile t(1);
    ASSERT_EQ(t.Read(scratch.path("a.tpl")), 1);
    std::unique_ptr<CgPointKV> target(point(L"T", 500, 600, 50));
    struct Case {
        double rotation;
        double n1, e1;  // where E1 lands
        double nz, ez;  // where NZ lands
    };
    // Worked by hand: E1 lies 1 east of R, NZ 1 north; turning clockwise by
    // 90 degrees takes east to south and north to east.
    for (const Case& c : {Case{0, 500, 601, 501, 600}, Case{90, 499, 600, 500, 601}, Case{180, 500, 599, 499, 600}}) {
        SCOPED_TRACE(c.rotation);
        t.Place(target.get(), c.rotation);
        CgPoint* r = t.FindPlacedPoint(L"R");
        CgPoint* e1 = t.FindPlacedPoint(L"E1");
        CgPoint* nz = t.FindPlacedPoint(L"NZ");
        ASSERT_TRUE(r && e1 && nz);
        EXPECT_NEAR(r->getNorthing(), 500, 1e-9);
        EXPECT_NEAR(r->getEasting(), 600, 1e-9);
        EXPECT_NEAR(e1->getNorthing(), c.n1, 1e-9);
        EXPECT_NEAR(e1->getEasting(), c.e1, 1e-9);
        EXPECT_NEAR(nz->getNorthing(), c.nz, 1e-9);
        EXPECT_NEAR(nz->getEasting(), c.ez, 1e-9);
        // Heights are shifted by the target's height over the reference,
        // and an unset height stays unset.
        EXPECT_NEAR(r->getElevation(), 50, 1e-9);
        EXPECT_NEAR(e1->getElevation(), 52, 1e-9);
        EXPECT_FALSE(nz->hasValue_Elevation());
        // The figure follows its points and keeps the template's names.
        const SegmentPnt* second = first_figure(t)->first->next;
        EXPECT_EQ(second->pnt.GetIdTxt(), L"E1");
        EXPECT_NEAR(second->pnt.northing, c.n1, 1e-9);
        EXPECT_NEAR(second->pnt.easting, c.e1, 1e-9);
    }
    // A marker that matches no point leaves no reference: placing changes
    // nothing.
    t.Place(target.get(), 0);
    t.SetReferenceByMarker(12345);
    double n = 0, e = 0, z = 0;
    EXPECT_EQ(t.GetReferenceCoords(n, e, z), 0);
    t.Place(target.get(), 90);
    EXPECT_NEAR(t.FindPlacedPoint(L"E1")->getEasting(), 601, 1e-9);
}

TEST(TemplateFile, ArcCentreNodesReadBackAsTheArcTheyWere)
{
    Scratch scratch;
    // A quarter circle about the origin from north to east, and the arc
    // from east to north, each as the smaller and the larger arc.
    std::unique_ptr<CgPointKV> north(point(L"N", 10, 0, 0)), east(point(L"E", 0, 10, 0)),
        centre(point(L"C", 0, 0, 0));
    for (int type : {1, 2}) {
        for (bool flip : {false, true}) {
            SCOPED_TRACE(testing::Message() << "type " << type << " flip " << flip);
            CgPoint* a = flip ? east.get() : north.get();
            CgPoint* b = flip ? north.get() : east.get();
            FigInfo* arc = figure({{a, 0}, {centre.get(), type}, {b, 0}});
            {
                CTemplateFile saving(0);
                for (CgPoint* p : {a, static_cast<CgPoint*>(centre.get()), b})
                    saving.AddPoint(p, p, 0);
                saving.AddFigure(arc);
                ASSERT_EQ(saving.Write(scratch.path("arc.tpl")), 1);
            }
            CFigures::FreeFigure(arc);
            const std::string text = scratch.read("arc.tpl");
            // North to east about the origin turns clockwise as the smaller arc.
            const bool ccw = (type == 2) != flip;
            EXPECT_NE(text.find(ccw ? "Node,C,Arc-CCW" : "Node,C,Arc-CW\n"), std::string::npos) << text;
            CTemplateFile opened(1);
            ASSERT_EQ(opened.Read(scratch.path("arc.tpl")), 1);
            EXPECT_EQ(node_types(first_figure(opened)), (std::vector<int>{0, type, 0}));
        }
    }
}

TEST(TemplateFile, ReadingSkipsWhatItCannotUseAndNeverFails)
{
    Scratch scratch;
    const std::string longName(400, 'x');
    scratch.write("odd.tpl", "  Point,OUT,1,2,3,\r\n"  // outside the points section
                             "Points_Start\r\n"
                             "  Point,{A},1.5,2.5,3.5,{CODE,X}\r\n"
                             "  Point,B,,2,3,\r\n"  // empty field: missing
                             "  Point,C,1,2\r\n"
                             "  Point," + longName + ",1,2,3,\r\n"
                             "  Point,D,abc,2,3,\r\n"
                             "Points_End\r\n"
                             "Figures_Start\r\n"
                             "  Figure_Start\r\n"
                             "    Node,A,Tangent\r\n"
                             "    Node,NOPE,Tangent\r\n"
                             "    Node,D,Whatever\r\n"
                             "    Node,D\r\n"
                             "  Figure_End\r\n"
                             "  Figure_Start\r\n"
                             "    Node,A,Spline\r\n");  // no end: kept all the same
    CTemplateFile t(1);
    ASSERT_EQ(t.Read(scratch.path("odd.tpl")), 1);
    EXPECT_EQ(t.FindPlacedPoint(L"OUT"), nullptr);
    EXPECT_EQ(t.FindPlacedPoint(L"B"), nullptr);
    EXPECT_EQ(t.FindPlacedPoint(L"C"), nullptr);
    CgPoint* a = t.FindPlacedPoint(L"A");
    ASSERT_NE(a, nullptr);
    EXPECT_DOUBLE_EQ(a->getNorthing(), 1.5);
    EXPECT_EQ(a->getCode(), L"{CODE");  // a comma between braces still separates
    ASSERT_NE(t.FindPlacedPoint(L"D"), nullptr);
    EXPECT_DOUBLE_EQ(t.FindPlacedPoint(L"D")->getNorthing(), 0.0);
    std::vector<std::vector<int>> figures;
    for (const TemplateSelect& item : t.GetItems())
        if (item.kind == 1)
            figures.push_back(node_types(item.figure));
    // The unknown word keeps the type of the node before it.
    EXPECT_EQ(figures, (std::vector<std::vector<int>>{{0, 0}, {6}}));

    EXPECT_EQ(t.Read(scratch.path("missing.tpl")), 0);
    EXPECT_EQ(t.GetCount(), 0);

    CString field;
    struct FieldCase {
        const wchar_t* line;
        int index;
        int ok;
        const wchar_t* text;
    };
    for (const FieldCase& c : {FieldCase{L"", 0, 0, L""}, FieldCase{L"a,b", 2, 0, L""}, FieldCase{L"a,,c", 1, 0, L""},
                               FieldCase{L"a,{b},c", 1, 1, L"b"}, FieldCase{L"a,b,c", 2, 1, L"c"},
                               FieldCase{L"  Node,x", 0, 1, L"  Node"}}) {
        SCOPED_TRACE(testing::Message() << CString(c.line).ToUtf8() << " " << c.index);
        field = L"";
        EXPECT_EQ(CTemplateFile::GetField(c.line, c.index, field), c.ok);
        if (c.ok) {
            EXPECT_EQ(field, c.text);
        }
    }
}

TEST(TemplateFile, NamesThatWouldReadBackShiftedAreRefused)
{
    Scratch scratch;
    scratch.write("good.tpl", kTwoPointsOneLine);
    for (const auto& [name, code] : {std::pair{L"A,1", L""}, std::pair{L"A", L"CURB\nX"}, std::pair{L"A", L"X,Y"}}) {
        std::unique_ptr<CgPointKV> p(point(name, 1, 2, 3, code));
        CTemplateFile saving(0);
        saving.AddPoint(p.get(), p.get(), 0);
        EXPECT_EQ(saving.Write(scratch.path("good.tpl")), 0);
        EXPECT_FALSE(saving.GetRefusedName().IsEmpty());
        EXPECT_EQ(scratch.read("good.tpl"), kTwoPointsOneLine);
    }
}

namespace {

struct TemplateJobTest : kvtest::ProjectFrameTest {};

}  // namespace

TEST_F(TemplateJobTest, CreatingStoresTheNewPointsAndTiesTheReferenceToTheTarget)
{
    Scratch scratch;
    scratch.write("a.tpl", "Points_Start\n"
                           "  Point,R,100.0000,200.0000,10.0000,\n"
                           "  Point,E1,100.0000,201.0000,12.0000,CORNER\n"
                           "  Point,N1,101.0000,200.0000,12.0000,\n"
                           "Points_End\n\nFigures_Start\n  Figure_Start\n"
                           "    Node,N1,Tangent\n    Node,R,Tangent\n    Node,E1,Tangent\n"
                           "  Figure_End\nFigures_End\n\n");
    ASSERT_EQ(project.store_point(L"T", 500, 600, 50), 1);
    ASSERT_EQ(project.store_point(L"7", 1, 1, 1), 1);  // the next identifier is taken
    CSetupManager* setup = app().GetSetupManager();
    ASSERT_NE(setup, nullptr);
    setup->SetNextPointId(L"7");
    CFigures* figures = app().GetFigures();
    ASSERT_NE(figures, nullptr);
    const int figuresBefore = figures->GetFigureCount();

    CgPointKV* target = project.store()->FindPoint(L"T");
    ASSERT_NE(target, nullptr);
    CTemplateFile t(1);
    ASSERT_EQ(t.Read(scratch.path("a.tpl")), 1);
    t.Place(target, 90);
    EXPECT_EQ(t.CreateInJob(target), 2);

    CgPointKV* e1 = project.store()->FindPoint(L"8");
    CgPointKV* n1 = project.store()->FindPoint(L"9");
    ASSERT_TRUE(e1 && n1);
    EXPECT_NEAR(e1->getNorthing(), 499, 1e-6);
    EXPECT_NEAR(e1->getEasting(), 600, 1e-6);
    EXPECT_NEAR(e1->getElevation(), 52, 1e-6);
    EXPECT_EQ(e1->getCode(), L"CORNER");
    EXPECT_NEAR(n1->getEasting(), 601, 1e-6);
    EXPECT_EQ(setup->GetNextPointId(), L"10");
    EXPECT_EQ(project.store()->FindPoint(L"R"), nullptr);
    EXPECT_EQ(t.FindPlacedPoint(L"E1")->getName(), L"8");

    ASSERT_EQ(figures->GetFigureCount(), figuresBefore + 1);
    std::vector<CString> ids;
    for (const SegmentPnt* n = figures->GetFirstFigure()->first; n; n = n->next)
        ids.push_back(n->pnt.GetIdTxt());
    EXPECT_EQ(ids, (std::vector<CString>{L"9", L"T", L"8"}));
}
