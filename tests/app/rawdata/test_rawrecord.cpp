// Export rows read from raw-data lines by record code, position and key,
// carried from row to row, completed from the point and formatted.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../core/StartedApp.h"
#include "app/points/AsciiOutFormat.h"
#include "app/points/AsciiOutSpec.h"
#include "app/rawdata/RawRecord.h"
#include "ui/CLoadStr.h"

namespace {

// The program started, so the record kinds' texts come from its resource
// library.
struct RawRecords : ::testing::Test {
    kvtest::ProgramFolder folder;
    kvtest::StartedApp run{folder};
};

}  // namespace

TEST_F(RawRecords, RawLinesFillTheirFieldsByPositionAndKey)
{
    CAsciiOutFormatCollection formats;
    CAsciiOutSpec spec(&formats);
    spec.SetPrecision(4, nullptr);
    spec.SetAngularFormat(0, nullptr);
    const struct {
        const wchar_t* line;
        int parsed, found;
        const wchar_t* name;
        std::vector<std::pair<int, const wchar_t*>> texts;
    } cases[] = {
        {L"GS,PN101,N 5000.1234,E 2000.5678,EL100.0000,--TREE", 1, 1, L"101",
         {{2, L"5000.1234"}, {3, L"2000.5678"}, {4, L"100.0000"}, {5, L"TREE"}, {38, L"GNSS Side Shot"}}},
        // An empty field moves the later ones forward: no coordinates.
        {L"GS,PN7,,E 1.0,EL2.0,--X", 1, 1, L"7", {{2, L""}, {3, L""}, {4, L""}, {5, L""}}},
        // A stored or adjusted point's record carries its coordinates too.
        {L"AP,PN13,N 5.5,E 6.5,EL7.5,--moved", 1, 1, L"13", {{3, L"6.5000"}, {5, L"moved"}, {38, L"Adjusted Point"}}},
        // A description runs to the end of the line, commas and all.
        {L"GK,PN8,N 1,E 2,EL3,--EP, left side", 1, 1, L"8", {{5, L"EP, left side"}, {38, L"GNSS Known Point"}}},
        {L"GK,PN,N 1,E 2,EL3,--", 1, 1, L"", {{2, L"1.0000"}}},
        {L"SP,PN12,N 1,E 2,EL3,--X", 1, 1, L"12", {{2, L"1.0000"}, {38, L"Stored Point"}}},
        {L"SP,PN14", 1, 1, L"14", {{2, L""}, {5, L""}}},
        {L"SS,OP1,FP44,AR0,ZE90,SD10", 1, 1, L"44", {{38, L"Side Shot"}}},
        {L"TR,OP1,FP45", 1, 1, L"45", {{38, L"Traverse"}}},
        {L"EP,TM10:00:00,LA49.5,LN-123.25,HT12.5,RH1.2000,RV2.3000", 1, 0, L"",
         {{32, L"10:00:00"}, {7, L"49.50000000000"}, {9, L"12.5000"}, {10, L"1.2000"}, {11, L"1.2000"},
          {12, L"2.3000"}}},
        // Without RE the vertical precision is not read either.
        {L"EP,TM1,LA1,LN2,HT3,RN0.1,XX,RV0.3", 1, 0, L"", {{10, L"0.1"}, {11, L""}, {12, L""}}},
        {L"EP,TM1,LA text,LN2,HT3", 1, 0, L"", {{7, L""}, {8, L"2.00000000000"}}},
        {L"--Antenna: Desc=Pole 2m,True=2.000,Meas=1.980,ARP_V=0.0mm,ARP_H=0.0mm,NGS_ID=\"ABC\",NGS_L1=1.1mm,"
         L"NGS_L2=2.2mm",
         1, 0, L"", {{24, L"Pole 2m"}, {29, L"\"ABC\""}, {31, L"2.2mm"}}},
        // The optional second solution code moves the later values along;
        // they are found by their names all the same.
        {L"--GNSS Statistics RT: Obs=5,Solution=Fixed,SolutionHelTra=3,PDOPMax=1.50,SVMin=9,StdDevH=0.010,"
         L"StdDevV=0.020",
         1, 0, L"", {{13, L"5"}, {14, L"Fixed"}, {15, L"1.50"}, {16, L"9"}, {18, L"0.020"}}},
        {L"--PP Time: StartWeek=2300,StartSec=1.0,StopWeek=2300,StopSec=61.0", 1, 0, L"",
         {{34, L"2300"}, {37, L"61.0"}}},
        {L"--GNSS Statistics RT: Not Active", 1, 0, L"", {{13, L""}}},
        {L"--gnss statistics rt: Obs=a=b,solution=Float", 1, 0, L"", {{13, L""}, {14, L"Float"}}},
        {L"JB,NMSite,DT05-06-2026,TM08:00:00", 1, 0, L"", {{33, L""}}},
        {L"X", 0, 0, L"", {}},
        {L"", 0, 0, L"", {}},
        {L"gs,PN1,N 1,E 2,EL 3,--x", 1, 0, L"", {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(CString(c.line).ToUtf8());
        CRawRecord record;
        EXPECT_EQ(record.ParseLine(c.line), c.parsed);
        EXPECT_EQ(record.GetFound(), c.found);
        EXPECT_EQ(record.GetName(), c.name);
        for (const auto& [type, text] : c.texts)
            EXPECT_EQ(record.GetFieldText(type, &spec), text) << "type " << type;
    }
}

TEST_F(RawRecords, RawRecordsCarryTheAntennaAndDateAndFollowThePoint)
{
    CAsciiOutFormatCollection formats;
    CAsciiOutSpec spec(&formats);
    CRawRecord first;
    first.ParseLine(L"JB,NMSite,DT05-06-2026");
    first.ParseLine(L"--Antenna: Desc=Pole,True=2.000");
    first.ParseLine(L"EP,TM08:00:00,LA49,LN-123,HT10,RN0.01,RE0.02,RV0.03");
    first.ParseLine(L"GS,PN1,N 100.0000,E 200.0000,EL10.0000,--A");
    EXPECT_EQ(first.GetFieldText(33, &spec), L"05-06-2026");
    CRawRecord next;
    next.CopyCarriedFields(first);
    EXPECT_EQ(next.GetFieldText(24, &spec), L"Pole");
    // The date shows only on rows that have their own epoch time.
    EXPECT_EQ(next.GetFieldText(33, &spec), L"");
    EXPECT_EQ(next.GetFieldText(32, &spec), L"");
    EXPECT_EQ(next.GetFieldText(10, &spec), L"");

    CAsciiOutFormatCollection none;
    EXPECT_EQ(first.GetFieldText(1, nullptr), L"");
    EXPECT_EQ(first.GetFieldText(39, &spec), L"");
    EXPECT_EQ(first.GetFieldText(-1, &spec), L"");
    EXPECT_EQ(first.UpdateFromPoint(nullptr), 0);

    CRawRecordCollection rows;
    rows.Add(new CRawRecord);
    rows.Add(nullptr);
    auto* named = new CRawRecord;
    named->ParseLine(L"SP,PN Kerb");
    rows.Add(named);
    EXPECT_EQ(rows.GetSize(), 2);
    // Names are matched as the table matches them, letter case included.
    int index = -1;
    EXPECT_EQ(rows.FindByName(L"KERB", &index), nullptr);
    EXPECT_EQ(rows.FindByName(L"Kerb", &index), named);
    EXPECT_EQ(index, 1);
    EXPECT_EQ(rows.GetAt(2), nullptr);
    EXPECT_EQ(rows.RemoveAt(2), 0);
    EXPECT_EQ(rows.RemoveAt(0), 1);
    EXPECT_EQ(rows.GetAt(0), named);
    rows.DeleteAll();
    EXPECT_EQ(rows.GetSize(), 0);
}

// The name index against a search of every record: the first record of a
// name, letter case apart, whether a hint points at it, past it or at a
// later record of the same name, while the index grows, a later row
// replaces an earlier one and records leave.
TEST_F(RawRecords, TheNameIndexFindsWhatASearchOfEveryRecordFinds)
{
    CRawRecordCollection rows;
    auto row = [](const std::wstring& name) {
        auto* record = new CRawRecord;
        record->ParseLine(L"SP,PN" + name);
        return record;
    };
    for (int i = 0; i < 300; ++i)
        rows.AddReplacing(row(std::to_wstring(i % 200)));
    // The second hundred names were stored again: their later rows stand,
    // after every first row.
    ASSERT_EQ(rows.GetSize(), 200);
    EXPECT_EQ(rows.GetAt(0)->GetName(), L"100");
    EXPECT_EQ(rows.GetAt(100)->GetName(), L"0");
    rows.Add(row(L"a"));
    rows.Add(row(L"A"));
    rows.Add(row(L"7"));  // shadowed by the first "7"
    rows.RemoveAt(150);
    auto search = [&rows](const CString& name) {
        for (int i = 0; i < rows.GetSize(); ++i)
            if (rows.GetAt(i)->GetName() == name)
                return i;
        return -1;
    };
    for (const CString name : {L"0", L"7", L"99", L"100", L"199", L"50", L"a", L"A", L"B", L""}) {
        SCOPED_TRACE(name.ToUtf8());
        const int expected = search(name);
        for (int hint : {-1, 0, expected, expected + 1, rows.GetSize() - 1, rows.GetSize() + 5}) {
            int index = -2;
            CRawRecord* found = rows.FindByName(name, &index, hint);
            EXPECT_EQ(index, expected) << "hint " << hint;
            EXPECT_EQ(found, expected < 0 ? nullptr : rows.GetAt(expected));
        }
    }
}

TEST_F(RawRecords, PackedDegreesMinutesSeconds)
{
    const struct {
        double degrees;
        const wchar_t* text;
    } cases[] = {{49.0 + 15.0 / 60 + 30.12345 / 3600, L"49.153012345"},
                 {-0.5, L"-0.300000000"},
                 {-(122.0 + 59.0 / 60 + 59.999999 / 3600), L"-123.000000000"},
                 {0.0, L"0.000000000"}};
    for (const auto& c : cases)
        EXPECT_EQ(CRawRecord::PackedDms(c.degrees), c.text) << c.degrees;
}
