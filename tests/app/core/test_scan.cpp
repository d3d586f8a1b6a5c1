// The scan job command end to end: the instrument simulated on a
// pseudo-terminal, the wizard's pages worked through the test driver.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "../setup/ScanAppTest.h"
#include "ViewedApp.h"
#include "app/core/KestrovaDoc.h"
#include "app/mainframe/Prompt.h"
#include "app/rawdata/TDSRaw.h"
#include "app/setup/ScanControlDlg.h"
#include "app/setup/ScanDriver.h"
#include "app/setup/ScanExtentsDlg.h"
#include "app/setup/ScanParameters.h"
#include "app/setup/ScanSettingsDlg.h"
#include "app/setup/SetupManager.h"
#include "app/totalstation/T2.h"
#include "model/CgPoint.h"
#include "ui/CLoadStr.h"

using kv::ui::test::WindowDriver;
namespace fs = std::filesystem;

namespace {

struct ScanCommand : kvtest::ScanAppTest {
    void SetUp() override
    {
        ASSERT_TRUE(app.run.started);
        ASSERT_NE(a().GetDocument(), nullptr);
        ScanAppTest::SetUp();
    }
    CScanParameters& remembered() { return *a().GetDocument()->GetScanParameters(); }
};

}  // namespace

TEST_F(ScanCommand, TheScanCommandStopsBeforeTheWizardWhenTheInstrumentCannotScan)
{
    CKestrovaDoc* doc = a().GetDocument();
    ASSERT_NE(doc, nullptr);
    doc->GetScanParameters()->SetAreaType(CScanParameters::kFullDome);
    doc->GetScanParameters()->SetProgress(7);
    scanner.Answer(5139, "%R1P,0,5139:0,0");
    CString shown;
    session().on<CPrompt>([&](WindowDriver& d) {
        shown = d.text(IDC_PROMPT_MESSAGE);
        auto* prompt = dynamic_cast<CPrompt*>(d.wnd());
        ASSERT_NE(prompt, nullptr);
        EXPECT_EQ(prompt->GetTitle(), CString(L"Kestrova"));
        d.click(IDCANCEL);
    });
    a().RunScan();
    EXPECT_EQ(shown, CString(CLoadStr(15975)));
    // Nothing else was shown (no page handler was queued) and nothing changed.
    EXPECT_EQ(session().pending_handlers(), 0u);
    EXPECT_EQ(doc->GetScanParameters()->GetAreaType(), CScanParameters::kFullDome);
    EXPECT_EQ(doc->GetScanParameters()->GetProgress(), 7);
}

TEST_F(ScanCommand, TheScanCommandStopsWhenTheInstrumentCannotBeReadied)
{
    CKestrovaDoc* doc = a().GetDocument();
    ASSERT_NE(doc, nullptr);
    doc->GetScanParameters()->SetProgress(7);
    scanner.Answer(5139, "%R1P,0,5139:0,1");
    CString shown;
    session().on<CPrompt>([&](WindowDriver& d) {
        shown = d.text(IDC_PROMPT_MESSAGE);
        d.click(IDCANCEL);
    });
    a().RunScan();
    EXPECT_EQ(shown, CString(CLoadStr(16080)));
    EXPECT_EQ(doc->GetScanParameters()->GetProgress(), 7);
}


namespace {

// The scanning model, a station set up and a raw-data log of its own.
struct ScanJob : ScanCommand {
    void SetUp() override
    {
        ConnectScanningModel({23808, 23809, 23810, 23811, 23812, 23813, 23814, 23819, 23820, 23822, 23825, 23829});
        if (IsSkipped() || HasFatalFailure())
            return;
        scanner.Answer(5139, "%R1P,0,5139:0,1");
        scanner.Answer(2010, "%R1P,0,2010:0");
        scanner.Answer(23816, "%R1P,0,23816:0,100");
        scanner.Answer(23817, "%R1P,0,23817:0,\"\\\\SD\\\\Scan_0012.xyz\"");
        station.setName(L"100");
        station.setNorthing(5000.0);
        station.setEasting(2000.0);
        station.setElevation(100.0);
        CSetupManager* setup = a().GetSetupManager();
        ASSERT_NE(setup, nullptr);
        setup->GetOrientate()->stationPoint = &station;
        setup->SetSetupType(0);
        rawPath = folder.root / "scan.raw";
        a().GetRawFile()->SetFileName(CString::FromUtf8(rawPath.string()));
        remembered().SetAreaType(CScanParameters::kFullDome);
        remembered().SetResolutionHz(0.25);
    }
    void TearDown() override
    {
        if (CSetupManager* setup = a().GetSetupManager())
            setup->GetOrientate()->stationPoint = nullptr;
        a().GetRawFile()->SetFileName(CString());
        ScanCommand::TearDown();
    }
    std::string RawText() const
    {
        std::ifstream in(rawPath);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }
    // Settings and extents go forward at once (a full dome needs no corner).
    void Forward()
    {
        session().on<CScanSettingsDlg>([](WindowDriver& d) { d.click(IDCANCEL); });
        session().on<CScanExtentsDlg>([](WindowDriver& d) { d.click(IDCANCEL); });
    }
    CgPoint station;
    fs::path rawPath;
};

}  // namespace

TEST_F(ScanJob, ACompleteScanIsRecordedOfferedForDownloadAndTheDefinitionKept)
{
    Forward();
    session().on<CScanControlDlg>([this](WindowDriver& d) {
        d.click(1151);
        // While scanning there is no way back and no leaving.
        EXPECT_FALSE(d.is_enabled(IDOK));
        EXPECT_FALSE(d.is_enabled(IDCANCEL));
        EXPECT_TRUE(d.is_enabled(1157));
        EXPECT_TRUE(d.is_enabled(1158));
        // The next progress poll reports 100: the dialog closes by itself.
        session().advance(CScanControlDlg::kPollInterval);
        session().pump();
    });
    CString shownName;
    session().on<CScanCompleteDlg>([&](WindowDriver& d) {
        shownName = d.text(821);
        // No project is open here: nothing to download into.
        d.click(IDOK);
    });
    a().RunScan();
    EXPECT_EQ(session().pending_handlers(), 0u);
    EXPECT_EQ(shownName, CString(L"Scan_0012.xyz"));
    const std::string raw = RawText();
    EXPECT_NE(raw.find("SC,TY1,FI\"\\\\SD\\\\Scan_0012.xyz\""), std::string::npos) << raw;
    // The next scan starts afresh with the same definition.
    EXPECT_EQ(remembered().GetProgress(), 0);
    EXPECT_TRUE(remembered().GetDataFileName(1).IsEmpty());
    EXPECT_EQ(remembered().GetAreaType(), CScanParameters::kFullDome);
    EXPECT_DOUBLE_EQ(remembered().GetResolutionHz(), 0.25);
    // The working copy is gone: the scan driver no longer points at it.
    EXPECT_EQ(t2().GetScanDriver()->GetParameters(), nullptr);
    // The station went to the instrument before the wizard.
    const auto sent = scanner.Requests();
    EXPECT_NE(std::find(sent.begin(), sent.end(), "%R1Q,2010,2010:2000.00000,5000.00000,100.00000,0.00000"),
              sent.end());
}

TEST_F(ScanJob, BackOnTheFirstPageRecordsNothingAndResetsTheProgress)
{
    remembered().SetProgress(100);
    remembered().SetDataFileName(L"old.xyz");
    session().on<CScanSettingsDlg>([](WindowDriver& d) { d.click(IDOK); });
    a().RunScan();
    EXPECT_EQ(RawText().find("SC,"), std::string::npos);
    EXPECT_EQ(remembered().GetProgress(), 0);
    EXPECT_TRUE(remembered().GetDataFileName(1).IsEmpty());
    EXPECT_EQ(remembered().GetAreaType(), CScanParameters::kFullDome);
}

TEST_F(ScanJob, AScanAbortedAndLeftIsNotRecorded)
{
    Forward();
    session().on<CScanControlDlg>([](WindowDriver& d) {
        d.click(1151);
        d.click(1157);
        // Idle again: Back is offered.
        EXPECT_TRUE(d.is_enabled(IDOK));
        EXPECT_EQ(d.text(1151), CString(CLoadStr(15743)));
        static_cast<CDialog*>(d.wnd())->EndDialog(IDCANCEL);
    });
    a().RunScan();
    EXPECT_EQ(session().pending_handlers(), 0u);
    EXPECT_EQ(RawText().find("SC,"), std::string::npos);
}

TEST_F(ScanJob, AScanAtAHundredWithoutADataFileIsNotRecorded)
{
    scanner.Answer(23817, "%R1P,0,23817:0,\"\"");
    Forward();
    session().on<CScanControlDlg>([this](WindowDriver& d) {
        d.click(1151);
        session().advance(CScanControlDlg::kPollInterval);
        session().pump();
    });
    // No download is offered and no message shown: no handler is queued.
    a().RunScan();
    EXPECT_EQ(session().pending_handlers(), 0u);
    EXPECT_EQ(RawText().find("SC,"), std::string::npos);
    EXPECT_EQ(remembered().GetProgress(), 0);
}
