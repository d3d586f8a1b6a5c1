// A LandXML file as a background layer: listed with its four groups, one at
// a time, and the unit question whose refusal takes out only what the read
// brought.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <tuple>
#include <vector>

#include "../core/ExchangeProject.h"
#include "app/core/SurveyUtility.h"
#include "app/mainframe/Prompt.h"
#include "app/mapview/BackGndMgrDlg.h"
#include "app/project/AlignmentCollectionsKV.h"
#include "app/project/AlignmentKV.h"
#include "app/project/LXDocKV.h"
#include "app/project/CgPointsKV.h"
#include "app/project/ChainKV.h"
#include "app/project/GradeModelKV.h"
#include "app/project/ParcelsKV.h"
#include "app/project/PointCollectionsKV.h"
#include "app/project/SourceDataKV.h"
#include "app/project/SurfacesKV.h"
#include "app/mainframe/FileBrowse.h"
#include "nvsurface/nvsurface.h"
#include "ui/CLoadStr.h"
#include "TestMaterial.h"

using kvtest::ExchangeProject;
using kvtest::W;
namespace fs = std::filesystem;

namespace {

std::string Job(const char* group, const char* alignment)
{
    return std::string("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                       "<LandXML xmlns=\"http://www.landxml.org/schema/LandXML-1.2\" version=\"1.2\">\n"
                       " <Units><Metric areaUnit=\"squareMeter\" linearUnit=\"meter\" volumeUnit=\"cubicMeter\" "
                       "angularUnit=\"decimal degrees\" directionUnit=\"decimal degrees\"/></Units>\n"
                       " <Alignments name=\"") +
           group + "\">\n  <Alignment name=\"" + alignment +
           "\" length=\"100\" staStart=\"0\">\n   <CoordGeom>\n"
           "    <Line><Start>1000 2000</Start><End>1100 2000</End></Line>\n"
           "   </CoordGeom>\n  </Alignment>\n </Alignments>\n</LandXML>\n";
}

// A small surface for a job file, on one 10 m square.
std::string SurfaceOf(const char* name)
{
    return std::string("<Surfaces><Surface name=\"") + name +
           "\"><Definition surfType=\"TIN\"><Pnts><P id=\"1\">1000 2000 10</P><P id=\"2\">1000 2010 10</P>"
           "<P id=\"3\">1010 2010 11</P><P id=\"4\">1010 2000 11</P></Pnts><Faces><F>1 2 3</F><F>1 3 4</F>"
           "</Faces></Definition></Surface></Surfaces>\n";
}

std::string WithSurface(std::string job, const char* surface)
{
    job.insert(job.rfind("</LandXML>"), SurfaceOf(surface));
    return job;
}

SurfaceKV* FileSurface(const wchar_t* name)
{
    Surfaces* set = nullptr;
    SurfaceKV* surface = nullptr;
    if (TheLXDoc().surfaces().Lookup(L"LandXML Surfaces", set))
        if (auto* kv = dynamic_cast<SurfacesKV*>(set))
            kv->surfaces().Lookup(name, surface);
    return surface;
}

struct BackgroundLandXml : ::testing::Test {
    ExchangeProject project;
    void SetUp() override { ASSERT_TRUE(project.opened); }
    CString Write(const char* name, const std::string& text)
    {
        const fs::path file = project.dir / name;
        kvtest::write_bytes(file, text);
        return W(file);
    }
    bool HasAlignment(const wchar_t* group, const wchar_t* name)
    {
        Alignments* g = nullptr;
        AlignmentKV* a = nullptr;
        return TheLXDoc().alignments().Lookup(group, g) && g && g->alignment().Lookup(name, a) && a;
    }
};

}  // namespace

TEST_F(BackgroundLandXml, ListedWithItsGroupsOneAtATime)
{
    CBackGndMgrDlg manager;
    manager.AddLandXmlFile(Write("design.xml", Job("Design", "CL")), L"Chains,Parcels", 0, 0);
    EXPECT_TRUE(HasAlignment(L"Design", L"CL"));
    std::vector<CString> groups;
    std::vector<int> shown;
    for (const auto& r : manager.Layers()) {
        if (r->kind == CBackGndMgrDlg::LayerKindLandXmlGroup) {
            groups.push_back(r->label);
            shown.push_back(r->visible);
        }
    }
    const std::vector<CString> expected = {L"Points", L"Chains", L"Alignments", L"Parcels"};
    EXPECT_EQ(groups, expected);
    EXPECT_EQ(shown, (std::vector<int>{1, 0, 1, 0}));
    EXPECT_EQ(manager.GetLandXmlFile(), Write("design.xml", Job("Design", "CL")));
    EXPECT_FALSE(TheLXDoc().parcels().isVisible());

    CString message;
    project.session().on<CPrompt>([&](kv::ui::test::WindowDriver& p) {
        message = p.text(IDC_PROMPT_MESSAGE);
        p.click(IDCANCEL);
    });
    manager.AddLandXmlFile(Write("other.xml", Job("Other", "X")), CString(), 0, 0);
    EXPECT_EQ(message, CString(CLoadStr(15010)));
    EXPECT_FALSE(HasAlignment(L"Other", L"X"));
}

TEST_F(BackgroundLandXml, DecliningTheUnitQuestionKeepsTheAlignmentsThatWereThere)
{
    CBackGndMgrDlg first;
    first.AddLandXmlFile(Write("old.xml", WithSurface(Job("Old", "A1"), "Old TIN")), CString(), 0, 0);
    ASSERT_TRUE(HasAlignment(L"Old", L"A1"));
    ASSERT_NE(FileSurface(L"Old TIN"), nullptr);

    CSurveyUtility* units = project.app().GetSurveyUtility();
    const int before = units->GetLengthUnit(0);
    units->SetLengthUnit(0, UNIT_US_FOOT);
    CString question, title;
    project.session().on<CPrompt>([&](kv::ui::test::WindowDriver& p) {
        question = p.text(IDC_PROMPT_MESSAGE);
        if (auto* box = dynamic_cast<CXGDialog*>(p.wnd()))
            title = box->GetTitle();
        p.click(IDCANCEL);
    });
    CBackGndMgrDlg second;
    second.AddLandXmlFile(Write("new.xml", WithSurface(Job("New", "B1"), "New TIN")), CString(), 0, 0);
    units->SetLengthUnit(0, before);
    EXPECT_EQ(project.session().pending_handlers(), 0u);
    EXPECT_NE(question.Find(L"Units do not match!"), -1) << question.ToUtf8();
    EXPECT_EQ(title, CXGDialog::GetAppTitle());
    EXPECT_TRUE(HasAlignment(L"Old", L"A1"));
    EXPECT_FALSE(HasAlignment(L"New", L"B1"));
    EXPECT_TRUE(second.GetLandXmlFile().IsEmpty());
    // Nothing of the declined file stays, its surface neither in the job nor
    // in the surface library; the surface that was there stays.
    EXPECT_EQ(FileSurface(L"New TIN"), nullptr);
    EXPECT_EQ(dmGetSurfaceKind(L"NewTIN"), dmSurfaceNone);
    EXPECT_NE(FileSurface(L"Old TIN"), nullptr);
    EXPECT_EQ(dmGetSurfaceKind(L"OldTIN"), dmSurfaceXML);
}

// A basin surveyed in US survey feet read into a metre project: nothing of
// a LandXML file is converted as it is read, so it is not read at all, and
// the notice says why; read on, its 7 581 m2 would be 81 600 "m2".
TEST_F(BackgroundLandXml, AFileInOtherUnitsIsRefusedAndTheNoticeSaysNothingIsConverted)
{
    std::string feet = WithSurface(Job("Basin", "Inlet"), "Basin");
    const std::string metric = "<Metric areaUnit=\"squareMeter\" linearUnit=\"meter\" volumeUnit=\"cubicMeter\" "
                               "angularUnit=\"decimal degrees\" directionUnit=\"decimal degrees\"/>";
    feet.replace(feet.find(metric), metric.size(),
                 "<Imperial areaUnit=\"squareFoot\" linearUnit=\"USSurveyFoot\" volumeUnit=\"cubicFeet\" "
                 "angularUnit=\"decimal degrees\" directionUnit=\"decimal degrees\"/>");
    CSurveyUtility* units = project.app().GetSurveyUtility();
    const int before = units->GetLengthUnit(0);
    units->SetLengthUnit(0, UNIT_METRE);
    CString told;
    project.session().on<CPrompt>([&](kv::ui::test::WindowDriver& p) {
        told = p.text(IDC_PROMPT_MESSAGE) + p.text(IDC_PROMPT_LONG_MESSAGE);
        p.click(IDCANCEL);
    });
    CBackGndMgrDlg manager;
    manager.AddLandXmlFile(Write("basin.xml", feet), CString(), 0, 1);
    units->SetLengthUnit(0, before);
    EXPECT_EQ(project.session().pending_handlers(), 0u);
    EXPECT_NE(told.Find(L"Nothing in a LandXML file is converted"), -1) << told.ToUtf8();
    EXPECT_NE(told.Find(L"The file is not read"), -1) << told.ToUtf8();
    EXPECT_FALSE(HasAlignment(L"Basin", L"Inlet"));
    EXPECT_EQ(FileSurface(L"Basin"), nullptr);
    EXPECT_EQ(dmGetSurfaceKind(L"Basin"), dmSurfaceNone);
    EXPECT_TRUE(manager.GetLandXmlFile().IsEmpty());
}

// The international foot and the US survey foot are two units, 2 ppm apart
// (20 ft at a northing of 10 million): a file in one is never read into a
// project in the other, and the refusal names both. A file that names no
// unit is read in the project's, and says which.
TEST_F(BackgroundLandXml, FeetOfTheOtherKindAreRefusedAndAFileWithoutUnitsIsTold)
{
    auto withUnits = [](const std::string& units, const std::string& alignment) {
        std::string job = Job("Road", alignment.c_str());
        const std::string metric = " <Units><Metric areaUnit=\"squareMeter\" linearUnit=\"meter\" volumeUnit=\"cubicMeter\" "
                                   "angularUnit=\"decimal degrees\" directionUnit=\"decimal degrees\"/></Units>\n";
        job.replace(job.find(metric), metric.size(), units);
        return job;
    };
    auto imperial = [](const char* foot) {
        return std::string(" <Units><Imperial areaUnit=\"squareFoot\" linearUnit=\"") + foot +
               "\" volumeUnit=\"cubicFeet\" angularUnit=\"decimal degrees\" directionUnit=\"decimal degrees\"/>"
               "</Units>\n";
    };
    const struct {
        const char* what;
        int project;
        std::string units;
        bool read;
        std::vector<const wchar_t*> told;  // what the notice must name
    } cases[] = {
        {"international feet into US survey feet", UNIT_US_FOOT, imperial("foot"), false, {L"Units do not match!", L"Feet", L"US Survey Feet"}},
        {"US survey feet into international feet", UNIT_FOOT, imperial("USSurveyFoot"), false, {L"Units do not match!", L"US Survey Feet", L"Feet"}},
        {"international feet into international feet", UNIT_FOOT, imperial("foot"), true, {}},
        {"US survey feet into US survey feet", UNIT_US_FOOT, imperial("USSurveyFoot"), true, {}},
        {"no units in a US survey foot project", UNIT_US_FOOT, "", true, {L"names no units", L"US Survey Feet"}},
        {"no units in a metre project", UNIT_METRE, "", true, {L"names no units", L"Meters"}},
    };
    CSurveyUtility* units = project.app().GetSurveyUtility();
    const int before = units->GetLengthUnit(0);
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        units->SetLengthUnit(0, c.project);
        CString told;
        if (!c.told.empty())
            project.session().on<CPrompt>([&](kv::ui::test::WindowDriver& p) {
                told = p.text(IDC_PROMPT_MESSAGE) + p.text(IDC_PROMPT_LONG_MESSAGE);
                p.click(IDCANCEL);
            });
        CBackGndMgrDlg manager;
        const std::string alignment = "CL" + std::to_string(++n);
        manager.AddLandXmlFile(Write((alignment + ".xml").c_str(), withUnits(c.units, alignment)), CString(), 0, 0);
        EXPECT_EQ(project.session().pending_handlers(), 0u);
        EXPECT_EQ(HasAlignment(L"Road", CString::FromUtf8(alignment).GetString()), c.read);
        for (const wchar_t* word : c.told)
            EXPECT_NE(told.Find(word), -1) << told.ToUtf8() << " / " << CString(word).ToUtf8();
    }
    units->SetLengthUnit(0, before);
}

// Each kind of element a file brings, in a container of its own and into
// one the job already held: a file whose units the surveyor turns down
// leaves none of them, nor its coordinate system or unit set; everything
// the job held before stays.
TEST_F(BackgroundLandXml, DecliningTheUnitQuestionLeavesNothingOfTheFile)
{
    auto file = [](const char* coordinateSystem, const std::string& body) {
        return std::string("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                           "<LandXML xmlns=\"http://www.landxml.org/schema/LandXML-1.2\" version=\"1.2\">\n"
                           " <Units><Metric areaUnit=\"squareMeter\" linearUnit=\"meter\" volumeUnit=\"cubicMeter\" "
                           "angularUnit=\"decimal degrees\" directionUnit=\"decimal degrees\"/></Units>\n"
                           " <CoordinateSystem name=\"") +
               coordinateSystem + "\"/>\n" + body + "</LandXML>\n";
    };
    auto line = [](double n, double e) {
        char text[160];
        std::snprintf(text, sizeof text, "<CoordGeom><Line><Start>%.3f %.3f</Start><End>%.3f %.3f</End></Line>"
                                         "</CoordGeom>", n, e, n + 20.0, e);
        return std::string(text);
    };
    LXDocKV& doc = TheLXDoc();
    auto parcel = [&doc](const wchar_t* set, const wchar_t* name) {
        ParcelsKV* held = nullptr;
        ParcelKV* one = nullptr;
        return doc.parcels().Lookup(set, held) && held && held->parcels().Lookup(name, one) && one;
    };
    auto planFeature = [&doc](const wchar_t* set, const wchar_t* name) {
        PlanFeaturesKV* held = nullptr;
        PlanFeatureKV* one = nullptr;
        return doc.planFeatures().Lookup(set, held) && held && held->planFeatures().Lookup(name, one) && one;
    };
    auto pointGroup = [&doc](const wchar_t* name) {
        CgPointsKV* held = nullptr;
        return doc.cgPoints().Lookup(name, held) && held;
    };
    auto gradeModel = [&doc](const wchar_t* name) {
        for (POSITION pos = doc.gradeModels().GetHeadPosition(); pos;)
            if (doc.gradeModels().GetNext(pos)->getName() == name)
                return true;
        return false;
    };
    const struct {
        const char* kind;
        std::string before, declined;  // what the job held; what the file brings
        std::function<bool()> held, brought;
    } kinds[] = {
        {"a point group", "<CgPoints name=\"Control\"><CgPoint name=\"1\">5431000 612000 100</CgPoint></CgPoints>",
         "<CgPoints name=\"Design pts\"><CgPoint name=\"D1\">5431010 612010 101</CgPoint></CgPoints>",
         [&] { return pointGroup(L"Control") && doc.FindPoint(L"1"); },
         [&] { return pointGroup(L"Design pts") || doc.FindPoint(L"D1"); }},
        {"a parcel, in a set of its own and in the job's",
         "<Parcels name=\"Lots\"><Parcel name=\"Lot 1\">" + line(5431000, 612000) + "</Parcel></Parcels>",
         "<Parcels name=\"Lots\"><Parcel name=\"Lot 2\">" + line(5431100, 612000) +
             "</Parcel></Parcels><Parcels name=\"Blocks\"><Parcel name=\"Block A\">" + line(5431200, 612000) +
             "</Parcel></Parcels>",
         [&] { return parcel(L"Lots", L"Lot 1"); },
         [&] { return parcel(L"Lots", L"Lot 2") || parcel(L"Blocks", L"Block A"); }},
        {"a plan feature, in a set of its own and in the job's",
         "<PlanFeatures name=\"Site\"><PlanFeature name=\"Fence\">" + line(5431000, 612100) +
             "</PlanFeature></PlanFeatures>",
         "<PlanFeatures name=\"Site\"><PlanFeature name=\"Wall\">" + line(5431100, 612100) +
             "</PlanFeature></PlanFeatures><PlanFeatures name=\"Survey\"><PlanFeature name=\"Kerb\">" +
             line(5431200, 612100) + "</PlanFeature></PlanFeatures>",
         [&] { return planFeature(L"Site", L"Fence"); },
         [&] { return planFeature(L"Site", L"Wall") || planFeature(L"Survey", L"Kerb"); }},
        {"an alignment, in a group of its own and in the job's",
         "<Alignments name=\"Old\"><Alignment name=\"A1\" length=\"20\" staStart=\"0\">" + line(5431000, 612200) +
             "</Alignment></Alignments>",
         "<Alignments name=\"Old\"><Alignment name=\"A2\" length=\"20\" staStart=\"0\">" + line(5431100, 612200) +
             "</Alignment></Alignments><Alignments name=\"New\"><Alignment name=\"B1\" length=\"20\" staStart=\"0\">" +
             line(5431200, 612200) + "</Alignment></Alignments>",
         [&] { return HasAlignment(L"Old", L"A1"); },
         [&] { return HasAlignment(L"Old", L"A2") || HasAlignment(L"New", L"B1") || doc.alignments().GetCount() != 1; }},
        {"a surface", SurfaceOf("Old TIN"), SurfaceOf("New TIN"),
         [&] { return FileSurface(L"Old TIN") && dmGetSurfaceKind(L"OldTIN") == dmSurfaceXML; },
         [&] { return FileSurface(L"New TIN") || dmGetSurfaceKind(L"NewTIN") != dmSurfaceNone; }},
        {"a grade model", "<GradeModel name=\"GM old\"/>", "<GradeModel name=\"GM new\"/>",
         [&] { return gradeModel(L"GM old"); }, [&] { return gradeModel(L"GM new"); }},
    };
    std::string before, declined;
    for (const auto& k : kinds) {
        before += k.before + "\n";
        declined += k.declined + "\n";
    }
    CBackGndMgrDlg first;
    first.AddLandXmlFile(Write("old.xml", file("ETRS89 / UTM zone 32N", before)), CString(), 0, 0);
    for (const auto& k : kinds) {
        SCOPED_TRACE(k.kind);
        ASSERT_TRUE(k.held());
        ASSERT_FALSE(k.brought());
    }
    const int unitElements = doc.units().GetCount();

    CSurveyUtility* units = project.app().GetSurveyUtility();
    const int lengthUnit = units->GetLengthUnit(0);
    units->SetLengthUnit(0, UNIT_US_FOOT);
    CString question;
    project.session().on<CPrompt>([&](kv::ui::test::WindowDriver& p) {
        question = p.text(IDC_PROMPT_MESSAGE);
        p.click(IDCANCEL);
    });
    CBackGndMgrDlg second;
    second.AddLandXmlFile(Write("new.xml", file("NAD83 / Idaho West (ftUS)", declined)), CString(), 0, 0);
    units->SetLengthUnit(0, lengthUnit);
    ASSERT_NE(question.Find(L"Units do not match!"), -1) << question.ToUtf8();
    for (const auto& k : kinds) {
        SCOPED_TRACE(k.kind);
        EXPECT_TRUE(k.held());
        EXPECT_FALSE(k.brought());
    }
    EXPECT_EQ(doc.units().GetCount(), unitElements);
    ASSERT_TRUE(doc.HasFileCoordinateSystem());
    ASSERT_EQ(doc.FileCoordinateSystem().size(), 1u);
    EXPECT_EQ(doc.FileCoordinateSystem()[0].second, "ETRS89 / UTM zone 32N");
    EXPECT_TRUE(second.GetLandXmlFile().IsEmpty());
}

// A job file written by another program, saved to another file: the new
// file keeps what the first had (the surface with its invisible face and
// its void, the coordinate system, the units as they were, the curve's
// given sizes), it is schema-valid, the job's layer is the new file, and
// read again its surface is what the first file's was.
TEST_F(BackgroundLandXml, AJobSavedToAnotherFileKeepsWhatItsFileHad)
{
    const std::string foreign =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
        "<LandXML xmlns=\"http://www.landxml.org/schema/LandXML-1.2\" date=\"2024-05-02\" time=\"10:00:00\" "
        "version=\"1.2\">\n"
        " <Units><Metric areaUnit=\"squareMeter\" linearUnit=\"meter\" volumeUnit=\"cubicMeter\" "
        "temperatureUnit=\"celsius\" pressureUnit=\"milliBars\" angularUnit=\"decimal degrees\" "
        "directionUnit=\"decimal degrees\"/></Units>\n"
        " <CoordinateSystem name=\"ETRS89 / UTM zone 32N\" epsgCode=\"25832\" horizontalDatum=\"ETRS89\"/>\n"
        " <Application name=\"Other Office\" manufacturer=\"Elsewhere\"/>\n"
        " <Alignments name=\"Roads\">\n  <Alignment name=\"Banksia Way\" length=\"88.0081\" staStart=\"0\">\n"
        "   <CoordGeom><Curve rot=\"ccw\" radius=\"300.0000\" length=\"88.0081\" delta=\"16.808300\" "
        "chord=\"87.6928\" tangent=\"44.3223\">"
        "<Start>5430000.0000 612000.0000</Start><Center>5430000.0000 612300.0000</Center>"
        "<End>5429913.2489 612012.8167</End></Curve></CoordGeom>\n"
        "  </Alignment>\n </Alignments>\n"
        " <Surfaces><Surface name=\"Yard\"><SourceData><Boundaries><Boundary bndType=\"void\" edgeTrim=\"true\" "
        "name=\"Shed\"><PntList2D>5430002 612002 5430002 612004 5430004 612004 5430004 612002</PntList2D></Boundary>"
        "</Boundaries></SourceData><Definition surfType=\"TIN\"><Pnts>"
        "<P id=\"1\">5430000 612000 100</P><P id=\"2\">5430000 612010 100</P><P id=\"3\">5430010 612010 101</P>"
        "<P id=\"4\">5430010 612000 101</P><P id=\"5\">5430020 612000 102</P></Pnts>"
        "<Faces><F>1 2 3</F><F>1 3 4</F><F i=\"1\">4 3 5</F></Faces></Definition></Surface></Surfaces>\n"
        "</LandXML>\n";
    // The program's own layer manager, which the job's writer asks for its file.
    CBackGndMgrDlg& manager = *project.app().GetBackGndMgrDlg();
    manager.AddLandXmlFile(Write("office.xml", foreign), CString(), 0, 0);
    ASSERT_NE(FileSurface(L"Yard"), nullptr);

    const fs::path elsewhere = project.dir / "elsewhere.xml";
    int asked = 0;
    project.session().on<CPrompt>([&](kv::ui::test::WindowDriver& p) {
        ++asked;
        p.click(IDOK);  // yes: to another file
    });
    project.session().on<CFileBrowseKV>([&](kv::ui::test::WindowDriver& b) {
        b.type(IDC_FB_NAME, L"elsewhere.xml");
        b.click(IDOK);
    });
    ASSERT_EQ(TheLXDoc().ExportLandXML(CString(), 1, 0, 0, 1, 1, 1), 1);
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(project.session().pending_handlers(), 0u);
    EXPECT_EQ(manager.GetLandXmlFile(), W(elsewhere));

    const std::string written = kvtest::read_bytes(elsewhere);
    for (const char* kept :
         {"<CoordinateSystem name=\"ETRS89 / UTM zone 32N\" epsgCode=\"25832\" horizontalDatum=\"ETRS89\">",
          "areaUnit=\"squareMeter\"", "pressureUnit=\"milliBars\"", "radius=\"300.00000000\"",
          "length=\"88.00810000\"", "chord=\"87.69280000\"", "tangent=\"44.32230000\"", "delta=\"16.80830000",
          "<Surface name=\"Yard\">", "<Boundary bndType=\"void\" edgeTrim=\"true\" name=\"Shed\">",
          "<F>1 2 3</F>", "<F i=\"1\">4 3 5</F>"})
        EXPECT_NE(written.find(kept), std::string::npos) << kept << "\n" << written;
    const fs::path schema = kvtest::Material("landxml/schemas/LandXML-1.2.xsd");
    if (fs::exists(schema) && std::system("xmllint --version > /dev/null 2>&1") == 0) {
        const std::string command = "xmllint --noout --schema '" + schema.string() + "' '" + elsewhere.string() +
                                    "' > /dev/null 2>&1";
        EXPECT_EQ(std::system(command.c_str()), 0) << written;
    } else {
        kvtest::UncheckedWithout("schema", "the LandXML 1.2 schema (" + schema.string() +
                                               ") or xmllint is absent: the written file is not validated");
    }

    // Read again as a new layer: the same surface, with no ground in the
    // shed or on the invisible face.
    TheLXDoc().ResetCollections();
    CBackGndMgrDlg reopened;
    reopened.AddLandXmlFile(W(elsewhere), CString(), 0, 0);
    SurfaceKV* yard = FileSurface(L"Yard");
    ASSERT_NE(yard, nullptr);
    yard->setFacesVisible();
    ASSERT_EQ(yard->RefreshTin(1, nullptr), 1);
    double z = 0;
    EXPECT_EQ(dmGetZ(yard->getNameChar(), 612003, 5430003, &z), 0) << "in the shed";
    EXPECT_EQ(dmGetZ(yard->getNameChar(), 612005, 5430015, &z), 0) << "on the invisible face";
    ASSERT_EQ(dmGetZ(yard->getNameChar(), 612008, 5430005, &z), 1);
    EXPECT_NEAR(z, 100.5, 1e-9);
}

// The break lines a surface's file gives in its source data are the file's
// as much as its faces: saved to another file they are written as read,
// read back they are the same chains, and reading the file again for the
// surface's points does not add them a second time.
TEST_F(BackgroundLandXml, BreakLinesOfASurfaceSurviveASaveToAnotherFile)
{
    const std::string foreign =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
        "<LandXML xmlns=\"http://www.landxml.org/schema/LandXML-1.2\" version=\"1.2\">\n"
        " <Units><Metric areaUnit=\"squareMeter\" linearUnit=\"meter\" volumeUnit=\"cubicMeter\" "
        "temperatureUnit=\"celsius\" pressureUnit=\"milliBars\" angularUnit=\"decimal degrees\" "
        "directionUnit=\"decimal degrees\"/></Units>\n"
        " <Application name=\"Other Office\" manufacturer=\"Elsewhere\"/>\n"
        " <CgPoints name=\"Design\"><CgPoint name=\"K1\">5430000 612000 100</CgPoint>"
        "<CgPoint name=\"K2\">5430010 612010 101</CgPoint><CgPoint name=\"D\xc3\xbc" "1\">5430000 612010 100</CgPoint>"
        "<CgPoint name=\"D\xc3\xbc" "2\">5430010 612000 101</CgPoint></CgPoints>\n"
        " <Surfaces><Surface name=\"Yard\"><SourceData>"
        "<Boundaries><Boundary bndType=\"outer\" edgeTrim=\"true\" name=\"Fence\"><PntList2D>5430000 612000 "
        "5430000 612010 5430010 612010 5430010 612000</PntList2D></Boundary></Boundaries>"
        "<Chain name=\"Kerb\" desc=\"back of kerb\">K1 K2</Chain><Chain name=\"Ditch\">D\xc3\xbc" "1 D\xc3\xbc" "2 K2</Chain>"
        "</SourceData><Definition surfType=\"TIN\"><Pnts>"
        "<P id=\"1\">5430000 612000 100</P><P id=\"2\">5430000 612010 100</P><P id=\"3\">5430010 612010 101</P>"
        "<P id=\"4\">5430010 612000 101</P></Pnts><Faces><F>1 2 3</F><F>1 3 4</F></Faces></Definition>"
        "</Surface></Surfaces>\n</LandXML>\n";
    using Chains = std::vector<std::pair<CString, std::vector<CString>>>;
    const Chains read = {{L"Kerb", {L"K1", L"K2"}}, {L"Ditch", {L"D\u00fc1", L"D\u00fc2", L"K2"}}};
    auto chainsOf = [](const wchar_t* surface) {
        Chains out;
        Object* held = nullptr;
        auto* data = TheLXDoc().Figures().Lookup(surface, held) ? dynamic_cast<SourceDataKV*>(held) : nullptr;
        if (!data)
            return out;
        for (POSITION pos = data->BreakLines().GetStartPosition(); pos;) {
            CString name;
            ChainKV* chain = nullptr;
            data->BreakLines().GetNextAssoc(pos, name, chain);
            std::vector<CString> names;
            for (POSITION at = chain->getList().GetHeadPosition(); at;)
                names.push_back(chain->getList().GetNext(at));
            out.emplace_back(chain->getName(), names);
        }
        return out;
    };
    CBackGndMgrDlg& manager = *project.app().GetBackGndMgrDlg();
    manager.AddLandXmlFile(Write("office.xml", foreign), CString(), 0, 0);
    ASSERT_NE(FileSurface(L"Yard"), nullptr);
    ASSERT_EQ(chainsOf(L"Yard"), read);

    // The surface built, its points then dropped: the save reads them from
    // the file again.
    SurfaceKV* yard = FileSurface(L"Yard");
    yard->setFacesVisible();
    ASSERT_EQ(yard->RefreshTin(1, nullptr), 1);
    yard->CacheUnload();

    const fs::path elsewhere = project.dir / "elsewhere.xml";
    project.session().on<CPrompt>([](kv::ui::test::WindowDriver& p) { p.click(IDOK); });  // to another file
    project.session().on<CFileBrowseKV>([](kv::ui::test::WindowDriver& b) {
        b.type(IDC_FB_NAME, L"elsewhere.xml");
        b.click(IDOK);
    });
    ASSERT_EQ(TheLXDoc().ExportLandXML(CString(), 1, 0, 0, 1, 1, 1), 1);
    EXPECT_EQ(project.session().pending_handlers(), 0u);
    EXPECT_EQ(chainsOf(L"Yard"), read);
    const std::string written = kvtest::read_bytes(elsewhere);
    EXPECT_NE(written.find("<Boundary bndType=\"outer\" edgeTrim=\"true\" name=\"Fence\">"), std::string::npos)
        << written;
    const fs::path schema = kvtest::Material("landxml/schemas/LandXML-1.2.xsd");
    if (fs::exists(schema) && std::system("xmllint --version > /dev/null 2>&1") == 0) {
        const std::string command = "xmllint --noout --schema '" + schema.string() + "' '" + elsewhere.string() +
                                    "' > /dev/null 2>&1";
        EXPECT_EQ(std::system(command.c_str()), 0) << written;
    } else {
        kvtest::UncheckedWithout("schema", "the LandXML 1.2 schema (" + schema.string() +
                                               ") or xmllint is absent: the written file is not validated");
    }

    // Read back as a new layer: the same chains, in the same order.
    TheLXDoc().ResetCollections();
    EXPECT_TRUE(chainsOf(L"Yard").empty());
    CBackGndMgrDlg reopened;
    reopened.AddLandXmlFile(W(elsewhere), CString(), 0, 0);
    ASSERT_NE(FileSurface(L"Yard"), nullptr);
    EXPECT_EQ(chainsOf(L"Yard"), read);
    Object* held = nullptr;
    ASSERT_TRUE(TheLXDoc().Figures().Lookup(L"Yard", held));
    ChainKV* kerb = nullptr;
    ASSERT_TRUE(dynamic_cast<SourceDataKV*>(held)->BreakLines().Lookup(L"Kerb", kerb));
    EXPECT_EQ(kerb->getDesc(), CString(L"back of kerb"));
}

// A road file the surveyor brings in tells of its station equations, each by
// the stations read on either side of it; the same file read again as the
// project opens, and a road without equations, say nothing.
TEST_F(BackgroundLandXml, StationEquationsAreToldWhenARoadIsBroughtIn)
{
    std::string job = Job("Roads", "CL");
    job.insert(job.find("  </Alignment>"), "   <StaEquation staAhead=\"150\" staBack=\"40\" staInternal=\"40\"/>\n"
                                           "   <StaEquation staAhead=\"165\" staBack=\"170\" staInternal=\"60\"/>\n");
    const CString file = Write("roads.xml", job);
    CString message;
    project.session().on<CPrompt>([&](kv::ui::test::WindowDriver& p) {
        message = p.text(IDC_PROMPT_MESSAGE);
        p.click(IDCANCEL);
    });
    {
        CBackGndMgrDlg manager;
        manager.AddLandXmlFile(file, CString(), 0, 1);
    }
    EXPECT_EQ(project.session().pending_handlers(), 0u);
    EXPECT_EQ(message.Find(L"Road CL has station equations"), 0) << message.ToUtf8();
    // A line per equation: 40 back = 150 ahead, 170 back = 165 ahead; the
    // second goes back, and a line under it names the stations it gives
    // twice and how each side is entered.
    std::vector<CString> lines;
    for (int at = 0, next = 0; at >= 0; at = next < 0 ? -1 : next + 2) {
        next = message.Find(L"\r\n", at);
        lines.push_back(next < 0 ? message.Mid(at) : message.Mid(at, next - at));
    }
    ASSERT_EQ(lines.size(), 4u) << message.ToUtf8();
    const auto station = [&](double value) {
        CString text;
        CSurveyUtility::DistanceOptions options;
        options.mode = 1;
        project.app().GetSurveyUtility()->FormatDistance(text, value, options);
        return text;
    };
    for (const auto& [line, back, ahead] : {std::tuple{1, 40.0, 150.0}, std::tuple{2, 170.0, 165.0}})
        EXPECT_EQ(lines[line], station(back) + L" back = " + station(ahead) + L" ahead");
    EXPECT_EQ(lines[3], L"    Stations " + station(165.0) + L" to " + station(170.0) +
                            L" exist twice: back of this equation (entered as " + station(165.0) +
                            L"B) and ahead of it (" + station(165.0) + L"A).");

    // Read again as the project opens: the roads are known, nothing is said
    // (an unanswered box would fail the test).
    TheLXDoc().alignments().DeleteAll();
    CBackGndMgrDlg reopened;
    reopened.AddLandXmlFile(file, CString(), 0, 0);
    EXPECT_TRUE(HasAlignment(L"Roads", L"CL"));
    CBackGndMgrDlg plain;
    TheLXDoc().alignments().DeleteAll();
    plain.AddLandXmlFile(Write("plain.xml", Job("Plain", "P")), CString(), 0, 1);
    EXPECT_TRUE(HasAlignment(L"Plain", L"P"));
}

// An equation past which the stations run down says so in its line.
TEST_F(BackgroundLandXml, ADecreasingEquationIsToldWithItsDirection)
{
    std::string job = Job("Roads", "CL");
    job.insert(job.find("  </Alignment>"),
               "   <StaEquation staAhead=\"60\" staBack=\"60\" staInternal=\"60\" staIncrement=\"decreasing\"/>\n");
    const CString file = Write("down.xml", job);
    CString message;
    project.session().on<CPrompt>([&](kv::ui::test::WindowDriver& p) {
        message = p.text(IDC_PROMPT_MESSAGE);
        p.click(IDCANCEL);
    });
    {
        CBackGndMgrDlg manager;
        manager.AddLandXmlFile(file, CString(), 0, 1);
    }
    CString station;
    CSurveyUtility::DistanceOptions options;
    options.mode = 1;
    project.app().GetSurveyUtility()->FormatDistance(station, 60.0, options);
    EXPECT_NE(message.Find(L"\r\n" + station + L" back = " + station + L" ahead, stations decreasing ahead of it"), -1)
        << message.ToUtf8();
    EXPECT_EQ(message.Find(L"exist twice"), -1) << message.ToUtf8();
}

// A file that cannot be read is told: the reader says what it found, and the
// manager's own box, under the product's name, says that nothing was loaded;
// no layer is left behind.
TEST_F(BackgroundLandXml, AFileThatCannotBeReadIsToldUnderTheProductName)
{
    const struct {
        const char* name;
        std::string text;
    } files[] = {
        {"cut.xml", Job("Cut", "C1").substr(0, 300)},
        {"notxml.xml", "Point 1, 1000.0, 2000.0\n"},
        {"empty.xml", ""},
    };
    for (const auto& f : files) {
        SCOPED_TRACE(f.name);
        std::vector<CString> titles, messages;
        const int boxes = 2;  // the reader's, then the manager's
        for (int i = 0; i < boxes; ++i)
            project.session().on<CPrompt>([&](kv::ui::test::WindowDriver& p) {
                messages.push_back(p.text(IDC_PROMPT_MESSAGE));
                auto* box = dynamic_cast<CXGDialog*>(p.wnd());
                titles.push_back(box ? box->GetTitle() : CString());
                p.click(IDCANCEL);
            });
        CBackGndMgrDlg manager;
        manager.AddLandXmlFile(Write(f.name, f.text), CString(), 0, 0);
        EXPECT_EQ(project.session().pending_handlers(), 0u);
        ASSERT_EQ(messages.size(), static_cast<size_t>(boxes));
        for (const CString& title : titles)
            EXPECT_FALSE(title.IsEmpty());
        EXPECT_EQ(messages.back(), CString(CLoadStr(15009)));
        EXPECT_EQ(titles.back(), CXGDialog::GetAppTitle());
        EXPECT_TRUE(manager.GetLandXmlFile().IsEmpty());
    }
}

// Reopening a project: a LandXML file beside the project is read again with
// its hidden groups; files that are not there keep their entries, so the
// settings written next still name them.
TEST_F(BackgroundLandXml, RestoredLayersAreReadOrKeptAndWrittenBack)
{
    CBackGndMgrDlg manager;
    Write("design.xml", Job("Design", "CL"));
    manager.RestoreLayer(L"design.xml", L"Parcels");
    manager.RestoreLayer(L"gone.dxf", L"0,Walls");
    manager.RestoreLayer(L"C:\\photos\\site.jpg", L"0,40");
    manager.RestoreLayer(L"gone.dxf", L"1");
    manager.RestoreLayer(L"notes.txt", L"1");
    EXPECT_TRUE(HasAlignment(L"Design", L"CL"));
    // The project-data node comes first: it is always written.
    ASSERT_EQ(manager.GetLayerCount(), 4);
    EXPECT_EQ(manager.GetLayerFile(0), CString(L"Database"));
    EXPECT_EQ(manager.GetLayerFile(1), CString(L"design.xml"));
    EXPECT_EQ(manager.GetLayerConf(1), CString(L"Parcels"));
    EXPECT_EQ(manager.GetLayerFile(2), CString(L"gone.dxf"));
    EXPECT_EQ(manager.GetLayerConf(2), CString(L"0,Walls"));
    EXPECT_EQ(manager.GetLayerFile(3), CString(L"C:\\photos\\site.jpg"));
    EXPECT_EQ(manager.GetLayerConf(3), CString(L"0,40"));
    EXPECT_FALSE(TheLXDoc().parcels().isVisible());

    // Hiding a group now changes what is written.
    for (const auto& r : manager.Layers())
        if (r->kind == CBackGndMgrDlg::LayerKindLandXmlGroup && r->label == L"Points")
            r->visible = 0;
    EXPECT_EQ(manager.GetLayerConf(1), CString(L"Points,Parcels"));
}
