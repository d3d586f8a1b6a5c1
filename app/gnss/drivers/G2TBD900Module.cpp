// The "$$" frames of the radio and GSM module that shares the port of the
// module family's receivers (frame mode 512).
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

#include "app/core/SurveyUtility.h"
#include "app/gnss/G2Profile.h"
#include "app/gnss/drivers/G2TBD900.h"
#include "app/totalstation/GPSSerial.h"

namespace {

const wchar_t* const kModuleNames[5] = {L"UHF radio", L"GSM modem", L"UHF radio and GSM modem",
                                        L"Spread-spectrum radio", L"UHF radio and GPRS modem"};

// The command buffer holds a frame: letters at 2, data length at 4, data
// from 6.
void StartFrame(unsigned char* f, const char* letters, int n)
{
    f[0] = '$';
    f[1] = '$';
    f[2] = static_cast<unsigned char>(letters[0]);
    f[3] = static_cast<unsigned char>(letters[1]);
    f[4] = static_cast<unsigned char>(n);
    f[5] = 0;
}

// text into a zero-padded field of size bytes, cut to fit.
void PutField(unsigned char* field, int size, const char* text)
{
    std::memset(field, 0, static_cast<size_t>(size));
    const size_t n = std::min(std::strlen(text ? text : ""), static_cast<size_t>(size));
    if (n)
        std::memcpy(field, text, n);
}

}  // namespace

int G2TBD900::FinishModuleFrame(unsigned char* frame, int length)
{
    if (!frame || length < 6)
        return 0;
    unsigned char x = 0;
    for (int i = 2; i < length; ++i)
        x ^= frame[i];
    frame[length] = x;
    frame[length + 1] = '\r';
    frame[length + 2] = '\n';
    return length + 3;
}

unsigned char G2TBD900::GetAddressOctet(const char* address, int index)
{
    if (!address || !*address || index < 0 || index > 3)
        return 0;
    const std::string a = address;
    if (std::count(a.begin(), a.end(), '.') != 3 || a.front() == '.' || a.back() == '.' ||
        a.find("..") != std::string::npos)
        return 0;
    size_t start = 0;
    for (int i = 0; i < index; ++i)
        start = a.find('.', start) + 1;
    unsigned long value = 0;
    for (size_t k = start; k < a.size() && a[k] != '.'; ++k) {
        if (a[k] < '0' || a[k] > '9')
            break;
        value = (value * 10 + static_cast<unsigned long>(a[k] - '0')) & 0xFFFFFFFFul;
    }
    return static_cast<unsigned char>(value & 0xFF);
}

int G2TBD900::SendModule(const unsigned char* frame, int length, int waitSeconds)
{
    return SendCommand(reinterpret_cast<const char*>(frame), length, waitSeconds, 1, 1000) == 0 ? 1 : 0;
}

int G2TBD900::QueryModule(unsigned char* record)
{
    unsigned char f[9];
    StartFrame(f, "VC", 0);
    if (SendModule(f, FinishModuleFrame(f, 6)) != 1)
        return 0;
    if (record)
        std::memcpy(record, m_module, kModuleRecordSize);
    return 1;
}

int G2TBD900::WriteModuleConfig(const unsigned char* record)
{
    if (std::memcmp(record + 26, m_module + 26, 5) == 0)
        return 1;
    std::memcpy(m_module, record, kModuleRecordSize);
    unsigned char f[16];
    StartFrame(f, "VC", 7);
    const unsigned char d[7] = {record[26], record[27], 0xFF, record[28], record[29], record[30], 0xFF};
    std::memcpy(f + 6, d, 7);
    const int result = SendModule(f, FinishModuleFrame(f, 13));
    // The module restarts with the new settings.
    Sleep(8000);
    return result;
}

int G2TBD900::SetModuleGprsSession(int on)
{
    unsigned char f[10];
    StartFrame(f, "GS", 1);
    f[6] = on == 1 ? 1 : 0;
    return SendModule(f, FinishModuleFrame(f, 7));
}

int G2TBD900::QueryModuleConnection()
{
    unsigned char f[9];
    StartFrame(f, "GC", 0);
    return SendModule(f, FinishModuleFrame(f, 6));
}

int G2TBD900::WriteModuleConnection()
{
    const structProfileG2* profile = GetProfile();
    if (!profile)
        return 0;
    // Bytes the driver does not set keep the module's own answer to "GC".
    unsigned char* f = m_command;
    StartFrame(f, "GC", 160);
    unsigned char* d = f + 6;
    d[0] = d[1] = 0;
    for (int i = 0; i < 4; ++i)
        d[6 + i] = GetAddressOctet(profile->NTRIP.IPAddress, i);
    PutUInt16(d, 10, profile->NTRIP.Port, 1);
    d[12] = 0;
    PutField(d + 29, 30, profile->GSM.APN);
    char login[160];
    std::snprintf(login, sizeof login, "%s:%s", profile->NTRIP.Username, profile->NTRIP.Password);
    std::string encoded;
    Base64Encode(login, encoded);
    PutField(d + 59, 30, encoded.c_str());
    std::memset(d + 89, 0, 30);
    d[119] = 0;
    unsigned char frame[kModuleFrameSize];
    std::memcpy(frame, f, 6 + 160);
    return SendModule(frame, FinishModuleFrame(frame, 6 + 160));
}

int G2TBD900::QueryModuleAccount()
{
    unsigned char f[9];
    StartFrame(f, "GA", 0);
    return SendModule(f, FinishModuleFrame(f, 6));
}

int G2TBD900::WriteModuleAccount()
{
    const structProfileG2* profile = GetProfile();
    if (!profile)
        return 0;
    unsigned char* f = m_command;
    StartFrame(f, "GA", 100);
    PutField(f + 6, 50, profile->GSM.Username);
    PutField(f + 56, 50, profile->GSM.Password);
    unsigned char frame[kModuleFrameSize];
    std::memcpy(frame, f, 106);
    return SendModule(frame, FinishModuleFrame(frame, 106));
}

int G2TBD900::SelectModuleMountpoint(const char* name)
{
    unsigned char* f = m_command;
    const unsigned char keep = f[6];
    StartFrame(f, "GB", 31);
    f[6] = keep;
    PutField(f + 7, 30, name);
    unsigned char frame[kModuleFrameSize];
    std::memcpy(frame, f, 37);
    return SendModule(frame, FinishModuleFrame(frame, 37));
}

int G2TBD900::RequestModuleSourcetable()
{
    GetSourcetable().RemoveAll();
    unsigned char f[9];
    StartFrame(f, "GB", 0);
    return SendModule(f, FinishModuleFrame(f, 6), 30);
}

int G2TBD900::ParseModuleFrame(const unsigned char* frame, int length, int& status)
{
    const std::string pending = PendingCommand();
    const auto pendingIs = [&](const char* letters) {
        return pending.size() >= 6 && pending[0] == '$' && pending[1] == '$' && pending[2] == letters[0] &&
               pending[3] == letters[1];
    };
    const int pendingLength = pending.size() >= 6 ? static_cast<unsigned char>(pending[4]) : -1;
    const int pendingByte0 = pending.size() >= 7 ? static_cast<unsigned char>(pending[6]) : -1;

    if (length >= 5 && frame[0] == '$' && frame[1] == '$') {
        // Check byte at length - 3, before CR LF; the frame must hold its
        // announced data in front of it.
        if (length < 9 || frame[4] + 9 != length) {
            status = 1;
            return 1;
        }
        unsigned char x = 0;
        for (int i = 2; i <= length - 4; ++i)
            x ^= frame[i];
        if (x != frame[length - 3]) {
            status = 1;
            return 1;
        }
        const int n = frame[4];
        const unsigned char* d = frame + 6;
        const char a = static_cast<char>(frame[2]), b = static_cast<char>(frame[3]);
        int complete = 0;
        G2Data& w = Work();
        if (a == 'V' && b == 'C') {
            if (n == 0) {
                status = 0;
            } else if (n < 44) {
                status = 1;
            } else {
                unsigned char* r = m_module;
                std::memset(r, 0, kModuleRecordSize);
                std::memcpy(r, frame + 7, 7);
                const std::int32_t year = frame[14] * 100 + frame[15], month = frame[16], day = frame[17];
                std::memcpy(r + 8, &year, 4);
                std::memcpy(r + 12, &month, 4);
                std::memcpy(r + 16, &day, 4);
                r[20] = frame[19];
                r[21] = frame[20];
                r[22] = frame[33];
                r[23] = frame[34];
                r[24] = frame[45];
                r[25] = frame[43];
                r[26] = frame[29];
                r[27] = frame[30];
                r[28] = frame[32];
                r[29] = frame[46];
                r[30] = frame[48];
                w.hardware.powerTexts[0].Format(L"%.1fV (%d%%)", r[22] * 0.1, static_cast<int>(r[23]));
                w.hardware.infoTexts[0].Format(L"%.1f", r[21] * 0.1);
                w.hardware.infoTexts[1].Format(L"%.1f", r[20] * 0.1);
                w.hardware.infoTexts[2].Format(L"%4d-%02d-%02d", year, month, day);
                w.hardware.infoTexts[3] = CSurveyUtility::AnsiToString(reinterpret_cast<const char*>(r), 7);
                if (r[24] >= 1 && r[24] <= 5)
                    w.hardware.infoTexts[4].Format(L"%s (v%.1f)", kModuleNames[r[24] - 1], r[25] * 0.1);
                else
                    w.hardware.infoTexts[4] = L"Unknown";
                PublishData(0);
                status = 0;
            }
            complete = 1;
        }
        if ((a == 'G' && b == 'C') || (a == 'G' && b == 'A')) {
            if (n != 0)
                std::memcpy(m_command, frame, static_cast<size_t>(std::min(length, kModuleFrameSize)));
            status = 0;
            complete = 1;
        }
        if (a == 'G' && b == 'B') {
            if (pendingIs("GB") && pendingLength == 31 && n == 1 && d[0] == 2) {
                status = 0;
                complete = 1;
            } else if (pendingIs("GB") && pendingLength == 0 && n == 1 && d[0] == 0) {
                status = 1;
                complete = 1;
            }
        }
        if (a == 'G' && b == 'Q' && pendingIs("GQ") && pendingByte0 == 0) {
            status = 0;
            complete = 1;
        }
        if (a == 'G' && b == 'K') {
            status = n == 1 && (d[0] == 0 || d[0] == 1) ? 0 : 1;
            complete = 1;
        }
        if (a == 'G' && b == 'T' && pendingIs("GT")) {
            status = n >= 1 && d[0] == 1 ? 0 : 1;
            complete = 1;
        }
        if (a == 'G' && b == 'S') {
            status = 0;
            complete = 1;
        }
        return complete;
    }

    // A text line of the module.
    std::string line(reinterpret_cast<const char*>(frame), static_cast<size_t>(length));
    while (!line.empty() && (line.back() == '\r' || line.back() == '\n'))
        line.pop_back();
    if (pendingIs("GQ") && pendingByte0 == 3 && line.find("+CSQ: ") != std::string::npos) {
        std::replace(line.begin(), line.end(), ':', ',');
        int value = 99;
        if (GetFieldInt(CSurveyUtility::AnsiToString(line.c_str(), static_cast<int>(line.size())), 2, value) &&
            value <= 32) {
            status = 0;
            return 1;
        }
        return 0;
    }
    if (pendingIs("GB") && pendingLength == 0) {
        if (line.rfind("STR;", 0) == 0) {
            G2DataNTRIPMountpoint mountpoint;
            if (G2Internet::ParseSourcetableRecord(line.c_str(), mountpoint))
                GetSourcetable().AddMountpoint(mountpoint);
        } else if (line.rfind("ENDSOURCETABLE", 0) == 0) {
            PublishData(0);
            status = 0;
            return 1;
        }
    }
    return 0;
}
