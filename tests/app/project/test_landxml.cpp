// The job file: the job document written as LandXML with its survey and
// PelXML block, read back into a fresh document and written again; the
// reader against outside files, hostile input and other encodings; and the
// element table every model element takes its type code from.
#include <gtest/gtest.h>

#include <array>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>

#include <unistd.h>
#include <string>
#include <vector>

#include "../../nvtools/model/XmlCapture.h"
#include "OrdinaryRights.h"
#include "ProjectTestApp.h"
#include "../../support/ScriptStrings.h"
#include "app/project/AlignmentKV.h"
#include "app/project/CgPointKV.h"
#include "app/project/CgPointsKV.h"
#include "app/project/CrossSectsKV.h"
#include "model/CircCurve.h"
#include "model/CoordGeom.h"
#include "app/project/GradeModelKV.h"
#include "app/project/LXDocKV.h"
#include "app/project/LandXML.h"
#include "app/project/ParcelsKV.h"
#include "app/project/PelSurvey.h"
#include "app/project/PointCollectionsKV.h"
#include "app/project/ProfAlignKV.h"
#include "app/project/SurfacesKV.h"
#include "compute/Pnt.h"
#include "model/Definition.h"
#include "model/HeaderElements.h"
#include "model/LXPnts.h"
#include "model/PointType.h"
#include "model/StaEquation.h"
#include "model/Units.h"
#include "TestMaterial.h"

namespace fs = std::filesystem;

namespace {

// Holds job_all_kinds.xml, the input of several tests below, and pelxml_survey.xml, the golden
// text of the survey block. The folder is fixed when the tests are compiled, so they do not depend
// on the directory they are started from.
const fs::path kFixtures = fs::path(KV_TEST_DATA_DIR) / "project";
// Outside material lives beside the checkout, never inside it.
const fs::path kShared = kvtest::Material("landxml");

// Gives the file's bytes in one string. A file that cannot be opened gives an empty string and no
// error, so a comparison that fails against "" may only mean that the file was never written.
std::string ReadAll(const std::string& path)
{
    // Binary mode keeps line ends and bytes above 127 as they are on disk; the golden and
    // round-trip comparisons are exact and need that.
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// The writer stamps the time of writing: two writes compare without it.
std::string WithoutStamp(const std::string& xml)
{
    // Takes out the pair only where date stands directly before time with one blank between them,
    // and does so throughout the text. With the two in another order, or with something between
    // them, nothing is removed and two writes would differ by their stamps.
    return std::regex_replace(xml, std::regex(R"( date="[^"]*" time="[^"]*")"), "");
}

// Counts occurrences that do not overlap, because the search goes on behind the whole match: "aa"
// in "aaa" counts once. The sought text must not be empty, since an empty one is found again at
// the same place and the loop would not end.
int Count(const std::string& text, const std::string& what)
{
    int n = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + what.size()))
        ++n;
    return n;
}

// Gives what the command prints to standard output. The exit status is dropped and a pipe that
// cannot be opened gives an empty string, so callers judge by the text and add 2>&1 where the
// answer or the error goes to standard error.
std::string Shell(const std::string& command)
{
    std::string out;
    if (FILE* pipe = ::popen(command.c_str(), "r")) {
        char buffer[4096];
        size_t n = 0;
        // The buffer is not terminated, so exactly n bytes are appended. Zero stands for both the
        // end of the output and a read error, and either ends the loop.
        while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0)
            out.append(buffer, n);
        ::pclose(pipe);
    }
    return out;
}

// Asks the shell, whose "command -v" ends with 0 only when the name can be run. The name goes into
// the command line unquoted, so it has to be one plain word.
bool HaveTool(const char* name) { return std::system((std::string("command -v ") + name + " >/dev/null 2>&1").c_str()) == 0; }

// Uses a reader of its own for each call, so the error text, the error line and the notices are
// gone when it returns. Tests that look at those make their own LandXML instead. The result is 1
// for a file read to its end and 0 for a failure.
int Import(LXDocKV& doc, const std::string& path, Units* sink = nullptr)
{
    LandXML reader;
    return reader.Import(CString::FromUtf8(path), &doc, sink);
}

// A survey of two setups: one oriented with a scan of every kind of field,
// one without orientation or scans.
void AddSurvey(LXDocKV& doc, bool unknownHeight = true)
{
    // NewPelSurvey puts the survey into the document and hands back a pointer for filling it; the
    // tests reach the same survey later through pelSurvey().
    CPelSurvey* survey = doc.NewPelSurvey();
    survey->setName(L"Job & Co");
    // Made with new and handed to the survey's list by Add further down; nothing here deletes it.
    // The pointer stays usable after Add, which one of the tests below relies on.
    auto* setup = new CPelInstrumentSetup;
    setup->setId(1);
    setup->setStationName(L"1");
    setup->setTimeStamp(L"2026-01-02T08:30:00");
    setup->setInstrumentHeight(1.5);
    setup->setNorthing(1000.0);
    setup->setEasting(2000.0);
    setup->setElevation(100.0);
    setup->setOrientationAzimuth(45.5);
    setup->setSetupMethod(L"knownBacksight");
    auto* scan = new CPelScan;
    scan->setName(L"1_1");
    scan->setState(L"scanned");
    // The three settings are number codes that the scan turns into words. By the table in
    // ScanCodesAndFileNames, area 0 is ScanAreaRectangular, mode 1 is StopNGo and rate 3 is
    // Adaptive.
    scan->setAreaType(0);
    scan->setScanMode(1);
    scan->setScanRate(3);
    // Backslashes, quotes and a blank in one name put the trimming of setFileName to work. By the
    // rule checked in ScanCodesAndFileNames the quotes go, then the folders, then the extension,
    // which leaves: scan 1.
    scan->setFileName(L"\\Scans\\\"scan 1\".txt");
    scan->setAngleResolutionHz(0.1);
    scan->setAngleResolutionV(0.2);
    scan->setDistanceFilter(1);
    scan->setMinDistance(2.0);
    scan->setMaxDistance(50.0);
    // Two points, so that a writer which stops after the first is noticed. The Python check counts
    // two ScanDefPoints elements from these two calls.
    scan->addDefinitionPoint(10.0, 80.0);
    scan->addDefinitionPoint(20.0, 95.0);
    scan->setTimeCreated(L"2026-01-02T08:40:00");
    scan->setTimeModified(L"2026-01-02T08:50:00");
    setup->getScans().Add(scan);
    survey->getSetups().Add(setup);
    auto* bare = new CPelInstrumentSetup;
    bare->setId(2);
    bare->setStationName(L"2");
    // The second setup has no azimuth, no coordinates and no scans. UNSET_VALUE marks its height
    // as not known, which is what the golden block is written from; with the flag false it gets
    // 1.25, so that the file can meet the schema.
    bare->setInstrumentHeight(unknownHeight ? UNSET_VALUE : 1.25);
    survey->getSetups().Add(bare);
}

void IncludeDesign(LXDocKV& doc)
{
    // Switches on the parts of the design that WriteFile is to put into the file, so it has to run
    // before the write. Surfaces are not among them: a test that wants them written calls
    // setIncSurfaces(1) as well.
    doc.setIncCgPoints(1);
    doc.setIncAlignments(1);
    doc.setIncGradeModels(1);
    doc.setIncParcels(1);
}

// The variable exists only so that the registration runs while globals are set up, before the
// first test starts. GoogleTest takes the environment over and deletes it, so nothing here may do
// so.
testing::Environment* const g_strings = testing::AddGlobalTestEnvironment(new kvtest::ScriptStrings);

// Each test gets a new application object and a new scratch folder, so files with the same name in
// two tests do not meet. Members go in reverse order: the folder first, then the application.
// Documents are locals of the test bodies and are gone before both.
class LandXMLFile : public ::testing::Test {
protected:
    ProjectTestApp app;
    ScratchDir dir;
};

}  // namespace

// ---- The PelXML survey block.

TEST(PelSurvey, ScanCodesAndFileNames)
{
    // One code is put into all three settings at once, which shows how their ranges differ: area
    // knows 0 to 3, mode only 0 and 1, rate 0 to 3. Outside its range area and mode answer with an
    // empty text, but rate answers "Invalid".
    struct Case {
        int code;
        const wchar_t* area;
        const wchar_t* mode;
        const wchar_t* rate;
    } cases[] = {
        {0, L"ScanAreaRectangular", L"Continuous", L"Full"}, {1, L"ScanAreaFullDome", L"StopNGo", L"Middle"},
        {2, L"ScanAreaPolygon", L"", L"Low"},                {3, L"ScanAreaHzV", L"", L"Adaptive"},
        {7, L"", L"", L"Invalid"},                           {-1, L"", L"", L"Invalid"},
    };
    for (const Case& c : cases) {
        CPelScan scan;
        // The setters take numbers and the getters give words. There is no common naming: the
        // area's word comes from getAreaTypeName, while those of mode and rate come from
        // getScanMode and getScanRate.
        scan.setAreaType(c.code);
        scan.setScanMode(c.code);
        scan.setScanRate(c.code);
        EXPECT_EQ(scan.getAreaTypeName(), CString(c.area)) << c.code;
        EXPECT_EQ(scan.getScanMode(), CString(c.mode)) << c.code;
        EXPECT_EQ(scan.getScanRate(), CString(c.rate)) << c.code;
    }
    // The third path traced: "a\b"c.d.txt loses its quotes and becomes a\bc.d.txt, loses the
    // folder and becomes bc.d.txt, then loses only the last extension and becomes bc.d. A dot or a
    // backslash that is the very first character cuts nothing, so .hidden and \x stay whole.
    struct Name {
        const wchar_t* path;
        const wchar_t* kept;
    } names[] = {
        {L"\\Storage\\Jobs\\scan7.txt", L"scan7"}, {L"scan7", L"scan7"},           {L"\"a\\b\"c.d.txt", L"bc.d"},
        {L".hidden", L".hidden"},                  {L"\\x", L"\\x"},               {L"", L""},
    };
    for (const Name& n : names) {
        CPelScan scan;
        scan.setFileName(n.path);
        EXPECT_EQ(scan.getFileName(), CString(n.kept)) << CString(n.path).GetString();
    }
}

TEST(PelSurvey, CollectionsRefuseNullAndAnswerNoneOutside)
{
    // Add answers with the number of scans held afterwards, not with the index of the new one: the
    // first real scan gives 1 and is found at index 0. A null pointer is not stored, so the count
    // stays at 0.
    CPelScanCollection scans;
    EXPECT_EQ(scans.GetAt(0), nullptr);
    EXPECT_EQ(scans.Add(nullptr), 0);
    EXPECT_EQ(scans.GetCount(), 0);
    EXPECT_EQ(scans.Add(new CPelScan), 1);
    EXPECT_NE(scans.GetAt(0), nullptr);
    // One past the end and below zero both give null instead of failing, so a caller may ask for
    // an index without checking the count first, but must check the answer.
    EXPECT_EQ(scans.GetAt(1), nullptr);
    EXPECT_EQ(scans.GetAt(-1), nullptr);
}

TEST(PelSurvey, WritesTheGoldenBlock)
{
    LXDocKV doc;
    AddSurvey(doc);
    // Two writers fill the same stream, the survey itself first and the PelXML block after it. The
    // golden file holds both in that order and is compared byte for byte.
    const std::string xml = CaptureXml([&](FStream& out) {
        doc.pelSurvey().toXml(out);
        doc.writePelXML(out);
    });
    EXPECT_EQ(xml, ReadAll((kFixtures / "pelxml_survey.xml").string()));
}

TEST(PelSurvey, NothingWithoutScansAndNoNamelessArea)
{
    LXDocKV doc;
    doc.NewPelSurvey();
    auto* setup = new CPelInstrumentSetup;
    doc.pelSurvey().getSetups().Add(setup);
    // The list takes the plain setup type as well, so the PelXML writer has to cope with a setup
    // that is not a CPelInstrumentSetup. With no scan in either setup it writes nothing at all,
    // not even an empty block.
    doc.pelSurvey().getSetups().Add(new CInstrumentSetup);
    EXPECT_EQ(CaptureXml([&](FStream& out) { doc.writePelXML(out); }), "");

    auto* scan = new CPelScan;
    scan->setAreaType(9);
    // The setup already sits in the survey, so adding a scan through the old pointer changes the
    // document. This single scan is enough to make the block appear.
    setup->getScans().Add(scan);
    const std::string xml = CaptureXml([&](FStream& out) { doc.writePelXML(out); });
    // Area code 9 has no word. The writer forms an element from that word, so an empty one could
    // give "<>" or "< "; leaving the element out keeps the text well-formed, with ScanDefinition
    // as an empty pair.
    EXPECT_NE(xml.find("<ScanDefinition></ScanDefinition>"), std::string::npos) << xml;
    EXPECT_EQ(xml.find("< "), std::string::npos);
    EXPECT_EQ(xml.find("<>"), std::string::npos);
}

// ---- The job written, read and written again.

TEST_F(LandXMLFile, EveryElementKindSurvivesAReadAndAWrite)
{
    // Checks two things: that a second write equals the first, and that the document read from the
    // first holds the right values. The comparison alone would not notice something lost in both
    // writes, which is why the fields are looked at as well.
    LXDocKV first;
    ASSERT_EQ(Import(first, (kFixtures / "job_all_kinds.xml").string()), 1);
    AddSurvey(first);
    IncludeDesign(first);
    ASSERT_EQ(first.WriteFile(dir.wpath("first.xml")), 1);
    const std::string one = ReadAll(dir.path("first.xml"));

    LXDocKV second;
    ASSERT_EQ(Import(second, dir.path("first.xml")), 1);
    // The survey is added to the second document by hand because the reader does not know the
    // element: LookupElement(L"Survey") answers kElementCount. Without this call the second file
    // would lack the survey and the comparison would fail.
    AddSurvey(second);
    IncludeDesign(second);
    ASSERT_EQ(second.WriteFile(dir.wpath("second.xml")), 1);
    EXPECT_EQ(WithoutStamp(ReadAll(dir.path("second.xml"))), WithoutStamp(one));

    // What the second document holds.
    CgPointsKV* group = nullptr;
    ASSERT_TRUE(second.cgPoints().Lookup(L"Control", group));
    ASSERT_EQ(group->GetPointCount(), 2);
    // The name has & and < in it, so finding the point by the plain name shows that the writer's
    // escapes are undone on reading.
    CgPointKV* odd = group->FindPoint(L"A&B <1>");
    ASSERT_NE(odd, nullptr);
    EXPECT_DOUBLE_EQ(odd->getNorthing(), 1010.5);
    EXPECT_DOUBLE_EQ(odd->getEasting(), 2010.25);
    // This point was given without a height. It must come back as having none, not as a point at
    // height zero.
    EXPECT_FALSE(odd->hasValue_Elevation());
    EXPECT_EQ(odd->getDesc(), CString(L"Stra\u00dfe \"Nord\""));
    AlignmentKV* cl = second.FindAlignment(L"CL");
    ASSERT_NE(cl, nullptr);
    EXPECT_EQ(cl->ElementCount(), 3);
    EXPECT_EQ(cl->getProfiles().GetCount(), 1);
    EXPECT_EQ(cl->getCrossSects().getSections().GetCount(), 1);
    ASSERT_EQ(second.gradeModels().GetCount(), 1);
    EXPECT_EQ(second.gradeModels().GetHead()->getGradeSurfaces().GetCount(), 1);
    ParcelsKV* lots = nullptr;
    ASSERT_TRUE(second.parcels().Lookup(L"Lots", lots));
    ParcelKV* lot = nullptr;
    ASSERT_TRUE(lots->parcels().Lookup(L"Lot1", lot));
    EXPECT_DOUBLE_EQ(lot->getArea(), 100.5);
    EXPECT_EQ(lot->getOwner(), CString(L"M\u00fcller"));
    // Centre and outline are optional parts of a parcel and are held by pointer, so they are
    // checked for null before they are used.
    ASSERT_NE(lot->getCenter(), nullptr);
    EXPECT_DOUBLE_EQ(lot->getCenter()->getNorthing(), 1050.0);
    ASSERT_NE(lot->getCoordGeom(), nullptr);
    EXPECT_EQ(lot->getCoordGeom()->GeomList().GetCount(), 1);
    ASSERT_NE(second.GetApplicationElement(), nullptr);
    EXPECT_EQ(second.GetApplicationElement()->getName(), CString(L"Office Suite"));
    // Import was called without a sink, so the units of the file land in the document itself. With
    // a sink the document's list stays empty, as the units test further down shows.
    ASSERT_EQ(second.units().GetCount(), 1);

    // Escaped and UTF-8 in the file.
    EXPECT_NE(one.find("name=\"A&amp;B &lt;1&gt;\""), std::string::npos);
    // The literal is split because a hex escape takes in all hex digits that follow: "\x9fe" would
    // be read as one escape too large for a char. The bytes c3 9f are the UTF-8 form of the German
    // sharp s.
    EXPECT_NE(one.find("Stra\xc3\x9f" "e"), std::string::npos);
    EXPECT_NE(one.find("temperatureUnit=\"celsius\""), std::string::npos);
    // Survey and PelXML block come from separate writers; each must leave exactly one element of
    // its own in the file.
    EXPECT_EQ(Count(one, "<Survey>"), 1);
    EXPECT_EQ(Count(one, "<PelorinLandXML"), 1);
}

TEST_F(LandXMLFile, IndependentReadersAcceptWhatIsWritten)
{
    LXDocKV doc;
    ASSERT_EQ(Import(doc, (kFixtures / "job_all_kinds.xml").string()), 1);
    // The schema requires an instrument height.
    AddSurvey(doc, false);
    IncludeDesign(doc);
    ASSERT_EQ(doc.WriteFile(dir.wpath("job.xml")), 1);
    LXDocKV bare;
    // A document that never read a file has no units yet. Group 4 gives it feet of the US survey
    // kind, so the second file covers the smallest job and the other unit system.
    bare.EnsureUnitsForGroup(4);
    ASSERT_EQ(bare.WriteFile(dir.wpath("bare.xml")), 1);
    EXPECT_NE(ReadAll(dir.path("bare.xml")).find("linearUnit=\"USSurveyFoot\""), std::string::npos);

    // Without Python this part is passed over and the test goes on, unlike the schema check, which
    // marks the test as skipped.
    if (HaveTool("python3")) {
        // The script prints five values on one line: the number of points, the name and first
        // number of the first point, the number of parcels and the number of ScanDefPoints
        // elements. It asks for full namespace names, so a wrong or missing xmlns makes the counts
        // zero.
        const std::string script =
            "import sys, xml.etree.ElementTree as E\n"
            "ns='{http://www.landxml.org/schema/LandXML-1.2}'\n"
            "r=E.parse(sys.argv[1]).getroot()\n"
            "p=[c for c in r.iter(ns+'CgPoint')]\n"
            "print(len(p), p[0].get('name'), p[0].text.split()[0], len(list(r.iter(ns+'Parcel'))), "
            "len(list(r.iter('{http://www.norvane.com/schema/PelXML-1.5}ScanDefPoints'))))\n";
        TempDir::write(dir.path("count.py"), script);
        const std::string out = Shell("python3 " + dir.path("count.py") + " " + dir.path("job.xml") + " 2>&1");
        // Two points, the first named 1 with northing 1000 in eight decimals, one parcel and two
        // scan definition points. Errors are sent into the same text, so a Python traceback shows
        // up in the failure message.
        EXPECT_EQ(out, "2 1 1000.00000000 1 2\n");
    }
    const fs::path schema = kShared / "schemas" / "LandXML-1.2.xsd";
    KV_SKIP_WITHOUT_MATERIAL(schema);
    // Skipping ends the test at this place and does not undo what was checked before: a failure
    // above is still reported.
    if (!HaveTool("xmllint"))
        GTEST_SKIP() << "no xmllint: schema check skipped";
    for (const char* file : {"job.xml", "bare.xml"}) {
        // xmllint sends its verdict to standard error, so it has to be folded into the output. For
        // a bad file it says "fails to validate", which does not contain the word "validates" that
        // is looked for.
        const std::string out =
            Shell("xmllint --noout --schema '" + schema.string() + "' '" + dir.path(file) + "' 2>&1");
        EXPECT_NE(out.find("validates"), std::string::npos) << file << ":\n" << out;
    }
}

TEST_F(LandXMLFile, AFileThatCannotBeWrittenKeepsTheOldOne)
{
    LXDocKV doc;
    // A folder that does not exist makes the write fail with 0. The writer must not create the
    // folder on the way, which the next line checks.
    EXPECT_EQ(doc.WriteFile(dir.wpath("missing/job.xml")), 0);
    EXPECT_FALSE(fs::exists(dir.path("missing")));
    // A folder the writer may not write to, as a surveyor's own account
    // meets it (the super-user CI runs as may write anywhere).
    TempDir::write(dir.path("old.xml"), "old");
    // Read and execute without write: the folder can be entered and old.xml can be read, but no
    // file can be created, renamed or removed in it. old.xml had to be written before this line.
    fs::permissions(dir.dir(), fs::perms::owner_read | fs::perms::owner_exec);
    {
        // Lasts only to the closing brace, so the rights are back before the folder's permissions
        // are changed again. The ASSERT matters, because with super-user rights kept the write
        // would succeed and say nothing about a refused one.
        kvtest::OrdinaryRights ordinary;
        ASSERT_TRUE(ordinary.ok()) << ordinary.why();
        EXPECT_EQ(doc.WriteFile(dir.wpath("old.xml")), 0);
    }
    // Without the write permission the files in the scratch folder could not be deleted
    // afterwards.
    fs::permissions(dir.dir(), fs::perms::owner_all);
    EXPECT_EQ(ReadAll(dir.path("old.xml")), "old");
}

// ---- Roads: station equations and the road's drawing.

namespace {

// A road due north from (E 1000, N 2000): line 100, spiral 30 into R 100 to
// the right, curve 40; its equations as given (attributes of each element).
std::string RoadJob(const std::string& equations)
{
    // Point texts give northing first, so 2000 1000 to 2100 1000 runs 100 to the north. The pieces
    // take the distances 0 to 100, 100 to 130 and 130 to 170, and staStart 1000 makes the stations
    // before any equation 1000 to 1170. The equations are set in after CoordGeom, inside the
    // alignment.
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
           "<LandXML xmlns=\"http://www.landxml.org/schema/LandXML-1.2\" date=\"2026-01-01\" time=\"10:00:00\" "
           "version=\"1.2\">\n"
           " <Units><Metric areaUnit=\"squareMeter\" linearUnit=\"meter\" volumeUnit=\"cubicMeter\" "
           "temperatureUnit=\"celsius\" pressureUnit=\"milliBars\" angularUnit=\"decimal degrees\" "
           "directionUnit=\"decimal degrees\"/></Units>\n"
           " <Project name=\"Eq\"/>\n"
           " <Application name=\"Office\" manufacturer=\"Someone\" version=\"1\"/>\n"
           " <Alignments name=\"Roads\">\n"
           "  <Alignment name=\"CL\" length=\"170\" staStart=\"1000\">\n"
           "   <CoordGeom>\n"
           "    <Line><Start>2000 1000</Start><End>2100 1000</End></Line>\n"
           "    <Spiral length=\"30\" radiusStart=\"INF\" radiusEnd=\"100\" rot=\"cw\" spiType=\"clothoid\">"
           "<Start>2100 1000</Start><PI>2120.0236223 1000</PI><End>2129.9325703 1001.4975910</End></Spiral>\n"
           "    <Curve rot=\"cw\" radius=\"100\" length=\"40\"><Start>2129.9325703 1001.4975910</Start>"
           "<Center>2114.9887570 1100.3746988</Center><End>2167.2574799 1015.1222466</End></Curve>\n"
           "   </CoordGeom>\n" +
           equations +
           "  </Alignment>\n"
           " </Alignments>\n"
           "</LandXML>\n";
}

}  // namespace

TEST_F(LandXMLFile, StationEquationsAreReadAppliedAndWrittenBack)
{
    // Given out of order, one of them without its internal station: that
    // one cannot be placed and is not applied.
    TempDir::write(dir.path("eq.xml"),
                   RoadJob("   <StaEquation staAhead=\"1250\" staBack=\"1080\" staInternal=\"1080\" desc=\"second\"/>\n"
                           "   <StaEquation staAhead=\"1130\" staBack=\"1030\" staInternal=\"1030\" "
                           "staIncrement=\"increasing\" desc=\"first\"/>\n"
                           "   <StaEquation staAhead=\"5000\"/>\n"));
    LXDocKV first;
    // The import succeeds although one equation is unusable: such an equation is left out and does
    // not make the file fail.
    ASSERT_EQ(Import(first, dir.path("eq.xml")), 1);
    AlignmentKV* road = first.FindAlignment(L"CL");
    ASSERT_NE(road, nullptr);
    // Lists the equations in the order the road keeps them, each as internal, back and ahead
    // station. The same lambda serves the road as first read and as read back, so both are held
    // against one expected list.
    auto equations = [](AlignmentKV* a) {
        std::vector<std::array<double, 3>> out;
        for (POSITION pos = a->staequation().GetHeadPosition(); pos;) {
            const StaEquation* eq = a->staequation().GetNext(pos);
            out.push_back({eq->getStaInternal(), eq->getStaBack(), eq->getStaAhead()});
        }
        return out;
    };
    // The file gives 1080 before 1030, and the road must hold them by rising internal station,
    // because a station is found by walking the equations along the road. The one for 5000 is
    // missing here.
    const std::vector<std::array<double, 3>> want = {{1030, 1030, 1130}, {1080, 1080, 1250}};
    EXPECT_EQ(equations(road), want);

    // Stations past each equation, against the road's own distance: 50
    // along is station 1030 + 100 + 20 = 1150; 120 along (on the spiral,
    // 20 into it) is 1080 + 1250 - 1080 + 40 = 1290.
    const struct {
        double station, distance;
    } cases[] = {{1020.0, 20.0}, {1150.0, 50.0}, {1290.0, 120.0}, {1320.0, 150.0}};
    // The first case lies before any equation and is the plain 1000 + 20. The last is on the
    // curve: 150 along is internal station 1150, which is 70 past the second equation at 1080, so
    // it reads 1250 + 70 = 1320.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.station);
        EXPECT_NEAR(road->StationToDistance(c.station), c.distance, 1e-9);
        EXPECT_NEAR(road->DistanceToStation(c.distance), c.station, 1e-9);
        Pnt p;
        // Goes from station and offset to a point and back again, 2.0 beside the road. The
        // tolerance is wider than for the plain station arithmetic because on the spiral and the
        // curve the point has to be projected back onto the road.
        ASSERT_EQ(road->StaOffsetToPoint(&p, c.station, 2.0, 1), 1);
        double s = 0, o = 0;
        ASSERT_EQ(road->PointToStaOffset(&s, &o, p, 1), 1);
        EXPECT_NEAR(s, c.station, 1e-6);
        EXPECT_NEAR(o, 2.0, 1e-6);
    }
    // On the line the point is plain arithmetic: 50 along due north.
    Pnt onLine;
    ASSERT_EQ(road->StaOffsetToPoint(&onLine, 1150.0, 0.0, 1), 1);
    // Station 1150 is 50 along, and the line starts at northing 2000 and runs due north: 2000 +
    // 50, with the easting unchanged. This ties the result to fixed coordinates, which a
    // there-and-back check cannot do.
    EXPECT_NEAR(onLine.northing, 2050.0, 1e-9);
    EXPECT_NEAR(onLine.easting, 1000.0, 1e-9);

    // Written with the job and read again: the same equations.
    IncludeDesign(first);
    ASSERT_EQ(first.WriteFile(dir.wpath("written.xml")), 1);
    const std::string xml = ReadAll(dir.path("written.xml"));
    // Two, not three: the equation without an internal station was not taken into the road and so
    // is not written either.
    EXPECT_EQ(Count(xml, "<StaEquation "), 2) << xml;
    EXPECT_NE(xml.find("staIncrement=\"increasing\""), std::string::npos);
    LXDocKV second;
    ASSERT_EQ(Import(second, dir.path("written.xml")), 1);
    AlignmentKV* again = second.FindAlignment(L"CL");
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(equations(again), want);
    // Equal numbers in the list are not enough; the station must also be placed as before, 1290 at
    // 120 along, by the road that was read back.
    EXPECT_NEAR(again->StationToDistance(1290.0), 120.0, 1e-9);

    const fs::path schema = kShared / "schemas" / "LandXML-1.2.xsd";
    KV_SKIP_WITHOUT_MATERIAL(schema);
    if (!HaveTool("xmllint"))
        GTEST_SKIP() << "no xmllint: schema check skipped";
    const std::string out =
        Shell("xmllint --noout --schema '" + schema.string() + "' '" + dir.path("written.xml") + "' 2>&1");
    EXPECT_NE(out.find("validates"), std::string::npos) << out;
}

// ---- The reader.

TEST(LandXMLReader, ElementTableAndLetterCase)
{
    // The fixed numbers pin the type codes. An element put into the middle of the table would move
    // the codes behind it, and these lines would fail. Letter case plays no part in the lookup.
    LandXML reader;
    EXPECT_EQ(reader.LookupElement(L"Alignments"), 0);
    EXPECT_EQ(reader.LookupElement(L"cgpoint"), 6);
    EXPECT_EQ(reader.LookupElement(L"LANDXML"), 49);
    EXPECT_EQ(reader.LookupElement(L"PointCode"), 70);
    // A name that is not in the table gives kElementCount, one past the last valid code, so
    // callers must compare with it before they use the result as a code.
    EXPECT_EQ(reader.LookupElement(L"Survey"), LandXML::kElementCount);
    // Goes from each code to its name and back. Two entries that differ only in letter case, or
    // not at all, would lead to one code and be caught here.
    for (int code = 0; code < LandXML::kElementCount; ++code)
        EXPECT_EQ(reader.LookupElement(LandXML::ElementName(code)), code);
    EXPECT_EQ(LandXML::ElementName(LandXML::kElementCount), nullptr);
}

TEST_F(LandXMLFile, HostileInput)
{
    // Truncated: what was read stays, the import fails.
    TempDir::write(dir.path("cut.xml"), "<LandXML><CgPoints name=\"G\"><CgPoint name=\"1\">1 2 3</CgPoint><CgPo");
    LXDocKV cut;
    LandXML reader;
    // A file cut in the middle of a tag returns 0, but the points completed before the cut are in
    // the document. A failed import therefore does not mean an untouched document.
    EXPECT_EQ(reader.Import(dir.wpath("cut.xml"), &cut, nullptr), 0);
    CgPointsKV* group = nullptr;
    ASSERT_TRUE(cut.cgPoints().Lookup(L"G", group));
    EXPECT_EQ(group->GetPointCount(), 1);

    // Malformed: the message carries the line.
    TempDir::write(dir.path("bad.xml"), "<LandXML>\n<CgPoints>\n<CgPoint name=\"1\">1 2</CgPoints>\n</LandXML>");
    LXDocKV bad;
    LandXML second;
    EXPECT_EQ(second.Import(dir.wpath("bad.xml"), &bad, nullptr), 0);
    // Lines count from 1. The CgPoint opened on the third line is closed by the wrong tag on that
    // same line.
    EXPECT_EQ(second.GetErrorLine(), 3);
    EXPECT_FALSE(second.GetLastError().IsEmpty());

    // Missing.
    LandXML third;
    EXPECT_EQ(third.Import(dir.wpath("none.xml"), &bad, nullptr), 0);
    EXPECT_FALSE(third.GetLastError().IsEmpty());

    // Names in other letter cases; a P without id, faces of 2, 3 and 4
    // corners, a P with two numbers.
    TempDir::write(dir.path("case.xml"),
                   "<landxml><SURFACES><surface name=\"T\"><definition><pnts><p id=\"1\">10 20 5</p><P>1 1 1</P>"
                   "<P id=\"2\">11 21</P><P id=\"3\">12</P></pnts><faces><f>1 2</f><F>1 2 3</F><F>1 2 3 1</F>"
                   "</faces></definition></surface></SURFACES><cgpoints name=\"g\"><CGPOINT NAME=\"x\">5 6 7"
                   "</CGPOINT></cgpoints></landxml>");
    LXDocKV any;
    LandXML fourth;
    ASSERT_EQ(fourth.Import(dir.wpath("case.xml"), &any, nullptr), 1);
    ASSERT_TRUE(any.cgPoints().Lookup(L"g", group));
    ASSERT_NE(group->FindPoint(L"x"), nullptr);
    EXPECT_DOUBLE_EQ(group->FindPoint(L"x")->getElevation(), 7.0);
    Surfaces* set = nullptr;
    // The SURFACES element has no name, so its set is filed under the stock key "LandXML
    // Surfaces". A named set would be found under its own name.
    ASSERT_TRUE(any.surfaces().Lookup(L"LandXML Surfaces", set));
    // A set the file names not is listed by its key.
    EXPECT_EQ(set->getName(), CString(L"LandXML Surfaces"));
    SurfaceKV* surface = nullptr;
    // The document's map holds the base type Surfaces; the surfaces themselves are reached through
    // SurfacesKV, hence the cast.
    ASSERT_TRUE(static_cast<SurfacesKV*>(set)->surfaces().Lookup(L"T", surface));
    // Held by the surface library, built only when a display asks for it.
    EXPECT_FALSE(surface->getSurfaceLoaded());
    Definition* definition = surface->getDefinition();
    ASSERT_NE(definition, nullptr);
    ASSERT_NE(definition->getPnts(), nullptr);
    // Four P elements stand in the file and three are kept. The one with id 2 has only two numbers
    // and is among them, as the lookup below shows.
    EXPECT_EQ(definition->getPnts()->getP().GetCount(), 3);
    double n = 0, e = 0, z = 0;
    ASSERT_EQ(definition->getPnts()->LookupP(2, n, e, z), 1);
    EXPECT_DOUBLE_EQ(n, 11.0);
    // This counts the Faces lists of the surface, not the F elements in them.
    ASSERT_EQ(definition->Faces().GetCount(), 1);
}

TEST_F(LandXMLFile, BlockBoundariesLongTextsAndOldEncodings)
{
    // Exactly one block long: a non-final block, then an empty final one.
    std::string exact = "<LandXML><CgPoints name=\"g\"><CgPoint name=\"1\">1 2 3</CgPoint></CgPoints>";
    // Blanks fill the gap so that head, filling and end tag make exactly one block. The end tag is
    // 10 characters long and is added afterwards, so its length has to be taken off here. Blanks
    // between elements carry no data.
    exact += std::string(LandXML::kBlockSize - exact.size() - std::string("</LandXML>").size(), ' ');
    exact += "</LandXML>";
    ASSERT_EQ(exact.size(), static_cast<size_t>(LandXML::kBlockSize));
    TempDir::write(dir.path("exact.xml"), exact);
    LXDocKV one;
    EXPECT_EQ(Import(one, dir.path("exact.xml")), 1);

    // An element text far beyond 32,767 characters is kept whole.
    std::string desc(40000, 'd');
    std::string longText = "<LandXML><CgPoints name=\"g\"><CgPoint name=\"1\" desc=\"" + desc + "\">";
    // The 40,000 blanks stand before the numbers, so a text cut off at 32,767 characters would
    // hold blanks only and the point would have no coordinates. Reading 3.0 for the height shows
    // that the end of the text arrived.
    longText += std::string(40000, ' ') + "1 2 3</CgPoint></CgPoints></LandXML>";
    TempDir::write(dir.path("long.xml"), longText);
    LXDocKV two;
    ASSERT_EQ(Import(two, dir.path("long.xml")), 1);
    CgPointsKV* group = nullptr;
    ASSERT_TRUE(two.cgPoints().Lookup(L"g", group));
    ASSERT_NE(group->FindPoint(L"1"), nullptr);
    EXPECT_DOUBLE_EQ(group->FindPoint(L"1")->getElevation(), 3.0);

    // An old 8-bit job file without an encoding declaration.
    TempDir::write(dir.path("ansi.xml"),
                   "<LandXML><CgPoints name=\"g\"><CgPoint name=\"Stra\xdf" "e\x80\">1 2 3</CgPoint></CgPoints>"
                   "</LandXML>");
    LXDocKV three;
    ASSERT_EQ(Import(three, dir.path("ansi.xml")), 1);
    ASSERT_TRUE(three.cgPoints().Lookup(L"g", group));
    // The bytes df and 80 do not form valid UTF-8 here. They must be taken as Windows-1252, where
    // 80 is the euro sign; in Latin-1 it would be a control character. The literal in the file
    // text is split so that the letter e does not join the hex escape.
    EXPECT_NE(group->FindPoint(L"Stra\u00dfe\u20ac"), nullptr);
}

// Coordinates come out bit for bit as the C library reads their text, in
// every form a file may write them; a name given twice keeps the later point,
// filed after the others as it stands in the file.
TEST_F(LandXMLFile, CoordinatesReadExactlyAndARepeatedNameKeepsTheLaterPoint)
{
    // The forms include signs, a bare point at the end, exponents, leading zeros and more digits
    // than a double can hold. For example 9007199254740993 lies halfway between two doubles and
    // must become 9007199254740992, which a reader that rounds twice or cuts digits may miss.
    const char* const numbers[] = {
        "5000.125", "-3000.1", "0.1", "0.3", "-0.000", "123456789.012345", "1234567890.123456",
        "9007199254740993", "+12.5", "1.", "1e3", "2.5E-3", "0.30000000000000004", "6378137.000001",
        "99999999999.9999", "-99999999", "000000000000123.25", "7.0000000000000001"};
    std::string text = "<LandXML><CgPoints name=\"g\">\n";
    int i = 0;
    for (const char* n : numbers) {
        // The same number stands three times, parted once by a blank and once by a tab, so both
        // separators are covered and northing and easting have the same expected value.
        text += "<CgPoint name=\"P" + std::to_string(i) + "\">" + n + " " + n + "\t" + n + "</CgPoint>\n";
        ++i;
    }
    text += "<CgPoint name=\"P0\">1 2 3</CgPoint>\n</CgPoints></LandXML>";
    TempDir::write(dir.path("numbers.xml"), text);
    LXDocKV doc;
    ASSERT_EQ(Import(doc, dir.path("numbers.xml")), 1);
    CgPointsKV* group = nullptr;
    ASSERT_TRUE(doc.cgPoints().Lookup(L"g", group));
    // Starts at 1 because P0 is given again at the end of the group with other coordinates and is
    // checked separately below.
    for (i = 1; i < static_cast<int>(std::size(numbers)); ++i) {
        SCOPED_TRACE(numbers[i]);
        const CgPointKV* p = group->FindPoint(CString::FromUtf8("P" + std::to_string(i)));
        ASSERT_NE(p, nullptr);
        const double expected = std::strtod(numbers[i], nullptr);
        const double northing = p->getNorthing(), easting = p->getEasting();
        // Compares the bytes, not the values: -0.000 must keep its sign, and == would take -0.0
        // and 0.0 as equal.
        EXPECT_EQ(std::memcmp(&expected, &northing, sizeof expected), 0) << northing;
        EXPECT_EQ(std::memcmp(&expected, &easting, sizeof expected), 0) << easting;
    }
    const CgPointKV* again = group->FindPoint(L"P0");
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(again->getElevation(), 3.0);
    CString last;
    // The loop leaves the last name in the order of the collection. P0 was first in the file, so
    // finding it here shows that the repeated point moved to the end and did not keep its old
    // place.
    for (const auto& [name, point] : group->GetPointCollection())
        last = name;
    EXPECT_EQ(last, CString(L"P0"));
    // The repeated name replaces a point, so the count is that of the table and not one more.
    EXPECT_EQ(group->GetPointCount(), static_cast<int>(std::size(numbers)));
}

// A long group goes into the document in runs. Across the runs' edges the
// file still decides: every point in its order, a repeated name keeping the
// later point after the others, keys handed out in that order, groups apart,
// and a file cut short keeping every point read before the cut.
TEST_F(LandXMLFile, PointsFiledInRunsKeepTheFilesOrderAndKeys)
{
    std::string text = "<LandXML><CgPoints name=\"a\">\n";
    for (int i = 0; i < 600; ++i)
        text += "<CgPoint name=\"A" + std::to_string(i) + "\">" + std::to_string(i) + " 1 2</CgPoint>\n";
    // Three edges at once: a repeat within the long group, a second group that uses a name of the
    // first, and the first group opened again under its name, where A300 repeats a point from the
    // earlier part.
    text += "<CgPoint name=\"A5\">5 5 5</CgPoint>\n</CgPoints>\n";
    text += "<CgPoints name=\"b\"><CgPoint name=\"A1\">7 7 7</CgPoint></CgPoints>\n";
    text += "<CgPoints name=\"a\"><CgPoint name=\"A300\">9 9 9</CgPoint><CgPoint name=\"Z\">1 1 1</CgPoint>"
            "</CgPoints></LandXML>";
    TempDir::write(dir.path("runs.xml"), text);
    LXDocKV doc;
    ASSERT_EQ(Import(doc, dir.path("runs.xml")), 1);
    CgPointsKV* a = nullptr;
    CgPointsKV* b = nullptr;
    ASSERT_TRUE(doc.cgPoints().Lookup(L"a", a));
    ASSERT_TRUE(doc.cgPoints().Lookup(L"b", b));

    // The points in file order without the two repeated ones, then these in the order of their
    // later place: 600 - 2 + 3 = 601 names.
    std::vector<std::wstring> expected;
    for (int i = 0; i < 600; ++i)
        if (i != 5 && i != 300)
            expected.push_back(L"A" + std::to_wstring(i));
    expected.insert(expected.end(), {L"A5", L"A300", L"Z"});
    std::vector<std::wstring> names;
    long lastKey = 0;
    for (const auto& [name, point] : a->GetPointCollection()) {
        names.push_back(name.GetString());
        // Starting from 0, this demands keys above zero that rise strictly along the collection. A
        // repeated point gets a new key and not the one of the point it replaces, or the order
        // would break at A5.
        EXPECT_GT(point->GetKey(), lastKey) << name.GetString();
        lastKey = point->GetKey();
        // The key must lead back to the very same object, so a key index that still points to a
        // replaced point is caught.
        EXPECT_EQ(a->FindByKey(point->GetKey()), point) << name.GetString();
    }
    EXPECT_EQ(names, expected);
    EXPECT_EQ(a->GetPointCount(), 601);
    EXPECT_EQ(a->FindPoint(L"A5")->getElevation(), 5.0);
    EXPECT_EQ(a->FindPoint(L"A300")->getElevation(), 9.0);
    // A1 also exists in group b with height 7. Seeing 2 here and 7 there shows that points waiting
    // to be filed were not put into the wrong group.
    EXPECT_EQ(a->FindPoint(L"A1")->getElevation(), 2.0);
    ASSERT_EQ(b->GetPointCount(), 1);
    EXPECT_EQ(b->FindPoint(L"A1")->getElevation(), 7.0);

    // Cut after 300 points: more than one run was read.
    const std::string cut = text.substr(0, text.find("<CgPoint name=\"A300\">")) + "<CgPoint name=\"A3";
    TempDir::write(dir.path("cut.xml"), cut);
    LXDocKV partial;
    EXPECT_EQ(Import(partial, dir.path("cut.xml")), 0);
    // The pointer now leads into the partial document and no longer to the group of the first one.
    ASSERT_TRUE(partial.cgPoints().Lookup(L"a", a));
    EXPECT_EQ(a->GetPointCount(), 300);
    EXPECT_NE(a->FindPoint(L"A299"), nullptr);
}

// The numbers of a coordinate text or a face come out as from_chars reads
// them field by field (blanks between, one "+" allowed before each), for
// every form a hand-edited or damaged file may hold: the reader's shortcuts
// for plain decimals and plain corner numbers must give the same values and
// stop at the same field.
TEST_F(LandXMLFile, NumbersReadAsFromCharsReadsThem)
{
    // None of the texts holds < or &, so they can go into the XML unescaped. Some numbers sit on
    // either side of a limit, such as 2147483647 and 2147483648, the last int that fits and the
    // first that does not.
    const char* const texts[] = {
        "5000.125 3000.5 100", "-0.000 -5 -7.25", "+12.5 +3 +4", "1. 2. 3.", ".5 .25 .125", "-.5 1 2",
        "1e3 2.5E-3 -1e-2", "1 2 3 4 5", "1 2", "1", "", "   ", "abc", "1 nan 3", "inf 1 2", "1 2 -99999",
        "1 2 -99998.5", "1 2 -99999.5", "0x10 1 2", "--1 2 3", "++1 2 3", "+-1 2 3", "- 1 2 3", "1.2.3 4 5",
        "5000.125abc 1 2", "1 2 3garbage", "12abc 3 4", "1\t2\n3", "\n\t 1   2\t\t3 \n", "1,5 2 3",
        "123456789012345 1 2", "1234567890123456 1 2", "0.1234567890123456 1 2", "123456789012.3456 1 2",
        "12345678901234567890123 1 2", "99999999999999999999.5 1 2", "00000000000000000001.5 2 3",
        "1234567890 2 3", "2147483647 1 2", "2147483648 1 2", "99999999999999999999 1 2", "0001 02 3",
        "123456789 2 3", "1.5 2 3", "\xef\xbc\x91 2 3", "1 2 \xc3\xa9", "\xc2\xa0" "1 2 3", "1 2 3\xc2\xa0"};
    // The yardstick for the reader: fills out with up to most numbers and returns how many were
    // read, stopping at the first field that fails. It serves doubles for coordinates and ints for
    // corners. No blank is required between fields: 1.2.3 4 5 gives the doubles 1.2, 0.3 and 4,
    // but as ints only 1, because ".2" is no int.
    const auto reference = [](const std::string& text, auto* out, int most) {
        const char* p = text.data();
        const char* const end = p + text.size();
        int n = 0;
        while (n < most) {
            while (p < end && (*p == ' ' || *p == '\t' || *p == '\r' || *p == '\n'))
                ++p;
            // from_chars accepts neither leading blanks nor a plus, so both are stepped over
            // first. Only one plus is: "+-1" still reads as -1, while "++1" stops at the second
            // plus.
            if (p < end && *p == '+')
                ++p;
            const auto [next, error] = std::from_chars(p, end, out[n]);
            if (error != std::errc())
                break;
            p = next;
            ++n;
        }
        return n;
    };
    std::string xml = "<LandXML><CgPoints name=\"g\">\n";
    for (size_t i = 0; i < std::size(texts); ++i)
        xml += "<CgPoint name=\"P" + std::to_string(i) + "\">" + texts[i] + "</CgPoint>\n";
    xml += "</CgPoints><Surfaces><Surface name=\"T\"><Definition><Faces name=\"f\">\n";
    for (const char* text : texts)
        xml += std::string("<F>") + text + "</F>\n";
    xml += "</Faces></Definition></Surface></Surfaces></LandXML>";
    TempDir::write(dir.path("numbers.xml"), xml);
    LXDocKV doc;
    ASSERT_EQ(Import(doc, dir.path("numbers.xml")), 1);
    CgPointsKV* group = nullptr;
    ASSERT_TRUE(doc.cgPoints().Lookup(L"g", group));
    Surfaces* set = nullptr;
    ASSERT_TRUE(doc.surfaces().Lookup(L"LandXML Surfaces", set));
    SurfaceKV* surface = nullptr;
    ASSERT_TRUE(static_cast<SurfacesKV*>(set)->surfaces().Lookup(L"T", surface));
    ASSERT_NE(surface->getDefinition(), nullptr);
    Faces* faces = nullptr;
    ASSERT_TRUE(surface->getDefinition()->Faces().Lookup(L"f", faces));
    // An F with an unreadable text is kept as an empty face and not dropped. The loop below needs
    // that, because it pairs the faces with the texts by position alone.
    ASSERT_EQ(faces->Flist().GetCount(), static_cast<int>(std::size(texts)));

    // An untouched point gives the values to expect where a text sets nothing, so the test does
    // not depend on what the defaults are.
    const CgPointKV unread;
    const auto same = [](double a, double b) { return std::memcmp(&a, &b, sizeof a) == 0; };
    POSITION face = faces->Flist().GetHeadPosition();
    for (size_t i = 0; i < std::size(texts); ++i) {
        SCOPED_TRACE(std::string("text \"") + texts[i] + "\"");
        double v[3] = {};
        const int read = reference(texts[i], v, 3);
        const CgPointKV* p = group->FindPoint(CString::FromUtf8("P" + std::to_string(i)));
        ASSERT_NE(p, nullptr);
        // A point needs two finite numbers for its place. from_chars does read nan and inf, so "1
        // nan 3" counts three fields and still must leave the point without coordinates.
        const bool placed = read >= 2 && std::isfinite(v[0]) && std::isfinite(v[1]);
        EXPECT_TRUE(same(p->getNorthing(), placed ? v[0] : unread.getNorthing())) << p->getNorthing();
        EXPECT_TRUE(same(p->getEasting(), placed ? v[1] : unread.getEasting())) << p->getEasting();
        // A height counts only on a placed point and only above -99999. So "1 2 -99998.5" has a
        // height, while "1 2 -99999" and "1 2 -99999.5" leave it as in an untouched point.
        const bool high = placed && read == 3 && std::isfinite(v[2]) && v[2] > -99999.0;
        EXPECT_TRUE(same(p->getElevation(), high ? v[2] : unread.getElevation())) << p->getElevation();

        int corners[4] = {};
        const int count = reference(texts[i], corners, 4);
        // Moves the list position on, so it has to run exactly once for each text; the face
        // belongs to the same text as the point above.
        const F* f = faces->Flist().GetNext(face);
        ASSERT_NE(f, nullptr);
        // Fewer than three corners make no face and leave it empty. At most four are taken: "1 2 3
        // 4 5" gives 4.
        ASSERT_EQ(f->GetSize(), count >= 3 ? count : 0);
        // Corners are held unsigned, so a negative number wraps: -99999 is expected as 4294867297
        // where UINT has 32 bits. The cast makes the reference wrap in the same way.
        for (int c = 0; c < f->GetSize(); ++c)
            EXPECT_EQ(f->GetAt(c), static_cast<UINT>(corners[c])) << c;
    }
}

TEST_F(LandXMLFile, UnitsGoToTheSinkAndApplicationIsReadOnlyAsPresent)
{
    LXDocKV loaded;
    // The scene is built before the import, so this is a file read into a document already in use
    // and not a fresh job.
    loaded.BuildScene(0);
    Units sink;
    ASSERT_EQ(Import(loaded, (kFixtures / "job_all_kinds.xml").string(), &sink), 1);
    // With a sink the units go to the caller, who can then decide about them, and the document's
    // own list stays empty.
    EXPECT_EQ(loaded.units().GetCount(), 0);
    auto* metric = dynamic_cast<Metric*>(sink.getSelectedUnits());
    ASSERT_NE(metric, nullptr);
    EXPECT_EQ(metric->getLinearUnit(), EnumMetLinear::meter);
    Application* app = loaded.GetApplicationElement();
    ASSERT_NE(app, nullptr);
    EXPECT_EQ(app->getName(), CString(L"Office Suite"));
    // The flag tells an attribute that is missing from one given as an empty text. The file gives
    // none, so it must not be set.
    EXPECT_FALSE(app->hasValue_ManufacturerURL());
}

TEST_F(LandXMLFile, PublicFilesImportWithTheirCounts)
{
    const fs::path samples = kShared / "samples";
    KV_SKIP_WITHOUT_MATERIAL(samples);
    {
        LXDocKV doc;
        ASSERT_EQ(Import(doc, (samples / "Lightning_columns.xy.xml").string()), 1);
        int points = 0;
        // Adds up the points over all groups, because the expected 37 belongs to the whole file
        // however it is grouped. The order of the map does not matter here.
        for (POSITION pos = doc.cgPoints().GetStartPosition(); pos;) {
            CString key;
            CgPointsKV* group = nullptr;
            doc.cgPoints().GetNextAssoc(pos, key, group);
            points += group->GetPointCount();
        }
        EXPECT_EQ(points, 37);
    }
    {
        LXDocKV doc;
        ASSERT_EQ(Import(doc, (samples / "Y10_Highest_Comb_rev2_Highest_combination_of_surface.mm.xml").string()), 1);
        Surfaces* set = nullptr;
        ASSERT_TRUE(doc.surfaces().Lookup(L"LandXML Surfaces", set));
        // Unlike the casts in the tests above, this one checks the type, so a set of another kind
        // gives a plain failure.
        auto* kv = dynamic_cast<SurfacesKV*>(set);
        ASSERT_NE(kv, nullptr);
        ASSERT_EQ(kv->surfaces().GetCount(), 1);
        POSITION pos = kv->surfaces().GetStartPosition();
        CString key;
        SurfaceKV* surface = nullptr;
        kv->surfaces().GetNextAssoc(pos, key, surface);
        ASSERT_NE(surface->getDefinition(), nullptr);
        EXPECT_EQ(surface->getDefinition()->getPnts()->getP().GetCount(), 307);
        int faces = 0;
        // Here too the faces may be spread over several lists; the 547 is their sum.
        for (POSITION f = surface->getDefinition()->Faces().GetStartPosition(); f;) {
            CString name;
            Faces* list = nullptr;
            surface->getDefinition()->Faces().GetNextAssoc(f, name, list);
            faces += list->Flist().GetCount();
        }
        EXPECT_EQ(faces, 547);
    }
    for (const char* name : {"UT-Alignment-Aplitop-1.xml", "Alignment-Aplitop-2.XML", "M3_RS-CL.tg.xml"}) {
        // A new document for each file, so that the alignments of one cannot make up for a missing
        // one in the next. EXPECT lets the loop go on to the other files after a failure.
        LXDocKV doc;
        EXPECT_EQ(Import(doc, (samples / name).string()), 1) << name;
        EXPECT_GE(doc.alignments().CountAlignments(), 1) << name;
    }
}

// Surfaces of one grade model are filed under numbered keys, the next free
// number each; a model with several must not stall the reader.
TEST_F(LandXMLFile, GradeSurfacesOfOneModelGetTheNextFreeNumbers)
{
    const std::string path = dir.path("grades.xml");
    {
        // The inner block closes the stream, and so writes out its buffer, before the import opens
        // the same file.
        std::ofstream out(path, std::ios::binary);
        out << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
               "<LandXML xmlns=\"http://www.landxml.org/schema/LandXML-1.2\" version=\"1.2\">\n"
               " <GradeModel name=\"GM\">\n";
        // The names run from S0 to S2, while the keys expected below run from 1 to 3: the key is
        // built from the running number and not from the name.
        for (int i = 0; i < 3; ++i)
            out << "  <GradeSurface name=\"S" << i << "\" surfaceType=\"finalSurface\"/>\n";
        out << " </GradeModel>\n</LandXML>\n";
    }
    LXDocKV doc;
    ASSERT_EQ(Import(doc, path), 1);
    ASSERT_EQ(doc.gradeModels().GetCount(), 1);
    auto& surfaces = doc.gradeModels().GetHead()->getGradeSurfaces();
    EXPECT_EQ(surfaces.GetCount(), 3);
    for (const wchar_t* key : {L"GradeSurface 1", L"GradeSurface 2", L"GradeSurface 3"}) {
        GradeSurfaceKV* held = nullptr;
        EXPECT_TRUE(surfaces.Lookup(key, held)) << CString(key).ToUtf8();
    }
}

// ---- Roads and surfaces read whole, or what was not read named.

namespace {

// A metre road from -0+050 with a circular crest, and grade lines that
// cannot be read; a surface whose faces carry neighbours and break-line
// sides; the file's coordinate system with children of its own.
std::string DesignJob()
{
    // FG is readable and carries one unknown attribute and one unknown element. NoRadius has a
    // radius of 0, AtEnd has its curve first with no PVI before it, and Comma has a station
    // written 100,5. The stations -50, 39.024 and 150 are 0, 89.024 and 200 along the road, which
    // starts at -50.
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
           "<LandXML xmlns=\"http://www.landxml.org/schema/LandXML-1.2\" xmlns:ext=\"urn:example:ext\" "
           "date=\"2026-01-01\" time=\"10:00:00\" version=\"1.2\">\n"
           " <Units><Metric areaUnit=\"squareMeter\" linearUnit=\"meter\" volumeUnit=\"cubicMeter\" "
           "temperatureUnit=\"celsius\" pressureUnit=\"milliBars\" angularUnit=\"decimal degrees\" "
           "directionUnit=\"decimal degrees\"/></Units>\n"
           " <CoordinateSystem name=\"LV95\" epsgCode=\"2056\"><Start>1200000 2600000</Start>"
           "<FieldNote>Fixpunkt &amp; &lt;Basis&gt;</FieldNote><Feature code=\"grid\"><Property label=\"a\" "
           "value=\"b &quot;c&quot;\"/></Feature><ext:Shift dx=\"0.125\"/></CoordinateSystem>\n"
           " <Project name=\"Design\"/>\n"
           " <Application name=\"Office\" manufacturer=\"Someone\" version=\"1\"/>\n"
           " <Alignments name=\"Roads\">\n"
           "  <Alignment name=\"CL\" length=\"300\" staStart=\"-50\">\n"
           "   <CoordGeom><Line><Start>1000 2000</Start><End>1300 2000</End></Line></CoordGeom>\n"
           "   <Profile name=\"P\">\n"
           "    <ProfAlign name=\"FG\"><PVI code=\"x\">-50 32</PVI><CircCurve length=\"74.4\" radius=\"3000\">"
           "39.024 32.781</CircCurve><PVI>150 31</PVI><Feature code=\"k\"/></ProfAlign>\n"
           "    <ProfAlign name=\"NoRadius\"><PVI>-50 32</PVI><CircCurve length=\"70\" radius=\"0\">40 33"
           "</CircCurve><PVI>150 31</PVI></ProfAlign>\n"
           "    <ProfAlign name=\"AtEnd\"><CircCurve length=\"70\" radius=\"900\">-50 32</CircCurve>"
           "<PVI>150 31</PVI></ProfAlign>\n"
           "    <ProfAlign name=\"Comma\"><PVI>-50 32</PVI><PVI>100,5 31</PVI><PVI>150 31</PVI></ProfAlign>\n"
           "   </Profile>\n"
           "  </Alignment>\n"
           " </Alignments>\n"
           " <Surfaces name=\"S\">\n"
           "  <Surface name=\"Pad\">\n"
           "   <SourceData><Breaklines><Breakline brkType=\"standard\"><PntList3D>0 0 1 10 0 1</PntList3D>"
           "</Breakline></Breaklines></SourceData>\n"
           "   <Definition surfType=\"TIN\"><Pnts><P id=\"1\">0 0 10</P><P id=\"2\">0 10 10</P>"
           "<P id=\"3\">10 10 11</P><P id=\"4\">10 0 11</P></Pnts>\n"
           "    <Faces><F n=\"0 2 0\" b=\"5\">1 2 3</F><F n=\"0 0 1\" i=\"1\" w=\"7\">1 3 4</F><F n=\"1 x 0\">1 2 4</F>"
           "</Faces>\n"
           "   </Definition>\n"
           "  </Surface>\n"
           " </Surfaces>\n"
           "</LandXML>\n";
}

}  // namespace

TEST_F(LandXMLFile, GradeLinesReadWholeOrRefusedWithAWord)
{
    TempDir::write(dir.path("design.xml"), DesignJob());
    LXDocKV doc;
    LandXML reader;
    // The reader is kept in a variable because NotRead is asked for after the import. Refusing
    // three grade lines does not make the import fail.
    ASSERT_EQ(reader.Import(dir.wpath("design.xml"), &doc, nullptr), 1);
    AlignmentKV* road = doc.FindAlignment(L"CL");
    ASSERT_NE(road, nullptr);
    Profile* profile = nullptr;
    ASSERT_TRUE(road->getProfiles().Lookup(L"P", profile));
    // The three that cannot be read are not in the job, told by name.
    for (const wchar_t* gone : {L"NoRadius", L"AtEnd", L"Comma"}) {
        ProfAlignKV* held = nullptr;
        EXPECT_FALSE(profile->ProfAligns().Lookup(gone, held)) << CString(gone).ToUtf8();
    }
    ProfAlignKV* fg = nullptr;
    ASSERT_TRUE(profile->ProfAligns().Lookup(L"FG", fg));
    // Two PVI and one curve. The Feature inside this grade line is named in the notices but does
    // not become an element of the line.
    ASSERT_EQ(fg->PVIElements().GetCount(), 3);

    const std::vector<CString>& told = reader.NotRead();
    // Counts the notices that contain the given words. Find gives -1 when they are missing, so the
    // comparison adds 1 or 0 for each line.
    auto toldOf = [&told](const wchar_t* part) {
        int n = 0;
        for (const CString& line : told)
            n += line.Find(part) >= 0;
        return n;
    };
    EXPECT_EQ(toldOf(L"the grade line NoRadius of the road CL"), 1);
    EXPECT_EQ(toldOf(L"no radius above zero"), 1);
    EXPECT_EQ(toldOf(L"the grade line AtEnd of the road CL"), 1);
    EXPECT_EQ(toldOf(L"the grade line Comma of the road CL"), 1);
    // Elements of a grade line are counted from 1, so element 2 is the PVI with the comma. The
    // words belong to the notice for Comma and are no notice of their own.
    EXPECT_EQ(toldOf(L"its element 2 (PVI)"), 1);
    EXPECT_EQ(toldOf(L"the element Feature in ProfAlign"), 1);
    EXPECT_EQ(toldOf(L"the attribute code of PVI"), 1);
    EXPECT_EQ(toldOf(L"the element Breaklines in SourceData"), 1);
    // A face's n and b are taken; what is not a face list, and an attribute
    // no face has, are named.
    EXPECT_EQ(toldOf(L"the attribute w of F"), 1);
    // Two faces have a proper n and pass without a word; only "1 x 0" is named.
    EXPECT_EQ(toldOf(L"the attribute n of F"), 1);
    EXPECT_EQ(toldOf(L"the attribute b of F"), 0);
    // Three grade lines and five elements or attributes. The exact number also shows that nothing
    // else was named, such as the children of the coordinate system.
    EXPECT_EQ(told.size(), 8u);

    // The circle read from the file is the circle of the same values built
    // in place (whose heights the textbook checks), over distances from the
    // road's start at -0+050; and it is no sharp break at its PVI.
    ProfAlignKV built(nullptr);
    // Distances along the road, not stations: 39.024 becomes 89.024 with the start at -50.
    const std::pair<double, double> places[] = {{0, 32.0}, {89.024, 32.781}, {200, 31.0}};
    for (int k = 0; k < 3; ++k) {
        Object* e = nullptr;
        if (k == 1) {
            auto* c = new CircCurve(&built);
            // Only the radius is set, while the file also gives a length of 74.4. Both lines agree
            // to 1e-9 below, so the shape has to come from the radius and the neighbouring points
            // and not from the length.
            c->setRadius(3000);
            e = c;
        } else {
            e = new PVIKV(&built);
        }
        // The two element kinds share this base, and in a grade line northing holds the distance
        // along the road and elevation the height.
        static_cast<DoubleCollection*>(e)->setNorthing(places[k].first);
        static_cast<DoubleCollection*>(e)->setElevation(places[k].second);
        built.PVIElements().AddTail(e);
    }
    // The curve reaches about 37 to each side of its PVI, from near 51.8 to near 126.3. So 1, 40
    // and 199 lie on the straight grades, 52 and 125 just inside the ends, and the others well
    // within the curve.
    for (double d : {1.0, 40.0, 52.0, 70.0, 89.024, 100.0, 125.0, 199.0}) {
        double fromFile = 0, inPlace = 0;
        ASSERT_EQ(fg->GetVerticalCurveAt(&fromFile, d), 1) << d;
        ASSERT_EQ(built.GetVerticalCurveAt(&inPlace, d), 1) << d;
        EXPECT_NEAR(fromFile, inPlace, 1e-9) << d;
    }
    double atPvi = 0;
    ASSERT_EQ(fg->GetVerticalCurveAt(&atPvi, 89.024), 1);
    // At its PVI a circle of length L and radius R lies about L*L/(8R) under the point: 74.4 *
    // 74.4 / 24000 is 0.23, so the height is near 32.55. A plain break would give 32.781 itself.
    EXPECT_LT(atPvi, 32.781 - 0.1);
    EXPECT_GT(atPvi, 30.0);
}

TEST_F(LandXMLFile, SavedToAnotherFileKeepsTheCoordinateSystemAndFacesWhole)
{
    TempDir::write(dir.path("design.xml"), DesignJob());
    {
        // Let go of before the saved file is read: the surface library
        // would hold its surface's name.
        LXDocKV doc;
        ASSERT_EQ(Import(doc, dir.path("design.xml")), 1);
        IncludeDesign(doc);
        // Needed besides IncludeDesign, which leaves the surfaces out; without it the faces
        // checked below would not be in the file.
        doc.setIncSurfaces(1);
        ASSERT_EQ(doc.WriteFile(dir.wpath("saved.xml")), 1);
    }
    const std::string saved = ReadAll(dir.path("saved.xml"));
    // The children as the file has them; the prefix the file declared at its
    // root goes with the element that uses it.
    EXPECT_NE(saved.find("<CoordinateSystem name=\"LV95\" epsgCode=\"2056\"><Start>1200000 2600000</Start>"
                         "<FieldNote>Fixpunkt &amp; &lt;Basis&gt;</FieldNote><Feature code=\"grid\">"
                         "<Property label=\"a\" value=\"b &quot;c&quot;\"></Property></Feature>"
                         "<ext:Shift dx=\"0.125\" xmlns:ext=\"urn:example:ext\"></ext:Shift></CoordinateSystem>"),
              std::string::npos)
        << saved;
    EXPECT_NE(saved.find("<F n=\"0 2 0\" b=\"5\">1 2 3</F>"), std::string::npos) << saved;
    // The writer uses its own order, so i comes before n although the file had n first. The
    // unknown attribute w is gone, as its notice said.
    EXPECT_NE(saved.find("<F i=\"1\" n=\"0 0 1\">1 3 4</F>"), std::string::npos) << saved;
    // Lengths, stations and heights are written with eight decimals, so the text differs from the
    // file read while the values do not.
    EXPECT_NE(saved.find("<CircCurve length=\"74.40000000\" radius=\"3000.00000000\">39.02400000 32.78100000"
                         "</CircCurve>"),
              std::string::npos)
        << saved;

    // Read again and saved again: the same file.
    LXDocKV again;
    ASSERT_EQ(Import(again, dir.path("saved.xml")), 1);
    IncludeDesign(again);
    again.setIncSurfaces(1);
    ASSERT_EQ(again.WriteFile(dir.wpath("again.xml")), 1);
    // The first save may reorder and reformat, so the file read is no measure. From then on the
    // text must be stable, which is what comparing the second save with the first shows.
    EXPECT_EQ(WithoutStamp(ReadAll(dir.path("again.xml"))), WithoutStamp(saved));

    const fs::path schema = kShared / "schemas" / "LandXML-1.2.xsd";
    if (!fs::exists(schema) || !HaveTool("xmllint"))
        GTEST_SKIP() << "no LandXML 1.2 schema in " << schema.parent_path() << " or no xmllint: schema check skipped";
    const std::string out =
        Shell("xmllint --noout --schema '" + schema.string() + "' '" + dir.path("saved.xml") + "' 2>&1");
    EXPECT_NE(out.find("validates"), std::string::npos) << out;
}

// An alignment's elements name only what they do not take: every attribute
// the program reads, or that carries no design (name, desc, state, oID, a
// note, a survey's time and errors), passes without a word; a geographic
// position of a point, the volume factors of the cross-sections, a
// section's kind and an attribute no element has are named, counted, in the
// one notice of the file. Outside roads and surfaces (a parcel) nothing is.
TEST_F(LandXMLFile, AnAlignmentsElementsNameOnlyWhatTheyDoNotTake)
{
    // One set of attributes is put on the start and end of the line and on the PI of the spiral,
    // so each of them is tried on three kinds of element and has to pass silently on all.
    const std::string point = " name=\"P\" desc=\"d\" code=\"c\" state=\"existing\" pntRef=\"1\" "
                              "timeStamp=\"2026-01-01T10:00:00\" DTMAttribute=\"spot\" pointGeometry=\"point\" "
                              "role=\"topo\" determinedTimeStamp=\"2026-01-01T10:00:00\" northingStdError=\"0.01\" "
                              "eastingStdError=\"0.01\" elevationStdError=\"0.02\"";
    const std::string xml =
        "<?xml version=\"1.0\"?>\n<LandXML>\n"
        " <Units><Metric linearUnit=\"meter\" areaUnit=\"squareMeter\" volumeUnit=\"cubicMeter\" "
        "angularUnit=\"decimal degrees\" directionUnit=\"decimal degrees\"/></Units>\n"
        " <Alignments name=\"R\" desc=\"d\" state=\"proposed\">\n"
        "  <Alignment name=\"CL\" desc=\"d\" state=\"proposed\" oID=\"a1\" length=\"260\" staStart=\"1000\">\n"
        "   <CoordGeom name=\"g\" desc=\"d\" state=\"proposed\" oID=\"g1\">\n"
        "    <Line name=\"L\" desc=\"d\" state=\"proposed\" oID=\"l1\" note=\"n\" dir=\"90\" length=\"100\" "
        "staStart=\"1000\"><Start" + point + ">5000 2000</Start><End" + point + ">5000 2100</End></Line>\n"
        "    <Spiral name=\"S\" desc=\"d\" state=\"proposed\" oID=\"s1\" length=\"40\" radiusStart=\"INF\" "
        "radiusEnd=\"300\" rot=\"cw\" spiType=\"clothoid\" chord=\"39.9\" constant=\"109.5\" dirStart=\"90\" "
        "dirEnd=\"86.2\" theta=\"3.8\" totalX=\"39.98\" totalY=\"0.89\" staStart=\"1100\" tanLong=\"26.7\" "
        "tanShort=\"13.3\"><Start>5000 2100</Start><PI" + point + ">5000 2126.7</PI><End>4999.11 2139.98</End>"
        "</Spiral>\n"
        "    <Curve name=\"C\" desc=\"d\" state=\"proposed\" oID=\"c1\" note=\"n\" rot=\"cw\" chord=\"118\" "
        "crvType=\"arc\" delta=\"22.9\" dirStart=\"86.2\" dirEnd=\"63.3\" external=\"6.2\" length=\"120\" "
        "midOrd=\"6\" radius=\"300\" staStart=\"1140\" tangent=\"60.8\" latitude=\"46.9\"><Start>4999.11 2139.98"
        "</Start><Center latitude=\"46.9\" longitude=\"7.4\">4699.11 2119.98</Center><End>4950 2250</End></Curve>\n"
        "   </CoordGeom>\n"
        "   <StaEquation desc=\"d\" staAhead=\"1200\" staBack=\"1195\" staInternal=\"1195\" staIncrement=\"increasing\" "
        "ext=\"1\"/>\n"
        "   <StaEquation staAhead=\"1300\" staBack=\"1290\" staInternal=\"1285\" ext=\"2\"/>\n"
        "   <CrossSects name=\"X\" desc=\"d\" state=\"proposed\" calcMethod=\"averageEndArea\" swellFactor=\"1.1\">\n"
        "    <CrossSect name=\"x\" desc=\"d\" sta=\"1050\" angleSkew=\"0\" areaCut=\"1\" areaFill=\"2\" centroidCut=\"3\" "
        "centroidFill=\"4\" volumeCut=\"5\" volumeFill=\"6\" sectType=\"design\"><CrossSectSurf name=\"s\" desc=\"d\" "
        "state=\"proposed\"><PntList2D>-5 99 0 100 5 99</PntList2D></CrossSectSurf></CrossSect>\n"
        "   </CrossSects>\n"
        "  </Alignment>\n"
        " </Alignments>\n"
        " <Parcels><Parcel name=\"A\"><CoordGeom><Line foo=\"1\"><Start>0 0</Start><End>0 10</End></Line></CoordGeom>"
        "</Parcel></Parcels>\n"
        "</LandXML>\n";
    TempDir::write(dir.path("road.xml"), xml);
    LXDocKV doc;
    LandXML reader;
    ASSERT_EQ(reader.Import(dir.wpath("road.xml"), &doc, nullptr), 1);
    ASSERT_NE(doc.FindAlignment(L"CL"), nullptr);
    std::vector<std::string> told;
    // Turned into UTF-8 strings so that a failure prints the notices as readable text.
    for (const CString& line : reader.NotRead())
        told.push_back(line.ToUtf8());
    // The order is part of the check: notices come in the order in which the parts first appear in
    // the file. Repeats are joined per attribute and element, so ext on two StaEquation elements
    // is one line with a count, while latitude on Curve and on Center makes two lines. The foo on
    // the parcel's line is not listed.
    const std::vector<std::string> expected = {
        "the attribute latitude of Curve",         "the attribute latitude of Center",
        "the attribute longitude of Center",       "the attribute ext of StaEquation (2 times)",
        "the attribute calcMethod of CrossSects",  "the attribute swellFactor of CrossSects",
        "the attribute sectType of CrossSect",
    };
    EXPECT_EQ(told, expected);
}
