/*
 * Turns button clicks and key presses into joystick commands for the driver. A table ties each
 * button to a direction and a speed, and set-up, clicks and keys all look there. Both inputs end
 * in Move, which sends the command and records direction, speed and stopped state. The next arrow
 * key is judged by that record, and closing uses it to decide whether a stop is still due.
 */
#include "app/tsui/T2JoystickDlg.h"

#include <algorithm>

#include "app/totalstation/T2.h"
#include "app/tsui/InstDialogSupport.h"
#include "ui/CLoadStr.h"

namespace {

struct JoyButton {
    int id;
    int direction;
    int speed;
};

// The stop button first, then each direction at speeds 1 to 3.
constexpr JoyButton kButtons[13] = {
    {CT2JoystickDlg::IDC_STOP, 0, 0},
    {1157, CT2JoystickDlg::kUp, 1},    {1158, CT2JoystickDlg::kUp, 2},    {1159, CT2JoystickDlg::kUp, 3},
    {1160, CT2JoystickDlg::kDown, 1},  {1163, CT2JoystickDlg::kDown, 2},  {1164, CT2JoystickDlg::kDown, 3},
    {1154, CT2JoystickDlg::kLeft, 1},  {1161, CT2JoystickDlg::kLeft, 2},  {1162, CT2JoystickDlg::kLeft, 3},
    {1153, CT2JoystickDlg::kRight, 1}, {1155, CT2JoystickDlg::kRight, 2}, {1156, CT2JoystickDlg::kRight, 3},
};

COLORREF ColourFor(int speed)
{
    switch (speed) {
    case 1:
        return RGB(102, 102, 255);
    case 2:
        return RGB(64, 64, 255);
    case 3:
        return RGB(0, 0, 255);
    default:
        return RGB(255, 0, 0);
    }
}

}  // namespace

IMPLEMENT_DYNAMIC(CT2JoystickDlg, CXGDialog)

CT2JoystickDlg::CT2JoystickDlg(CWnd* pParent) : CXGDialog(IDD, pParent) {}

// Example: kUp at speed 2 gives 1158. Direction 0 with speed 0 matches the first row and gives
// IDC_STOP, while kUp with speed 0 gives 0.
int CT2JoystickDlg::ButtonFor(int direction, int speed)
{
    for (const JoyButton& b : kButtons)
        if (b.direction == direction && b.speed == speed)
            return b.id;
    return 0;
}

BOOL CT2JoystickDlg::OnInitDialog()
{
    SetTitle(CString(CLoadStr(15246)));
    SetButtonLayout(2);
    SetCancelButton(CString(CLoadStr(26296)));
    CXGDialog::OnInitDialog();
    if (!m_pT2)
        m_pT2 = tsui::AppDriver();
    // Row i of the table belongs to m_buttons[i], so both must keep the same length of 13.
    for (int i = 0; i < 13; ++i) {
        CBtn& button = m_buttons[i];
        button.SubclassDlgItem(kButtons[i].id, this);
        button.Initialize(this, kButtons[i].id, 0, CString(), 0, 32, 1);
        const COLORREF colour = ColourFor(kButtons[i].speed);
        button.SetColor(CCeButtonST::BTNST_COLOR_BK_OUT, colour);
        button.SetColor(CCeButtonST::BTNST_COLOR_BK_FOCUS, colour);
        button.SetColor(CCeButtonST::BTNST_COLOR_FG_OUT, RGB(255, 255, 255));
        button.SetColor(CCeButtonST::BTNST_COLOR_FG_FOCUS, RGB(255, 255, 255));
    }
    m_stopped = 1;
    return TRUE;
}

// The state is recorded even without a driver. Speeds are clamped first, so 5 is sent as 3 and -1
// as a stop; a stop also clears the stored direction.
void CT2JoystickDlg::Move(int direction, int speed)
{
    speed = std::clamp(speed, 0, 3);
    if (m_pT2)
        m_pT2->Joystick(direction, speed);
    m_stopped = speed == 0 ? 1 : 0;
    m_direction = speed == 0 ? 0 : direction;
    m_speed = speed;
}

BOOL CT2JoystickDlg::OnCommand(WPARAM wParam, LPARAM lParam)
{
    if (HIWORD(wParam) == BN_CLICKED) {
        const int id = LOWORD(wParam);
        for (const JoyButton& b : kButtons) {
            if (b.id == id) {
                Move(b.direction, b.speed);
                return TRUE;
            }
        }
    }
    return CXGDialog::OnCommand(wParam, lParam);
}

BOOL CT2JoystickDlg::PreTranslateMessage(MSG* pMsg)
{
    if (pMsg && pMsg->message == WM_KEYDOWN) {
        const int key = static_cast<int>(pMsg->wParam);
        const bool arrow = key == kLeft || key == kUp || key == kRight || key == kDown;
        if (key == VK_RETURN || arrow) {
            // Both stay 0, meaning stop, for Return and for an arrow other than the current
            // direction. Up pressed four times gives speeds 1, 2, 3, 1; Left then stops, and a
            // second Left starts at speed 1.
            int direction = 0, speed = 0;
            if (arrow) {
                if (m_direction == 0) {
                    direction = key;
                    speed = 1;
                } else if (key == m_direction) {
                    direction = key;
                    speed = m_speed >= 3 ? 1 : m_speed + 1;
                }
            }
            const int button = direction == 0 ? static_cast<int>(IDC_STOP) : ButtonFor(direction, speed);
            if (CWnd* focus = GetDlgItem(button))
                focus->SetFocus();
            Move(direction, speed);
            // The key is used up here, so Return cannot press a default button nor an arrow move
            // the focus.
            pMsg->message = WM_NULL;
            return TRUE;
        }
    }
    return CXGDialog::PreTranslateMessage(pMsg);
}

void CT2JoystickDlg::OnCancel()
{
    if (!m_stopped)
        Move(0, 0);
    CXGDialog::OnCancel();
}
