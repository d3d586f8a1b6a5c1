// The rotate, translate and scale page: moves a set of stored points as one
// (a rotation about a pivot, a translation, a scaling about a base point, in
// that order), logs every moved point and can undo the last application.
#pragma once

#include <memory>
#include <vector>

#include "app/mainframe/XGDialog.h"
#include "compute/Pnt.h"
#include "core/CString.h"
#include "ui/CBtn.h"
#include "ui/CEditEx.h"

class CPageRotTrans : public CXGDialog {
    DECLARE_DYNAMIC(CPageRotTrans)
public:
    enum { IDD = 155, IDD_LANDSCAPE = 2142 };
    enum : int {
        IDC_BASE_POINT = 991,
        IDC_TO_POINT = 1001,
        IDC_FROM_POINT = 1003,
        IDC_PIVOT_POINT = 995,
        IDC_FIRST_AZIMUTH = 2738,
        IDC_SECOND_AZIMUTH = 752,
        IDC_SCALE_FACTOR = 836,
        IDC_ANGLE = 993,
        IDC_OFFSET_0 = 999,
        IDC_OFFSET_1 = 997,
        IDC_OFFSET_2 = 796,
        IDC_DISTANCE = 1005,
        IDC_DIRECTION = 1004,
        IDC_MODE_ROTATE = 1151,
        IDC_MODE_TRANSLATE = 1157,
        IDC_MODE_SCALE = 1158,
        IDC_ANGLE_TYPED = 1195,
        IDC_ANGLE_AZIMUTHS = 1202,
        IDC_UNDO = 2624,
    };
    enum Mode { ModeRotate = 0, ModeTranslate = 1, ModeScale = 2 };

    // nIDTemplate: the landscape or the portrait layout.
    explicit CPageRotTrans(UINT nIDTemplate = IDD, CWnd* parent = nullptr);
    ~CPageRotTrans() override;
    UINT GetTemplateId() const { return m_nTemplate; }

    // The points to move: the names chosen in the point database, or null
    // when opened from the menu (OK then asks for names and ranges). The
    // first call only takes the set; later calls ask whether the values are
    // reset.
    void SetPointList(const std::vector<CString>* points);
    const std::vector<CString>& GetSelectedNames() const { return m_selected; }
    int HasSelection() const { return m_hasSelection; }

    // The moves of one application as the page holds them; usable without a
    // window. Angles and azimuths in degrees (clockwise positive), lengths
    // in job units.
    void SetPivot(const CString& name);
    void SetFromTo(const CString& from, const CString& to);
    void SetScaleBase(const CString& name);
    void SetAngle(double degrees) { m_angle = degrees; }
    void SetAzimuths(double first, double second)
    {
        m_firstAzimuth = first;
        m_secondAzimuth = second;
    }
    void SetAngleInput(int input) { m_angleInput = input ? 1 : 0; }
    void SetOffsets(double east, double north, double elevation)
    {
        m_offsetEast = east;
        m_offsetNorth = north;
        m_offsetElevation = elevation;
    }
    void SetPolar(double direction, double distance)
    {
        m_direction = direction;
        m_distance = distance;
    }
    void SetScaleFactor(double factor) { m_scaleFactor = factor; }
    void SetListText(const CString& list) { m_pointList = list; }
    CString GetListText() const { return m_pointList; }
    int GetMode() const { return m_mode; }
    int GetAngleInput() const { return m_angleInput; }
    double GetAngle() const { return m_angle; }
    double GetScaleFactor() const { return m_scaleFactor; }
    double GetDirection() const { return m_direction; }
    double GetDistance() const { return m_distance; }
    const Pnt& GetPivot() const { return m_pivot; }
    const Pnt& GetFromPoint() const { return m_fromPoint; }
    const Pnt& GetToPoint() const { return m_toPoint; }
    const Pnt& GetScaleBase() const { return m_scaleBase; }
    int GetSetupMoved() const { return m_setupMoved; }
    size_t GetUndoCount() const { return m_undo.size(); }

    // The typed offsets, moved by the polar offset when both the direction
    // and the distance hold values.
    void ComputeExplicitShift();
    // Applies the active moves to the point set and logs them. The number of
    // points handled; -1 when nothing was active. A store that fails stops
    // the application: the points before it stay moved (and can be undone)
    // and the failure is reported.
    int ApplyTransformations();
    // Puts the points of the last application back, after asking.
    void Undo();

    // One point: P keeps its elevation; nothing for a point without a store
    // link or the reference point itself. angle in degrees, clockwise.
    static void RotatePoint(Pnt& p, const Pnt& pivot, double angle);
    // An unset elevation stays unset.
    static void TranslatePoint(Pnt& p, double dE, double dN, double dZ);
    static void ScalePoint(Pnt& p, const Pnt& base, double factor);

    BOOL OnInitDialog() override;
    void OnOK() override;
    void OnCancel() override;

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    afx_msg void OnPaint();
    afx_msg void OnModeRotate();
    afx_msg void OnModeTranslate();
    afx_msg void OnModeScale();
    afx_msg void OnAngleTyped();
    afx_msg void OnAngleAzimuths();
    afx_msg void OnUndo();
    afx_msg void OnKillFocusOffset0();
    afx_msg void OnKillFocusOffset1();
    afx_msg void OnKillFocusOffset2();
    afx_msg void OnKillFocusFrom();
    afx_msg void OnKillFocusTo();
    afx_msg void OnKillFocusPivot();
    afx_msg void OnKillFocusBase();
    afx_msg void OnKillFocusScale();
    afx_msg void OnKillFocusAngle();
    afx_msg void OnKillFocusDirection();
    afx_msg void OnKillFocusFirstAzimuth();
    afx_msg void OnKillFocusSecondAzimuth();
    afx_msg void OnKillFocusDistance();
    DECLARE_MESSAGE_MAP()

private:
    struct Field;
    void UpdateFields();
    void SetMode(int mode);
    void ShowModeControls();
    // Each reads its field's entry into the value it stands for; false when
    // the entry was refused (the value held stays).
    bool ReadPointField(CWnd* field, CString& text, Pnt& point);
    bool ReadField(int id);
    void FieldLeft(int id);
    // Reads the field being typed and any still holding a refused entry;
    // false when one is refused.
    bool ReadEntries();
    // The names of the point set, in the order the passes visit them.
    std::vector<CString> CollectNames() const;
    // One pass over the set; false when a store failed (its name in failed).
    bool RunPass(const std::vector<CString>& names, bool rotate, bool translate, bool scale, double dE, double dN,
                 double dZ, bool writeRaw, int& handled, CString& failed);
    void ResetValues();

    CEditEx m_editBase, m_editTo, m_editFrom, m_editPivot, m_editFirstAzimuth, m_editSecondAzimuth, m_editScale,
        m_editAngle, m_editOffset0, m_editOffset1, m_editOffset2, m_editDistance, m_editDirection;
    CString m_strBase, m_strTo, m_strFrom, m_strPivot, m_strFirstAzimuth, m_strSecondAzimuth, m_strScale, m_strAngle,
        m_strOffset0, m_strOffset1, m_strOffset2, m_strDistance, m_strDirection;
    CBtn m_btnRotate, m_btnTranslate, m_btnScale;

    int m_mode = ModeRotate;
    Pnt m_fromPoint, m_toPoint, m_scaleBase, m_pivot, m_moveVector;
    double m_distance = 0.0;
    double m_direction = 0.0;
    double m_offsetEast = 0.0, m_offsetNorth = 0.0, m_offsetElevation = 0.0;
    double m_angle = 0.0;
    double m_scaleFactor = 1.0;
    double m_firstAzimuth = 0.0, m_secondAzimuth = 0.0;
    double m_shiftEast = 0.0, m_shiftNorth = 0.0, m_shiftElevation = 0.0;
    int m_angleInput = 0;
    std::vector<CString> m_selected;
    int m_hasSelection = 0;
    CString m_pointList;
    int m_setupMoved = 0;
    int m_initialised = 0;
    std::vector<std::unique_ptr<Pnt>> m_undo;
};
