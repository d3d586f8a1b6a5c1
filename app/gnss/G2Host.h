// What the GNSS manager asks of the program around it: the instrument bar,
// the windows its posted messages go to, sounds and the tick clock. Tests
// put their own in place; System() is the running program's.
#pragma once

#include <functional>

#include "core/CString.h"
#include "core/wintypes.h"

class CGPSConfig;
class CGPSPosition;
class Pnt;
struct G2DataStatistics;

class G2Host {
public:
    // Where a registered message goes.
    enum Target { MainWindow = 0, MeasureDialog = 1, ReferenceDialog = 2 };

    virtual ~G2Host() = default;
    // The instrument bar rebinds to the current instrument.
    virtual void InstrumentChanged();
    // WM_MOVE to the instrument bar, so it lays itself out for the state.
    virtual void NotifyBar();
    // A message box queued on the instrument bar (never shown from the
    // caller's thread); the two flags choose its follow-up dialog.
    virtual void PostMessageBox(const CString& title, const CString& text, int openCoordSys, int openProfile);
    // Posts the registered message name, without parameters.
    virtual void PostRegistered(Target target, const char* name);
    virtual void PlaySound(int event);
    // Milliseconds of a monotonic clock.
    virtual DWORD TickCount();
    // The application's instrument type (4 GNSS rover).
    virtual UINT InstrumentType();
    // 1 when the program runs on the instrument's own computer (the
    // application's onboard flag).
    virtual int IsOnboard();
    // 1 when the surveyor may switch the instrument between total station
    // and GNSS receiver.
    virtual int CanSwitchInstrument();

    // Grid metres to the job's length unit, through the site localisation.
    virtual void ToJobGrid(double& north, double& east, double& elevation);
    // A job length back to metres.
    virtual double JobToMetres(double value);
    // The map view: the tracked position (job units, m/s, degrees), centring,
    // a redraw of its text and geometry, a plain redraw.
    virtual void ShowTrack(double north, double east, double elevation, double speed, double course);
    virtual void CenterMap(double north, double east, double elevation);
    virtual void RefreshMap();
    virtual void RedrawMap();
    // The observation tool bar's GNSS readout.
    virtual void ShowReadout(const class G2Data& data);
    // The instrument bar: its sky-plot button is checked; the follow button
    // shown pressed or released.
    virtual int IsSkyPlotShown();
    virtual void SetFollowButton(int pressed);
    // The GNSS dialogs the measure modes open (occupations 17, 23, 29, 31,
    // 32; reference positions 33 to 35).
    virtual void RunGnssDialog(int mode);
    // The message that a position is needed before upload.
    virtual void ShowNoPositionMessage();
    // The handheld's receiver toolbox, run to its end: 0 when it could not
    // be started.
    virtual int RunToolbox();

    // What a connection asks of the surveyor. The running program shows its
    // prompts and dialogs; tests answer them.
    // Points the conversion service at the coordinate-system dictionaries:
    // 1 set, 0 not (the surveyor has been told, under title).
    virtual int SetDictionaryFolder(CGPSPosition& service, const CString& title);
    // Loads the project's coordinate system and geoid into the service,
    // offering the selection when they cannot be loaded: 1 usable or
    // offered, anything else ends the connection.
    virtual int InitCoordSys(CGPSPosition& service);
    // Asks whether the receiver's raw-data logging is to be set up: 1 yes.
    virtual int AskRawLogging();
    // The raw-data logging dialog, modal.
    virtual void ShowRawLogging();
    // The profile sheet, on the rover's correction link.
    virtual void EditProfile(CGPSConfig& profiles);
    // The notice that the reference receiver is connected: 1 when the
    // surveyor ticked that it is not to be shown again.
    virtual int ShowReferenceNotice();
    // The main window's observation tool bar shown (1) or hidden (0).
    virtual void ShowObservationToolbar(int show);
    // The wait cursor on (1) or off (0), nested.
    virtual void WaitCursor(int on);

    // Automatic recording's way into the job. The new point's name (the next
    // point identifier, empty when there is none), description (the topo
    // bar's) and kind: 2 when the current feature draws linework, else 12.
    virtual int PrepareRecordedPoint(Pnt& point);
    // Stores the point (job units) as a measured point of that kind with the
    // current linework command; 1 stored, 0 refused. record writes the
    // point's raw records (as it is stored), ahead of the point table.
    virtual int StoreMeasuredPoint(Pnt& point, int kind, const std::function<void(const Pnt&)>& record);
    // The next point identifier moves past the stored one.
    virtual void AdvancePointId(const CString& stored);
    // A length in metres in the job's unit.
    virtual double MetresToJob(double metres);
    // The raw-data log's GNSS point record: antenna heights in job units,
    // time of day as hhmmss.
    virtual void WriteGnssPoint(const Pnt& point, double l1Height, double measuredHeight, double timeOfDay,
                                const G2DataStatistics& stats);
    // With a linework command running, the point joins the active figure
    // (a three-point arc then goes back to lines).
    virtual void AddToLinework(const Pnt& point);
    // Tells the surveyor that recording stopped because the point could not
    // be stored.
    virtual void ShowRecordingStopped(const CString& id);

    // The window of a dialog target (null: none); the running program's
    // PostRegistered posts to it.
    static void SetTargetWindow(Target target, HWND window);
    static HWND GetTargetWindow(Target target);

    static G2Host& System();
};
