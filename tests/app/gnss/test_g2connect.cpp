// The task runner and the connection sequence: the baud scan against a
// receiver that answers at one rate only, the rate stored, a fixed rate, a
// Bluetooth pairing that fails, the demo replay feeding the driver, and the
// long tasks' texts, pauses and errors.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <future>
#include <string>
#include <vector>

#include "DriverFixture.h"
#include "app/core/SurveyUtility.h"
#include "ui/CLoadStr.h"

using kvtest::DriverFixture;
using kvtest::LineDriver;

namespace {

constexpr int kAnswering = 9600;

// The receiver's port as the scan sees it: every open and close recorded,
// and what is written at any rate but the receiver's own lost on the line.
class ScanPort : public CGPSSerial {
public:
    int Open(int port, int baud, int dataBits, int stopBits, int parity, int keep, int param, int radio) override
    {
        {
            std::lock_guard<std::mutex> lock(m);
            opens.push_back(baud);
            rate = baud;
        }
        return failOpen ? kCannotOpen : CGPSSerial::Open(port, baud, dataBits, stopBits, parity, keep, param, radio);
    }
    int Close() override
    {
        {
            std::lock_guard<std::mutex> lock(m);
            if (IsOpen())
                ++closes;
        }
        return CGPSSerial::Close();
    }
    int Write(const char* bytes, int length) override
    {
        {
            std::lock_guard<std::mutex> lock(m);
            if (rate != kAnswering && !answerAll)
                return 1;
        }
        return CGPSSerial::Write(bytes, length);
    }
    // The pairing gives the virtual port (the fake's terminal) and its rate.
    int OpenBluetooth(int* port, int* baud, const CString&, const CString&, const CString&, CWnd*) override
    {
        if (bluetooth == 1) {
            *port = 1;
            *baud = 38400;
        }
        return bluetooth;
    }
    std::mutex m;
    std::vector<int> opens;
    int closes = 0;
    int rate = 0;
    bool failOpen = false;
    bool answerAll = false;
    int bluetooth = 0;
};

class ConnectDriver : public LineDriver {
public:
    using LineDriver::LineDriver;
    ~ConnectDriver() override { Shutdown(); }
    int Identify() override { return SendCommand("ID?\r\n", 0, 1) == 0 ? 1 : 0; }
    int Initialize() override
    {
        ++initialized;
        return 1;
    }
    int StartOutputs() override { return ++outputs; }
    int SetRoverMode(int format) override
    {
        roverFormat = format;
        return 1;
    }
    int SetBaudRate(int rate) override
    {
        asked = rate;
        return acceptRate;
    }
    int ParseMessage(const char* frame, int length, int& status) override
    {
        const std::string f(frame, static_cast<size_t>(length));
        if (f.rfind("$GPGGA", 0) == 0) {
            CString s;
            CSurveyUtility::FromAnsi(f.c_str(), s, 0);
            CString lat, hemisphere;
            GetField(s, 3, lat);
            GetField(s, 4, hemisphere);
            Work().position.position.latitude = ParseNmeaAngle(lat, hemisphere);
            PublishData(1);
            return 0;
        }
        return LineDriver::ParseMessage(frame, length, status);
    }
    std::atomic<int> initialized{0};
    std::atomic<int> outputs{0};
    int roverFormat = 0;
    int asked = 0;
    int acceptRate = 0;
};

struct Connect : ::testing::Test {
    Connect()
    {
        auto owned = std::make_unique<ScanPort>();
        port = owned.get();
        f.driver.SetPort(std::move(owned));
        f.device.AnswerLine("ID?", "OK");
        structProfileG2& p = f.profiles.GetActiveProfile();
        p.Mode = 4;
        p.Port.m_port = 1;
    }
    structProfileG2& Profile() { return f.profiles.GetActiveProfile(); }
    // Connects as the demo receiver, replaying a copy of the recording from
    // a program folder of its own: the connect task's result. The latitudes
    // it publishes are collected; Arrived waits for the first n of them.
    int ConnectDemo(const std::filesystem::path& recording)
    {
        demoFolder = std::filesystem::temp_directory_path() / ("g2demo-" + std::to_string(::getpid()));
        std::filesystem::create_directories(demoFolder);
        std::filesystem::copy_file(recording, demoFolder / "DemoNMEA.txt",
                                   std::filesystem::copy_options::overwrite_existing);
        f.host.folder = CString(demoFolder.wstring().c_str());
        Profile().Mode = 32;
        f.driver.SetNewDataHook([this](const G2Data& d) {
            std::lock_guard<std::mutex> lock(positionsLock);
            positions.push_back(d.position.position.latitude);
            positionsCame.notify_all();
        });
        return RunConnect(false);
    }
    bool Arrived(size_t n)
    {
        std::unique_lock<std::mutex> lock(positionsLock);
        return positionsCame.wait_for(lock, std::chrono::milliseconds(kvtest::kGenerousMs),
                                      [&] { return positions.size() >= n; });
    }
    ~Connect() override
    {
        f.driver.Shutdown();
        if (!demoFolder.empty())
            std::filesystem::remove_all(demoFolder);
    }
    std::filesystem::path demoFolder;
    std::mutex positionsLock;
    std::condition_variable positionsCame;
    std::vector<double> positions;  // latitudes published, degrees
    // Runs task 1; with scan, the clock passes each identification at a
    // rate the receiver does not hear.
    int RunConnect(bool scan)
    {
        std::future<int> run = std::async(std::launch::async, [&] { return f.driver.RunTask(1, CString()); });
        while (run.wait_for(std::chrono::milliseconds(1)) != std::future_status::ready) {
            bool silent = false;
            {
                std::lock_guard<std::mutex> lock(port->m);
                silent = scan && port->rate != kAnswering && !port->answerAll;
            }
            if (!silent || !f.env.WaitForWaiter(f.env.Now() + 1000, 20))
                continue;
            // The rate is set before its identification waits: still silent
            // now means the waiter found is the silent rate's.
            std::lock_guard<std::mutex> lock(port->m);
            if (port->rate != kAnswering && !port->answerAll)
                f.env.Advance(1000);
        }
        return run.get();
    }

    DriverFixture<ConnectDriver> f;
    ScanPort* port = nullptr;
};

CString Trying(int rate)
{
    CString text;
    text.Format(CString(CLoadStr(26491)), rate);
    return text;
}

}  // namespace

TEST_F(Connect, ScanFindsTheOnlyAnsweringRateAndStoresIt)
{
    Profile().Port.m_baud = 0;
    EXPECT_EQ(RunConnect(true), 1);
    EXPECT_EQ(f.driver.IsConnected(), 1);
    EXPECT_EQ(port->opens, (std::vector<int>{115200, 57600, 38400, 19200, 9600}));
    EXPECT_EQ(port->closes, 4) << "each silent rate closed again";
    EXPECT_EQ(Profile().Port.m_baud, 9600u);
    // The receiver answered on the device behind the port: the profile keeps
    // it, saved with the rate.
    EXPECT_EQ(Profile().Port.m_device, CString::FromUtf8(f.device.DevicePath()));
    EXPECT_EQ(f.host.saves, 1);
    for (const int rate : {115200, 57600, 38400, 19200, 9600})
        EXPECT_NE(std::find(f.host.texts.begin(), f.host.texts.end(), Trying(rate)), f.host.texts.end()) << rate;
    EXPECT_EQ(f.driver.initialized.load(), 1);
    EXPECT_EQ(f.driver.outputs.load(), 1);
    EXPECT_EQ(f.driver.roverFormat, -1) << "a rover gets the profile's correction format";
    EXPECT_TRUE(f.host.errors.empty());

    // The next connection opens at the stored rate without scanning.
    f.driver.GetPort().Close();
    port->opens.clear();
    EXPECT_EQ(RunConnect(false), 1);
    EXPECT_EQ(port->opens, (std::vector<int>{9600}));
}

TEST_F(Connect, AutomaticRateStoresThePreferredRateOnlyWhenTheReceiverMoved)
{
    f.profiles.GetModel().autoBaud = 115200;
    Profile().Port.m_baud = 1;
    f.driver.acceptRate = 0;
    EXPECT_EQ(RunConnect(true), 1);
    EXPECT_EQ(f.driver.asked, 115200);
    EXPECT_EQ(Profile().Port.m_baud, 9600u) << "the receiver refused the change: the rate in use is stored";

    f.driver.GetPort().Close();
    Profile().Port.m_baud = 1;
    f.driver.acceptRate = 1;
    port->answerAll = true;  // after the change the receiver answers at its new rate
    port->opens.clear();
    EXPECT_EQ(RunConnect(false), 1);
    EXPECT_EQ(Profile().Port.m_baud, 115200u);
}

TEST_F(Connect, ScanWithoutAnswerAndPortsThatDoNotOpen)
{
    Profile().Port.m_baud = 0;
    f.device.AnswerLine("ID?", "BAD");
    EXPECT_EQ(RunConnect(true), 0);
    EXPECT_EQ(port->opens.size(), 6u) << "every rate tried";
    EXPECT_EQ(f.host.errors.front(), CString(CLoadStr(35503)));
    EXPECT_EQ(Profile().Port.m_device, L"") << "no receiver answered: no device learned";
    EXPECT_EQ(f.driver.IsConnected(), 0);
    EXPECT_EQ(f.driver.initialized.load(), 0);

    f.host.errors.clear();
    Profile().Port.m_baud = 9600;
    port->failOpen = true;
    EXPECT_EQ(RunConnect(false), 0);
    ASSERT_FALSE(f.host.errors.empty());
    EXPECT_EQ(f.host.errors.front(), CString(CLoadStr(26490)));
    EXPECT_EQ(f.host.endError, CString(CLoadStr(15153)));

    // The profile's adapter is not plugged in: its port, which names
    // another device, is not opened, at a rate or in a scan, and the
    // adapter is named.
    port->failOpen = false;
    Profile().Port.m_device = L"/dev/serial/by-id/usb-FTDI_FT232R_USB_UART_AB0WALK2-if00-port0";
    for (const DWORD baud : {9600u, 0u}) {
        Profile().Port.m_baud = baud;
        f.host.errors.clear();
        f.device.ClearRequests();
        EXPECT_EQ(RunConnect(false), 0);
        ASSERT_FALSE(f.host.errors.empty());
        EXPECT_EQ(f.host.errors.front(), Profile().Port.DeviceAbsentText());
        EXPECT_EQ(f.driver.GetPort().IsOpen(), 0);
        EXPECT_TRUE(f.device.Requests().empty()) << "the device its number names was written to";
    }
}

TEST_F(Connect, BluetoothThatDoesNotPairNeverScans)
{
    Profile().Port.m_port = -1;
    Profile().Port.m_baud = 0;
    port->bluetooth = 0;
    EXPECT_EQ(RunConnect(false), 0);
    EXPECT_TRUE(port->opens.empty());
    ASSERT_FALSE(f.host.errors.empty());
    EXPECT_EQ(f.host.errors.front(), CString(CLoadStr(34911)));

    // Paired: the link opens once at the rate the pairing gave.
    port->bluetooth = 1;
    port->answerAll = true;
    f.host.errors.clear();
    EXPECT_EQ(RunConnect(false), 1);
    EXPECT_EQ(port->opens, (std::vector<int>{38400}));
}

TEST_F(Connect, DemoReplaysTheProgramFoldersNmeaFile)
{
    EXPECT_EQ(ConnectDemo(std::filesystem::path(KV_TEST_DATA_DIR) / "gnss" / "DemoNMEA.txt"), 1);
    EXPECT_TRUE(port->opens.empty()) << "no port for the demo";
    EXPECT_EQ(f.driver.initialized.load(), 1);
    EXPECT_EQ(f.driver.outputs.load(), 1);
    ASSERT_TRUE(Arrived(1));
    EXPECT_NEAR(positions[0], 48.1173, 1e-9);
    // The next epoch comes a second later on the replay's clock.
    f.env.Advance(1000);
    ASSERT_TRUE(Arrived(2));
    G2Data data;
    ASSERT_EQ(f.driver.GetData(data), 1);
    EXPECT_NEAR(data.position.position.latitude, 48.0 + 7.0381 / 60.0, 1e-9);
    f.driver.Shutdown();

    // Without the file the demo does not connect.
    DriverFixture<ConnectDriver> g;
    g.host.folder = L"/nonexistent-folder";
    g.profiles.GetActiveProfile().Mode = 32;
    EXPECT_EQ(g.driver.RunTask(1, CString()), 0);
    ASSERT_FALSE(g.host.errors.empty());
    EXPECT_EQ(g.host.errors.front(), CString(CLoadStr(15152)));
}

// The recording laid out beside the program for the GNSS demo receiver:
// whole NMEA sentences with CR LF ends (each checksum worked out here), a
// fix a second for minutes on end, and the demo connects with it and
// publishes its first fix.
TEST_F(Connect, TheProgramsDemoRecordingIsWholeAndConnects)
{
    const std::filesystem::path recording =
        std::filesystem::path(kvtest::TestsDir()).parent_path() / "resources" / "DemoNMEA.txt";
    std::ifstream in(recording, std::ios::binary);
    ASSERT_TRUE(in) << recording;
    int fixes = 0;
    double previous = -1, firstLatitude = 0;
    for (std::string line; std::getline(in, line);) {
        ASSERT_TRUE(!line.empty() && line.back() == '\r') << "a line without its CR LF end";
        line.pop_back();
        const size_t star = line.rfind('*');
        ASSERT_TRUE(line.size() > 4 && line[0] == '$' && star == line.size() - 3) << line;
        unsigned sum = 0;
        for (size_t i = 1; i < star; ++i)
            sum ^= static_cast<unsigned char>(line[i]);
        EXPECT_EQ(std::stoul(line.substr(star + 1), nullptr, 16), sum) << line;
        if (line.rfind("$GPGGA,", 0) != 0)
            continue;
        // hhmmss.ss, then ddmm.mmmm of the latitude.
        const double time = std::stod(line.substr(7, 2)) * 3600 + std::stod(line.substr(9, 2)) * 60 +
                            std::stod(line.substr(11, 5));
        if (previous >= 0)
            EXPECT_DOUBLE_EQ(time - previous, 1.0) << line;
        else
            firstLatitude = std::stod(line.substr(17, 2)) + std::stod(line.substr(19, 7)) / 60.0;
        previous = time;
        ++fixes;
    }
    EXPECT_GE(fixes, 300) << "five minutes of fixes or more";

    EXPECT_EQ(ConnectDemo(recording), 1);
    ASSERT_TRUE(Arrived(1));
    EXPECT_NEAR(positions[0], firstLatitude, 1e-9);
}

namespace {

class TaskDriver : public LineDriver {
public:
    using LineDriver::LineDriver;
    int StartCorrections(int kind, int argument, const int values[7]) override
    {
        linkKind = kind;
        arg = argument;
        last = values[6];
        return startResult;
    }
    int StopCorrections() override { return ++stops; }
    int FormatMemory() override { return 0; }
    int linkKind = 0, arg = 0, last = 0, stops = 0, startResult = 1;
};

}  // namespace

TEST(G2Tasks, CorrectionsTasksTextsPausesAndErrors)
{
    DriverFixture<TaskDriver> f;
    structProfileG2& p = f.profiles.GetActiveProfile();
    p.Correction.Port.m_port = 3;
    p.Correction.Mode = 1024;
    f.driver.Work().correction.age = 4.0;
    f.driver.SetCorrectionArguments(2, 7);
    EXPECT_EQ(f.driver.RunTask(2, CString()), 1);
    EXPECT_EQ(f.host.title, CString(CLoadStr(26462)));
    EXPECT_EQ(f.driver.linkKind, 2);
    EXPECT_EQ(f.driver.arg, 7);
    EXPECT_EQ(f.driver.last, 3) << "the link's first value goes last";
    EXPECT_EQ(f.driver.Work().correction.age, -1.0) << "the correction part is cleared";
    EXPECT_EQ(f.env.Pauses(), (std::vector<DWORD>{1000})) << "internet corrections need no settling";

    p.Correction.Mode = 8;
    EXPECT_EQ(f.driver.RunTask(4, L"Mine"), 1);
    EXPECT_EQ(f.host.title, CString(L"Mine"));
    EXPECT_EQ(f.env.Pauses(), (std::vector<DWORD>{1000, 1000, 5000}));

    f.driver.startResult = 0;
    EXPECT_EQ(f.driver.RunTask(2, CString()), 0);
    EXPECT_EQ(f.driver.stops, 1);
    EXPECT_EQ(f.host.texts.back(), CString(L"Modem initialization failed."));
    EXPECT_EQ(f.host.endError, CString(CLoadStr(26487)));

    EXPECT_EQ(f.driver.RunTask(7, CString()), 0);
    EXPECT_EQ(f.host.endError, CString(CLoadStr(35577)));
    EXPECT_EQ(f.driver.RunTask(9, L"L-band"), 0);
    EXPECT_EQ(f.host.endError, CString(L"Configuration problem."));
    for (const int code : {0, 10}) {
        EXPECT_EQ(f.driver.RunTask(code, CString()), 1) << "unknown tasks end the wait at once";
        EXPECT_TRUE(f.host.endError.IsEmpty());
    }
}
