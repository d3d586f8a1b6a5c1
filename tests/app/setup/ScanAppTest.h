// The started, viewed program with the fake instrument on its port, shared by
// the scan command tests and the scan link tests.
#pragma once

#include <gtest/gtest.h>

#include <initializer_list>
#include <string>

#include "../core/ViewedApp.h"
#include "FakeInstrument.h"
#include "QuickLinkEnvironment.h"
#include "app/setup/ScanDriver.h"
#include "app/totalstation/T2.h"

namespace kvtest {

// The instrument on "COM7:", awake as an instrument of its make wakes: the
// three calls of the wake-up and the identification are answered with
// return code 0, and the lock state the driver polls while connected is
// answered but not listed among the requests. Not on COM1, where the
// program's start-up looks for its instrument: the test connects it itself.
struct TesselInstrument : FakeInstrument {
    TesselInstrument() : FakeInstrument(Transport::Pty, 7)
    {
        Answer(111, "%R1P,0,111:0");
        Answer(0, "%R1P,0,0:0");
        Answer(2024, "%R1P,0,2024:0");
        Answer(109, "%R1P,0,109:0");
        Answer(5004, "%R1P,0,5004:0,\"KR50\"");
        Answer(5035, "%R1P,0,5035:0,1,4095");
        Answer(5003, "%R1P,0,5003:0,1001");
        Answer(6021, "%R1P,0,6021:0,0");
        // The set-up after connecting: tracking, ATR, laser pointer and
        // guide light off.
        for (int call : {2008, 18005, 1004, 1059})
            Answer(call, "%R1P,0," + std::to_string(call) + ":0");
        Unlist(6021);
    }
};

struct ScanAppTest : ::testing::Test {
    ScanAppTest() : app(folder) {}
    void SetUp() override
    {
        ConnectScanningModel({});
        scanner.ClearRequests();  // the wake-up and identification are not the test's
    }
    void TearDown() override { t2().Disconnect(0); }
    CKestrovaApp& a() { return *app.run.app; }
    T2& t2() { return *a().GetT2(); }
    kv::ui::test::Session& session() { return app.run.session; }

    // The scan tests need the instrument that scans, which wakes up as such;
    // calls are answered with return code 0. Callers stop on a fatal
    // failure.
    void ConnectScanningModel(std::initializer_list<int> calls)
    {
        ASSERT_TRUE(T2::FindModel(CScanDriver::kScanModelCode)) << "the driver's model table has no scanning model";
        ASSERT_TRUE(app.run.started);
        a().SetInstType(2);
        ASSERT_TRUE(t2().SelectModel(CScanDriver::kScanModelCode, 1));
        PortSettings port = t2().GetPortSettings(0);
        port.m_port = scanner.ComPort();
        t2().SetPortSettings(port, 0);
        t2().SetLinkEnvironment(&links);
        kvtest::UseReplyTimes(t2(), scanner);
        ASSERT_NE(t2().Connect(nullptr), 0) << t2().GetConnectError().ToUtf8();
        for (int call : calls)
            scanner.Answer(call, "%R1P,0," + std::to_string(call) + ":0");
    }

    ProgramFolder folder;
    TesselInstrument scanner;  // before the application: the port outlives the link
    QuickLinkEnvironment links;  // and so does the driver's environment
    ViewedApp app;
};

}  // namespace kvtest
