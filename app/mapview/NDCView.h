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
#include "nvgraphics/GraphicsDatabase.h"

class CWnd;
class CDC;

// The map camera in model coordinates (metres of the job, relative to the
// model's origin).
struct NDCCamera {
    float position[3] = {0, 0, 1000};
    float target[3] = {0, 0, 0};
    float up[3] = {0, 1, 0};
    float width = 100, height = 100;  // the field at the target
    int projection = 2;               // 1 perspective, 2 orthographic
};

class NDCView {
public:
    // Operator kinds the view's own drawing reads.
    enum { KindDefault = 0, KindMagnify = 1, KindBox = 2, KindPan = 6, KindOrbit = 12 };
    enum { ProjectionPerspective = 1, ProjectionOrthographic = 2 };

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
    // Redraws done since construction (skipped ones not counted).
    int GetRedrawCount() const { return m_redrawCount; }

    // The operator that gets the mouse; null for none. The view owns it.
    HBaseOperator* GetOperator() const { return m_operator.get(); }
    // Deletes the current operator and installs op (null: none).
    void ReplaceOperator(HBaseOperator* op);
    int GetOperatorKind() const { return ActiveOperatorCode; }
    void SetOperatorKind(int kind) { ActiveOperatorCode = kind; }
    // Window key flags (MK_*) to event flags.
    static UINT MapMouseFlags(UINT keyFlags);

    // mode 0 persistent, 1 temporary; an empty temporary text shows the
    // persistent one again.
    void SetHudMessage(const CString& text, int mode);
    CString GetHudMessage() const { return m_hudMessage; }

    // The scale bar for the current camera: a round length (model units)
    // about a quarter of the window wide.
    void ComputeScaleBar();
    void DrawScaleBar();
    CString GetScaleLabel() const { return m_scaleLabel; }
    double GetScaleLength() const { return m_scaleLength; }

    // Camera: position x, y, z; target x, y, z; field width, height. The up
    // direction and the projection are not part of it.
    void GetCamera(float* px, float* py, float* pz, float* tx, float* ty, float* tz, float* w, float* h) const;
    void SetCamera(float px, float py, float pz, float tx, float ty, float tz, float w, float h);
    const NDCCamera& Camera() const { return m_camera; }
    void SetProjection(int mode);
    int GetProjection() const { return m_camera.projection; }

    // 1 free, 2 top (plan), 3 bottom, 4 front, 5 back, 6 and 7 sides, 8
    // isometric; other than 1 the camera is fitted to the scene first.
    void SetStandardView(int type);
    int GetViewMode() const { return m_viewMode; }
    // Frames the scene's geometry; the camera stays for an empty scene.
    void FitScene();
    // Fits the camera to the box of a segment's geometry (and below it).
    void ZoomToItem(nvgraphics::Key key);

    // Plan rotation: azimuth (degrees) plus the application's coordinate
    // orientation points up.
    void SetMapRotation(double azimuth);
    void RefreshMapRotation();
    double GetMapRotation() const { return m_mapRotation; }

    // Camera steps of the arrow keys and the frame's mouse, each followed by
    // a redraw (NDCViewSteps.cpp). Pan: tenths of the field (the target goes
    // to elevation 0, the camera keeps its height above it); zoom: in by
    // 1.25 for a direction above 0, else out by 0.75; orbit: 5 degrees a
    // step about the target.
    void PanSteps(int stepsX, int stepsY);
    void ZoomStep(int direction);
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
    // Clears the target arrow.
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
    // Model plan point under a window pixel (orthographic reading).
    nvgraphics::Point3 WindowToModel(CPoint pixel) const;
    // The job object (user data 0 of the geometry's segment or the nearest
    // segment above it that has one) of the geometry nearest to the pixel
    // within aperture pixels; null when none.
    void* PickObject(CPoint pixel, int aperture) const;
    // The job objects with geometry inside the window rectangle, each once.
    std::vector<void*> ObjectsInRect(const CRect& rect) const;
    // Window client size in pixels; 1 x 1 without a window.
    CSize GetWindowSize() const;

    // Set by CKestrovaView; read by the view's own drawing.
    int ActiveOperatorCode = 0;

private:
    void Draw(CDC& dc, int withScaleBar);
    double AspectRatio() const;

    nvgraphics::GraphicsDatabase* m_model;
    CString m_alias;
    CString m_driver;
    HWND m_hwnd;
    NDCCamera m_camera;
    int m_viewMode = 0;
    int m_handedness = 1;  // right-handed
    std::unique_ptr<HBaseOperator> m_operator;
    CString m_hudMessage, m_persistentHud;
    double m_mapRotation = 0.0;
    CString m_scaleLabel;
    double m_scaleLength = 0.0;  // model units
    int m_scalePixels = 0;
    int m_targetShown = 0;
    int m_modelColours = 1;
    double m_target[3] = {0, 0, 0};
    nvgraphics::Key m_sceneKey = nvgraphics::kNoKey;
    nvgraphics::Key m_workareaKey = nvgraphics::kNoKey;
    nvgraphics::Key m_targetKey = nvgraphics::kNoKey;
    nvgraphics::Key m_orientationKey = nvgraphics::kNoKey;
    nvgraphics::Key m_hudKey = nvgraphics::kNoKey;
    HANDLE m_updateMutex = nullptr;
    int m_redrawCount = 0;
};
