/*
 * Turns a motorised instrument while a direction button is held, one step for each call of Tick.
 * The button only leaves requests in atomic members; Tick takes them with exchange and does the
 * talking to the device. Most models get a joystick speed, while one is moved by relative angles,
 * and in both cases m_count raises the pace as the press lasts. Error texts travel the other way:
 * PostNotice stores them under a mutex and posts a message, and the button's window procedure
 * shows them.
 */
#include "app/setup/Rotator.h"

#include <cmath>
#include <cstdio>

#include "app/totalstation/T2.h"
#include "core/msgbox.h"
#include "framework/winuser.h"

namespace {

constexpr double kUndefinedDistance = 2.0;  // metres
constexpr double kRadToDeg = 57.29577951308232;

}  // namespace

// The number is handed out by Windows at run time, the same one for the same string, so it cannot
// serve as a case label; WindowProc compares it under default.
UINT CRotator::NoticeMessage()
{
    static const UINT message = ::RegisterWindowMessage(L"T2_RotatorNotice");
    return message;
}

int CRotator::RequestStart(int direction, unsigned count)
{
    m_direction = direction;
    m_count = count;
    // Set after the direction and the count, so a Tick that sees the request finds both already in
    // place.
    m_startRequested = 1;
    return 1;
}

int CRotator::RequestStop()
{
    m_stopRequested = 1;
    m_count = 0;
    return 1;
}

int CRotator::IsBusy() const { return m_startRequested.load() || m_stopRequested.load() || m_running.load() ? 1 : 0; }

// These are the Windows virtual key codes of the arrow keys; a direction outside the four gives 0.
int CRotator::GetDirectionKey(int direction)
{
    switch (direction) {
    case kUp:
        return 0x26;
    case kDown:
        return 0x28;
    case kRight:
        return 0x27;
    case kLeft:
        return 0x25;
    default:
        return 0;
    }
}

// The step grows with the cycles. At 100 m the base angle is about 0.00115 degrees; count 3 gives
// 0.0057 and count 13 gives 0.057. From count 15 the distance no longer matters: 22.5 degrees,
// then 45 from count 18.
double CRotator::GetStepAngle(double distance, unsigned count)
{
    // The angle under which 2 mm appear at the distance.
    const double e = std::atan2(0.002, distance) * kRadToDeg;
    if (count <= 1)
        return e;
    if (count <= 5)
        return 5.0 * e;
    if (count <= 8)
        return 10.0 * e;
    if (count <= 11)
        return 20.0 * e;
    if (count <= 14)
        return 50.0 * e;
    if (count <= 17)
        return 22.5;
    return 45.0;
}

CRotatorDevice* CRotator::GetConnectedDriver()
{
    return m_device && m_device->IsConnected() ? m_device : nullptr;
}

void CRotator::Tick()
{
    CRotatorDevice* device = GetConnectedDriver();
    if (!device) {
        const bool ranvex = m_device && m_device->GetModelCode() == kModelRanvex3D;
        PostNotice(ranvex ? L"3D Ranvex Error" : L"Instrument Error", L"Must be connected to the instrument!");
        return;
    }
    if (m_startRequested.exchange(0)) {
        // The release has set the count to 0, so the model moved by angles makes one step of the
        // smallest size. A joystick model at rest gets no command.
        if (m_stopRequested.exchange(0)) {
            // Pressed and released within one cycle.
            if (device->GetModelCode() == kModelRanvex3D)
                StepRanvex(*device);
            else if (m_running.load())
                StopJoystick(*device);  // a release while turning must stop the motors
            m_running = 0;
        } else {
            Step(*device);
            m_running = 1;
        }
        return;
    }
    if (m_stopRequested.exchange(0)) {
        StopJoystick(*device);
        return;
    }
    // While the button is held no new request comes; each cycle repeats the step, and the count
    // raised by the last one speeds it up.
    if (m_running.load())
        Step(*device);
}

void CRotator::Step(CRotatorDevice& device)
{
    if (device.GetModelCode() == kModelRanvex3D)
        StepRanvex(device);
    else
        StepJoystick(device);
}

int CRotator::StepJoystick(CRotatorDevice& device)
{
    const unsigned count = m_count.load();
    int speed = 0;
    // Counts 1 to 3 give speed 1, 4 to 6 speed 2, and so on up to 5 from count 13; a double click,
    // starting at 100, is there at once. A release that has come in since gives 0.
    if (!m_stopRequested.load())
        speed = count > 12 ? 5 : count > 9 ? 4 : count > 6 ? 3 : count > 3 ? 2 : count > 0 ? 1 : 0;
    const int result = device.Joystick(GetDirectionKey(m_direction.load()), speed);
    m_count = count + 1;
    return result;
}

void CRotator::StopJoystick(CRotatorDevice& device)
{
    // The model moved by angles ends each step by itself and needs no stop command.
    if (device.GetModelCode() != kModelRanvex3D)
        device.Joystick(GetDirectionKey(m_direction.load()), 0);
    m_count = 0;
    m_running = 0;
}

// Asks at once, then after each of the first four pauses; a device still busy then gets a fifth
// pause and the answer 0.
int CRotator::WaitWhileBusy(CRotatorDevice& device)
{
    if (device.GetStatus() != kStatusBusy)
        return 1;
    for (int i = 1; i <= 5; ++i) {
        device.Pause(100);
        if (i < 5 && device.GetStatus() != kStatusBusy)
            return 1;
    }
    return 0;
}

// Every failure gives 2 m, so a step can still be made: its base angle is about 0.057 degrees.
double CRotator::ReadDistance(CRotatorDevice& device)
{
    if (!device.SendLine("GET/M/WI31\r\n", 1) || !WaitWhileBusy(device))
        return kUndefinedDistance;
    const double d = device.GetDistance();
    // A zero distance would make the first step 90 degrees.
    if (d == T2::kUnset || !std::isfinite(d) || d <= 0.0)
        return kUndefinedDistance;
    return d;
}

int CRotator::StepRanvex(CRotatorDevice& device)
{
    const unsigned count = m_count.load();
    if (device.GetModelCode() != kModelRanvex3D) {
        m_count = count + 1;
        return 1;
    }
    const double a = GetStepAngle(ReadDistance(device), count);
    double h = 0.0, v = 0.0;
    // One axis moves per step. Up with a = 0.057 sends POSIT/R/0.000/-0.057; a direction other
    // than up, down or right turns as left does.
    switch (m_direction.load()) {
    case kUp:
        v = -a;
        break;
    case kDown:
        v = a;
        break;
    case kRight:
        h = -a;
        break;
    default:
        h = a;
        break;
    }
    char line[96];
    std::snprintf(line, sizeof line, "POSIT/R/%.3f/%.3f\r\n", h, v);
    device.SendLine(line, 1);
    if (!WaitWhileBusy(device))
        return 0;  // retried on the next cycle with the same count
    m_count = count + 1;
    return 1;
}

void CRotator::PostNotice(const CString& title, const CString& text)
{
    // The window is set by the first press of a button; before that there is nobody to tell and
    // the notice is dropped.
    const HWND wnd = m_noticeWnd.load();
    if (!wnd)
        return;
    {
        std::lock_guard<std::mutex> lock(m_noticeMutex);
        // One box at a time: the cycles go on while the first is read.
        if (m_noticePending)
            return;
        m_noticePending = true;
        m_noticeTitle = title;
        m_noticeText = text;
    }
    ::PostMessage(wnd, NoticeMessage(), 0, 0);
}

// Hands the texts out under the same lock that PostNotice writes them with. With nothing pending
// the arguments stay untouched and the caller shows no box.
bool CRotator::TakeNotice(CString* title, CString* text)
{
    std::lock_guard<std::mutex> lock(m_noticeMutex);
    if (!m_noticePending)
        return false;
    m_noticePending = false;
    if (title)
        *title = m_noticeTitle;
    if (text)
        *text = m_noticeText;
    return true;
}

LRESULT CBtnRotator::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (m_pRotator) {
        switch (message) {
        case WM_LBUTTONDOWN:
            m_pRotator->SetNoticeWindow(m_hWnd);
            m_pRotator->RequestStart(m_direction, 1);
            break;
        case WM_LBUTTONUP:
            m_pRotator->RequestStop();
            break;
        case WM_LBUTTONDBLCLK:
            // A double click starts at full speed and presses like a down.
            m_pRotator->SetNoticeWindow(m_hWnd);
            m_pRotator->RequestStart(m_direction, 100);
            // Windows sends the double click in place of the second button-down, so the base class
            // is given a button-down and shows the button pressed.
            return CBtn::WindowProc(WM_LBUTTONDOWN, wParam, lParam);
        default:
            if (message == CRotator::NoticeMessage()) {
                CString title, text;
                if (m_pRotator->TakeNotice(&title, &text))
                    ::MessageBox(m_hWnd, text, title, MB_OK | MB_ICONEXCLAMATION);
                return 0;
            }
            break;
        }
    }
    return CBtn::WindowProc(message, wParam, lParam);
}
