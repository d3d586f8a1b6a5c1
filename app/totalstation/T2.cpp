#include "app/totalstation/T2.h"

#include "app/core/BTDevice.h"
#include "app/totalstation/GPSSerial.h"

#include <chrono>
#include <cstring>
#include <string>

#include "compute/config.h"
#include "core/timeapi.h"
#include "os/serial.h"
#include "ui/CKVBaseApp.h"

namespace {

constexpr UINT kModelManual = 0x1;
constexpr UINT kModelZpsRobot = 0x10001;
// The robot that also scans: same link rules as the ZPS robot.
constexpr UINT kModelScanner = 0x10040;
constexpr UINT kInstTypeDemo = 3;

// Rows of the model table the program selects by code.
const T2Model kModels[] = {
    {kModelManual, L"Manual", 1200, 8, 1, 0, 1, 0, '\r', nullptr},
    {kModelZpsRobot, L"ZPS Robot (Tessel)", 19200, 8, 1, 0, 7, '\n', '\r',
     "%R1Q,111,111:1\r\n%R1Q,0,0:\r\n%R1Q,2024,2024:0\r\n"},
    {kModelScanner, L"Quilo KR50", 19200, 8, 1, 0, 7, '\n', '\r',
     "%R1Q,111,111:1\r\n%R1Q,0,0:\r\n%R1Q,2024,2024:0\r\n"},
};

constexpr const wchar_t* kGroupInstrument = L"INSTRUMENT";
constexpr const wchar_t* kGroupProfile = L"TOTALSTATION01";
// Longest reply line kept while waiting for the terminator.
constexpr size_t kMaxReply = 1024;

}  // namespace

T2::T2() : m_model(&kModels[0]) {}

T2::~T2() { Disconnect(0); }

CGPSSerial* T2::GetPort()
{
    if (!m_link)
        m_link = std::make_unique<CGPSSerial>();
    return m_link.get();
}

const T2Model* T2::FindModel(UINT code)
{
    for (const T2Model& m : kModels)
        if (m.code == code)
            return &m;
    return nullptr;
}

int T2::SelectModel(UINT code, int resetProfile)
{
    // The demo instrument is always the table's first model.
    const T2Model* model = KVGetApp() && KVGetApp()->GetInstType() == kInstTypeDemo ? &kModels[0] : FindModel(code);
    if (!model)
        return 0;
    m_model = model;
    if (resetProfile)
        ResetProfile();
    return 1;
}

void T2::ResetProfile()
{
    m_ports[0] = PortSettings();
    m_ports[0].m_baud = m_model->baud;
    m_ports[0].m_dataBits = m_model->dataBits;
    m_ports[0].m_stopBits = m_model->stopBits;
    m_ports[0].m_parity = m_model->parity;
    m_ports[1] = PortSettings();
    m_search = T2SearchSettings();
}

void T2::SetPortSettings(const PortSettings& port, int index)
{
    if (index == 0 || index == 1)
        m_ports[index] = port;
}

const PortSettings& T2::GetPortSettings(int index) const { return m_ports[index == 1 ? 1 : 0]; }

void T2::GetSearchSettings(T2SearchSettings* out) const
{
    if (out)
        *out = m_search;
}

void T2::SetSearchSettings(const T2SearchSettings& settings) { m_search = settings; }

DWORD T2::GetReplyTimeout() const
{
    if (m_replyTimeoutOverride)
        return m_replyTimeoutOverride;
    return static_cast<DWORD>(m_model->replyTimeout > 0 ? m_model->replyTimeout : 1) * 1000u;
}

int T2::Connect(CWnd*)
{
    Disconnect(0);
    m_lastError.Empty();
    // The demo instrument has no link to open.
    if (KVGetApp() && KVGetApp()->GetInstType() == kInstTypeDemo) {
        m_connected = 1;
        return 1;
    }
    const PortSettings& ps = m_ports[0];
    CString name;
    name.Format(L"COM%d:", ps.m_port);
    HANDLE h = ::CreateFile(name, GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    if (h == INVALID_HANDLE_VALUE || h == nullptr) {
        m_lastError.Format(L"The instrument port %s cannot be opened.", static_cast<LPCTSTR>(name));
        return 0;
    }
    m_port = h;
    DCB dcb{};
    dcb.DCBlength = sizeof(dcb);
    if (::GetCommState(h, &dcb)) {
        dcb.BaudRate = ps.m_baud;
        dcb.ByteSize = ps.m_dataBits;
        dcb.Parity = ps.m_parity;
        dcb.StopBits = ps.m_stopBits == 2 ? TWOSTOPBITS : ONESTOPBIT;
        ::SetCommState(h, &dcb);
    }
    if (!WakeInstrument()) {
        if (m_lastError.IsEmpty())
            m_lastError = L"The instrument did not answer.";
        Disconnect(0);
        return 0;
    }
    m_connected = 1;
    return 1;
}

int T2::WakeInstrument()
{
    if (!m_model->wakeUp)
        return 1;
    // Reads return after a short interval so the overall wait is checked
    // often; the overall wait per piece is the reply time.
    COMMTIMEOUTS to{};
    to.ReadIntervalTimeout = MAXDWORD;
    to.ReadTotalTimeoutMultiplier = MAXDWORD;
    to.ReadTotalTimeoutConstant = 100;
    to.WriteTotalTimeoutConstant = 2000;
    ::SetCommTimeouts(m_port, &to);
    ::PurgeComm(m_port, PURGE_RXCLEAR | PURGE_TXCLEAR);

    std::string all = m_model->wakeUp;
    size_t pos = 0;
    while (pos < all.size()) {
        size_t end = all.size();
        if (m_model->separator) {
            size_t sep = all.find(m_model->separator, pos);
            if (sep != std::string::npos)
                end = sep + 1;
        }
        const std::string piece = all.substr(pos, end - pos);
        pos = end;
        DWORD written = 0;
        if (!::WriteFile(m_port, piece.data(), static_cast<DWORD>(piece.size()), &written, nullptr) ||
            written != piece.size()) {
            m_lastError = L"The wake-up could not be sent to the instrument.";
            return 0;
        }
        // Real time, not the program's clock: the instrument answers in
        // real time.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(GetReplyTimeout());
        std::string reply;
        bool answered = false;
        while (!answered && std::chrono::steady_clock::now() < deadline) {
            char buf[64];
            DWORD got = 0;
            if (!::ReadFile(m_port, buf, sizeof(buf), &got, nullptr)) {
                m_lastError = L"The instrument link went away.";
                return 0;
            }
            for (DWORD i = 0; i < got && !answered; ++i) {
                if (buf[i] == m_model->terminator)
                    answered = true;
                else if (reply.size() < kMaxReply)
                    reply.push_back(buf[i]);
            }
        }
        if (!answered)
            return 0;
    }
    return 1;
}

void T2::Disconnect(int)
{
    if (m_port) {
        ::CloseHandle(m_port);
        m_port = nullptr;
    }
    m_connected = 0;
}

void T2::LoadProfiles(const wchar_t* path, CBTDeviceCollection* devices)
{
    if (path)
        config_setIniFileName(path);
    if (config_openIniFile() != 1)
        return;
    config_loadAllGroups();
    m_loadedInstType = static_cast<UINT>(config_getItemIntValue(kGroupInstrument, L"Type"));
    if (config_loadGroupTest(kGroupProfile) == 1) {
        const int code = config_getItemIntValue(kGroupProfile, L"Make&Model");
        SelectModel(static_cast<UINT>(code), 0);
        for (int n = 0; n < 2; ++n) {
            PortSettings& ps = m_ports[n];
            auto key = [n](const wchar_t* what) {
                CString k;
                k.Format(L"Port%d%s", n + 1, what);
                return k;
            };
            if (int v = config_getItemIntValue(kGroupProfile, key(L"Port")); v > 0)
                ps.m_port = v;
            if (int v = config_getItemIntValue(kGroupProfile, key(L"Baud")); v > 0)
                ps.m_baud = static_cast<DWORD>(v);
            if (config_ItemValid(kGroupProfile, key(L"Parity")))
                ps.m_parity = static_cast<BYTE>(config_getItemIntValue(kGroupProfile, key(L"Parity")));
            if (int v = config_getItemIntValue(kGroupProfile, key(L"DataBits")); v >= 5 && v <= 8)
                ps.m_dataBits = static_cast<BYTE>(v);
            if (int v = config_getItemIntValue(kGroupProfile, key(L"StopBits")); v == 1 || v == 2)
                ps.m_stopBits = static_cast<BYTE>(v);
            ps.SetBluetooth(config_getItemValue(kGroupProfile, key(L"BluetoothUserName")),
                            config_getItemValue(kGroupProfile, key(L"BluetoothName")),
                            config_getItemValue(kGroupProfile, key(L"BluetoothAddress")),
                            config_getItemValue(kGroupProfile, key(L"BluetoothPIN")),
                            config_getItemValue(kGroupProfile, key(L"BluetoothParameter")), devices);
        }
        const double temp = config_getItemDblValue(kGroupProfile, L"TargetHeightTemp");
        if (temp != -99999999.0)
            m_heightTemp = temp;
    }
    config_freeAll();
    config_closeFile();
}

void T2::SaveProfiles()
{
    config_setItemIntValue(kGroupInstrument, L"Type", static_cast<int>(KVGetApp()->GetInstType()));
    config_setItemIntValue(kGroupInstrument, L"TotalStationProfile", 1);
    config_setItemIntValue(kGroupInstrument, L"RanvexProfile", 0);
    config_setItemValue(kGroupProfile, L"Profile", m_model->name);
    config_setItemIntValue(kGroupProfile, L"Make&Model", static_cast<int>(m_model->code));
    for (int n = 0; n < 2; ++n) {
        const PortSettings& ps = m_ports[n];
        auto key = [n](const wchar_t* what) {
            CString k;
            k.Format(L"Port%d%s", n + 1, what);
            return k;
        };
        config_setItemIntValue(kGroupProfile, key(L"Port"), ps.m_port);
        config_setItemIntValue(kGroupProfile, key(L"Baud"), static_cast<int>(ps.m_baud));
        config_setItemIntValue(kGroupProfile, key(L"Parity"), ps.m_parity);
        config_setItemIntValue(kGroupProfile, key(L"DataBits"), ps.m_dataBits);
        config_setItemIntValue(kGroupProfile, key(L"StopBits"), ps.m_stopBits);
    }
    for (int n = 0; n < 2; ++n) {
        const PortSettings& ps = m_ports[n];
        auto key = [n](const wchar_t* what) {
            CString k;
            k.Format(L"Port%d%s", n + 1, what);
            return k;
        };
        config_setItemValue(kGroupProfile, key(L"BluetoothUserName"), ps.m_btUserName);
        config_setItemValue(kGroupProfile, key(L"BluetoothName"), ps.m_btName);
        config_setItemValue(kGroupProfile, key(L"BluetoothAddress"), ps.m_btAddress);
        config_setItemValue(kGroupProfile, key(L"BluetoothPIN"), ps.m_btPin);
        config_setItemValue(kGroupProfile, key(L"BluetoothParameter"), ps.m_btParam);
    }
    config_setItemDblValue(kGroupProfile, L"TargetHeightTemp", m_heightTemp);
    config_setItemIntValue(kGroupProfile, L"CurrentForesightIndex", m_foresightIndex);
    config_setItemIntValue(kGroupProfile, L"CurrentBacksightIndex", m_backsightIndex);
}
