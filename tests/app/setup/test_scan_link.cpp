// The scan side of the total-station driver and the scan driver against a
// simulated instrument on a pseudo-terminal.
#include <gtest/gtest.h>

#include <algorithm>

#include "ScanAppTest.h"
#include "app/mainframe/Prompt.h"
#include "app/setup/ScanDriver.h"
#include "app/setup/ScanExtentsDlg.h"
#include "app/setup/ProfileT2.h"
#include "app/setup/Rotator.h"
#include "app/setup/ScanParameters.h"
#include "app/setup/TargetCollection.h"
#include "app/setup/SetupManager.h"
#include "app/totalstation/T2.h"
#include "ui/CLoadStr.h"

using kv::ui::test::WindowDriver;

namespace {

struct ScanLink : kvtest::ScanAppTest {};

}  // namespace

TEST_F(ScanLink, CapabilityFlagsComeFromTheThreeFeatureQueries)
{
    // Which of the options 23, 25 and 34 the instrument has, and the two
    // flags that follow: first = 23 or 25, second = 23 or 34.
    const struct {
        bool has23, has25, has34;
        int first, second;
    } cases[] = {
        {true, false, false, 1, 1}, {false, true, true, 1, 1}, {false, true, false, 1, 0},
        {false, false, true, 0, 1}, {false, false, false, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.has23 << c.has25 << c.has34);
        scanner.AnswerLine("%R1Q,5139,5139:23", c.has23 ? "%R1P,0,5139:0,1" : "%R1P,0,5139:0,0");
        scanner.AnswerLine("%R1Q,5139,5139:25", c.has25 ? "%R1P,0,5139:0,1" : "%R1P,0,5139:0,0");
        scanner.AnswerLine("%R1Q,5139,5139:34", c.has34 ? "%R1P,0,5139:0,1" : "%R1P,0,5139:0,0");
        int first = -1;
        int second = -1;
        EXPECT_EQ(t2().QueryInstrumentOptions(&first, &second, nullptr), 1);
        EXPECT_EQ(first, c.first);
        EXPECT_EQ(second, c.second);
    }
    scanner.ClearRequests();
    int first = 0;
    int second = 0;
    t2().QueryInstrumentOptions(&first, &second, nullptr);
    EXPECT_EQ(scanner.Requests(),
              (std::vector<std::string>{"%R1Q,5139,5139:23", "%R1Q,5139,5139:25", "%R1Q,5139,5139:34"}));
    EXPECT_EQ(t2().QueryInstrumentOptions(nullptr, &second, nullptr), 0);
}

TEST_F(ScanLink, AFeatureAnsweredWithAnErrorOrNotAtAllIsMissing)
{
    // A 1 under a non-zero return code is no feature.
    scanner.Answer(5139, "%R1P,0,5139:1,1");
    int first = -1;
    int second = -1;
    t2().QueryInstrumentOptions(&first, &second, nullptr);
    EXPECT_EQ(first, 0);
    EXPECT_EQ(second, 0);
    // Silence: each request gives up after the reply time (short: no request
    // here is answered, so nothing races it) and the query comes back.
    scanner.Silence(5139);
    t2().SetReplyTimeoutOverride(kvtest::kReplyTimeSilent);
    scanner.ClearRequests();
    t2().QueryInstrumentOptions(&first, &second, nullptr);
    EXPECT_EQ(first, 0);
    EXPECT_EQ(second, 0);
    // Each of the three was asked once; the status thread's own polls may
    // run between them, so the last exchange's state tells nothing here.
    const auto asked = scanner.Requests();
    EXPECT_EQ(std::count_if(asked.begin(), asked.end(),
                            [](const std::string& r) { return r.rfind("%R1Q,5139,", 0) == 0; }),
              3);
}

TEST_F(ScanLink, ProgressRepliesReachTheBoundRecordAndHostileOnesDoNot)
{
    CScanParameters record;
    CScanDriver* driver = t2().GetScanDriver();
    ASSERT_NE(driver, nullptr);
    EXPECT_EQ(driver, t2().GetScanDriver());
    driver->SetParameters(&record);
    const struct {
        const char* reply;
        int sent;       // what PollStatus answers
        int progress;   // the record's progress afterwards
    } cases[] = {
        {"%R1P,0,23816:0,42", 1, 42},
        // A late reply of another request comes first: it is passed over.
        {"%R1P,0,2107:0,1.0,1.5\r\n%R1P,0,23816:0,43", 1, 43},
        // Garbage between frames.
        {"\x01\x02zz\r\n%R1P,0,23816:0,44", 1, 44},
        // An instrument error keeps the progress.
        {"%R1P,0,23816:3,99", 1, 44},
        // Not a number, or a count nobody means: kept.
        {"%R1P,0,23816:0,4x5", 1, 44},
        {"%R1P,0,23816:0,99999999999999999999", 1, 44},
        {"%R1P,0,23816:0,-5", 1, 44},
        {"%R1P,0,23816:0,100", 1, 100},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.reply);
        scanner.Answer(23816, c.reply);
        EXPECT_EQ(driver->PollStatus(&t2()), c.sent);
        EXPECT_EQ(record.GetProgress(), c.progress);
    }
    // The poll tells the user nothing, even when the instrument is silent.
    scanner.Silence(23816);
    t2().SetReplyTimeoutOverride(kvtest::kReplyTimeSilent);
    EXPECT_EQ(driver->PollStatus(&t2()), 0);
    EXPECT_EQ(record.GetProgress(), 100);
    EXPECT_TRUE(session().message_boxes().empty());
    EXPECT_EQ(driver->PollStatus(nullptr), 0);
    driver->SetParameters(nullptr);
}

TEST_F(ScanLink, AnOverlongReplyLineIsDroppedAndTheNextOneTaken)
{
    CScanParameters record;
    t2().GetScanDriver()->SetParameters(&record);
    scanner.Answer(23816, "%R1P,0,23816:0," + std::string(9000, '7') + "\r\n%R1P,0,23816:0,12");
    EXPECT_EQ(t2().GetScanDriver()->PollStatus(&t2()), 1);
    EXPECT_EQ(record.GetProgress(), 12);
    t2().GetScanDriver()->SetParameters(nullptr);
}

TEST_F(ScanLink, WithoutTheScanningModelEveryUserOperationRefusesAndSendsNothing)
{
    t2().Disconnect(0);
    ASSERT_TRUE(t2().SelectModel(0x10001, 0));
    ASSERT_EQ(t2().Connect(nullptr), 1);
    CScanParameters record;
    record.SetProgress(0);
    CScanDriver* driver = t2().GetScanDriver();
    driver->SetParameters(&record);
    scanner.ClearRequests();
    const CString noScanner = CLoadStr(15748);
    int prompts = 0;
    for (int i = 0; i < 6; ++i)
        session().on<CPrompt>([&](WindowDriver& d) {
            EXPECT_EQ(d.text(IDC_PROMPT_MESSAGE), noScanner);
            ++prompts;
            d.click(IDCANCEL);
        });
    double distance = 0.0;
    EXPECT_EQ(driver->StartScan(), 0);
    EXPECT_EQ(driver->PauseScan(), 0);
    EXPECT_EQ(driver->ResumeScan(), 0);
    EXPECT_EQ(driver->AbortScan(), 0);
    EXPECT_EQ(driver->MeasurePoint(), 0);
    EXPECT_EQ(driver->MeasureDistance(&distance), 0);
    EXPECT_EQ(distance, -99999999.0);
    EXPECT_EQ(prompts, 6);
    EXPECT_EQ(driver->GetState(), CScanDriver::kIdle);
    EXPECT_EQ(record.GetPointCount(), 0);
    EXPECT_TRUE(scanner.Requests().empty());
    driver->SetParameters(nullptr);
}

TEST_F(ScanLink, StatusTextOfAnIdleDriver)
{
    CScanParameters record;
    CScanDriver* driver = t2().GetScanDriver();
    driver->SetParameters(&record);
    CString text = L"unchanged";
    EXPECT_EQ(driver->GetStatusText(nullptr), 0);
    EXPECT_EQ(driver->GetStatusText(&text), 0);
    EXPECT_EQ(text, CString(CLoadStr(15759)));
    // A progress of 100 does not make an idle scan complete.
    record.SetProgress(100);
    EXPECT_EQ(driver->GetResult(&text), 0);
    EXPECT_EQ(driver->GetState(), CScanDriver::kIdle);
    driver->SetParameters(nullptr);
}

TEST_F(ScanLink, ReadyingFailsWithoutAStationAndTheCircleIsLeftAlone)
{
    CSetupManager* setup = a().GetSetupManager();
    ASSERT_NE(setup, nullptr);
    scanner.ClearRequests();
    CString error;
    // Only the scanning model takes the station; without a station nothing
    // can be sent either way.
    EXPECT_EQ(t2().OrientCircle(setup->GetOrientate(), 1, &error), 0);
    EXPECT_EQ(error, CString(CLoadStr(16080)));
    EXPECT_EQ(t2().OrientCircle(nullptr, 0, &error), 0);
    EXPECT_TRUE(scanner.Requests().empty());
    // Types other than 1 and 2 have no circle to give back.
    EXPECT_EQ(t2().ReleaseCircle(setup->GetOrientate(), 0), 1);
    EXPECT_EQ(t2().ReleaseCircle(nullptr, 3), 1);
    EXPECT_TRUE(scanner.Requests().empty());
}

TEST_F(ScanLink, RestoringTheCircleTurnsItBackByTheBacksightAzimuth)
{
    COrientate orientation;
    orientation.backsightAzimuth = 30.0;
    // The instrument reads 100 degrees (1.745329... radians) now.
    scanner.Answer(2107, "%R1P,0,2107:0,1.7453292519943295,1.5707963267948966");
    scanner.Answer(2008, "%R1P,0,2008:0");
    scanner.Answer(2113, "%R1P,0,2113:0");
    scanner.Answer(18007, "%R1P,0,18007:0");
    scanner.ClearRequests();
    EXPECT_EQ(t2().ReleaseCircle(&orientation, 2), 1);
    const auto sent = scanner.Requests();
    ASSERT_EQ(sent.size(), 6u);
    // Its circle is read and set only once it said it is the instrument
    // connected, its model and its serial number.
    EXPECT_EQ(sent[0], "%R1Q,5004,5004:");
    EXPECT_EQ(sent[1], "%R1Q,5003,5003:");
    // An unlocked robot lets the prism go before it reads its angles.
    EXPECT_EQ(sent[2], "%R1Q,18007,18007:0");
    EXPECT_EQ(sent[3], "%R1Q,2107,2107:1");
    EXPECT_EQ(sent[4], "%R1Q,2008,2008:3");
    // 0 - 30 + 100 = 70 degrees, in radians.
    EXPECT_EQ(sent[5], "%R1Q,2113,2113:1.221730");
    // A refused circle is a failure.
    scanner.AnswerUnaccepted(2113, "%R1P,0,2113:1");
    EXPECT_EQ(t2().ReleaseCircle(&orientation, 1), 0);
}

TEST_F(ScanLink, TheDataFileNameIsTakenWholeAndShownBare)
{
    CScanParameters record;
    t2().GetScanDriver()->SetParameters(&record);
    // A quoted name with a folder, and a comma of its own.
    scanner.Answer(23817, "%R1P,0,23817:0,\"\\\\Data\\\\Scans\\\\North wall,2.xyz\"");
    const char request[] = "%R1Q,23817,23817:\r\n";
    ASSERT_EQ(t2().SendAndWait(request), 1);
    EXPECT_EQ(record.GetDataFileName(1), CString(L"\"\\\\Data\\\\Scans\\\\North wall,2.xyz\""));
    EXPECT_EQ(record.GetDataFileName(0), CString(L"North wall,2.xyz"));
    // An error reply leaves the name as it was.
    scanner.Answer(23817, "%R1P,0,23817:5,\"other\"");
    ASSERT_EQ(t2().SendAndWait(request), 1);
    EXPECT_EQ(t2().GetReturnCode(), 5);
    EXPECT_EQ(record.GetDataFileName(0), CString(L"North wall,2.xyz"));
    t2().GetScanDriver()->SetParameters(nullptr);
}

namespace {

// The driver connected as the scanning model; every scan call answered with
// return code 0 unless a test says otherwise.
struct Scanner : ScanLink {
    void SetUp() override
    {
        // The scan calls, and what a measurement may send first: the lock
        // released, the EDM mode, the target and the atmosphere.
        ConnectScanningModel({23808, 23809, 23810, 23811, 23812, 23813, 23814, 23816, 23819, 23820, 23822, 23825,
                              23829, 18007, 2020, 17008, 2008});
        if (IsSkipped() || HasFatalFailure())
            return;
        driver = t2().GetScanDriver();
        driver->SetParameters(&record);
        scanner.ClearRequests();
    }
    void TearDown() override
    {
        if (driver)
            driver->SetParameters(nullptr);
        ScanLink::TearDown();
    }
    static std::string Radians(double degrees)
    {
        char buf[64];
        std::snprintf(buf, sizeof(buf), "%.15f", degrees * 0.017453292519943334);
        return buf;
    }
    // Answers the next prompt, keeping its text.
    void ExpectMessage(CString* text)
    {
        session().on<CPrompt>([text](WindowDriver& d) {
            *text = d.text(IDC_PROMPT_MESSAGE);
            d.click(IDCANCEL);
        });
    }
    CScanParameters record;
    CScanDriver* driver = nullptr;
};

}  // namespace

TEST_F(Scanner, StartSendsTheScanDefinitionInOrder)
{
    record.SetAreaType(CScanParameters::kPolygon);
    record.AddPoint(10.0, 80.0);
    record.AddPoint(50.0, 85.0);
    record.AddPoint(30.0, 100.0);
    record.SetResolutionHz(0.05);
    record.SetResolutionV(0.2);
    record.SetScanRate(3);
    record.SetArtifactFilter(1);
    record.SetDistanceFilter(1);
    record.SetMinDistance(2.5);
    record.SetMaxDistance(150.0);
    record.SetStartTime(ScanDateTime());
    EXPECT_EQ(driver->StartScan(), 1);
    EXPECT_EQ(driver->GetState(), CScanDriver::kScanning);
    EXPECT_EQ(record.GetStartTime().valid, 1);
    const std::vector<std::string> expected = {
        "%R1Q,23808,23808:2,2",
        "%R1Q,23810,23810:" + Radians(10.0) + "," + Radians(80.0),
        "%R1Q,23810,23810:" + Radians(50.0) + "," + Radians(85.0),
        "%R1Q,23810,23810:" + Radians(30.0) + "," + Radians(100.0),
        "%R1Q,23811,23811:" + Radians(0.05) + "," + Radians(0.2),
        "%R1Q,23819,23819:3",
        "%R1Q,23820,23820:1",
        "%R1Q,23825,23825:1",
        "%R1Q,23829,23829:1",
        "%R1Q,23822,23822:2.500,150.000",
        "%R1Q,23809,23809:",
    };
    EXPECT_EQ(scanner.Requests(), expected);
}

TEST_F(Scanner, WhatTheAreaAndTheFilterLeaveOut)
{
    const struct {
        int area;
        int filter;
        const char* create;
        bool directions;
    } cases[] = {
        {CScanParameters::kFullDome, 0, "%R1Q,23808,23808:1,2", false},
        {CScanParameters::kPartialDome, 1, "%R1Q,23808,23808:0,2", true},
        {CScanParameters::kRectangle, 0, "%R1Q,23808,23808:0,2", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.create);
        record.SetAreaType(c.area);
        record.ClearPoints();
        if (c.directions) {
            record.AddPoint(0.0, 90.0);
            record.AddPoint(359.9996, 130.0);
        }
        record.SetDistanceFilter(c.filter);
        record.SetMinDistance(1.0);
        record.SetMaxDistance(20.0);
        scanner.ClearRequests();
        ASSERT_EQ(driver->StartScan(), 1);
        const auto sent = scanner.Requests();
        ASSERT_FALSE(sent.empty());
        EXPECT_EQ(sent.front(), c.create);
        const auto count = [&](const char* prefix) {
            return std::count_if(sent.begin(), sent.end(),
                                 [&](const std::string& l) { return l.rfind(prefix, 0) == 0; });
        };
        EXPECT_EQ(count("%R1Q,23810,"), c.directions ? 2 : 0);
        EXPECT_EQ(count("%R1Q,23822,"), c.filter ? 1 : 0);
        EXPECT_EQ(sent.back(), "%R1Q,23809,23809:");
    }
}

TEST_F(Scanner, AStartThatFailsHalfWayStaysIdleAndSaysWhere)
{
    record.SetAreaType(CScanParameters::kFullDome);
    // No reply to the option request: the sequence ends there.
    scanner.Silence(23825);
    CString message;
    ExpectMessage(&message);
    EXPECT_EQ(driver->StartScan(), 0);
    EXPECT_EQ(driver->GetState(), CScanDriver::kIdle);
    CString expected;
    expected.Format(CString(CLoadStr(15750)), L"SetStoreSNR", 2);
    EXPECT_EQ(message, expected);
    const auto sent = scanner.Requests();
    EXPECT_EQ(sent.back(), "%R1Q,23825,23825:1");
    // The instrument refusing to create or to start the scan.
    const struct {
        int call;
        UINT text;
        const char* last;
    } refusals[] = {{23808, 15751, "%R1Q,23808,23808:1,2"}, {23809, 15752, "%R1Q,23809,23809:"}};
    scanner.Answer(23825, "%R1P,0,23825:0");
    for (const auto& r : refusals) {
        SCOPED_TRACE(r.text);
        scanner.Answer(r.call, "%R1P,0," + std::to_string(r.call) + ":2");
        scanner.ClearRequests();
        ExpectMessage(&message);
        EXPECT_EQ(driver->StartScan(), 0);
        EXPECT_EQ(message, CString(CLoadStr(r.text)));
        EXPECT_EQ(driver->GetState(), CScanDriver::kIdle);
        EXPECT_EQ(scanner.Requests().back(), r.last);
        scanner.Answer(r.call, "%R1P,0," + std::to_string(r.call) + ":0");
    }
}

TEST_F(Scanner, PauseResumeAndAbortFollowTheInstrumentsAnswers)
{
    record.SetAreaType(CScanParameters::kFullDome);
    ASSERT_EQ(driver->StartScan(), 1);
    // Any answer to a pause pauses.
    scanner.Answer(23813, "%R1P,0,23813:3");
    EXPECT_EQ(driver->PauseScan(), 1);
    EXPECT_EQ(driver->GetState(), CScanDriver::kPaused);
    // A refused resume stays paused.
    scanner.Answer(23814, "%R1P,0,23814:3");
    CString message;
    ExpectMessage(&message);
    EXPECT_EQ(driver->ResumeScan(), 0);
    EXPECT_EQ(message, CString(CLoadStr(15757)));
    EXPECT_EQ(driver->GetState(), CScanDriver::kPaused);
    scanner.Answer(23814, "%R1P,0,23814:0");
    EXPECT_EQ(driver->ResumeScan(), 1);
    EXPECT_EQ(driver->GetState(), CScanDriver::kScanning);
    // A refused abort leaves the scan running; an accepted one ends it.
    scanner.Answer(23812, "%R1P,0,23812:3");
    ExpectMessage(&message);
    EXPECT_EQ(driver->AbortScan(), 0);
    EXPECT_EQ(message, CString(CLoadStr(15754)));
    EXPECT_EQ(driver->GetState(), CScanDriver::kScanning);
    scanner.Answer(23812, "%R1P,0,23812:0");
    EXPECT_EQ(driver->AbortScan(), 1);
    EXPECT_EQ(driver->GetState(), CScanDriver::kIdle);
}

TEST_F(Scanner, AtAHundredPercentTheScanCompletesAndTheFileIsAskedForOnce)
{
    record.SetAreaType(CScanParameters::kFullDome);
    ASSERT_EQ(driver->StartScan(), 1);
    scanner.Answer(23816, "%R1P,0,23816:0,60");
    ASSERT_EQ(driver->PollStatus(&t2()), 1);
    CString text;
    EXPECT_EQ(driver->GetStatusText(&text), 0);
    CString expected;
    expected.Format(CString(CLoadStr(15761)), 60);
    EXPECT_EQ(text, expected);
    scanner.Answer(23816, "%R1P,0,23816:0,100");
    scanner.Answer(23817, "%R1P,0,23817:0,\"\\\\SD\\\\Scan_0007.xyz\"");
    ASSERT_EQ(driver->PollStatus(&t2()), 1);
    scanner.ClearRequests();
    EXPECT_EQ(driver->GetStatusText(&text), 1);
    EXPECT_EQ(driver->GetState(), CScanDriver::kComplete);
    EXPECT_EQ(text, CString(L"Scan_0007.xyz"));
    EXPECT_EQ(driver->GetResult(&text), 1);
    EXPECT_EQ(scanner.Requests(), std::vector<std::string>{"%R1Q,23817,23817:"});
    EXPECT_EQ(record.IsComplete(), 1);
}

TEST_F(Scanner, AMeasuredDirectionIsAppendedInDegrees)
{
    scanner.Answer(2107, "%R1P,0,2107:0,0.5,1.6");
    EXPECT_EQ(driver->MeasurePoint(), 1);
    ASSERT_EQ(record.GetPointCount(), 1);
    double hz = 0.0, zenith = 0.0;
    record.GetPoint(0, &hz, &zenith);
    EXPECT_NEAR(hz, 0.5 * 57.295779513082195, 1e-9);
    EXPECT_NEAR(zenith, 1.6 * 57.295779513082195, 1e-9);
    // No angles in the reply, or an error: nothing appended. A reply without
    // readable angles is no answer: the request waits out its reply time.
    const struct {
        const char* reply;
        bool accepted;
    } cases[] = {{"%R1P,0,2107:0", false}, {"%R1P,0,2107:1283,0.5,1.6", true}, {"%R1P,0,2107:0,x,1.6", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.reply);
        if (c.accepted)
            scanner.Answer(2107, c.reply);
        else
            scanner.AnswerUnaccepted(2107, c.reply);
        EXPECT_EQ(driver->MeasurePoint(), 0);
        EXPECT_EQ(record.GetPointCount(), 1);
    }
}

// A scan's reference distance is measured without a prism: the make's
// reflectorless target becomes the foresight target first.
TEST_F(Scanner, TheReferenceDistanceIsMeasuredOnTheReflectorlessTarget)
{
    CTarget prism(L"Prism", CTarget::kPrism, 1, 0, 0.0, 1);
    CTarget noPrism(L"No prism", CTarget::kReflectorless, 2, 0, 0.0, 1);
    CTargetCollection library;
    ASSERT_EQ(library.Add(&prism), 1);
    ASSERT_EQ(library.Add(&noPrism), 1);
    CTargetCollection* before = t2().GetTargets();
    t2().SetTargets(&library);
    scanner.Answer(2108, "%R1P,0,2108:0,0.5,1.6,12.345");
    double distance = 0.0;
    EXPECT_EQ(driver->MeasureDistance(&distance), 1);
    EXPECT_NEAR(distance, 12.345, 1e-9);
    EXPECT_EQ(library.GetCurrentIndex(CTargetCollection::kForesight), 1);
    t2().SetTargets(before);
    const auto sent = scanner.Requests();
    EXPECT_EQ(std::count(sent.begin(), sent.end(), "%R1Q,2108,2108:30000,1"), 1);
}

TEST_F(Scanner, AHundredPercentWithoutADataFileIsNoResult)
{
    record.SetAreaType(CScanParameters::kFullDome);
    ASSERT_EQ(driver->StartScan(), 1);
    scanner.Answer(23816, "%R1P,0,23816:0,100");
    ASSERT_EQ(driver->PollStatus(&t2()), 1);
    scanner.Answer(23817, "%R1P,0,23817:0,\"\"");
    CString text = L"x";
    EXPECT_EQ(driver->GetResult(&text), 0);
    EXPECT_TRUE(text.IsEmpty());
    EXPECT_EQ(record.IsComplete(), 0);
}

TEST_F(Scanner, ExtentsAreMeasuredAndARectangleBecomesAPolygonOnlyWhenAsked)
{
    record.SetAreaType(CScanParameters::kRectangle);
    scanner.Answer(2107, "%R1P,0,2107:0,0.5,1.6");
    scanner.Answer(1004, "%R1P,0,1004:0");
    CScanExtentsDlg dlg;
    dlg.SetParameters(&record);
    int questions = 0;
    session().on<CScanExtentsDlg>([&](WindowDriver& d) {
        d.click(1151);
        EXPECT_FALSE(d.is_enabled(IDCANCEL));
        d.click(1151);
        EXPECT_TRUE(d.is_enabled(IDCANCEL));
        // A third corner: the rectangle is offered as a polygon. No keeps it.
        session().on<CPrompt>([&](WindowDriver& p) {
            ++questions;
            p.click(IDCANCEL);
        });
        d.click(1151);
        EXPECT_EQ(record.GetPointCount(), 2);
        EXPECT_EQ(record.GetAreaType(), CScanParameters::kRectangle);
        // Yes turns it into a polygon with the third corner.
        session().on<CPrompt>([&](WindowDriver& p) {
            ++questions;
            p.click(IDOK);
        });
        d.click(1151);
        EXPECT_EQ(record.GetPointCount(), 3);
        EXPECT_EQ(record.GetAreaType(), CScanParameters::kPolygon);
        d.click(2935);
        d.click(3367);
        EXPECT_EQ(record.GetPointCount(), 0);
        d.click(IDOK);
    });
    EXPECT_EQ(dlg.DoModal(), IDOK);
    EXPECT_EQ(questions, 2);
    const auto sent = scanner.Requests();
    EXPECT_EQ(std::count(sent.begin(), sent.end(), "%R1Q,2107,2107:1"), 3);
    EXPECT_EQ(std::count(sent.begin(), sent.end(), "%R1Q,1004,1004:1"), 1);
}

// Selecting the side's target on an instrument that keeps its own target
// list: a built-in by number, a target of the surveyor's own defined first,
// the instrument's own choice (13) and other makes left alone.
TEST_F(ScanLink, TheSidesTargetIsSelectedOnOnboardInstruments)
{
    CTarget builtIn(L"Round", CTarget::kPrism, 1, 2, 0.0, 1);
    CTarget own(L"Rod", CTarget::kPrism, 4, 9, -30.0, 1);
    CTarget instrumentsChoice(L"Any", CTarget::kPrism, 1, 13, 0.0, 1);
    CTargetCollection library;
    ASSERT_EQ(library.Add(&builtIn), 1);
    ASSERT_EQ(library.Add(&own), 1);
    ASSERT_EQ(library.Add(&instrumentsChoice), 1);
    T2& t = t2();
    kvtest::FakeInstrument& fake = scanner;
    CTargetCollection* before = t.GetTargets();
    t.SetTargets(&library);
    // The status thread stays quiet: its polls would be the other rows'.
    t.SetPausePolling(1);

    struct Case {
        UINT model;
        int side;  // 1 foresight, 2 backsight
        int foresight, backsight;
        std::vector<std::string> sent;
    };
    const Case cases[] = {
        {0x10001, 1, 0, 2, {"%R1Q,17008,17008:2"}},
        {0x10001, 2, 0, 1, {"%R1Q,17032,17032:\"Rod\",-0.030,0,\"Norvane\"", "%R1Q,17030,17030:9,\"Rod\""}},
        {0x10001, 1, 2, 0, {}},
        {0x10000004, 1, 0, 0, {"set/edm_mode/0", "set/prism_type/2"}},
        {0x10000004, 2, 0, 1, {"set/edm_mode/0", "set/prism_type/0", "set/prism_cons/-30.0"}},
        {0x40001, 1, 0, 0, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << std::hex << c.model << " side " << c.side);
        ASSERT_EQ(t.SelectModel(c.model, 0), 1);
        library.SetForesightIndex(c.foresight);
        library.SetBacksightIndex(c.backsight);
        t.GetProfile()->m_edmModeIndex = 0;
        fake.ClearRequests();
        for (const std::string& line : c.sent)
            if (line.rfind("%R1Q", 0) != 0)
                fake.AnswerLine(line, "?");
        fake.Answer(17008, "%R1P,0,17008:0");
        fake.Answer(17032, "%R1P,0,17032:0");
        fake.Answer(17030, "%R1P,0,17030:0");
        EXPECT_EQ(t.SetPrism(c.side, 1, nullptr), 1);
        EXPECT_EQ(fake.Requests(), c.sent);
    }
    t.SetTargets(before);
    ASSERT_EQ(t.SelectModel(CScanDriver::kScanModelCode, 0), 1);
    t.SetPausePolling(0);
}

// The extents page's hidden turning buttons drive the driver's own rotator:
// a press turns the robot (its lock released first), the release stops it; with the link gone the
// press is answered by a notice on the page's own thread.
TEST_F(Scanner, TheExtentsPagesTurningButtonsDriveTheRobot)
{
    record.SetAreaType(CScanParameters::kRectangle);
    scanner.Answer(6001, "%R1P,0,6001:0");
    scanner.Answer(6002, "%R1P,0,6002:0");
    scanner.Answer(6004, "%R1P,0,6004:0");
    // The status thread stays quiet: the test runs the rotator's cycles.
    t2().SetPausePolling(1);
    ASSERT_EQ(t2().WaitStatusIdle(kvtest::kGenerousMs), 1);
    CRotator* rotator = t2().GetRotator();
    CScanExtentsDlg dlg;
    dlg.SetParameters(&record);
    session().on<CScanExtentsDlg>([&](WindowDriver& d) {
        CWnd* right = d.wnd()->GetDlgItem(1159);
        CWnd* up = d.wnd()->GetDlgItem(1157);
        ASSERT_NE(right, nullptr);
        ASSERT_NE(up, nullptr);
        EXPECT_FALSE(right->IsWindowVisible());
        scanner.ClearRequests();
        right->SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(4, 4));
        EXPECT_EQ(rotator->IsBusy(), 1);
        EXPECT_EQ(rotator->GetDirection(), CRotator::kRight);
        rotator->Tick();
        rotator->Tick();
        right->SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(4, 4));
        rotator->Tick();
        EXPECT_EQ(rotator->IsBusy(), 0);
        EXPECT_EQ(scanner.Requests(),
                  (std::vector<std::string>{"%R1Q,18007,18007:0", "%R1Q,6001,6001:1",
                                            "%R1Q,6004,6004:-0.060000,0.000000", "%R1Q,18007,18007:0",
                                            "%R1Q,6001,6001:1", "%R1Q,6004,6004:-0.060000,0.000000",
                                            "%R1Q,6002,6002:0", "%R1Q,6001,6001:2"}));

        // No link: the cycle sends nothing and the button shows the notice.
        t2().Disconnect(1);
        scanner.ClearRequests();
        up->SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(4, 4));
        up->SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(4, 4));
        session().on_message_box(IDOK, L"Must be connected to the instrument!");
        rotator->Tick();
        session().pump();
        EXPECT_EQ(session().message_boxes().size(), 1u);
        EXPECT_TRUE(scanner.Requests().empty());
        // The request waits for the link.
        EXPECT_EQ(rotator->IsBusy(), 1);
        d.click(IDOK);
    });
    dlg.DoModal();
}
