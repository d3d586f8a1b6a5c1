// The map view: shows the project's graphics model in a window through a
// camera, with a heads-up message, a scale bar and the mouse operator that
// the project view installs.
#pragma once

#include <memory>
#include <mutex>
#include <vector>

#include "app/mapview/NDCOperator.h"
#include "core/CString.h"
#include "core/wintypes.h"
#include "draw/wingdi.h"
#include "nvgraphics/GraphicsDatabase.h"

class CWnd;
class CDC;

// The map camera in model coordinates (metres of the job, relative to the
// model's origin). The scene segment holds it; the view keeps this copy for
// drawing.
struct NDCCamera {
    float position[3] = {0, 0, 1000};
    float target[3] = {0, 0, 0};
    float up[3] = {0, 1, 0};
    float width = 100, height = 100;  // the field at the target
    int projection = 2;               // 1 perspective, 2 orthographic, 3 stretched
};

class CgPoint;
class Pnt;

class NDCView {
public:
    // Operator kinds the view's own drawing reads.
    enum { KindDefault = 0, KindMagnify = 1, KindBox = 2, KindPan = 6, KindOrbit = 12 };
    enum { ProjectionPerspective = 1, ProjectionOrthographic = 2, ProjectionStretched = 3 };

    // model: the graphics database; alias: the scene segment's path
    // ("?project"); driver: the output kind ("msw", a window); window: where
    // it draws. Nothing is built before Init.
    NDCView(nvgraphics::GraphicsDatabase* model, const wchar_t* alias, const wchar_t* driver, const wchar_t* instance,
            CWnd* window, void* colourMap);
    virtual ~NDCView();
    NDCView(const NDCView&) = delete;
    NDCView& operator=(const NDCView&) = delete;

    // Builds the scene segments and the initial plan camera.
    virtual void Init();

    // The program-wide redraw request: draws when the application's redraw
    // flag is on and no other thread is drawing (waits at most 10 ms, then
    // skips). flags bit 0: the scale bar is computed and drawn as well.
    void UpdateDisplay(int flags);
    // The redraw a change of a few points needs (one stored, edited or
    // deleted): only where the map shows them, about each place (model
    // units) a point stood or now stands, with everything there drawn again
    // in its order; nothing when none of them shows. together: the places
    // are the corners of lines between them (a boundary), and all that
    // they span is drawn. The whole map when the view was not drawn whole
    // with its present camera and size before.
    void UpdateDisplayAround(const std::vector<nvgraphics::Point3>& places, bool together = false);
    // The same into a device context that shows the view as RenderTo drew
    // it: false, having drawn nothing, when the view must be drawn whole.
    bool DrawAround(CDC& dc, const std::vector<nvgraphics::Point3>& places, bool together = false);
    // Redraws done since construction (skipped ones not counted).
    int GetRedrawCount() const { return m_redrawCount; }
    // Marks the segment (0: the whole tree) to be drawn again, then
    // UpdateDisplay(0).
    void RedrawEverything(nvgraphics::Key key);
    // A driver segment "/driver/msw/window0+<n>" for another window (n counts
    // from 1 over the run); 0 without a window.
    nvgraphics::Key CreateDriverWindow(CWnd* window);

    // ---- The model's look and the job objects behind graphics keys.
    void SetMarkersSelectable(int on);
    void SetLinesSelectable(int on);
    int GetMarkersSelectable() const { return m_markersSelectable; }
    int GetLinesSelectable() const { return m_linesSelectable; }
    // The 256 colours of the map's colour table as the graphics colour map;
    // openRoot 1: set on the root segment, else on the open one.
    void LoadColourMap(int openRoot);
    // Includes the segment in "workarea"; the include's key.
    nvgraphics::Key IncludeInWorkarea(nvgraphics::Key key);
    // Deletes through the double-precision store.
    void DeleteByKey(nvgraphics::Key key);
    // The job object behind a graphics key: the object in user index 0 of the
    // key's segment or of the nearest segment above it; for a marker of a
    // point group, the group's point drawn with that key. Null when no object
    // is attached.
    void* FindObjectByKey(nvgraphics::Key key) const;
    // The model segment ("?project/model").
    nvgraphics::Key GetModelKey() const { return m_modelKey; }
    nvgraphics::Key GetHudKey() const { return m_hudKey; }
    nvgraphics::Key GetWorkareaKey() const { return m_workareaKey; }
    nvgraphics::Key GetSectionKey() const { return m_sectionKey; }
    nvgraphics::Key GetTargetKey() const { return m_targetKey; }

    // The operator that gets the mouse; null for none. The view owns it.
    HBaseOperator* GetOperator() const { return m_operator.get(); }
    // Deletes the current operator and installs op (null: none).
    void ReplaceOperator(HBaseOperator* op);
    int GetOperatorKind() const { return ActiveOperatorCode; }
    void SetOperatorKind(int kind) { ActiveOperatorCode = kind; }
    // Window key flags (MK_*) to event flags.
    static UINT MapMouseFlags(UINT keyFlags);

    // mode 0 persistent, 1 temporary; an empty temporary text shows the
    // persistent one again. Redraws.
    void SetHudMessage(const CString& text, int mode);
    CString GetHudMessage() const { return m_hudMessage; }
    // Empties the text and geometry of "hud" (the north arrow and the scale
    // bar stay in their subsegments) and redraws.
    void ClearHud();
    // After an instrument is connected: "orientation" shown for the
    // total-station kinds (2, 3, 256), hidden otherwise (GNSS also clears the
    // persistent message); the tracked target is cleared.
    void OnInstrumentConnected();
    // The graphics layer's error reports: the map shows and logs nothing.
    static void ErrorHandler(const nvgraphics::Error& error);

    // The scale bar for the current camera: a round length (model units)
    // about a quarter of the window wide.
    // In plan only: the bar in "hud/scalebar" from the window's right, a
    // round length near 0.35 window units (see ScaleBarLength), and its label.
    void ComputeScaleBar();
    // ComputeScaleBar, handing out the label and the pixel x of the bar's
    // middle when asked.
    void DrawScaleBar(CString* label = nullptr, int* x = nullptr);
    // The round bar length for a wanted world length e, and its decimals.
    static double ScaleBarLength(double e, int* decimals);
    // Text drawn over the finished frame, blue, transparent, in the HUD
    // font: the message lines from the top left; the scale label centred on
    // x (pixels) above the bottom, kept inside the window; the memory
    // status at the bottom left.
    void DrawHudText(CDC& dc);
    // The point groups' labels over the drawing: every visible group's with
    // the model's colours, else only the project group's special points.
    void DrawPointLabels(CDC& dc, CSize size);
    void DrawScaleLabel(CDC& dc, const CString& label, int x);
    void DrawMemoryStatus(CDC& dc);
    int GetScaleLabelX() const { return m_scaleLabelX; }
    CString GetScaleLabel() const { return m_scaleLabel; }
    double GetScaleLength() const { return m_scaleLength; }

    // ---- Camera operations on the scene camera (model coordinates).
    // Puts the camera target on the point (job coordinates), the position
    // straight above it at 5 field widths; mark 1: the point also gets the
    // current-point marker (marker class 0).
    void CenterOnPoint(const Pnt& point, int mark);
    void CenterOnCgPoint(CgPoint* point, int mark);
    // Frames two points in the rotated plan, the field grown by margin
    // (a factor); points closer than 0.01 are centred on instead.
    void ZoomToPoints(const Pnt& a, const Pnt& b, double margin);
    // Target at the rectangle's middle, camera by volume grown by each
    // axis' extent times margin; stretched 1: "stretched" projection. Works
    // on segment (0: the scene); no redraw.
    void SetViewExtents(double xmin, double xmax, double ymin, double ymax, nvgraphics::Key segment, double margin,
                        int stretched);
    // The 3D bar's view from the instrument at p3 towards p1 and p2 (job
    // coordinates), h high.
    void SetPerspectiveView(const Pnt& p1, const Pnt& p2, const Pnt& p3, double height);
    void QueryCamera(float* px, float* py, float* pz, float* tx, float* ty, float* tz, float* w, float* h) const
    {
        GetCamera(px, py, pz, tx, ty, tz, w, h);
    }
    void ApplyCamera(float px, float py, float pz, float tx, float ty, float tz, float w, float h)
    {
        SetCamera(px, py, pz, tx, ty, tz, w, h);
    }
    // The field and the target in job coordinates (the model's origin added).
    void GetFieldAndTarget(float* width, float* height, float* target) const;
    // A vertical grid of 10 x 10 cells standing on a-b, h high, into the
    // open segment, unless a and b coincide.
    void ShowVerticalGrid(const double* a, const double* b, double height);
    nvgraphics::Key InsertVerticalGrid(const float* a, const float* b, float height);
    nvgraphics::Key GetVerticalGridKey() const { return m_gridKey; }
    const float* GetGridPlane() const { return m_gridPlane; }

    // Camera: position x, y, z; target x, y, z; field width, height. The up
    // direction and the projection are not part of it.
    void GetCamera(float* px, float* py, float* pz, float* tx, float* ty, float* tz, float* w, float* h) const;
    void SetCamera(float px, float py, float pz, float tx, float ty, float tz, float w, float h);
    const NDCCamera& Camera() const
    {
        LoadCamera();
        return m_camera;
    }
    void SetProjection(int mode);
    int GetProjection() const { return m_camera.projection; }
    // 1: a zoom to a box moves the camera there in a few drawn steps
    // (set on the desktop build).
    int GetSmoothTransition() const { return m_smoothTransition; }
    void SetSmoothTransition(int on) { m_smoothTransition = on; }

    // 1 free, 2 top (plan), 3 bottom, 4 front, 5 back, 6 and 7 sides, 8
    // isometric; other than 1 the camera is fitted to the scene first.
    void SetStandardView(int type);
    int GetViewMode() const { return m_viewMode; }
    // Frames the scene's geometry; the camera stays for an empty scene.
    // centre: receives the framed middle (model coordinates) when given.
    void FitScene(double* centre = nullptr);
    // Fits the camera to the box of a segment's geometry (and below it).
    void ZoomToItem(nvgraphics::Key key);

    // Plan rotation: the rotation (degrees) less the application's
    // coordinate orientation points up; the north arrow is drawn again with
    // the label (null: the stored one, else by the rotation: "N", "E", "S",
    // "W" at the quarters, otherwise the degrees). A given label is stored,
    // an empty one is not.
    void SetMapRotation(double rotation, const CString* label = nullptr);
    // SetMapRotation with the stored rotation and no label.
    void RefreshNorthArrow();
    // The north arrow in "hud/northarrow": the image turned by nothing (the
    // plan turns under it) in the top right corner and the label to its
    // left; a label "N" or none draws the image alone.
    void DrawNorthArrow(double rotation, const CString* label);
    CString GetNorthArrowLabel() const { return m_northLabel; }
    double GetMapRotation() const { return m_mapRotation; }

    // Camera steps of the arrow keys and the frame's mouse, each followed by
    // a redraw (NDCViewSteps.cpp). Pan: tenths of the field (the target goes
    // to elevation 0, the camera keeps its height above it); zoom: in by
    // 1.25 for a direction above 0, else out by 0.75; orbit: 5 degrees a
    // step about the target.
    void PanSteps(int stepsX, int stepsY, nvgraphics::Key segment = nvgraphics::kNoKey);
    void ZoomStep(int direction, nvgraphics::Key segment = nvgraphics::kNoKey);
    // The same zoom step about a pixel of the map window (the wheel's
    // pointer): the place under it stays under it. About the middle when the
    // pixel lies outside the window.
    void ZoomStepAbout(int direction, CPoint pixel);
    void OrbitSteps(int stepsHorizontal, int stepsVertical);
    // Puts the plan position (job units) in the middle of the view.
    void CenterOn(double east, double north);
    // own 1: the model shows its elements' own colours; 0 (with apply 1):
    // one locked colour. Remembered for the drawing.
    void ShowModelColours(int own, int apply);
    int GetModelColours() const { return m_modelColours; }
    // A new tracked position from an instrument (job units, job units a
    // second, azimuth in degrees); the target is drawn again when it moved
    // by more than 0.001 or was not shown.
    void UpdateTrackedPosition(double north, double east, double elevation, double speed, double heading);

    // The tracked target: its last position (model coordinates).
    void SetTrackedTarget(double x, double y, double z);
    // Draws the tracked target again at its last position; data null: no
    // new position.
    void DrawTarget(int show, const void* data);
    // The tracked target (job coordinates) in "workarea/target": a marker, a
    // line to the station and the arrow, 15 pixels a unit. refresh 1: from
    // the stored values, only while shown. A slow target that moved less
    // than 1 % of the smaller field dimension is not rebuilt. True when it
    // was drawn.
    bool DrawTarget(int refresh, double north, double east, double elevation, double speed, double heading);
    // Hides and empties the target; whether it was shown.
    int ClearTargetArrow();
    // The next tracked position redraws whatever it moved.
    void ForceTrackedRedraw() { m_forceTrackedRedraw = 1; }
    // Clears the target and builds the work area's segments again.
    void ResetTarget();
    int IsTargetShown() const { return m_targetShown; }
    // The target's last position (model coordinates).
    void GetTrackedTarget(double& x, double& y, double& z) const
    {
        x = m_target[0];
        y = m_target[1];
        z = m_target[2];
    }

    nvgraphics::GraphicsDatabase* GetModel() const { return m_model; }
    nvgraphics::Key GetSceneKey() const { return m_sceneKey; }
    // The segment the station-setup orientation is drawn in.
    nvgraphics::Key GetOrientationKey() const { return m_orientationKey; }
    // The window it draws in; null once that window is gone.
    CWnd* GetWindow() const;
    // Window pixel of a model point (orthographic or perspective); false when
    // it lies behind the camera.
    bool ProjectToWindow(const nvgraphics::Point3& p, CPoint& out) const;
    // ProjectToWindow as one affine map from model coordinates onto the
    // window's pixels (not rounded); false for a perspective camera.
    bool WindowMapOf(nvgraphics::WindowMap& map) const;
    // Model plan point under a window pixel (orthographic reading).
    nvgraphics::Point3 WindowToModel(CPoint pixel) const;
    // The job object (user data 0 of the geometry's segment or the nearest
    // segment above it that has one) of the geometry nearest to the pixel
    // within aperture pixels; null when none.
    void* PickObject(CPoint pixel, int aperture) const;
    // The geometry item the last successful PickObject found (what a DXF
    // layer turns into a point or a figure); 0 before the first pick.
    nvgraphics::Key GetLastPickedKey() const { return m_lastPickedKey; }
    void SetLastPickedKey(nvgraphics::Key key) { m_lastPickedKey = key; }
    // The job objects with geometry inside the window rectangle, each once.
    std::vector<void*> ObjectsInRect(const CRect& rect) const;
    // ---- The view's selection set: what the selection operators picked,
    // in the order it was found (graphics item, its segment).
    const std::vector<nvgraphics::Selected>& GetSelection() const { return m_selection; }
    void SetSelection(std::vector<nvgraphics::Selected> items) { m_selection = std::move(items); }
    // Adds the item unless it is selected already; false then.
    bool AddToSelection(const nvgraphics::Selected& item);
    bool IsSelected(nvgraphics::Key key) const;
    // Empties the selection set.
    void ClearSelection() { m_selection.clear(); }
    // Empties the selection set and tells the listeners that nothing is
    // selected any more.
    void EmitDeSelectAllMessage();
    int GetDeSelectAllCount() const { return m_deselectAllCount; }
    // How selected items are shown: colour (0..1 each), line weight and
    // marker size.
    void SetSelectionHighlight(float red, float green, float blue, float weight, float markerSize);
    void GetSelectionHighlight(float rgb[3], float* weight, float* markerSize) const;
    // The job object picked in a selection (Object*, or a new point the
    // caller owns for a DXF marker; see LookUpSelection in NDCViewPick.cpp);
    // tap: where the tap was, screen pixels, or null. With several points
    // under the tap and a tap position, the surveyor chooses from a menu.
    void* LookUpSelection(const std::vector<nvgraphics::Selected>& selection, const CPoint* tap);
    // The points LookUpSelection made from DXF markers and did not hand
    // out are freed when the next look-up starts; this frees them now.
    void ReleaseTemporaryPoints();
    // The lines of the last choice menu LookUpSelection showed.
    const std::vector<CString>& GetLastPickMenu() const { return m_pickMenu; }
    // The scene segment's selectability of the model for a pick mode.
    // Selection in window units around (x, y) of the scene, at most as many
    // items as the view's related-selection limit allows.
    std::vector<nvgraphics::Selected> SelectAtWindowPoint(double x, double y, double aperture);
    std::vector<nvgraphics::Selected> SelectInWindowBox(double xmin, double xmax, double ymin, double ymax);
    // A window point (-1..1) to model coordinates on the target plane.
    nvgraphics::Point3 WindowUnitsToModel(double x, double y) const;
    // The view is no longer a standard view (mode 1 after an orbit); redraw
    // 0 keeps the picture as it is.
    void SetViewMode(int mode, bool redraw);
    // A camera operator moved the camera; final true once the operation is
    // complete (the plan scale bar is worked out again then).
    void CameraPositionChanged(bool final, bool emit);
    int GetCameraChangeCount() const { return m_cameraChanges; }
    // The view segment's heuristics (window0).
    nvgraphics::Key GetViewKey() const { return m_viewKey; }

    // Window client size in pixels; 1 x 1 without a window.
    CSize GetWindowSize() const;

    // Set by CKestrovaView; read by the view's own drawing.
    int ActiveOperatorCode = 0;

    // Draws the map into any device context of the given size (an image
    // surface for pictures and measurements) as UpdateDisplay draws it into
    // the window; the view measures by that surface from then on (see
    // SetSurfaceSize).
    void RenderTo(CDC& dc, CSize size);
    // Draws one segment through its own camera (a preview control's driver
    // segment) into a device context of that size over the background.
    void RenderSegment(CDC& dc, CSize size, nvgraphics::Key segment, COLORREF background);
    // The size the view measures by instead of its window's (an image
    // surface); 0 x 0: the window's again.
    void SetSurfaceSize(CSize size) { m_renderSize = size; }

private:
    struct Projector;
    struct DrawScratch;
    // fast: a camera drag is running; only the graphics and the tracked
    // target are drawn again, then the overlay text.
    // area: only that part of the window (pixels) is drawn again.
    void Draw(CDC& dc, int withScaleBar, bool fast = false, const CRect* area = nullptr);
    // A camera operator is dragging.
    bool IsDragging() const;
    // area: the part of the window drawn (pixels); null: all of it.
    void DrawSegmentTree(CDC& dc, const Projector& project, nvgraphics::Key top, COLORREF background,
                         COLORREF foreground, const CRect* area = nullptr) const;
    double AspectRatio() const;
    // The scene camera into m_camera, and back.
    void LoadCamera() const;
    void StoreCamera();
    // Empties nothing: makes "orientation" and "target" under "workarea".
    void BuildWorkareaSegments();
    // Defines the named draw callbacks of the map with the graphics layer.
    static void RegisterDrawCallbacks();

    nvgraphics::GraphicsDatabase* m_model;
    CString m_alias;
    CString m_driver;
    HWND m_hwnd;
    mutable NDCCamera m_camera;
    // Buffers the redraw fills anew each time, kept so that it allocates
    // nothing per item or per redraw.
    mutable std::shared_ptr<DrawScratch> m_drawScratch;
    int m_viewMode = 0;
    int m_handedness = 1;  // right-handed
    std::unique_ptr<HBaseOperator> m_operator;
    CString m_hudMessage, m_persistentHud;
    CString m_northLabel;
    // The north arrow as last placed: its text and the window size its
    // place was worked out for (placed again when the window changes).
    CString m_northText;
    CSize m_northArrowSize{0, 0};
    double m_mapRotation = 0.0;
    CString m_scaleLabel;
    double m_scaleLength = 0.0;  // model units
    int m_scalePixels = 0;
    int m_scaleLabelX = 0;
    int m_smoothTransition = 0;
    int m_targetShown = 0;
    int m_modelColours = 1;
    int m_markersSelectable = 1;
    int m_linesSelectable = 1;
    nvgraphics::Key m_modelKey = nvgraphics::kNoKey;
    nvgraphics::Key m_viewKey = nvgraphics::kNoKey;
    nvgraphics::Key m_sectionKey = nvgraphics::kNoKey;
    nvgraphics::Key m_gridKey = nvgraphics::kNoKey;
    float m_gridStart[3] = {0, 0, 0}, m_gridEnd[3] = {0, 0, 0};
    float m_gridPlane[4] = {0, 0, 0, 0};
    double m_target[3] = {0, 0, 0};  // model coordinates
    double m_track[5] = {0, 0, 0, 0, 0};  // north, east, elevation, speed, heading
    double m_lastDrawn[4] = {0, 0, 0, 0};
    double m_lastTracked[3] = {0, 0, 0};
    int m_forceTrackedRedraw = 0;
    nvgraphics::Key m_sceneKey = nvgraphics::kNoKey;
    nvgraphics::Key m_workareaKey = nvgraphics::kNoKey;
    nvgraphics::Key m_targetKey = nvgraphics::kNoKey;
    nvgraphics::Key m_orientationKey = nvgraphics::kNoKey;
    nvgraphics::Key m_hudKey = nvgraphics::kNoKey;
    nvgraphics::Key m_windowSpaceKey = nvgraphics::kNoKey;
    mutable nvgraphics::Key m_lastPickedKey = nvgraphics::kNoKey;
    HANDLE m_updateMutex = nullptr;
    int m_redrawCount = 0;
    CSize m_renderSize{0, 0};  // an image surface's size; 0 x 0: the window's
    // The camera and size of the last whole redraw: a redraw of a part is
    // true to the rest only while they hold.
    bool m_drawnWhole = false;
    NDCCamera m_drawnCamera;
    CSize m_drawnSize{0, 0};
    std::vector<nvgraphics::Selected> m_selection;
    int m_deselectAllCount = 0;
    float m_highlight[5] = {0, 0, 1, 2.0f, 0.5f};
    int m_cameraChanges = 0;
    std::vector<class CgPointKV*> m_temporaryPoints;
    std::vector<CString> m_pickMenu;
};

// The two barb points of an arrow head at head pointing away from tail
// (window pixels).
void ArrowHeadPoints(CPoint head, CPoint tail, CPoint out[2]);
