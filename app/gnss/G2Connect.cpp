// The task runner (long receiver operations on the task thread behind the
// wait dialog) and the connection sequence of task 1.
#include <thread>

#include "app/gnss/G2Base.h"
#include "app/gnss/G2Profile.h"
#include "app/gnss/GPSConfig.h"
#include "app/totalstation/GPSSerial.h"
#include "ui/CLoadStr.h"

namespace {

struct TaskTexts {
    int title;  // 0: the caller's
    int text;
};

TaskTexts TextsOf(int code)
{
    switch (code) {
    case 1:
        return {26461, 26428};
    case 2:
        return {26462, 26463};
    case 3:
        return {26464, 26465};
    case 4:
        return {26466, 26463};
    case 5:
        return {26481, 26482};
    case 6:
        return {26481, 26483};
    case 7:
        return {35580, 35581};
    case 8:
        return {0, 15155};
    case 9:
        return {0, 15154};
    default:
        return {0, 0};
    }
}

CString Load(int id) { return id ? CString(CLoadStr(static_cast<UINT>(id))) : CString(); }

constexpr int kScanRates[] = {115200, 57600, 38400, 19200, 9600, 4800};

}  // namespace

int G2Base::RunTask(int code, const CString& title)
{
    m_taskCode.store(code);
    const TaskTexts texts = TextsOf(code);
    G2BaseHost& host = Host();
    // The wait is open before the thread starts, so nothing it says is lost.
    host.BeginWait();
    // Joined also when the wait ends by an exception: the task ends on its
    // own, every step of it being bounded.
    std::jthread task([this] { TaskThread(); });
    return host.RunWait(title.IsEmpty() ? Load(texts.title) : title, Load(texts.text));
}

void G2Base::TaskThread()
{
    CString error;
    RunTaskBody(m_taskCode.load(), error);
    Host().EndWait(error);
}

int G2Base::RunTaskBody(int code, CString& error)
{
    G2BaseHost& host = Host();
    auto clearCorrection = [this] {
        std::lock_guard<std::recursive_mutex> work(m_workMutex);
        m_work.correction.Clear();
    };
    switch (code) {
    case 1: {
        const int result = ConnectSequence();
        m_connected.store(result == 1 ? 1 : 0);
        if (result != 1)
            error = Load(15153);
        return result;
    }
    case 2:
    case 4: {
        int values[7];
        CorrectionLinkValues(values);
        if (StartCorrections(m_correctionLinkKind, m_correctionArgument, values) == 1) {
            clearCorrection();
            host.UpdateWaitText(Load(26484));
            Sleep(1000);
            if (m_correctionLinkKind == 2 && (!m_profile || m_profile->Correction.Mode != 1024)) {
                host.UpdateWaitText(Load(26485));
                Sleep(5000);
            }
            return 1;
        }
        host.UpdateWaitText(L"Modem initialization failed.");
        StopCorrections();
        SetCorrectionState(0);
        error = Load(26487);
        return 0;
    }
    case 3:
        SetRoverMode(-1);
        StopCorrections();
        return 1;
    case 5:
        if (RequestSourcetable(m_sourcetableArgument) == 1)
            return 1;
        error = Load(26488);
        return 0;
    case 6: {
        char mountpoint[sizeof(m_profile->NTRIP.CasterMountpoint) + 1] = {};
        int format = 0, upload = 0;
        if (m_profile) {
            SetChars(mountpoint, m_profile->NTRIP.CasterMountpoint);
            format = m_profile->NTRIP.CasterFormat;
            upload = m_profile->NTRIP.CasterNMEA;
        }
        if (ConnectModemToCaster(mountpoint, format, upload) == 1) {
            clearCorrection();
            return 1;
        }
        // The caster refused (a wrong password, a mount it does not have):
        // no corrections run, and nothing may say they do.
        StopCorrections();
        SetCorrectionState(0);
        error = Load(26489);
        return 0;
    }
    case 7:
        if (FormatMemory() == 1)
            return 1;
        error = Load(35577);
        return 0;
    case 8:
    case 9:
        if ((code == 8 ? SetLBandConfig() : QueryLBandConfig()) == 1) {
            host.UpdateWaitText(Load(26484));
            Sleep(1000);
            return 1;
        }
        error = L"Configuration problem.";
        return 0;
    default:
        return 0;
    }
}

int G2Base::ConnectSequence()
{
    G2BaseHost& host = Host();
    CGPSSerial& port = Link();
    if (!m_profile) {
        host.SetWaitError(Load(26490));
        return 0;
    }
    // Nothing of a receiver connected before is this one's.
    ClearFigures();
    PortSettings& settings = m_profile->Port;
    int portNumber = settings.m_port;
    int baud = static_cast<int>(settings.m_baud);
    const int dataBits = settings.m_dataBits, stopBits = settings.m_stopBits, parity = settings.m_parity;

    // A Bluetooth link opens at the rate its pairing gives: never a scan.
    const bool bluetooth = portNumber == -1;
    if (bluetooth) {
        host.UpdateWaitText(Load(26440));
        host.SaveSettings();
        const int r = port.OpenBluetooth(&portNumber, &baud, settings.m_btAddress, settings.m_btPin,
                                         settings.m_btParam, nullptr);
        if (r == 0)
            host.SetWaitError(Load(34911));
        if (r != 1)
            return r;
    }
    const CString folder = host.ProgramFolder();
    port.SetTraceFile(folder + L"/TraceGPS.txt");

    if (m_profile->Mode == 32) {
        if (port.StartReplay(folder + L"/DemoNMEA.txt", 0) != 1) {
            host.SetWaitError(Load(15152));
            return 0;
        }
    } else {
        port.SetInactivityCheck(0);
        int result = 0;
        if ((baud == 0 || baud == 1) && !bluetooth) {
            result = BaudScan(portNumber, dataBits, stopBits, parity, baud);
        } else if (const int opened = OpenProfilePort(portNumber, baud, dataBits, stopBits, parity);
                   opened == CGPSSerial::kOpened) {
            host.UpdateWaitText(Load(26428));
            result = Identify();
            if (result == 0)
                host.SetWaitError(Load(35503));
            // The receiver answered on this adapter: the profile keeps it.
            else if (result == 1 && settings.KeepDevice(port))
                host.SaveSettings();
        } else {
            host.SetWaitError(opened == CGPSSerial::kDeviceAbsent ? settings.DeviceAbsentText() : Load(26490));
        }
        port.SetInactivityCheck(1);
        if (result != 1)
            return result;
    }

    host.UpdateWaitText(Load(26438));
    const int initialized = Initialize();
    if (initialized != 1)
        return initialized;
    const bool rover = host.InstrumentType() == 4;
    if (rover)
        SetRoverMode(-1);
    StartOutputs();
    if (rover && m_profile->Model != 0x400001 && m_profile->Model != 0x30020 && SupportsCorrections() == 1 &&
        host.SkipModemSetting() == 1) {
        host.UpdateWaitText(Load(26456));
        Sleep(3000);
    }
    return initialized;
}

int G2Base::OpenProfilePort(int portNumber, int baud, int dataBits, int stopBits, int parity)
{
    CGPSSerial& port = Link();
    PortSettings& settings = m_profile->Port;
    // A Bluetooth pairing gave its own port, which the link reads as a
    // socket: the record keeps no device for it.
    if (settings.m_port != portNumber) {
        port.SetKeptDevice(std::string());
        return port.Open(portNumber, baud, dataBits, stopBits, parity, 0, 0);
    }
    return settings.OpenSerial(port, baud, dataBits, stopBits, parity, 0, 0);
}

int G2Base::BaudScan(int portNumber, int dataBits, int stopBits, int parity, int profileBaud)
{
    G2BaseHost& host = Host();
    CGPSSerial& port = Link();
    for (const int rate : kScanRates) {
        if (const int opened = OpenProfilePort(portNumber, rate, dataBits, stopBits, parity);
            opened != CGPSSerial::kOpened) {
            host.SetWaitError(opened == CGPSSerial::kDeviceAbsent ? m_profile->Port.DeviceAbsentText()
                                                                   : Load(26490));
            break;
        }
        CString text;
        text.Format(Load(26491), rate);
        host.UpdateWaitText(text);
        if (Identify() != 1) {
            port.Close();
            continue;
        }
        int store = rate;
        const int preferred = m_config ? m_config->GetModel().autoBaud : 0;
        if (profileBaud == 1 && preferred > 0 && preferred != rate) {
            CString change;
            change.Format(L"Auto setting to %d baud", preferred);
            host.UpdateWaitText(change);
            // The rate stored is the one the link runs at: the preferred one
            // only once the receiver and the port both moved to it.
            if (SetBaudRate(preferred) == 1 && port.Reconfigure(preferred, dataBits, stopBits, parity) == 1) {
                if (Identify() != 1) {
                    port.Close();
                    break;
                }
                store = preferred;
            }
        }
        m_profile->Port.m_baud = static_cast<DWORD>(store);
        // The receiver answered on this adapter: the profile keeps it.
        m_profile->Port.KeepDevice(port);
        host.SaveSettings();
        return 1;
    }
    host.SetWaitError(Load(35503));
    return 0;
}
