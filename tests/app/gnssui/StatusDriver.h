// A receiver for the GNSS status dialogs' tests: it publishes the snapshots
// the test scripts and answers the dialogs' receiver operations from fields
// the test sets, recording what it was asked.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "app/gnss/G2Base.h"

namespace kvtest {

// Stands in for a receiver without any link. The public fields are both script and record: the
// test sets results and values before the dialog acts, and afterwards reads the counters and
// vectors. Operations that can be refused record the request first, so a refused one is seen as
// well.
class StatusDriver : public G2Base {
public:
    explicit StatusDriver(CGPSConfig* config) : G2Base(config) {}
    // Frames as the monitor thread hands them on: "COM_DEAD" loses the link,
    // any other frame brings it back.
    using G2Base::HandleFrame;

    // The snapshot the dialogs read next.
    void Publish(const G2Data& data)
    {
        {
            // The inner block ends the lock before PublishData is called, so this function does
            // not hold the work data while publishing.
            auto lock = WorkLock();
            Work() = data;
        }
        PublishData(0);
    }
    void SetMasks(int supported, int selectable, int selected, int elevationMask)
    {
        // Writes the base class's fields directly, as if the masks had already been read from a
        // receiver; nothing is counted or recorded as sent.
        m_supportedConstellations = supported;
        m_reportedConstellations = selectable;
        m_selectedConstellations = selected;
        m_elevationMask = elevationMask;
    }

    // The comma operator counts the query and then yields 1, the success result; the one-line
    // overrides below work the same way.
    int QueryReceiverInfo() override { return ++infoQueries, 1; }
    int QueryReferenceStation() override { return ++referenceQueries, 1; }
    int QueryLBandStatus() override { return ++lbandQueries, 1; }
    int QueryServiceStatus(int code) override { return serviceCodes.push_back(code), ++serviceQueries, 1; }
    int RequestSatellites() override { return ++satelliteRequests, 1; }
    int GetLinkInfoItems() override { return linkItems; }
    int SetConstellations() override
    {
        // Records the mask the base class holds at this moment, so a later change of the selection
        // does not alter the entry.
        sentMasks.push_back(m_selectedConstellations);
        return acceptConstellations;
    }
    int GetConstellations(int& mask) override
    {
        // The mask is filled in even when readConstellations is set to a failure, so only the
        // return value tells a caller that the read failed.
        mask = m_selectedConstellations;
        return readConstellations;
    }
    int GetNmeaOutputs(int& port, int& baud, int rates[kNmeaOutputRates]) override
    {
        port = nmeaPort;
        baud = nmeaBaud;
        for (int i = 0; i < kNmeaOutputRates; ++i)
            rates[i] = nmeaRates[i];
        return nmeaRead;
    }
    int SetNmeaOutputs(int port, int baud, const int rates[kNmeaOutputRates]) override
    {
        // One request becomes one flat vector: port, baud, then the kNmeaOutputRates rates. The
        // scripted nmeaPort, nmeaBaud and nmeaRates stay as they were, so a later read does not
        // show what was set.
        std::vector<int> sent{port, baud};
        for (int i = 0; i < kNmeaOutputRates; ++i)
            sent.push_back(rates[i]);
        nmeaSent.push_back(sent);
        return nmeaAccept;
    }
    int ListLogFiles() override
    {
        ++listings;
        // Only a successful listing touches the file list. It is emptied first, because adding to
        // the old contents would show each file twice after a second listing.
        if (listResult == 1) {
            GetFileList().RemoveAll();
            for (const G2DataFile& f : files)
                GetFileList().AddFile(f);
        }
        return listResult;
    }
    int DeleteLogFileAt(const char* name, int index) override
    {
        // Recorded as name@index, so deleting "b.log" at index 1 gives "b.log@1".
        deleted.emplace_back(std::string(name) + "@" + std::to_string(index));
        // Only the scripted files change here; the base class's list follows at the next
        // ListLogFiles. An index outside the files removes nothing but still returns deleteResult.
        if (deleteResult == 1) {
            if (std::string(name) == "*")
                files.clear();
            else if (index >= 0 && index < static_cast<int>(files.size()))
                files.erase(files.begin() + index);
        }
        return deleteResult;
    }
    int GetCurrentLogFile(CString& name) override
    {
        name = currentFile;
        return currentFileResult;
    }
    int StartLogging(const char* fileName, int rateCode, int format) override
    {
        // Recorded as name/rate/format, for example "job/3/1". The current file changes only when
        // the start is accepted, so a refused start leaves the earlier name.
        started.push_back(std::string(fileName) + "/" + std::to_string(rateCode) + "/" + std::to_string(format));
        if (startResult == 1)
            currentFile = CString::FromUtf8(fileName);
        return startResult;
    }
    int StopLogging() override
    {
        ++stops;
        // Without this, GetCurrentLogFile would go on naming the stopped file.
        currentFile.Empty();
        return 1;
    }
    int QueryMemory() override
    {
        // Puts the scripted sizes into the file list object; a test that changes memoryFree has to
        // have QueryMemory called again before the list shows it.
        GetFileList().SetMemorySize(memorySize);
        GetFileList().SetMemoryFree(memoryFree);
        return 1;
    }
    int SetRoverMode(int format) override { return roverModes.push_back(format), 1; }
    int StopCorrections() override { return ++correctionStops, 1; }

    int SendOccupationEvent(int kind, const char* first, const char* second) override
    {
        // Joined as kind:first:second. Both texts must be non-null, since they are appended to a
        // std::string.
        marks.push_back(std::to_string(kind) + ":" + first + ":" + second);
        return 1;
    }
    int SetDynamicsMode(int mode, int apply) override
    {
        // Packs both arguments into one number: mode 4 with apply 1 gives 41. This stays
        // unambiguous while apply is a single digit from 0 to 9.
        dynamics.push_back(mode * 10 + apply);
        return 1;
    }
    int IsRinexLogging() override { return rinex; }
    int SetLogAutoStart(int on) override
    {
        autoStartSets.push_back(on);
        // The flag follows the request only when it is accepted, so a dialog that reads back after
        // a refusal gets the old setting.
        if (autoStartResult == 1)
            autoStart = on;
        return autoStartResult;
    }
    int GetLogAutoStart(int& on) override
    {
        on = autoStart;
        return autoStartRead;
    }

    std::vector<std::string> marks;
    std::vector<int> dynamics;
    int rinex = 0;
    int infoQueries = 0, referenceQueries = 0, lbandQueries = 0, serviceQueries = 0, satelliteRequests = 0;
    std::vector<int> serviceCodes;
    int autoStart = 0, autoStartRead = 1, autoStartResult = 1;
    std::vector<int> autoStartSets;
    int linkItems = 127;
    int acceptConstellations = 1, readConstellations = 1;
    std::vector<int> sentMasks;
    int nmeaPort = 2, nmeaBaud = 0x800, nmeaRates[kNmeaOutputRates] = {}, nmeaRead = 1, nmeaAccept = 1;
    std::vector<std::vector<int>> nmeaSent;
    std::vector<G2DataFile> files;
    int listResult = 1, listings = 0, deleteResult = 1;
    std::vector<std::string> deleted;
    CString currentFile;
    int currentFileResult = 1;
    std::vector<std::string> started;
    int startResult = 1, stops = 0;
    int memorySize = 512000, memoryFree = 256000;
    std::vector<int> roverModes;
    int correctionStops = 0;
};

}  // namespace kvtest
