// ASCII output formats, the export specification in "Settings.xml", and the
// export engine's merge of raw data and point table into lines.
#include <cstring>
#include <gtest/gtest.h>


#include <filesystem>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <vector>
#include <tinyxml2.h>

#include "../core/ExchangeProject.h"
#include "Readers.h"
#include "app/core/FileTexts.h"
#include "app/core/SurveyUtility.h"
#include "app/mainframe/Prompt.h"
#include "app/points/AsciiOutEngine.h"
#include "app/points/AsciiOutFormat.h"
#include "app/points/AsciiOutSpec.h"
#include "app/points/DlgImportXYZ.h"
#include "app/points/FieldBookExport.h"
#include "app/core/SettingsXML.h"
#include "app/project/CgPointKV.h"
#include "app/rawdata/RawRecord.h"
#include "app/rawdata/TDSRaw.h"
#include "SessionEndMidway.h"
#include "kits/CProgressWnd.h"
#include "ui/CLoadStr.h"

using kvtest::ExchangeProject;
using kvtest::read_bytes;
using kvtest::W;
using kvtest::write_bytes;
using tinyxml2::XMLDocument;
using tinyxml2::XMLElement;
namespace fs = std::filesystem;

namespace {

// The program started, so texts come from its resource library.
struct Formats : ::testing::Test {
    kvtest::ProgramFolder folder;
    kvtest::StartedApp run{folder};
};

std::unique_ptr<XMLDocument> Parse(const char* xml)
{
    auto doc = std::make_unique<XMLDocument>();
    doc->Parse(xml);
    return doc;
}

std::string Print(XMLDocument& doc)
{
    tinyxml2::XMLPrinter printer(nullptr, true);
    doc.Print(&printer);
    return printer.CStr();
}

CAsciiOutFormat* UserFormat(const CString& name, std::vector<int> fields)
{
    auto* f = new CAsciiOutFormat;
    f->Set(name, &fields, 0);
    return f;
}

}  // namespace

TEST_F(Formats, NameRulesInTheirOrder)
{
    CAsciiOutFormatCollection formats;
    ASSERT_EQ(formats.Add(UserFormat(L"topo shots", {1})), 1);
    const struct {
        const wchar_t* name;
        bool withCollection;
        UINT message;  // 0: valid
    } cases[] = {
        {L"Road 12 TOPO", false, 0},          {L"", false, 16290},
        {L"abcdefghijklmnopqrstuvwxy", false, 0},  // 25 characters
        {L"abcdefghijklmnopqrstuvwxyz", false, 16291},
        {L"road-side", false, 16292},         {L"caf\u00e9", false, 16292},
        {L"TOPO Shots", true, 16293},         {L"TOPO Shots", false, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::PrintToString(std::wstring(c.name)));
        CString error = L"old";
        const int ok = CAsciiOutFormat::CheckName(c.name, c.withCollection ? &formats : nullptr, &error);
        EXPECT_EQ(ok, c.message == 0 ? 1 : 0);
        EXPECT_EQ(error, c.message ? CString(CLoadStr(c.message)) : CString());
    }
}

TEST_F(Formats, CollectionStartsWithTheBuiltInsAndCopiesDeeply)
{
    CAsciiOutFormatCollection formats;
    ASSERT_EQ(formats.GetCount(), 2);
    EXPECT_EQ(formats.GetAt(0)->GetName(), CLoadStr(21405));
    EXPECT_EQ(formats.GetAt(0)->GetFields(), (std::vector<int>{1, 2, 3, 4, 5}));
    EXPECT_EQ(formats.GetAt(1)->GetFieldCount(), 12);
    EXPECT_EQ(formats.CountUserFormats(), 0);
    EXPECT_EQ(formats.GetAt(2), nullptr);

    // A format whose name breaks the rules is not taken.
    std::unique_ptr<CAsciiOutFormat> bad(UserFormat(L"x,y", {1}));
    EXPECT_EQ(formats.Add(bad.get()), 0);
    formats.Add(UserFormat(L"Mine", {1, 4}));

    CAsciiOutFormatCollection copy;
    copy = formats;
    ASSERT_EQ(copy.GetCount(), 3);
    EXPECT_NE(copy.GetAt(2), formats.GetAt(2));
    std::vector<int> other = {9};
    copy.GetAt(2)->Set(L"Mine", &other, 0);
    EXPECT_EQ(formats.GetAt(2)->GetFields(), (std::vector<int>{1, 4}));
    int index = 0;
    EXPECT_EQ(copy.FindByName(L"MINE", &index), copy.GetAt(2));
    EXPECT_EQ(index, 2);
    EXPECT_EQ(copy.FindByName(L"none", &index), nullptr);
    EXPECT_EQ(index, -1);
    EXPECT_EQ(copy.RemoveAt(5), 0);
}

TEST_F(Formats, FormatsSectionReadAsWritten)
{
    const struct {
        const char* fieldDefines;  // null: no attribute
        std::vector<int> fields;
    } cases[] = {{"1,,2", {1, 2}}, {"1,x,2", {1, 0, 2}}, {nullptr, {}}, {"", {}}, {"40,-1", {40, -1}}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.fieldDefines ? c.fieldDefines : "(none)");
        std::string xml = "<AsciiOutputFormats><AsciiOutputFormat FormatName=\"mine\"";
        if (c.fieldDefines)
            xml += std::string(" FieldDefines=\"") + c.fieldDefines + "\"";
        xml += "/><AsciiOutputFormat FormatName=\"bad-name\" FieldDefines=\"1\"/></AsciiOutputFormats>";
        auto doc = Parse(xml.c_str());
        CAsciiOutFormatCollection formats;
        ASSERT_EQ(formats.LoadXml(doc->RootElement(), 2.1), 1);
        // The built-ins come first even though the file lists none; the
        // badly named format is dropped.
        ASSERT_EQ(formats.GetCount(), 3);
        EXPECT_TRUE(formats.GetAt(0)->IsBuiltIn());
        EXPECT_EQ(formats.GetAt(2)->GetName(), L"mine");
        EXPECT_EQ(formats.GetAt(2)->GetFields(), c.fields);
    }
}

TEST_F(Formats, OnlyUserFormatsAreWrittenAndReadBack)
{
    CAsciiOutFormatCollection formats;
    XMLDocument empty;
    XMLElement* root = empty.NewElement("VSettings");
    empty.InsertEndChild(root);
    EXPECT_EQ(formats.SaveXml(root), 0);
    EXPECT_EQ(Print(empty), "<VSettings/>");

    formats.Add(UserFormat(L"Stake Out", {1, 0, 2}));
    formats.Add(UserFormat(L"bare", {}));
    XMLDocument doc;
    root = doc.NewElement("VSettings");
    doc.InsertEndChild(root);
    EXPECT_EQ(formats.SaveXml(root), 1);
    EXPECT_EQ(Print(doc), "<VSettings><AsciiOutputFormats><AsciiOutputFormat FormatName=\"Stake Out\" "
                          "FieldDefines=\"1,0,2\"/><AsciiOutputFormat FormatName=\"bare\" FieldDefines=\"\"/>"
                          "</AsciiOutputFormats></VSettings>");

    CAsciiOutFormatCollection back;
    back.LoadXml(root->FirstChildElement("AsciiOutputFormats"), 2.1);
    ASSERT_EQ(back.GetCount(), 4);
    EXPECT_EQ(back.GetAt(2)->GetFields(), (std::vector<int>{1, 0, 2}));
    EXPECT_EQ(back.GetAt(3)->GetFieldCount(), 0);
}

TEST_F(Formats, SpecificationKeepsItsValueWhenTheFileHoldsABadOne)
{
    CAsciiOutFormatCollection formats;
    formats.Add(UserFormat(L"road", {1}));
    const struct {
        const char* attributes;
        unsigned precDef;
        int delim, angle, header;
        const wchar_t* format;
    } cases[] = {
        {"PrecDef=\"7\" DelimType=\"1\" AngularFormat=\"0\" IncludeHeader=\"0\" OutputFormat=\"ROAD\"", 7, 1, 0, 0,
         L"ROAD"},
        {"PrecDef=\"8\" DelimType=\"2\" AngularFormat=\"-1\" IncludeHeader=\"2\" OutputFormat=\"gone\"", 3, 0, 1, 2,
         nullptr},
        {"", 3, 0, 1, 1, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.attributes);
        auto doc = Parse((std::string("<AsciiOutputSpec ") + c.attributes + "/>").c_str());
        CAsciiOutSpec spec(&formats);
        spec.LoadXml(doc->RootElement(), 2.1);
        EXPECT_EQ(spec.GetPrecDef(), c.precDef);
        EXPECT_EQ(spec.GetDelimType(), c.delim);
        EXPECT_EQ(spec.GetAngularFormat(), c.angle);
        EXPECT_EQ(spec.GetIncludeHeader(), c.header);
        EXPECT_EQ(spec.GetOutputFormat(), c.format ? CString(c.format) : CString(CLoadStr(21328)));
    }
    CAsciiOutSpec twelve(&formats);
    twelve.SetPrecision(7, nullptr);
    EXPECT_EQ(twelve.GetDecimals(), 12);
    CString error;
    EXPECT_EQ(twelve.SetPrecision(8, &error), 0);
    EXPECT_EQ(error, CLoadStr(16294));
    EXPECT_EQ(twelve.GetDecimals(), 12);
}

TEST_F(Formats, SpecificationWritesEveryValueButTheRange)
{
    CAsciiOutFormatCollection formats;
    CAsciiOutSpec spec(&formats);
    CString error;
    EXPECT_EQ(spec.Set(L"1-20", 5, 1, 0, 1, formats.GetAt(1)->GetName(), &formats, &error), 1);
    EXPECT_TRUE(error.IsEmpty());
    XMLDocument doc;
    XMLElement* root = doc.NewElement("VSettings");
    doc.InsertEndChild(root);
    spec.SaveXml(root);
    EXPECT_EQ(Print(doc), "<VSettings><AsciiOutputSpec PrecDef=\"5\" DelimType=\"1\" AngularFormat=\"0\" "
                          "IncludeHeader=\"1\" OutputFormat=\"" +
                              formats.GetAt(1)->GetName().ToUtf8() + "\"/></VSettings>");
    EXPECT_EQ(spec.Set(L"All", 1, 0, 1, 1, L"", &formats, &error), 0);
    EXPECT_EQ(error, CLoadStr(16297));
    EXPECT_EQ(spec.Set(L"All", 1, 0, 1, 1, L"nothing", &formats, &error), 0);
    EXPECT_EQ(error, CLoadStr(16298));
}

TEST_F(Formats, SettingsFileKeepsUserFormatsAndTheChoice)
{
    const CString path = W(folder.root / "Settings.xml");
    {
        CSettingsXML store;
        store.GetAsciiOutputFormats()->Add(UserFormat(L"Stake", {1, 4}));
        CAsciiOutSpec chosen(nullptr);
        chosen.Set(L"1-5", 2, 1, 0, 1, L"STAKE", nullptr, nullptr);
        store.SetAsciiOutputSpec(chosen);
        ASSERT_EQ(store.SaveAs(path), 1);
    }
    CSettingsXML store;
    store.Load(path);
    CAsciiOutFormatCollection* formats = store.GetAsciiOutputFormats();
    ASSERT_EQ(formats->GetCount(), 3);
    EXPECT_EQ(formats->GetAt(2)->GetFields(), (std::vector<int>{1, 4}));
    CAsciiOutSpec* spec = store.GetAsciiOutputSpec();
    EXPECT_EQ(spec->GetFormats(), formats);
    EXPECT_EQ(spec->GetOutputFormat(), L"STAKE");
    EXPECT_EQ(spec->GetPrecDef(), 2u);
    EXPECT_EQ(spec->GetDelimType(), 1);
    // The range is never kept in the file.
    EXPECT_EQ(spec->GetPointRange(), L"All");
}

// ------------------------------------------------------------ export runs

namespace {

struct AsciiRun : ::testing::Test {
    ExchangeProject project;
    CAsciiOutFormatCollection formats;
    CAsciiOutSpec spec{&formats};
    fs::path raw = project.dir / "log.raw";
    fs::path out = project.dir / "out.txt";
    CString result, error;

    void SetUp() override
    {
        ASSERT_TRUE(project.opened);
        write_bytes(raw, "");
    }
    void use(const CString& name, std::vector<int> fields, int delim = 0)
    {
        if (!formats.FindByName(name))
            formats.Add(UserFormat(name, fields));
        CString e;
        ASSERT_EQ(spec.Set(L"All", 3, delim, 0, 1, name, &formats, &e), 1) << e.ToUtf8();
    }
    std::string run(int expectOk = 1)
    {
        CAsciiOutEngine engine;
        EXPECT_EQ(engine.Run(W(out), W(raw), &spec, project.store(), &result, &error, nullptr), expectOk)
            << error.ToUtf8();
        return read_bytes(out);
    }
};

}  // namespace

TEST_F(AsciiRun, NothingToExportGivesTheHeaderOrNothing)
{
    write_bytes(raw, "JB,NMSite,DT01-02-2026,TM10:00:00\n--just a note\n");
    use(L"cols", {1, 2});
    EXPECT_EQ(run(), "Point,Northing\r\n");
    CString expected;
    expected.Format(CLoadStr(16305), 0);
    EXPECT_EQ(result, expected);
    spec.SetIncludeHeader(2);
    EXPECT_EQ(run(), "");
}

TEST_F(AsciiRun, BlankColumnsAndDelimiters)
{
    ASSERT_EQ(project.store_point(L"P1", 5000, 1000, 10, L"edge of pavement"), 1);
    use(L"gap", {1, 0, 2});
    EXPECT_EQ(run(), "Point,,Northing\r\nP1,,5000.000\r\n");
    // Every column has its title, an empty one too, so the header lines up.
    use(L"lead", {0, 1});
    EXPECT_EQ(run(), ",Point\r\n,P1\r\n");
    use(L"blank", {1, 9, 5}, 1);
    EXPECT_EQ(run(), "Point EllipsoidHeight Description\r\nP1  edge of pavement\r\n");
}

TEST_F(AsciiRun, RawAndTableMergePerPoint)
{
    write_bytes(raw,
                "JB,NMSite,DT05-06-2026,TM08:00:00\n"
                "EP,TM08:10:00,LA49.258366,LN-123.1,HT100.5,RN0.012,RE0.013,RV0.020\n"
                "GS,PN1,N 5000.0000,E 1000.0000,EL10.0000,--first\n"
                "EP,TM08:20:00,LA49.3,LN-123.2,HT101.0,RH0.05,RV0.07\n"
                "GS,PN2,N 6000.0000,E 2000.0000,EL20.0000,--gnss\n"
                "SP,PN3,N 7000.0000,E 3000.0000,EL30.0000,--only raw\n"
                "EP,TM08:30:00,LA49.4,LN-123.3,HT102.0,RN0.001,RE0.002,RV0.003\n"
                "GS,PN1,N 5000.0000,E 1000.0000,EL10.0000,--again\n");
    // 1: measured twice, unchanged in the table; 2: moved since; 3: logged
    // but no longer held (deleted since); 4: keyed in.
    ASSERT_EQ(project.store_point(L"1", 5000, 1000, 10, L"again"), 1);
    ASSERT_EQ(project.store_point(L"2", 6000.5, 2000, 20, L"gnss"), 1);
    ASSERT_EQ(project.store_point(L"4", 8000, 4000, 40, L"keyed", L"a note"), 1);
    use(L"all", {1, 2, 5, 6, 7, 8, 9, 10, 11, 12, 32, 33, 38});
    spec.SetPrecision(1, nullptr);
    const std::string text = run();
    EXPECT_EQ(text,
              "Point,Northing,Description,Note,Latitude,Longitude,Ellipsoid Height,Quality North,Quality East,"
              "Quality Vertical,Time,Date,Record\r\n"
              "2,6000.5,gnss,,,,,,,,08:20:00,05-06-2026,GNSS Side Shot\r\n"
              "1,5000.0,again,,49.40000000000,-123.30000000000,102.0,0.001,0.002,0.003,08:30:00,05-06-2026,"
              "GNSS Side Shot\r\n"
              "4,8000.0,keyed,a note,,,,,,,,,\r\n");
}

// The export holds the points the project holds, whatever the log says:
// a point deleted or renamed since it was logged is not written (nor its
// old name), an edited one has its new values, and a name stored again after
// a delete is written once.
TEST_F(AsciiRun, DeletedAndRenamedPointsLeaveTheExport)
{
    write_bytes(raw, "EP,TM08:10:00,LA49.1,LN-123.1,HT100.5,RN0.012,RE0.013,RV0.020\n"
                     "GS,PN1,N 5000.0000,E 1000.0000,EL10.0000,--kept\n"
                     "SP,PN2,N 5100.0000,E 1100.0000,EL11.0000,--deleted\n"
                     "SP,PN3,N 5200.0000,E 1200.0000,EL12.0000,--edited\n"
                     "SP,PN4,N 5300.0000,E 1300.0000,EL13.0000,--renamed\n"
                     "SP,PN5,N 5400.0000,E 1400.0000,EL14.0000,--stored again\n"
                     "DP,PN2\n"
                     "DP,PN5\n"
                     "SP,PN5,N 5401.0000,E 1401.0000,EL14.0000,--stored again\n");
    ASSERT_EQ(project.store_point(L"1", 5000, 1000, 10, L"kept"), 1);
    ASSERT_EQ(project.store_point(L"3", 5200, 1200.25, 12, L"edited"), 1);
    ASSERT_EQ(project.store_point(L"4a", 5300, 1300, 13, L"renamed"), 1);
    ASSERT_EQ(project.store_point(L"5", 5401, 1401, 14, L"stored again"), 1);
    ASSERT_EQ(project.store_point(L"6", 5500, 1500, 15, L"keyed then deleted"), 1);
    ASSERT_EQ(project.store()->DeletePoint(project.store()->FindPoint(L"6"), 0), 1);
    use(L"cols", {1, 2, 3, 5, 7});
    spec.SetPrecision(2, nullptr);
    EXPECT_EQ(run(), "Point,Northing,Easting,Description,Latitude\r\n"
                     "1,5000.00,1000.00,kept,49.10000000000\r\n"
                     "3,5200.00,1200.25,edited,\r\n"
                     "5,5401.00,1401.00,stored again,\r\n"
                     "4a,5300.00,1300.00,renamed,\r\n");
    CString expected;
    expected.Format(CLoadStr(16305), 4);
    EXPECT_EQ(result, expected);
}

// A point keyed, one keyed and edited, one keyed and deleted, all through
// the log as the program logs them: every export built from the project
// (the ASCII file, the field book) holds the first two, the edited one at
// its new place, and not the deleted one; the QVR33 conversion of the log
// carries no record that would make the deleted point again, and the
// edited point once, at its new place.
TEST_F(AsciiRun, EveryExportHoldsThePointsTheProjectHolds)
{
    CTDSRaw* log = project.app().GetRawFile();
    ASSERT_NE(log, nullptr);
    const fs::path projectLog = project.dir / "Site.raw";
    // The store writes each point's record.
    auto keyed = [&](const wchar_t* name, double n) {
        ASSERT_EQ(project.store_point(name, n, 1000, 10, L"TOPO"), 1);
    };
    keyed(L"1", 5000);
    keyed(L"2", 5100);
    keyed(L"3", 5200);
    keyed(L"2", 5150.5);  // edited
    log->WriteDeletePoint(L"3");
    ASSERT_EQ(project.store()->DeletePoint(project.store()->FindPoint(L"3"), 0), 1);

    use(L"cols", {1, 2});
    CAsciiOutEngine engine;
    ASSERT_EQ(engine.Run(W(out), W(projectLog), &spec, project.store(), &result, &error, nullptr), 1)
        << error.ToUtf8();
    EXPECT_EQ(read_bytes(out), "Point,Northing\r\n1,5000.000\r\n2,5150.500\r\n");

    const fs::path book = project.dir / "Site.fbk";
    ASSERT_EQ(ExportFieldBook(W(book), L"Site"), 1);
    const std::string fbk = read_bytes(book);
    EXPECT_NE(fbk.find("NE SS 1 5000.000000 "), std::string::npos) << fbk;
    EXPECT_NE(fbk.find("NE SS 2 5150.500000 "), std::string::npos) << fbk;
    EXPECT_EQ(fbk.find("NE SS 2 5100"), std::string::npos) << fbk;
    EXPECT_EQ(fbk.find("NE SS 3 "), std::string::npos) << fbk;

    const fs::path qvr = project.dir / "Site.qvr";
    ASSERT_EQ(log->ProcessFile(CTDSRaw::kQVR33, W(qvr), 1), 1);
    std::vector<std::string> stored;
    std::istringstream lines(read_bytes(qvr));
    for (std::string line; std::getline(lines, line);)
        if (line.rfind("08NM", 0) == 0)
            stored.push_back(line.substr(4, 16) + "|" + line.substr(20, 16));
    auto field = [](const char* name, const char* n) {
        char text[40];
        std::snprintf(text, sizeof text, "%16s|%-16s", name, n);
        return std::string(text);
    };
    // The edited point goes out once, as the project holds it now.
    EXPECT_EQ(stored, (std::vector<std::string>{field("1", "5000.0000"), field("2", "5150.5000")}));
}

TEST_F(AsciiRun, PrecisionAndAngleFormats)
{
    write_bytes(raw, "EP,TM09:00:00,LA49.258366,LN-0.5,HT1.25,RN0.0123456\nGS,PN9,N 1.0,E 2.0,EL3.0,--x\n");
    ASSERT_EQ(project.store_point(L"9", 1.0, 2.0, 3.0, L"x"), 1);
    use(L"geo", {1, 7, 8, 9, 10});
    spec.SetPrecision(7, nullptr);
    EXPECT_EQ(run(), "Point,Latitude,Longitude,Ellipsoid Height,Quality North\r\n"
                     "9,49.25836600000,-0.50000000000,1.250000000000,0.0123456\r\n");
    spec.SetAngularFormat(1, nullptr);
    EXPECT_EQ(run(), "Point,Latitude,Longitude,Ellipsoid Height,Quality North\r\n"
                     "9,49.153011760,-0.300000000,1.250000000000,0.0123456\r\n");
}

TEST_F(AsciiRun, BuiltInFormatFollowsTheCoordinateOrderAndRangeFilters)
{
    ASSERT_EQ(project.store_point(L"10", 5000, 1000, 1, L"a"), 1);
    ASSERT_EQ(project.store_point(L"20", 5001, 1001, 2, L"b"), 1);
    project.app().GetSurveyUtility()->SetCoordinateOrder(2);
    CString e;
    ASSERT_EQ(spec.Set(L"20", 3, 0, 1, 0, formats.GetAt(0)->GetName(), &formats, &e), 1);
    EXPECT_EQ(run(), "20,1001.000,5001.000,2.000,b\r\n");
    project.app().GetSurveyUtility()->SetCoordinateOrder(1);
}

TEST_F(AsciiRun, CancelInTheProgressWindowStopsTheRun)
{
    ASSERT_EQ(project.store_point(L"1", 1, 2, 3), 1);
    use(L"cols", {1});
    write_bytes(out, "the last export\r\n");
    CProgressWnd progress(nullptr, L"Export", FALSE, TRUE);
    progress.m_bCancelled = TRUE;
    CAsciiOutEngine engine;
    EXPECT_EQ(engine.Run(W(out), W(raw), &spec, project.store(), &result, &error, &progress), 0);
    EXPECT_EQ(error, CLoadStr(16302));
    CString none;
    none.Format(CLoadStr(16305), 0);
    EXPECT_EQ(result, none);
    // The file of the last export is still whole.
    EXPECT_EQ(read_bytes(out), "the last export\r\n");
}

TEST_F(AsciiRun, FailuresLeaveNoFileAndSayWhy)
{
    use(L"cols", {1});
    CAsciiOutEngine engine;
    EXPECT_EQ(engine.Run(W(out), W(project.dir / "missing.raw"), &spec, project.store(), &result, &error, nullptr),
              0);
    CString expected;
    expected.Format(CLoadStr(16304), L"missing.raw");
    EXPECT_EQ(error, expected);
    EXPECT_FALSE(fs::exists(out));
    EXPECT_EQ(engine.Run(W(project.dir / "no" / "out.txt"), W(raw), &spec, project.store(), &result, &error,
                         nullptr),
              0);
    // The system's reason is said with the file.
    CString missingFolder;
    missingFolder.Format(CLoadStr(30411), W(project.dir / "no" / "out.txt").GetString(),
                         CString::FromUtf8(std::strerror(ENOENT)).GetString());
    EXPECT_EQ(error, missingFolder);
    CAsciiOutSpec unknown(&formats);
    unknown.Set(L"All", 3, 0, 1, 1, L"nothing", &formats, nullptr);
    error = L"kept";
    EXPECT_EQ(engine.Run(W(out), W(raw), &unknown, project.store(), &result, &error, nullptr), 0);
    EXPECT_EQ(error, L"kept");
}

TEST_F(AsciiRun, MovedPointsLoseTheirGnssValues)
{
    write_bytes(raw, "EP,TM08:00:00,LA49,LN-123,HT10,RN0.01,RE0.02,RV0.03\n"
                     "GS,PN1,N 100.0000,E 200.0000,EL10.0000,--A\n"
                     "EP,TM08:01:00,LA49,LN-123,HT10,RN0.01,RE0.02,RV0.03\n"
                     "GS,PN2,N 300.0000,E 400.0000,EL10.0000,--B\n");
    ASSERT_EQ(project.store_point(L"1", 100.002, 200, 10, L"A"), 1);
    ASSERT_EQ(project.store_point(L"2", 300.0005, 400, 10, L"B"), 1);
    use(L"geo", {1, 7, 10, 12});
    spec.SetAngularFormat(0, nullptr);
    EXPECT_EQ(run(), "Point,Latitude,Quality North,Quality Vertical\r\n1,,,\r\n2,49.00000000000,0.01,0.03\r\n");
}

// A run keeps and reads only what its format's columns need: each column
// written alone is that column of the line that writes every column, for
// points measured and moved, stored again, keyed in, and carrying the
// antenna, the date and the GNSS notes of the log.
TEST_F(AsciiRun, EachColumnAloneIsItsColumnOfTheWholeLine)
{
    write_bytes(raw, "JB,NMSite,DT05-06-2026,TM08:00:00\n"
                     "--Antenna: Desc=Pole 2m,True=2.000,Meas=1.980,ARP_V=0.0mm,ARP_H=0.1mm,NGS_ID=ABC,"
                     "NGS_L1=1.1mm,NGS_L2=2.2mm\n"
                     "EP,TM08:10:00,LA49.258366,LN-123.1,HT100.5,RN0.012,RE0.013,RV0.020\n"
                     "GS,PN1,N 5000.0000,E 1000.0000,EL10.0000,--first\n"
                     "--GNSS Statistics RT: Obs=5,Solution=Fixed,PDOPMax=1.50,SVMin=9,StdDevH=0.010,StdDevV=0.020,"
                     "RefID=7,RefLat=49.1,RefLon=-123.1,RefHgt=10.5,RefFormat=DMS\n"
                     "--PP Time: StartWeek=2300,StartSec=1.0,StopWeek=2300,StopSec=61.0\n"
                     "EP,TM08:20:00,LA49.3,LN-123.2,HT101.0,RH0.05,RV0.07\n"
                     "GS,PN2,N 6000.0000,E 2000.0000,EL20.0000,--moved since\n"
                     "SS,OP1,FP3,AR0,ZE90,SD10\n"
                     "EP,TM08:30:00,LA49.4,LN-123.3,HT102.0,RN0.001,RE0.002,RV0.003\n"
                     "GK,PN1,N 5000.0000,E 1000.0000,EL10.0000,--again\n");
    ASSERT_EQ(project.store_point(L"1", 5000, 1000, 10, L"again", L"checked"), 1);
    ASSERT_EQ(project.store_point(L"2", 6000.5, 2000, 20, L"moved since"), 1);
    ASSERT_EQ(project.store_point(L"3", 7000, 3000, 30, L"shot"), 1);
    ASSERT_EQ(project.store_point(L"4", 8000, 4000, 40, L"keyed", L"a note"), 1);
    std::vector<int> every;
    for (int type = 1; type < CRawRecord::kTypeCount; ++type)
        every.push_back(type);
    use(L"every", every);
    spec.SetIncludeHeader(2);
    std::vector<std::vector<std::string>> rows;
    {
        std::istringstream lines(run());
        for (std::string line; std::getline(lines, line);) {
            std::vector<std::string> row;
            std::istringstream columns(line.substr(0, line.size() - 1));
            for (std::string column; std::getline(columns, column, ',');)
                row.push_back(column);
            row.resize(every.size());
            rows.push_back(row);
        }
    }
    ASSERT_EQ(rows.size(), 4U);
    // What only the log holds reached the whole line.
    EXPECT_EQ(rows[0][0], "2");
    // Moved since its measurement: its position and precisions are gone.
    EXPECT_EQ(rows[0][6], "");
    EXPECT_EQ(rows[0][9], "");
    EXPECT_EQ(rows[0][13], "Fixed");
    EXPECT_EQ(rows[0][36], "61.0");
    EXPECT_EQ(rows[1][0], "3");
    EXPECT_EQ(rows[1][23], "Pole 2m");
    EXPECT_EQ(rows[2][0], "1");
    EXPECT_EQ(rows[2][6], "49.40000000000");
    EXPECT_EQ(rows[2][37], "GNSS Known Point");
    EXPECT_EQ(rows[3][0], "4");
    for (int type : every) {
        SCOPED_TRACE(type);
        const CString name = CString(L"alone ") + CString(std::to_wstring(type).c_str());
        use(name, {type});
        spec.SetIncludeHeader(2);
        std::string expected;
        for (const auto& row : rows)
            expected += row[static_cast<size_t>(type - 1)] + "\r\n";
        EXPECT_EQ(run(), expected);
    }
}

TEST_F(AsciiRun, ValuesHoldingTheDelimiterAreQuotedAndReadBackWhole)
{
    if (!kvtest::has_python_module("csv"))
        GTEST_SKIP() << "python3 is not installed";
    ASSERT_EQ(project.store_point(L"1", 5000, 1000, 10, L"EP", L"kerb, \"new\" line"), 1);
    ASSERT_EQ(project.store_point(L"2", 5001, 1001, 11, L"CL", L""), 1);
    use(L"notes", {1, 0, 5, 6, 2});
    const std::string text = run();
    EXPECT_EQ(text, "Point,,Description,Note,Northing\r\n1,,EP,\"kerb, \"\"new\"\" line\",5000.000\r\n2,,CL,,5001.000\r\n")
        << text;
    EXPECT_EQ(kvtest::python("csv", "import csv,sys\nfor r in csv.reader(open(sys.argv[1], newline=\"\")): "
                             "print(len(r), \"|\".join(r))",
                             kvtest::quoted(out.string())),
              "5 Point||Description|Note|Northing\n5 1||EP|kerb, \"new\" line|5000.000\n5 2||CL||5001.000\n");
    // With the blank delimiter nothing is quoted: blanks are the columns.
    use(L"blank notes", {1, 6}, 1);
    EXPECT_EQ(run(), "Point Note\r\n1 kerb, \"new\" line\r\n2 \r\n");
}

TEST_F(AsciiRun, AnEncipheredLogExportsAsItsPlainTwin)
{
    const char* lines[] = {"JB,NMSite,DT05-06-2026,TM08:00:00",
                           "--Antenna: Desc=Pole,True=2.000,Meas=1.980",
                           "EP,TM08:10:00,LA49.258366,LN-123.1,HT100.5,RN0.012,RE0.013,RV0.020",
                           "GS,PN1,N 5000.0000,E 1000.0000,EL10.0000,--first",
                           "SP,PN2,N 7000.0000,E 3000.0000,EL30.0000,--keyed"};
    std::string plain;
    for (const char* line : lines)
        plain += std::string(line) + "\n";
    write_bytes(raw, plain);
    const fs::path rae = project.dir / "log.rae";
    {
        CTDSRaw log;
        log.SetFileName(W(rae));
        log.SetEnciphered(1);
        ASSERT_EQ(log.Open(0), 1);
        for (const char* line : lines)
            log.WriteLine(CString::FromAnsi(line));
        log.Close();
    }
    ASSERT_EQ(read_bytes(rae).find("GS,PN1"), std::string::npos);
    ASSERT_EQ(project.store_point(L"1", 5000, 1000, 10, L"first"), 1);
    ASSERT_EQ(project.store_point(L"2", 7000, 3000, 30, L"keyed"), 1);
    use(L"all", {1, 2, 7, 10, 24, 32, 33, 38});
    const std::string fromPlain = run();
    EXPECT_NE(fromPlain.find("1,5000.000,49.25836600000,0.012,Pole,08:10:00,05-06-2026,"), std::string::npos) << fromPlain;
    raw = rae;
    EXPECT_EQ(run(), fromPlain);
    // A missing enciphered log is refused and not created by the reading.
    raw = project.dir / "gone.rae";
    CAsciiOutEngine engine;
    EXPECT_EQ(engine.Run(W(out), W(raw), &spec, project.store(), &result, &error, nullptr), 0);
    CString expected;
    expected.Format(CLoadStr(16304), L"gone.rae");
    EXPECT_EQ(error, expected);
    EXPECT_FALSE(fs::exists(raw));
}

// ------------------------------------------------ texts read back whole

namespace {

// Field points as they come: a Texas South grid in US feet (northings over
// 13 M ft), a Krovak grid with negative coordinates, names that differ in
// letter case only, descriptions with quotes, commas and more than one
// word.
struct FieldPoint {
    const wchar_t* name;
    double n, e, z;
    const wchar_t* desc;
    const wchar_t* note;
};
const FieldPoint kField[] = {
    {L"P1", 13728441.068, 3086712.312, 55.2, L"say \"hi\"", L""},
    {L"p1", -1043869.5, -742151.25, 287.125, L"MANHOLE COVER", L"cast iron"},
    {L"D1", 13728450.5, 3086720.75, 56.0, L"kerb, face", L""},
    {L"d1", -1043870.25, -742150.5, 286.9, L"plain", L""},
};

struct ExportRoundTrip : AsciiRun {
    void SetUp() override
    {
        AsciiRun::SetUp();
        for (const FieldPoint& p : kField)
            ASSERT_EQ(project.store_point(p.name, p.n, p.e, p.z, p.desc, p.note), 1) << CString(p.name).ToUtf8();
    }
    const FieldPoint* keyed(const CString& name)
    {
        for (const FieldPoint& p : kField)
            if (name == p.name)
                return &p;
        return nullptr;
    }
    std::string projectLog() { return (project.dir / "Site.raw").string(); }
};

}  // namespace

TEST_F(ExportRoundTrip, NamesOutsideTheCodePageAreRefusedWithAWord)
{
    CString told;
    project.session().on<CPrompt>([&told](kv::ui::test::WindowDriver& d) {
        told = d.text(IDC_PROMPT_MESSAGE) + d.text(IDC_PROMPT_LONG_MESSAGE);
        d.click(IDCANCEL);
    });
    EXPECT_EQ(project.store_point(L"\u03941", 1, 2, 3), 0);
    EXPECT_EQ(project.store()->FindPoint(L"\u03941"), nullptr);
    EXPECT_GE(told.Find(L"\u03941"), 0) << told.ToUtf8();
}

TEST_F(ExportRoundTrip, TheFieldBookAndQvr33ReadBackWhole)
{
    // The field book's quoted description, a quote in it doubled, as a
    // quoting reader takes it.
    const fs::path book = project.dir / "Site.fbk";
    ASSERT_EQ(ExportFieldBook(W(book), L"Site"), 1);
    const std::string fbk = kvtest::python(
        "csv", "import csv,sys\nfor r in csv.reader(open(sys.argv[1], newline=''), delimiter=' ', quotechar='\"'):\n"
               " if r[:2] == ['NE', 'SS']: print('|'.join(r[2:]))",
        kvtest::quoted(book.string()));
    if (fbk.rfind("(no python", 0) != 0) {
        EXPECT_EQ(fbk, "P1|13728441.068000|3086712.312000|55.200000|say \"hi\"\n"
                       "p1|-1043869.500000|-742151.250000|287.125000|MANHOLE COVER cast iron\n"
                       "D1|13728450.500000|3086720.750000|56.000000|kerb, face\n"
                       "d1|-1043870.250000|-742150.500000|286.900000|plain\n")
            << read_bytes(book);
    }

    // QVR33 by its columns: a description wider than its 16 is no part of
    // the file, and said so; every other record reads back whole.
    ASSERT_EQ(project.store_point(L"W7", 100, 200, 3, L"WATER VALVE CHAMBER"), 1);
    CTDSRaw* log = project.app().GetRawFile();
    const fs::path qvr = project.dir / "Site.qvr";
    ASSERT_EQ(log->ProcessFile(CTDSRaw::kQVR33, W(qvr), 1), 1);
    EXPECT_EQ(log->GetQvr33DescriptionsLeftOut(), std::vector<CString>{L"W7 \"WATER VALVE CHAMBER\""});
    const std::string columns = kvtest::python(
        "sys", "import sys\nfor l in open(sys.argv[1], encoding='cp1252'):\n"
               " l = l.rstrip('\\n')\n"
               " if l.startswith('08NM'): print('|'.join(l[a:a + 16].strip() for a in range(4, 84, 16)), len(l))",
        kvtest::quoted(qvr.string()));
    EXPECT_EQ(columns, "P1|13728441.0680|3086712.3120|55.2000|say \"hi\" 84\n"
                       "p1|-1043869.5000|-742151.2500|287.1250|MANHOLE COVER 84\n"
                       "D1|13728450.5000|3086720.7500|56.0000|kerb, face 84\n"
                       "d1|-1043870.2500|-742150.5000|286.9000|plain 84\n")
        << read_bytes(qvr);
}

TEST_F(ExportRoundTrip, ABlankDelimitedExportOfTextsOfManyWordsIsRefusedBeforeWriting)
{
    // The twelve-column layout split at blanks would read "MANHOLE" as the
    // description and "COVER" as the note: nothing is written, and the
    // points are named.
    use(L"twelve", {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}, 1);
    write_bytes(out, "the last export");
    run(0);
    EXPECT_EQ(read_bytes(out), "the last export");
    EXPECT_GE(error.Find(L"p1 \"MANHOLE COVER\""), 0) << error.ToUtf8();
    EXPECT_EQ(error.Find(L"d1 "), -1) << error.ToUtf8();
    CString none;
    none.Format(CLoadStr(16305), 0);
    EXPECT_EQ(result, none);
    // Description last: the line's end is the description's, with the
    // note behind a colon, and the import reads it so.
    use(L"short", {1, 2, 3, 4, 5}, 1);
    run();
    EXPECT_NE(read_bytes(out).find(" MANHOLE COVER:cast iron\r\n"), std::string::npos) << read_bytes(out);
}

// Names that differ in letter case only are two points in every export.
TEST_F(ExportRoundTrip, TheAsciiExportReadsBackThroughItsImportAndACsvReader)
{
    // Every point with a text of more than one word named, a quote kept.
    use(L"twelve", {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}, 1);
    run(0);
    for (const wchar_t* named : {L"P1 \"say \"hi\"\"", L"p1 \"MANHOLE COVER\"", L"D1 \"kerb, face\"", L"3 points"})
        EXPECT_GE(error.Find(named), 0) << CString(named).ToUtf8() << " in " << error.ToUtf8();

    use(L"six", {1, 2, 3, 4, 5, 6});
    spec.SetIncludeHeader(2);
    const std::string text = run();
    CString written;
    written.Format(CLoadStr(16305), 4);
    EXPECT_EQ(result, written);
    int lines = 0;
    for (char c : text)
        lines += c == '\n';
    EXPECT_EQ(lines, 4) << text;
    if (kvtest::has_python_module("csv")) {
        EXPECT_EQ(kvtest::python("csv", "import csv,sys\nfor r in csv.reader(open(sys.argv[1], newline='')): "
                                        "print('|'.join(r))",
                                 kvtest::quoted(out.string())),
                  "P1|13728441.068|3086712.312|55.200|say \"hi\"|\n"
                  "p1|-1043869.500|-742151.250|287.125|MANHOLE COVER|cast iron\n"
                  "D1|13728450.500|3086720.750|56.000|kerb, face|\n"
                  "d1|-1043870.250|-742150.500|286.900|plain|\n");
    }
    // Into a fresh project's table: every point back as it was.
    for (const FieldPoint& p : kField)
        ASSERT_EQ(project.store()->DeletePoint(project.store()->FindPoint(p.name), 0), 1);
    CDlgImportXYZ dialog;
    dialog.m_strPath = W(out);
    dialog.m_nFormat = 1;
    dialog.m_delimiter = L',';
    EXPECT_EQ(dialog.ImportFile(), 4);
    for (const FieldPoint& p : kField) {
        SCOPED_TRACE(CString(p.name).ToUtf8());
        CgPointKV* point = project.store()->FindPoint(p.name);
        ASSERT_NE(point, nullptr);
        Pnt back;
        point->getPnt(&back);
        EXPECT_EQ(back.GetIdTxt(), p.name);
        EXPECT_NEAR(back.northing, p.n, 0.5e-3);
        EXPECT_NEAR(back.easting, p.e, 0.5e-3);
        EXPECT_NEAR(back.elevation, p.z, 0.5e-3);
        EXPECT_EQ(back.GetDesc(), p.desc);
        EXPECT_EQ(back.GetNote(), p.note);
    }
}

// ------------------------------------------------ stopping a long export

namespace {

// A progress window that acts when it paints its bar part way through the
// writing of the file: then the file is begun and not finished.
class WatchedProgress : public CProgressWnd {
public:
    explicit WatchedProgress(std::function<void(WatchedProgress&)> act) : m_act(std::move(act))
    {
        Create(nullptr, L"Export", FALSE, TRUE);
    }
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        if (message == WM_PAINT && !m_acted && GetText() == CLoadStr(16301) && GetPos() > 75) {
            m_acted = true;
            m_act(*this);
        }
        return CProgressWnd::WindowProc(message, wParam, lParam);
    }
    bool acted() const { return m_acted; }

private:
    std::function<void(WatchedProgress&)> m_act;
    bool m_acted = false;
};

}  // namespace

// Cancel in the middle of writing, and the end of the session asked for
// there (SIGTERM), stop the run where it stands: the file of the last
// export stays as it was, nothing of the new one is left beside it, and the
// end comes only once the run has put its file away and the program is
// back at its message loop (in a process of its own, which the end
// finishes).
TEST_F(AsciiRun, CancelOrTheSessionsEndInTheMiddleOfWritingLeavesNoHalfFile)
{
    std::string grid;
    for (int i = 1; i <= 600; ++i)
        grid += std::to_string(i) + "," + std::to_string(5000 + i) + ".125,1000.5,10.25,TOPO\n";
    write_bytes(project.dir / "grid.csv", grid);
    CDlgImportXYZ import;
    import.m_strPath = W(project.dir / "grid.csv");
    import.m_nFormat = 3;
    ASSERT_EQ(import.ImportFile(), 600);
    use(L"cols", {1, 2, 3});
    const std::string last = "the last export\r\n";
    const fs::path partial = project.dir / "out.txt.tmp";
    auto untouched = [&]() { return read_bytes(out) == last && !fs::exists(partial); };

    write_bytes(out, last);
    {
        WatchedProgress progress([](WatchedProgress& p) { p.m_bCancelled = TRUE; });
        CAsciiOutEngine engine;
        EXPECT_EQ(engine.Run(W(out), W(raw), &spec, project.store(), &result, &error, &progress), 0);
        EXPECT_TRUE(progress.acted());
    }
    EXPECT_EQ(error, CLoadStr(16302));
    EXPECT_TRUE(untouched());

    kvtest::ExpectSessionEndWaitsForTheWork(
        [&](const std::function<void()>& endNow) {
            WatchedProgress progress([&](WatchedProgress&) { endNow(); });
            CAsciiOutEngine engine;
            int code = 0;
            if (engine.Run(W(out), W(raw), &spec, project.store(), &result, &error, &progress) != 0)
                code = 14;
            if (!progress.acted())
                code = 15;
            return code;
        },
        untouched);
}

// A point list that names no point of the project (names joined by a comma,
// as "P1,d1", are one name no point has) writes nothing and says so; one
// whose names are partly no point exports the others and names those.
TEST_F(ExportRoundTrip, AListThatNamesNoPointIsToldNotWrittenEmpty)
{
    use(L"short", {1, 2, 3, 4, 5});
    write_bytes(out, "the last export");
    spec.SetPointRange(L"P1,d1");
    run(0);
    EXPECT_EQ(read_bytes(out), "the last export");
    CString expected;
    expected.Format(CLoadStr(38162), L"P1,d1");
    EXPECT_EQ(error.Left(expected.GetLength()), expected) << error.ToUtf8();
    EXPECT_GE(error.Find(CString(CLoadStr(38163))), 0) << error.ToUtf8();

    spec.SetPointRange(L"P1 d1 Q7");
    const std::string text = run();
    EXPECT_NE(text.find("P1,"), std::string::npos) << text;
    EXPECT_NE(text.find("d1,"), std::string::npos) << text;
    CString counted;
    counted.Format(CLoadStr(16305), 2);
    EXPECT_EQ(result.Left(counted.GetLength()), counted) << result.ToUtf8();
    EXPECT_GE(result.Find(L"\"Q7\""), 0) << result.ToUtf8();
}

// The short layouts read the description to the end of the line and take
// the text after a colon as the note: the export writes a point's note so,
// behind its code, and tells the descriptions that hold a colon of their
// own, which such an import would split.
TEST_F(ExportRoundTrip, DescriptionsWithAColonAreToldAndNotesRideBehindTheCode)
{
    ASSERT_EQ(project.store_point(L"MH7", 5000.0, 1000.0, 212.31, L"MH 7 invert: 212.31"), 1);
    use(L"short", {1, 2, 3, 4, 5});
    const std::string text = run();
    EXPECT_NE(text.find(",MH 7 invert: 212.31\r\n"), std::string::npos) << text;
    EXPECT_NE(text.find(",MANHOLE COVER:cast iron\r\n"), std::string::npos) << text;
    CString told;
    told.Format(CLoadStr(38161), 1, L"MH7 \"MH 7 invert: 212.31\"");
    EXPECT_GE(result.Find(told), 0) << result.ToUtf8();
    // With a column of its own the note is not joined, and nothing is told.
    use(L"with note", {1, 2, 3, 4, 6, 5});
    const std::string own = run();
    EXPECT_NE(own.find(",cast iron,MANHOLE COVER\r\n"), std::string::npos) << own;
    EXPECT_EQ(result.Find(L"colon"), -1) << result.ToUtf8();
}
