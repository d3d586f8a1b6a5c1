// The Heltra receiver driver: the command channel, connection set-up and
// tear-down, the receiver settings, the output sets, the field helpers and
// the "[PACKB]" correction frames.
#include "app/gnss/drivers/G2Heltra.h"
#include "app/totalstation/LinkEnvironment.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <vector>

#include "app/coordsys/GPSPosition.h"
#include "app/core/KestrovaApp.h"
#include "app/gnss/G2.h"
#include "app/gnss/G2Profile.h"
#include "app/gnss/GPSConfig.h"
#include "app/gnss/drivers/DriverText.h"
#include "app/totalstation/GPSSerial.h"

using g2text::FormatOrOverlong;
using g2text::Text;

namespace {

// The radio-status query runs on every tenth call, for every driver alike.
std::atomic<int> g_radioQueryCounter{0};

}  // namespace

G2Heltra::G2Heltra(CGPSConfig* profiles) : G2Base(profiles), m_service(std::make_unique<G2Internet>())
{
    m_service->SetOwner(this);
    CString label;
    label.Format(L" [%s]", L"RTK");
    GetInternet().SetText(label);
    label.Format(L" [%s]", L"Zephlar");
    m_service->SetText(label);
    m_lastLockTick.store(Env().Now());
    Work().radio.firstLabel = L"Software Version";
    Work().radio.secondLabel = L"Serial Number";
}

G2Heltra::~G2Heltra()
{
    // The link first: every wait of the fail-over thread ends with it.
    Shutdown();
    JoinFailover();
    m_service->Stop();
}

int G2Heltra::Send(const std::string& text, int timeoutSeconds, int tries, int pauseMs)
{
    if (text.empty())
        return 2;
    return SendCommand(*this, text.c_str(), 0, timeoutSeconds, tries, pauseMs);
}

double G2Heltra::AntennaHeight() const
{
    return GetConfig() ? GetConfig()->GetAntennaHeight(CGPSConfig::HeightL1) : 0.0;
}

CGPSPosition& G2Heltra::PositionService()
{
    if (m_positionService)
        return *m_positionService;
    if (CKestrovaApp* app = dynamic_cast<CKestrovaApp*>(KVGetApp()))
        if (G2* g2 = app->GetG2())
            return *g2->GetGPSPosition();
    if (!m_ownPosition)
        m_ownPosition = std::make_unique<CGPSPosition>();
    return *m_ownPosition;
}

void G2Heltra::SetServiceCasters(const char* first, unsigned short firstPort, const char* second,
                                 unsigned short secondPort)
{
    m_caster1 = first ? first : "";
    m_caster2 = second ? second : "";
    m_caster1Port = firstPort;
    m_caster2Port = secondPort;
    m_casterProbeDone = 0;
}

// ---------------------------------------------------------------------------
// Checks and fields.

std::uint16_t G2Heltra::Crc16(const unsigned char* bytes, int count)
{
    static const auto table = [] {
        std::vector<std::uint16_t> t(256);
        for (int i = 0; i < 256; ++i) {
            std::uint16_t c = static_cast<std::uint16_t>(i << 8);
            for (int b = 0; b < 8; ++b)
                c = static_cast<std::uint16_t>((c & 0x8000) ? (c << 1) ^ 0x1021 : c << 1);
            t[static_cast<size_t>(i)] = c;
        }
        return t;
    }();
    std::uint16_t crc = 0;
    for (int i = 0; bytes && i < count; ++i)
        crc = static_cast<std::uint16_t>((crc << 8) ^ table[((crc >> 8) ^ bytes[i]) & 0xFF]);
    return crc;
}

int G2Heltra::BuildPackb(const unsigned char* bytes, int m, int formatCode, unsigned char* out)
{
    if (!bytes || !out || m <= 0 || m > kPackbBlock)
        return 0;
    std::memcpy(out, "[PACKB]", 7);
    const unsigned length = static_cast<unsigned>(m + 11);
    const unsigned complement = ~length & 0xFFFF;
    out[7] = static_cast<unsigned char>(length & 0xFF);
    out[8] = static_cast<unsigned char>(length >> 8);
    out[9] = static_cast<unsigned char>(complement & 0xFF);
    out[10] = static_cast<unsigned char>(complement >> 8);
    std::memset(out + 11, 0, 5);
    out[16] = static_cast<unsigned char>(formatCode);
    out[17] = 0;
    for (int i = 0; i < m; ++i)
        out[18 + i] = bytes[i] ^ 0x55;
    const std::uint16_t crc = Crc16(out + 7, static_cast<int>(length));
    char tail[8];
    std::snprintf(tail, sizeof tail, "*%04X", crc);
    std::memcpy(out + 18 + m, tail, 5);
    out[23 + m] = '\r';
    out[24 + m] = '\n';
    return m + 25;
}

namespace {

// Start and end (exclusive) of the n-th bracket-aware field; false when the
// text has fewer fields.
bool FindReplyField(const CString& text, int n, int& start, int& end)
{
    const int len = text.GetLength();
    if (len == 0 || n < 1)
        return false;
    int field = 1;
    int brace = 0;
    bool quote = false, bracket = false;
    start = 0;
    for (int i = 0; i < len; ++i) {
        const wchar_t c = text[i];
        if (c == L'"') {
            quote = !quote;
            continue;
        }
        if (quote)
            continue;
        if (c == L'{') {
            ++brace;
            continue;
        }
        if (c == L'}') {
            if (brace > 0)
                --brace;
            continue;
        }
        if (c == L'[') {
            bracket = true;
            continue;
        }
        bool split = false;
        int fieldEnd = i;
        if (c == L']' && bracket) {
            bracket = false;
            split = true;
            fieldEnd = i + 1;  // the field keeps its closing bracket
        } else if (brace == 0 && (c == L',' || c == L';' || c == L'*')) {
            split = true;
        }
        if (!split)
            continue;
        if (field == n) {
            end = fieldEnd;
            return true;
        }
        ++field;
        start = i + 1;
    }
    if (field == n) {
        end = len;
        return true;
    }
    return false;
}

}  // namespace

int G2Heltra::CountReplyFields(const CString& text)
{
    if (text.IsEmpty())
        return 0;
    int n = 1;
    while (n < 10000) {
        int s = 0, e = 0;
        if (!FindReplyField(text, n + 1, s, e))
            break;
        ++n;
    }
    return n;
}

int G2Heltra::GetReplyField(const CString& text, int n, CString& out)
{
    int s = 0, e = 0;
    if (!FindReplyField(text, n, s, e))
        return 0;
    CString field = text.Mid(s, e - s);
    if (field.GetLength() >= 2 && field[0] == L'{' && field[field.GetLength() - 1] == L'}')
        field = field.Mid(1, field.GetLength() - 2);
    out = field;
    return 1;
}

double G2Heltra::GetReplyFieldDouble(const CString& text, int n)
{
    CString f;
    if (!GetReplyField(text, n, f))
        return 0.0;
    return std::wcstod(f.GetString(), nullptr);
}

int G2Heltra::GetReplyFieldInt(const CString& text, int n)
{
    CString f;
    if (!GetReplyField(text, n, f))
        return 0;
    return static_cast<int>(std::wcstol(f.GetString(), nullptr, 10));
}

int G2Heltra::IsOnceReply(const CString& name, const CString& field1, const CString& field2, const CString& field3)
{
    return field1 == L"[OUTPUT]" && field3 == L"ONCE" && name == L"[" + field2 + L"]" ? 1 : 0;
}

void G2Heltra::BaselineToCartesian(double latitude, double longitude, double east, double north, double up,
                                   double& x, double& y, double& z)
{
    const double d = M_PI / 180.0;
    const double sp = std::sin(latitude * d), cp = std::cos(latitude * d);
    const double sl = std::sin(longitude * d), cl = std::cos(longitude * d);
    // The local-to-earth rotation as a 3 x 3 matrix times (north, east, up).
    const double r[3][3] = {{-sp * cl, -sl, cp * cl}, {-sp * sl, cl, cp * sl}, {cp, 0.0, sp}};
    const double v[3] = {north, east, up};
    double o[3] = {};
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            o[i] += r[i][j] * v[j];
    x = o[0];
    y = o[1];
    z = o[2];
}

// ---------------------------------------------------------------------------
// Connection.

int G2Heltra::Identify()
{
    CGPSSerial& port = GetPort();
    port.SetFrameMode(256, 0);
    port.SetInactivityPeriod(8);
    port.SetTerminators("\n");
    if (Send("[PING]", 1) == 0)
        return 1;
    if (Send("[PING]", 1) == 0)
        return 1;
    Sleep(1500);
    return Send("[PING]") == 0 ? 1 : 0;
}

int G2Heltra::SelectProfile()
{
    int failures = Send("[USEPROFILE]") != 0;
    if (m_profileName != "NONE")
        return failures == 0 ? 1 : 0;
    failures += Send("[PROFILE]") != 0;
    if (m_profileName != "NONE") {
        failures += Send("[USEPROFILE]\"" + m_profileName + "\"") != 0;
    } else {
        failures += Send("[PROFILE]SAVEAS,\"A\"", 10) != 0;
        m_profileName = "A";
    }
    return failures == 0 ? 1 : 0;
}

int G2Heltra::Initialize()
{
    CGPSSerial& port = GetPort();
    port.SetInactivityCheck(0);
    Send("[OUTPUT]NONE", 1);
    Send("[OUTPUT]OK,ONCHANGE");
    Send("[OUTPUT]??,ONCHANGE");
    SelectProfile();
    for (const char* c : {"[ENABLEGEOFENCE]OFF", "[DATUM]WGS84", "[GEOIDALMODEL]NONE", "[FORCETALKERID]OFF",
                          "[INPUTSWOPTION]", "[SOLIDEARTHTIDE]ON", "[PRDGPSMODE]"})
        Send(c);
    if (ModelIs(0x20000001))
        Send("[OUTPUT]NONE,,,RADIO");
    else if (ModelIs(0x20000002))
        Send("[SERIALMODE]RS232");
    SetConstellationMask(m_glonassOption);
    SetDynamicsMode(1, 1);
    SetAntenna();
    for (const char* c : {"[PDOPLIMIT]99.0", "[RTKFIXMODE]FIXED", "[RTKTIMEOUT]15", "[RTKFLOATTIMEOUT]300",
                          "[RTKSYNCMODE]LOWLATENCY"})
        Send(c);
    SetElevationMask(m_elevationMask);
    Send("[PRDGPSMODE]RTCM1,OFF");
    Send("[PRDGPSMODE]WAASEGNOS,OFF");
    if (StartServiceOverIp(0) != 1) {
        Host().SetWaitError(CString());
        Host().UpdateWaitText(L"Zephlar IP Error");
        Sleep(3000);
    }
    m_lastLockTick.store(Env().Now());
    port.SetInactivityCheck(1);
    return 1;
}

int G2Heltra::PowerOffReceiver(int off)
{
    StartServiceOverIp(1);
    int failures = StopOutputs() != 1;
    failures += Send("[PROFILE]SAVEAS,\"" + m_profileName + "\"", 10) != 0;
    if (off == 1)
        failures += Send("[SHUTDOWN]HALT") != 0;
    return failures == 0 ? 1 : 0;
}

int G2Heltra::SetBaudRate(int rate)
{
    Send(FormatOrOverlong("[PORT],%lu", static_cast<unsigned long>(rate)), 1);
    return 1;
}

int G2Heltra::SendPortSettings(int portIndex, int baud, int dataBits, int stopBits, int parity, int flow)
{
    const char* parityText = parity == 1 ? "ODD" : parity == 2 ? "EVEN" : "NONE";
    std::string text =
        FormatOrOverlong("[PORT]%d,%d,%d,%d,%s", portIndex + 1, baud, dataBits, stopBits, parityText);
    if (ModelIs(0x20000001) && portIndex == 1)
        text += flow == 2 ? ",HARDWARE" : ",NONE";
    return Send(text) == 0 ? 1 : 0;
}

int G2Heltra::SetAntenna()
{
    const double mm = AntennaHeight() * 1000.0;
    return Send(FormatOrOverlong("[ANTENNAHEIGHT]ON,%.0lf,%.0lf,%.0lf", 0.0, mm, 0.0)) == 0 ? 1 : 0;
}

int G2Heltra::SetElevationMask(int degrees)
{
    const structProfileG2* profile = GetProfile();
    const int mask = profile ? profile->CurrentTolerance().SVElevation : degrees;
    const int a = Send(FormatOrOverlong("[NAVELEVMASK]%d", mask));
    const int b = Send(FormatOrOverlong("[TRACKELEVMASK]%d", mask < 3 ? 0 : mask - 2));
    if (a != 0 || b != 0)
        return 0;
    m_elevationMask = mask;
    return 1;
}

int G2Heltra::SetConstellationMask(int mask)
{
    const bool glonass = (mask & 4) != 0;
    int failures = 0;
    failures += Send(glonass ? "[TRACKINGMODE]L2,ON,L2C,ON,L5,OFF,ZEPHLAR,ON,G1,ON,G2,ON"
                             : "[TRACKINGMODE]L2,ON,L2C,ON,G1,OFF,G2,OFF,L5,ON,ZEPHLAR,ON") != 0;
    failures += Send(glonass ? "[NAVMEASUSE]L1,ON,L2,ON,L2C,ON,L5,OFF,GLONASS,ON"
                             : "[NAVMEASUSE]L1,ON,L2,ON,L2C,ON,GLONASS,OFF,L5,ON") != 0;
    failures += Send(glonass ? "[GLONASSCORRECTION]ON" : "[GLONASSCORRECTION]OFF") != 0;
    {
        auto lock = WorkLock();
        Work().satellites.signalMask = glonass ? 55 : 15;
    }
    m_selectedConstellations = mask;
    return failures == 0 ? 1 : 0;
}

int G2Heltra::SetDynamicsMode(int mode, int apply)
{
    if (apply != 1)
        return 0;
    return Send(mode == 1 ? "[DYNAMICS]MEDIUM" : "[DYNAMICS]STATIC") == 0 ? 1 : 0;
}

int G2Heltra::SetGlonassBias(int mode, int source, double value)
{
    std::string sourceText;
    switch (source) {
    case 1:
        sourceText = FormatOrOverlong("MANUAL,%.4f", value);
        break;
    case 2:
        sourceText = "HLT";
        break;
    case 3:
        sourceText = "NOV";
        break;
    case 4:
        sourceText = "TRI";
        break;
    case 5:
        sourceText = "JVD";
        break;
    case 6:
        sourceText = "VLM";
        break;
    case 7:
        sourceText = "DVR";
        break;
    default:
        sourceText = "UNKNOWN";
        break;
    }
    std::string text;
    if (mode == 1)
        text = "[3RDPARTYRTKGLONASS]ON," + sourceText;
    else if (mode == 2)
        text = "[3RDPARTYRTKGLONASS]AUTO," + sourceText;
    else
        text = "[3RDPARTYRTKGLONASS]OFF";
    return Send(text) == 0 ? 1 : 0;
}

int G2Heltra::GetGlonassBias(int& mode, int& source, double& value)
{
    if (Send("[3RDPARTYRTKGLONASS]") != 0)
        return 0;
    mode = m_biasMode;
    source = m_biasSource;
    value = m_biasValue;
    return 1;
}

int G2Heltra::QueryReceiverInfo()
{
    StopOutputs();
    int failures = 0;
    for (const char* c : {"[PRODUCTINFO]", "[VERSION]NAV", "[VERSION]BOOT1", "[VERSION]BOOT2", "[VERSION]PIOBOOT",
                          "[VERSION]PIOAPP", "[VERSION]BLUETOOTH"})
        failures += Send(c) != 0;
    if (ModelIs(0x20000001))
        failures += Send("[OUTPUT]BATSTAT,ONCE,,") != 0;
    StartOutputs();
    return failures == 0 ? 1 : 0;
}

int G2Heltra::QueryReferenceStation()
{
    int failures = 0;
    if (Host().InstrumentType() == 16) {
        failures += Send("[REFSTNPOS]") != 0;
        failures += Send("[RTKMODE]") != 0;
    } else {
        failures += Send("[OUTPUT]BASEINFOA,ONCE") != 0;
    }
    const structProfileG2* profile = GetProfile();
    if (profile && profile->Correction.Mode == 4 && profile->Radio.Model == 0x40000) {
        int expected = g_radioQueryCounter.load();
        int next = 0;
        do {
            next = expected >= 9 ? 0 : expected + 1;
        } while (!g_radioQueryCounter.compare_exchange_weak(expected, next));
        if (expected == 0)
            Send("[OUTPUT]RADIOSTAT,ONCE");
    }
    return failures == 0 ? 1 : 0;
}

int G2Heltra::QueryServiceStatusFlags(int flags)
{
    int failures = 0;
    if (flags & 1)
        failures += QueryReferenceStation() != 1;
    if (flags & 4)
        failures += Send("[RTGQUICKSTART]") != 0;
    if (flags & 2)
        Send("[OUTPUT]ZLLICENSEB,ONCE", 0);
    return failures == 0 ? 1 : 0;
}

int G2Heltra::RequestSatellites() { return Send("[OUTPUT]CHNLSTATUS1B,ONCE,,") == 0 ? 1 : 0; }

int G2Heltra::StartOutputs()
{
    const structProfileG2* profile = GetProfile();
    int failures = 0;
    if (!profile || profile->Correction.Mode != 1) {
        failures += Send("[OUTPUT]ECHODGPSB,ONCHANGE,,") != 0;
        failures += Send("[OUTPUT]RTKSTATUS1B,ONTIME,1,") != 0;
    }
    failures += Send("[OUTPUT]ZLSTATUS1B,ONTIME,1,") != 0;
    failures += Send("[OUTPUT]PVT1B,ONTIME,1,") != 0;
    GetInternet().SetPaused(0);
    m_service->SetPaused(0);
    return failures == 0 ? 1 : 0;
}

int G2Heltra::StopOutputs()
{
    GetInternet().SetPaused(1);
    m_service->SetPaused(1);
    const structProfileG2* profile = GetProfile();
    int failures = Send("[OUTPUT]PVT1B,OFF") != 0;
    failures += Send("[OUTPUT]ZLSTATUS1B,OFF") != 0;
    if (!profile || profile->Correction.Mode != 1) {
        failures += Send("[OUTPUT]ECHODGPSB,OFF") != 0;
        failures += Send("[OUTPUT]RTKSTATUS1B,OFF") != 0;
    }
    return failures == 0 ? 1 : 0;
}

int G2Heltra::ResetReceiver() { return Send("[COLDSTART]") == 0 ? 1 : 0; }

int G2Heltra::ResetRtkEngine() { return Send("[RTKNAVRESET]") == 0 ? 1 : 0; }

int G2Heltra::GetLinkInfoItems()
{
    const UINT type = Host().InstrumentType();
    int items = type == 16 ? 0x61 : 0x77;
    const structProfileG2* profile = GetProfile();
    if (profile && profile->Correction.Mode == 4 && profile->Radio.Model == 0x40000 && GetCorrectionState() == 2)
        items |= 0x18F00 | (type == 4 ? 0x3000 : 0x4000);
    return items;
}

// ---------------------------------------------------------------------------
// Corrections in "[PACKB]" frames.

int G2Heltra::ForwardInPackb(const char* bytes, int length, int formatCode)
{
    if (!bytes || length <= 0)
        return 0;
    std::unique_ptr<unsigned char[]> frame(new (std::nothrow) unsigned char[kPackbBufferSize]);
    // Without a frame buffer nothing can be sent: a failed forwarding.
    if (!frame)
        return 0;
    const auto* in = reinterpret_cast<const unsigned char*>(bytes);
    const int frames = (length - 1) / kPackbBlock + 1;
    for (int i = 0; i < frames; ++i) {
        const int at = i * kPackbBlock;
        const int m = length - at < kPackbBlock ? length - at : kPackbBlock;
        const int n = BuildPackb(in + at, m, formatCode, frame.get());
        G2Base::SendCommand(reinterpret_cast<const char*>(frame.get()), n, 1, 1, 1000);
    }
    return 1;
}

int G2Heltra::ForwardCorrections(const char* bytes, int length)
{
    const structProfileG2* profile = GetProfile();
    int code = 0;
    switch (profile ? profile->Correction.Message : 0) {
    case 1:
        code = 2;
        break;
    case 2:
        code = 3;
        break;
    case 4:
    case 8:
        code = 4;
        break;
    case 128:
        code = 1;
        break;
    default:
        code = 0;
        break;
    }
    return ForwardInPackb(bytes, length, code);
}

int G2Heltra::ForwardCorrectionsAlt(const char* bytes, int length) { return ForwardInPackb(bytes, length, 1); }
