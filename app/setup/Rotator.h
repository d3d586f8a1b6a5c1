// Turning the instrument by hand from the screen: the rotator holds the
// request of a press-and-hold button and runs one turning step on each cycle
// of the driver's status thread, growing the speed (joystick robots) or the
// step (the 3D laser device) the longer the button is held.
#pragma once

#include <atomic>
#include <mutex>
#include <string>

#include "core/CString.h"
#include "core/wintypes.h"
#include "ui/CBtn.h"

class T2;

// What the rotator needs of the instrument; the driver gives its own
// (T2Rotator.cpp), tests a recording one.
class CRotatorDevice {
public:
    virtual ~CRotatorDevice() = default;
    virtual int IsConnected() = 0;
    virtual UINT GetModelCode() = 0;
    // key: arrow-key code; speed 0 (stop) to 5.
    virtual int Joystick(int key, int speed) = 0;
    // Sends one command line and waits up to waitSeconds for the reply.
    virtual int SendLine(const std::string& line, int waitSeconds) = 0;
    virtual int GetStatus() = 0;
    // The last measured distance, metres; T2::kUnset when none.
    virtual double GetDistance() = 0;
    virtual void Pause(int ms) = 0;
};

class CRotator {
public:
    static constexpr UINT kModelRanvex3D = 0x20000001;
    // Directions.
    static constexpr int kUp = 0;
    static constexpr int kDown = 1;
    static constexpr int kRight = 2;
    static constexpr int kLeft = 3;
    // The device's status while it is still moving.
    static constexpr int kStatusBusy = 100;

    explicit CRotator(CRotatorDevice* device = nullptr) : m_device(device) {}
    virtual ~CRotator() = default;
    void SetDevice(CRotatorDevice* device) { m_device = device; }

    // User-interface thread: a button went down (count: the starting step
    // count, 100 for a double click) or came up. 1.
    int RequestStart(int direction, unsigned count);
    int RequestStop();
    // 1 while a request is pending or the instrument is turning.
    int IsBusy() const;

    // Status thread: one cycle of turning.
    void Tick();

    int GetDirection() const { return m_direction.load(); }
    unsigned GetCount() const { return m_count.load(); }
    static int GetDirectionKey(int direction);
    // Step of the 3D laser device at the distance (metres) and step count,
    // degrees.
    static double GetStepAngle(double distance, unsigned count);

    // The window told when the instrument is not connected (the button last
    // pressed); the notice is shown on its thread.
    void SetNoticeWindow(HWND wnd) { m_noticeWnd = wnd; }
    // The pending notice; false when there is none.
    bool TakeNotice(CString* title, CString* text);
    static UINT NoticeMessage();

private:
    CRotatorDevice* GetConnectedDriver();
    void Step(CRotatorDevice& device);
    int StepJoystick(CRotatorDevice& device);
    int StepRanvex(CRotatorDevice& device);
    void StopJoystick(CRotatorDevice& device);
    // Metres; a failed, zero or missing reading is taken as 2.0.
    double ReadDistance(CRotatorDevice& device);
    int WaitWhileBusy(CRotatorDevice& device);
    void PostNotice(const CString& title, const CString& text);

    CRotatorDevice* m_device = nullptr;
    // Written by the user-interface thread, read and cleared by the status
    // thread.
    std::atomic<int> m_direction{kLeft};
    std::atomic<unsigned> m_count{0};
    std::atomic<int> m_startRequested{0};
    std::atomic<int> m_stopRequested{0};
    std::atomic<int> m_running{0};
    std::atomic<HWND> m_noticeWnd{nullptr};
    std::mutex m_noticeMutex;
    bool m_noticePending = false;
    CString m_noticeTitle, m_noticeText;
};

// The press-and-hold turning button: down starts, up stops, a double click
// starts at full speed. It never calls the driver itself.
class CBtnRotator : public CBtn {
public:
    CBtnRotator(CRotator* rotator, int direction) : m_pRotator(rotator), m_direction(direction) {}

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    CRotator* m_pRotator;
    int m_direction;
};
