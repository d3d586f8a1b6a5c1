// Drives the servo motors of a motorised instrument like a joystick: four
// directions at three speeds and a stop, by buttons or the arrow keys. Each
// choice is one call of the driver's joystick command; closing stops the
// motors first.
#pragma once

#include "app/mainframe/XGDialog.h"
#include "ui/CBtn.h"

class T2;

class CT2JoystickDlg : public CXGDialog {
    DECLARE_DYNAMIC(CT2JoystickDlg)
public:
    enum { IDD = 535 };
    enum : int { IDC_STOP = 1499 };
    // Key codes of the directions.
    enum : int { kLeft = 0x25, kUp = 0x26, kRight = 0x27, kDown = 0x28 };

    explicit CT2JoystickDlg(CWnd* pParent = nullptr);
    void SetDriver(T2* driver) { m_pT2 = driver; }

    // The button of a direction (key code) and speed 1 to 3; 0 for none.
    static int ButtonFor(int direction, int speed);

    BOOL OnInitDialog() override;
    BOOL PreTranslateMessage(MSG* pMsg) override;
    void OnCancel() override;
    // direction 0 or a key code, speed clamped to 0..3.
    void Move(int direction, int speed);

    int GetDirection() const { return m_direction; }
    int GetSpeed() const { return m_speed; }
    int IsStopped() const { return m_stopped; }

protected:
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;

private:
    T2* m_pT2 = nullptr;
    CBtn m_buttons[13];
    int m_direction = 0;
    int m_speed = 0;
    int m_stopped = 1;
};
