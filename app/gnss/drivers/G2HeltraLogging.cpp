// The Heltra receiver driver: raw-data logging into files on the receiver's
// drive A: and the receiver's file system (listing, memory, format, delete).
#include <cstdlib>
#include <cstring>
#include <cwctype>

#include "app/gnss/G2Profile.h"
#include "app/gnss/drivers/DriverText.h"
#include "app/gnss/drivers/G2Heltra.h"

using g2text::FormatOrOverlong;
using g2text::Text;

// The answer is kept rather than returned: ParseDrive stores the total and free memory in the file
// list while Send waits. Send gives 0 for success, which becomes 1 here.
int G2Heltra::QueryMemory() { return Send("[FSDRIVE]") == 0 ? 1 : 0; }

// Rebuilds the file list from the receiver. The drive and the folder are selected first because
// the directory command lists whatever is selected at that moment.
int G2Heltra::ListLogFiles()
{
    StopOutputs();
    int failures = Send("[FSDRIVE]A:") != 0;
    failures += Send("[FSCD]\"\\datalog\"") != 0;
    // ParseDirLine appends one entry per directory line, so without this a second listing would
    // hold each file twice.
    GetFileList().RemoveAll();
    failures += Send("[FSDIR]A:") != 0;
    // The listing marks its last file as current. This query corrects that: ParseLogState clears
    // the current file when the receiver answers STOPPED, so the mark survives only while a log
    // runs.
    if (failures == 0)
        Send("[LOGFILE]");
    StartOutputs();
    return failures == 0 ? 1 : 0;
}

// Gives 1 with the name of the running log. A failed listing gives 0 and an empty name; a good
// listing with no current file gives 0 and the placeholder, which DeleteLogFile recognises by its
// exact text.
int G2Heltra::GetCurrentLogFile(CString& name)
{
    if (ListLogFiles() != 1) {
        name.Empty();
        return 0;
    }
    GetFileList().GetCurrentFile(name);
    if (!name.IsEmpty())
        return 1;
    name = L"<auto-name>";
    return 0;
}

int G2Heltra::FormatMemory()
{
    StopOutputs();
    Send("[FSFORMAT]A:,FAT", 150);
    int last = 0;
    // Asks for the log state up to five times, half a second apart, and stops at the first good
    // answer.
    for (int i = 0; i < 5; ++i) {
        Sleep(500);
        last = Send("[LOGFILE]", 2);
        if (last == 0)
            break;
    }
    StartOutputs();
    return last == 1 ? 0 : 1;
}

// The receiver chooses the file name itself, so the name and format arguments have no effect and
// the name read back is dropped.
int G2Heltra::StartLogging(const char* fileName, int rateCode, int format)
{
    (void)fileName, (void)format;
    char name[256] = {};
    return StartLoggingNamed(name, static_cast<int>(sizeof name), rateCode);
}

int G2Heltra::StartLoggingNamed(char* name, int size, int rateCode)
{
    StopOutputs();
    // Milliseconds become seconds, the unit the output commands below are given in: 200 ms becomes
    // 0.2.
    double interval = RateToMilliseconds(rateCode) * 0.001;
    // The receiver's data rate bounds the interval.
    CString rates;
    {
        auto lock = WorkLock();
        rates = Work().hardware.extraTexts[10];
    }
    // The text comes from the option reply and looks like "20Hz / 5Hz"; wcstol stops at the first
    // letter and yields 20. An empty text yields 0, which means no limit is applied.
    const int maxRate = rates.IsEmpty() ? 0 : static_cast<int>(std::wcstol(rates.GetString(), nullptr, 10));
    // With 20 Hz the shortest interval is 0.05 s. A request for 0.01 s is 0.04 short, so the user
    // is told and 0.05 is used. The small tolerance keeps a request for exactly 0.05 from tripping
    // over rounding.
    if (maxRate > 0 && 1.0 / maxRate - interval > 0.000001) {
        CString text;
        text.Format(Text(35571).GetString(), maxRate);
        GetInternet().Host().PostMessageBox(26804, 35571, Text(26804), text);
        interval = 1.0 / maxRate;
    }
    int failures = Send("[OUTPUT]NONE,,,FH1") != 0;
    failures += Send("[LOGFILE]A:,START", 70) != 0;
    if (failures) {
        GetInternet().Host().PostMessageBox(26804, 35578, Text(26804), Text(35578));
    } else {
        // Gives the receiver up to five seconds to report a log state before outputs are directed
        // to the file.
        for (int i = 0; i < 5; ++i) {
            Sleep(1000);
            if (Send("[LOGFILE]", 2) == 0)
                break;
        }
        failures += Send("[OUTPUT]EPHEM1B,ONCE,,FH1", 2, 5, 250) != 0;
        const bool batteryAndCard = ModelIs(0x20000001);
        const std::string every = FormatOrOverlong("%0.2lf", interval);
        const std::string outputs[] = {"[OUTPUT]EPHEM1B,ONCHANGE,,FH1",
                                       "[OUTPUT]ALM1B,ONCE,,FH1",
                                       "[OUTPUT]ALM1B,ONCHANGE,,FH1",
                                       "[OUTPUT]PVT1B,ONTIME," + every + ",FH1",
                                       "[OUTPUT]MEAS1B,ONTIME," + every + ",FH1",
                                       "[OUTPUT]CHNLSTATUS1B,ONTIME," + every + ",FH1",
                                       "[OUTPUT]ECHODGPSB,ONCHANGE,,FH1",
                                       "[OUTPUT]MSGPRODUCTINFO,ONTIME,60,FH1",
                                       "[OUTPUT]MSGVERSION,ONTIME,60,FH1",
                                       "[OUTPUT]RTKSTATUS1B,ONTIME," + every + ",FH1",
                                       "[OUTPUT]RADIOSTAT,ONTIME,10,FH1",
                                       "[OUTPUT]A2DA,ONCHANGE,,FH1",
                                       "[OUTPUT]BASEINFOA,ONCHANGE,,FH1",
                                       "[OUTPUT]NAVSTATUSA,ONCHANGE,,FH1",
                                       "[OUTPUT]PANICA,ONCHANGE,,FH1",
                                       batteryAndCard ? "[OUTPUT]BATSTAT,ONTIME,30,FH1" : "",
                                       batteryAndCard ? "[OUTPUT]SDCARD,ONCHANGE,,FH1" : "",
                                       "[OUTPUT]ZLSTATUS1B,ONTIME," + every + ",FH1",
                                       "[OUTPUT]TXRXINFOA,ONTIME," + every + ",FH1"};
        // The empty entries stand for outputs that apply only to models matched by the flag above;
        // they must be skipped, not sent as blank commands.
        for (const std::string& o : outputs)
            if (!o.empty())
                failures += Send(o) != 0;
        // The receiver names the file; the caller gets that name, cut to its
        // buffer.
        CString current;
        GetCurrentLogFile(current);
        // A null or zero-sized buffer is left alone. Otherwise one place is kept for the
        // terminator: size 4 and "ABCDE" give "ABC". Characters that do not fit a byte become '?'.
        if (name && size > 0) {
            int i = 0;
            for (; i + 1 < size && i < current.GetLength(); ++i)
                name[i] = static_cast<char>(current[i] < 256 ? current[i] : '?');
            name[i] = 0;
        }
    }
    StartOutputs();
    return failures == 0 ? 1 : 0;
}

int G2Heltra::StopLogging() { return Send("[LOGFILE]A:,STOP") == 0 ? 1 : 0; }

int G2Heltra::SetLogAutoStartOn(int on)
{
    return Send(on == 1 ? "[LOGFILEAUTOSTART]ON" : "[LOGFILEAUTOSTART]OFF") == 0 ? 1 : 0;
}

int G2Heltra::GetLogAutoStartFlag(int& on)
{
    if (Send("[LOGFILEAUTOSTART]") != 0)
        return 0;
    // ParseAnswer set this member from the reply while Send was waiting, so it is current only
    // after a successful Send.
    on = m_logAutoStart;
    return 1;
}

int G2Heltra::DeleteLogFile(const char* name)
{
    CString current;
    // This also refreshes the file list, which the "*" branch below walks.
    GetCurrentLogFile(current);
    if (current == L"<auto-name>")
        current.Empty();
    auto remove = [this](const CString& file) {
        std::string text = "[FSDELETE]\"";
        for (int i = 0; i < file.GetLength(); ++i)
            text.push_back(static_cast<char>(std::towupper(file[i]) < 256 ? std::towupper(file[i]) : '?'));
        Send(text + "\"");
    };
    bool kept = false;
    const CString wanted = name ? CString(name) : CString();
    if (wanted != L"*") {
        if (!current.IsEmpty() && wanted == current)
            kept = true;
        else
            remove(wanted);
    } else {
        G2DataFileList& files = GetFileList();
        if (files.GetCount() == 0)
            return 1;
        // The names are copied out first, so the loop does not depend on the shared list while
        // commands and their replies are being handled.
        std::vector<CString> names;
        for (int i = 0; i < files.GetCount(); ++i)
            names.push_back(files.GetAt(i)->name);
        for (const CString& file : names) {
            // The file being logged is never deleted here; it only sets the flag that shows one
            // message at the end, however many files were asked for.
            if (!current.IsEmpty() && file == current)
                kept = true;
            else
                remove(file);
        }
    }
    if (kept)
        GetInternet().Host().PostMessageBox(35565, 35535, Text(35565), Text(35535));
    return 1;
}
