// The graphical stake view: a window over the map that shows the guidance
// large enough to read at arm's length, as a compass towards the target, as
// three rows of offsets, or as the angle the instrument still has to turn;
// a banner across the top names the reference direction and changes it.
#pragma once

#include "core/CString.h"
#include "draw/GdiObjects.h"
#include "framework/CDialog.h"
#include "ui/CBtn.h"
#include "ui/CSTScreenBuffer.h"

class CgPointKV;

// The values the stake bar refreshes the view with.
struct StakeViewValues {
    int viewMode = 0;
    double alongToGo = 0.0, offsetToGo = 0.0, cutFill = 0.0;  // job units
    double speed = 0.0;                                         // job units a second
    double course = 0.0, horizontal = 0.0, turn = 0.0;          // degrees
};

class CStakeViewDlg : public CDialog {
public:
    enum { IDD = 515 };
    enum : int { IDC_REFERENCE = 1186 };
    enum : UINT_PTR { kDataTimer = 1, kStillTimer = 2, kArrivalTimer = 3 };
    static constexpr double kUnset = -99999999.0;

    CStakeViewDlg();
    ~CStakeViewDlg() override;

    // Every show and hide: the window on first use, then a reset that waits
    // for data (text: the message when none arrives; empty: the standard
    // one after 1200 ms, else 300 ms).
    void Open(const CString& text);
    void Reset(const CString& message, UINT timeoutMs);
    // One guidance refresh: style 1 navigation, 2 offsets, 3 turn angle;
    // lengths job units, angles degrees, unset -99999999.0.
    void SetData(int style, double along, double offset, double cutFill, double speed, double course,
                 double designAngle, double turnAngle);
    void Update(const StakeViewValues& values);
    // The values of the last update and the message the view waits with.
    const StakeViewValues& GetValues() const { return m_values; }
    CString GetText() const { return TimeoutMessage; }
    // Asks for a repaint ("StakeViewDlgUpdate_Message").
    void RequestUpdate();
    // The banner's reference menu.
    void OnReferenceMenu();
    // Paints the drawing area (below a banner of B pixels) into dc.
    void DrawArea(CDC* dc, const CRect& area, int B);
    // The banner's caption for the current reference mode.
    static CString ReferenceCaption();

    // Symbols and styles (StakeViewDraw.cpp); see the drawing rules there.
    static void RotatePoint(int x, int y, double degrees, int* outX, int* outY);
    static void DrawArrow(CDC* dc, int cx, int cy, double a, int s, int penWidth, int filled, COLORREF pen,
                          COLORREF fill);
    static void DrawLevelMark(CDC* dc, int cx, int cy, double a, int s, int penWidth, int filled, COLORREF pen,
                              COLORREF fill);
    static void DrawNavigationArrow(CDC* dc, int cx, int cy, double a, int s, COLORREF c1, COLORREF c2);
    static void DrawInToleranceMark(CDC* dc, int cx, int cy, int s);
    static void DrawOutOfToleranceMark(CDC* dc, int cx, int cy, int s);
    static void DrawToleranceMark(CDC* dc, int state, int cx, int cy, int s);
    void DrawOffsets(CDC* dc, const CRect& r);
    void DrawTurnAngle(CDC* dc, const CRect& r);
    void DrawNavigation(CDC* dc, const CRect& r);

    // State, as the drawing reads it.
    int WindowCreated = 0;
    int EraseBackground = 0;
    COLORREF BackgroundColour = RGB(255, 255, 255);
    int ViewStyle = 2;
    int HasData = 0;
    double RowDirection[3] = {-1, -1, -1};
    CString RowLabel[3];
    CString RowValue[3];
    int RowTolerance[3] = {0, 0, 0};
    CString AngleText;
    CString TurnText;
    double TurnDirection = -1;
    double TargetBearing = 0;
    CString DistanceText;
    double LastHeading = 0;
    double LastSpeed = 0;
    CString TimeoutMessage;
    UINT_PTR DataTimer = 0;
    int TimedOut = 0;
    UINT_PTR StillTimer = 0;
    int Stationary = 0;
    UINT_PTR ArrivalTimer = 0;
    int ShowArrival = 0;
    UINT TextFormat = 0x8000;  // DT_END_ELLIPSIS
    LOGFONT TextFont{};

    CSTScreenBuffer* GetDrawBuffer() const { return DrawBuffer; }
    int GetRepaintRequests() const { return m_repaintRequests; }
    static void RefPointPickCallback(int code, CgPointKV* point);

    // Enter and Escape do not end the view; the staking bar hides it.
    void OnOK() override {}
    void OnCancel() override {}

protected:
    afx_msg void OnPaint();
    afx_msg BOOL OnEraseBkgnd(CDC* dc);
    afx_msg void OnTimer(UINT_PTR id);
    afx_msg LRESULT OnUpdateMessage(WPARAM, LPARAM);
    DECLARE_MESSAGE_MAP()

private:
    void UpdateReferenceCaption();
    int ChooseReferencePoint();
    void StopDataTimer();
    void Post();
    CFont* MakeFont(CFont& font, int height, int weight);

    CBtn ReferenceButton;
    CSTScreenBuffer* BackgroundBuffer = nullptr;
    CSTScreenBuffer* DrawBuffer = nullptr;
    int m_repaintRequests = 0;
    StakeViewValues m_values;
};
