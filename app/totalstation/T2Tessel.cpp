// Replies of the Tessel remote-procedure-call instruments: one line per
// request, "%R1P,<communication code>,<transaction>:<return code>[,<results>]",
// matched to the pending request by its transaction number (the driver sends
// the call number as the transaction).
#include <chrono>
#include <cmath>
#include <string>

#include "app/setup/FileTransferTessel.h"
#include "app/setup/ProfileT2.h"
#include "app/setup/ScanDriver.h"
#include "app/setup/ScanParameters.h"
#include "app/totalstation/LinkEnvironment.h"
#include "app/totalstation/T2.h"
#include "ui/CLoadStr.h"

namespace {

// 180 / 3.1415926535898, the instruments' own factor.
constexpr double kRadiansToDegrees = 57.295779513082195;
// Longest data file name taken from the instrument (characters).
constexpr int kMaxFileName = 260;

int StatusOfReturnCode(int code)
{
    switch (code) {
    case 0: return T2::kStatusOk;
    case 1283: return T2::kStatusPartial;
    case 1284: return T2::kStatusNoAngles;
    case 1292: return T2::kStatusNoDistance;
    case 8710:
    case 8713: return T2::kStatusNoTarget;
    default: return T2::kStatusError;
    }
}

// Bytes of the instrument (its code page) as text.
CString Widen(const std::string& bytes)
{
    std::wstring w;
    for (unsigned char c : bytes)
        w.push_back(static_cast<wchar_t>(c));
    return CString(w.c_str());
}

CString Formatted(unsigned text, int a)
{
    CString s;
    s.Format(CString(CLoadStr(text)), a);
    return s;
}

CString Formatted(unsigned text, int a, int b)
{
    CString s;
    s.Format(CString(CLoadStr(text)), a, b);
    return s;
}

CString FormattedNumber(unsigned text, double a)
{
    CString s;
    s.Format(CString(CLoadStr(text)), a);
    return s;
}

}  // namespace

void T2::CopyToTrack(bool isNew)
{
    std::unique_lock<std::timed_mutex> lock(m_trackMutex, std::chrono::milliseconds(500));
    if (!lock.owns_lock())
        return;
    std::lock_guard<std::mutex> data(m_dataMutex);
    m_trackHz = m_hz;
    m_trackZenith = m_zenith;
    m_trackSlope = m_slope;
    if (isNew)
        m_trackNew = 1;
    m_trackTick = Env().Now();
}

void T2::RewriteForOlderSeries()
{
    T2ModelRow& r = m_row;
    r.guideLightOff.Set("%R1Q,1031,1031:0\r\n");
    r.guideLightLow.Set("%R1Q,1031,1031:1\r\n%R1Q,1032,1032:0\r\n");
    r.guideLightMid.Set("%R1Q,1031,1031:1\r\n%R1Q,1032,1032:1\r\n");
    r.guideLightHigh.Set("%R1Q,1031,1031:1\r\n%R1Q,1032,1032:2\r\n");
    r.infoQuery.Set("%R1Q,5004,5004:\r\n%R1Q,5003,5003:\r\n%R1Q,110,110:\r\n%R1Q,5034,5034:\r\n%R1Q,5009,5009:\r\n");
    r.lockOff.Set("%R1Q,9020,9020:0\r\n");
    r.lockOn.Set("%R1Q,9020,9020:1\r\n%R1Q,9013,9013:\r\n");
    r.atrOff.Set("%R1Q,9018,9018:0\r\n");
    r.atrOn.Set("%R1Q,9018,9018:1\r\n");
    r.atrQuery.Set("%R1Q,9019,9019:\r\n");
    r.prismConstant.Set("%R1Q,2024,2024:0\r\n");
    // The lengths of modes 0 to 2 stay as they were.
    r.edmModes[0].command.text = "%R1Q,2020,2020:0\r\n";
    r.edmModes[1].command.text = "%R1Q,2020,2020:1\r\n";
    r.edmModes[2].command.text = "%R1Q,2020,2020:2\r\n";
    T2EdmMode& tracking = r.edmModes[3];
    tracking.name = L"IR Tracking";
    tracking.shortName = L"IR Trk";
    tracking.command.text.clear();
    tracking.command.length = -1;
    for (int i = 4; i <= 6; ++i)
        r.edmModes[i].command.Disable();
}

int T2::ParseTesselReply(char* frame)
{
    if (!frame)
        return 0;
    std::string reply(frame);
    while (!reply.empty() && (reply.back() == '\r' || reply.back() == '\n'))
        reply.pop_back();
    const std::string pending = GetLastCommand();
    // The search is finished with "c", which the instrument answers "?".
    if (!pending.empty() && pending[0] == 'c' && !reply.empty() && reply[0] == '?')
        return 1;
    if (reply.compare(0, 5, "%R1P,") != 0)
        return 0;
    std::string field2;
    if (!GetField(reply, ',', 2, &field2))
        return 0;
    int transaction = 0;
    int returnCode = 0;
    if (!GetFieldInt(field2, ':', 0, &transaction) || !GetFieldInt(field2, ':', 1, &returnCode))
        return 0;
    // Only the reply to the pending request counts: a late reply of an
    // earlier exchange changes nothing, not even the status.
    std::string pendingField;
    int pendingTransaction = 0;
    if (!GetField(pending, ',', 2, &pendingField) || !GetFieldInt(pendingField, ':', 0, &pendingTransaction) ||
        pendingTransaction != transaction)
        return 0;
    std::string call;
    int callNumber = 0;
    if (!GetField(pending, ',', 1, &call) || !GetFieldInt(pending, ',', 1, &callNumber))
        callNumber = transaction;
    if (callNumber == 2117 && returnCode == 1284)
        returnCode = 0;
    m_status = StatusOfReturnCode(returnCode);
    m_returnCode = returnCode;

    const int fields = CountFields(reply, ',');
    auto angle = [&](int index, double* out) {
        double v = 0.0;
        if (!GetFieldNumber(reply, ',', index, &v))
            return false;
        *out = v * kRadiansToDegrees;
        return true;
    };
    // Fields 3 and 4, stored as they are read; the caller holds the data
    // mutex.
    auto storeAngles = [&] {
        double hz = 0.0, v = 0.0;
        if (!angle(3, &hz))
            return false;
        m_hz = hz;
        if (!angle(4, &v))
            return false;
        m_zenith = v;
        return true;
    };
    auto text3 = [&] {
        std::string f;
        GetField(reply, ',', 3, &f);
        return f;
    };
    // An instrument that could not carry out the request says why in its
    // return code and may leave its results out: the request is answered
    // with that failure. A good return code without its results does not
    // read as the answer.
    auto failedWithoutResults = [&] { return returnCode != 0 ? 1 : 0; };
    int i3 = 0, i4 = 0;
    switch (callNumber) {
    case 110:
        if (fields == 6 && GetFieldInt(reply, ',', 3, &i3) && GetFieldInt(reply, ',', 4, &i4)) {
            std::lock_guard<std::mutex> lock(m_dataMutex);
            m_info[2] = Formatted(35523, i3, i4);
        }
        return 1;
    case 1004:
        if (returnCode == 778 && m_row.code != 0x10040) {
            m_row.laserPointerOff.Disable();
            m_row.laserPointerOn.Disable();
        }
        return 1;
    case 1059:
        if (returnCode == 778) {
            m_row.guideLightOff.Disable();
            m_row.guideLightLow.Disable();
            m_row.guideLightMid.Disable();
            m_row.guideLightHigh.Disable();
        }
        return 1;
    case 2003: {
        double flag = 0.0;
        {
            std::lock_guard<std::mutex> lock(m_dataMutex);
            if (!storeAngles())
                return failedWithoutResults();
            if (!GetFieldNumber(reply, ',', 9, &flag))
                return 0;
            if (std::fabs(flag) < 1e-12 || returnCode == 1283) {
                m_lengthTilt = m_crossTilt = kUnset;
            } else {
                double length = 0.0, cross = 0.0;
                if (!angle(7, &length) || !angle(8, &cross))
                    return 0;
                m_lengthTilt = length;
                m_crossTilt = cross;
            }
        }
        CopyToTrack(false);
        return 1;
    }
    case 2107: {
        {
            std::lock_guard<std::mutex> lock(m_dataMutex);
            if (!storeAngles())
                return failedWithoutResults();
        }
        CopyToTrack(false);
        return 1;
    }
    case 2108: {
        std::unique_lock<std::timed_mutex> pulse(m_pulseMutex, std::chrono::milliseconds(500));
        if (pulse.owns_lock()) {
            double d = 0.0;
            std::lock_guard<std::mutex> lock(m_dataMutex);
            if (!storeAngles())
                return failedWithoutResults();
            if (!GetFieldNumber(reply, ',', 5, &d))
                return failedWithoutResults();
            m_slope = d;
        }
        CopyToTrack(true);
        return 1;
    }
    case 2113:
        return returnCode == 0 ? 1 : 0;
    case 2117:
        if (returnCode == 0) {
            std::unique_lock<std::timed_mutex> lock(m_trackMutex, std::chrono::milliseconds(500));
            if (lock.owns_lock()) {
                double v = 0.0;
                if (angle(3, &v))
                    m_trackHz = v;
                if (angle(4, &v))
                    m_trackZenith = v;
                if (GetFieldNumber(reply, ',', 5, &v))
                    m_trackSlope = v;
                m_trackTick = Env().Now();
            }
        }
        return 1;
    case 5003:
        if (fields == 4 && GetFieldInt(reply, ',', 3, &i3)) {
            std::lock_guard<std::mutex> lock(m_dataMutex);
            m_info[1] = Formatted(35518, i3);
        }
        return 1;
    case 5004: {
        std::string name;
        for (char c : text3())
            if (c != '"')
                name.push_back(c == '\\' ? '"' : c);
        {
            std::lock_guard<std::mutex> lock(m_dataMutex);
            m_info[0] = CString(CLoadStr(35517)) + Widen(name);
        }
        for (const char* series : {"1100", "1500", "1700", "1800"})
            if (name.find(series) != std::string::npos) {
                RewriteForOlderSeries();
                break;
            }
        return 1;
    }
    case 5009: {
        double power = 0.0;
        if (fields == 6 && GetFieldNumber(reply, ',', 3, &power)) {
            std::lock_guard<std::mutex> lock(m_dataMutex);
            m_info[4] = FormattedNumber(35526, power);
        }
        return 1;
    }
    case 5034:
        if (fields == 6 && GetFieldInt(reply, ',', 3, &i3) && GetFieldInt(reply, ',', 4, &i4)) {
            std::lock_guard<std::mutex> lock(m_dataMutex);
            m_info[3] = Formatted(35524, i3, i4);
            m_softwareVersion = i3 + i4 * 0.01;
        }
        return 1;
    case 5035: {
        int mask = 0;
        if (!GetFieldInt(reply, ',', 4, &mask))
            return 0;
        if (!(mask & 0x800)) {
            m_row.searchModes = 32;
            m_profile->GetSearchSettings().searchMode = 32;
        }
        if (!(mask & 0x400) && m_row.code != 0x10040) {
            m_row.edmModes[5].command.Disable();
            m_row.edmModes[6].command.Disable();
        }
        if (!(mask & 0x10)) {
            m_row.guideLightOff.Disable();
            m_row.guideLightLow.Disable();
            m_row.guideLightMid.Disable();
            m_row.guideLightHigh.Disable();
        }
        if (!(mask & 0x200)) {
            m_row.laserPointerOff.Disable();
            m_row.laserPointerOn.Disable();
        }
        return 1;
    }
    case 5039:
        if (fields == 6 && GetFieldInt(reply, ',', 3, &i3)) {
            std::lock_guard<std::mutex> lock(m_dataMutex);
            m_info[4] = Formatted(35525, i3);
        }
        return 1;
    case 5041:
        if (fields == 4 && GetFieldInt(reply, ',', 3, &i3))
            m_guideLightLevelReported = i3;
        return 1;
    case 5105:
        if (returnCode == 0 && GetFieldInt(reply, ',', 3, &i3))
            m_replyValue = i3;
        return 1;
    case 5139:
        m_featureAvailable = returnCode == 0 && text3() == "1" ? 1 : 0;
        return 1;
    case 6021: {
        int state = 0;
        if (returnCode != 0 || !GetFieldInt(reply, ',', 3, &state))
            return 0;
        if (state == 0) {
            m_locked = 0;
        } else if (state == 1) {
            if (m_locked.exchange(1) != 1)
                m_guideLightOn = 0;
            m_atrOn = 0;
        } else if (state == 2) {
            m_locked = 2;
        }
        return 1;
    }
    case 9008:
        m_featureAvailable = returnCode == 0 ? 1 : 0;
        return 1;
    case 9013:
    case 9111:
        if (returnCode != 0)
            m_status = kStatusNoTarget;
        return 1;
    case 17008:
    case 17030:
    case 17032:
        if (returnCode == 0 || returnCode == 27)
            return 1;
        SetLastError(65536, 0);
        return 0;
    case 23313: {
        int blocks = 0;
        // More blocks than any instrument memory holds is garbage.
        if (returnCode == 0)
            m_downloadBlockCount =
                GetFieldInt(reply, ',', 3, &blocks) && blocks > 0 && blocks <= 10000000 ? blocks : 0;
        return 1;
    }
    case 23314:
        if (returnCode == 0) {
            std::string hex = text3();
            if (hex.size() >= 2 && hex.front() == '"' && hex.back() == '"')
                hex = hex.substr(1, hex.size() - 2);
            TesselBlockBuffer& block = BlockBuffer();
            // A block longer than the buffer is not taken at all.
            if (!block.Decode(hex.data(), hex.size()))
                block.Clear();
        }
        return 1;
    case 23816: {
        CScanParameters* record = GetScanDriver() ? GetScanDriver()->GetParameters() : nullptr;
        // A count the instrument cannot mean is not taken.
        if (returnCode == 0 && record && GetFieldInt(reply, ',', 3, &i3) && i3 >= 0 && i3 <= 1000)
            record->SetProgress(i3);
        return 1;
    }
    case 23817: {
        CScanParameters* record = GetScanDriver() ? GetScanDriver()->GetParameters() : nullptr;
        if (returnCode == 0 && record && fields > 3) {
            // The name is everything after the return code: a quoted name
            // may hold commas of its own.
            const size_t at = reply.find(',', reply.find(':')) + 1;
            CString name = Widen(reply.substr(at));
            if (name.GetLength() > kMaxFileName)
                name = name.Left(kMaxFileName);
            // A name that is only quotes names no file: a scan with it
            // would count as complete with nothing to download.
            CString bare = name;
            bare.Remove(L'"');
            bare.Trim();
            if (!bare.IsEmpty())
                record->SetDataFileName(name);
        }
        return 1;
    }
    default:
        return 1;
    }
}
