// The program's side of the instrument's scanning function: turns a scan
// record into the remote-procedure-call requests that set up and run a scan,
// sends pause, resume and abort, asks for the data file and reports progress.
#pragma once

#include <atomic>

#include "core/CString.h"

class CScanParameters;
class T2;

class CScanDriver {
public:
    // Scan states, read by the control dialog and the progress poll.
    enum State { kIdle = 0, kScanning = 1, kComplete = 2, kPaused = 3 };
    // The make and model code of the scanning instrument.
    static constexpr unsigned kScanModelCode = 0x10040;

    explicit CScanDriver(T2* driver);
    virtual ~CScanDriver() = default;
    CScanDriver(const CScanDriver&) = delete;
    CScanDriver& operator=(const CScanDriver&) = delete;

    // Binds the record the scan is prepared or run on (not owned) and goes
    // back to idle.
    void SetParameters(CScanParameters* parameters);
    CScanParameters* GetParameters() const { return m_parameters; }
    int GetState() const { return m_state.load(); }

    // The driver when a scanning instrument is connected; else null after
    // telling the user.
    T2* CheckInstrument();
    // Measures the direction the instrument points at (angles only) and
    // appends it to the bound record; 0 on failure or without a record.
    int MeasurePoint();
    // distance: the slope distance measured (metres), -99999999.0 on failure.
    int MeasureDistance(double* distance);
    // Sends the set-up sequence and the start request: 1 when the scan runs.
    int StartScan();
    int AbortScan();
    int PauseScan();
    int ResumeScan();
    // One progress request on that driver, without a check or a message: 1
    // when a reply came (the progress arrives through the reply).
    int PollStatus(T2* driver);
    // Asks the instrument for the name of the data file: 1 when it answered.
    int GetScanDataFileName();
    // The status text; 1 when the scan is complete and the text is the data
    // file's name, else 0 with the reason. 0 and nothing changed for null.
    int GetStatusText(CString* text);
    // What the scan command asks when the wizard is left: the same answer.
    int GetResult(CString* text) { return GetStatusText(text); }

    // Labels of the calls, as the failure messages name them.
    static const wchar_t* CallLabel(int call);

private:
    // Sends one request; 1 when its reply came. Without a reply, unless
    // quiet, the failure text with the label under the caption.
    int Request(T2* driver, const char* line, int call, int timeoutSeconds, unsigned caption, bool quiet);
    void ShowMessage(unsigned caption, const CString& text);

    CScanParameters* m_parameters = nullptr;
    T2* m_driver;
    // Written by the user-interface thread, read by the progress poll.
    std::atomic<int> m_state{kIdle};
};
