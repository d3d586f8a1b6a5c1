// Localisation by parameters: the nine parameters that carry grid
// coordinates onto the project's local control (a similarity about an
// origin in plan, a constant and an inclined plane in height), the control
// pairs they are fitted from, and the dialog that shows, edits and applies
// them.
#pragma once

#include <list>
#include <memory>

#include "app/coordsys/CtrlPnt.h"
#include "app/mainframe/XGDialog.h"
#include "compute/StatusRecords.h"
#include "core/CString.h"
#include "kits/CGridCtrl.h"
#include "ui/CBtn.h"

class CGPSPosition;

class CLTParamDlg : public CXGDialog {
    DECLARE_DYNAMIC(CLTParamDlg)
public:
    enum { IDD = 676 };
    enum : int { IDC_SCALE_GNSS = 1808, IDC_APPLY = 2577, IDC_PAIRS = 1184, IDC_GRID = 1150 };
    // The grid's rows, one per parameter.
    enum Row : int {
        RowOriginNorth,
        RowOriginEast,
        RowShiftNorth,
        RowShiftEast,
        RowRotation,
        RowScale,
        RowHeightShift,
        RowSlopeNorth,
        RowSlopeEast,
        RowCount
    };

    using PairList = std::list<std::unique_ptr<CtrlPnt>>;

    // The parameters are bound at once to the current status record (or,
    // without an application, to the dialog's own record), so that
    // TransformPoint never runs without them.
    explicit CLTParamDlg(CWnd* parent = nullptr);
    ~CLTParamDlg() override;

    // Carries east, north, elevation (project length units) through the
    // parameters. With all three outputs given the inputs are left alone;
    // otherwise the results overwrite the inputs. An unset elevation stays
    // unset.
    void TransformPoint(double* east, double* north, double* elevation, double* outEast = nullptr,
                        double* outNorth = nullptr, double* outElevation = nullptr) const;
    // 1 when any parameter differs from its identity value.
    int HasParameters() const;
    // Before the dialog is shown: the residuals follow the current pairs.
    void PrepareShow() { UpdateResiduals(); }
    // Pairs cleared, parameters bound to the current status record and set
    // to their identity values; the changed flag is kept.
    void ResetParameters();
    void ClearPairs();
    // Every pair of the control point name gets the use mode; none: a new
    // pair is appended.
    void SetPairUse(const CString& name, int useMode);
    // Every pair of the name gets the observed grid position; none: a new
    // pair with use mode 4 is appended.
    void SetPairReference(const CString& name, double north, double east, double elevation);
    // Control points refreshed from the point store, validity and residuals
    // of every pair.
    void UpdateResiduals();
    // The stored point nearest to target in plan (not target's own), empty
    // when farther than maximum (project length units).
    Pnt& FindNearestPoint(Pnt& result, const Pnt& target, double maximum) const;
    // The plan scale from a GNSS position (degrees, metres): elevation factor
    // times the inverse grid scale factor. The note for the raw data; when
    // either factor cannot be had the scale is kept and the note says so.
    CString ScaleFromPosition(double latitude, double longitude, double height);
    CString ScaleFromPosition(CGPSPosition& service, double latitude, double longitude, double height);
    // Fits the parameters to the valid pairs by least squares: horizontal 0
    // similarity, 1 rigid (scale 1); vertical 0 inclined plane (three pairs
    // or more), 1 constant. 1 done; 0 when no fit can be made (no pair takes
    // part, or the observed or the control positions of the horizontal
    // pairs coincide, or no turn carries one set onto the other), with the
    // reason in GetFitError: every parameter is then kept.
    int ComputeParameters(int horizontalMethod, int verticalMethod);

    // The reason the last ComputeParameters gave 0, empty after a fit.
    CString GetFitError() const { return m_fitError; }
    // What the surveyor should know of a fit that was made all the same
    // (an inclined plane asked of pairs on one line got a constant shift).
    CString GetFitNotice() const { return m_fitNotice; }

    // --- The dialog ---

    // After a modeless show: bound to the current status record, the scale
    // button enabled only with a receiver, the grid refreshed.
    void ShowParameters();
    // The text of a parameter as the grid shows it.
    CString FormatParameter(int row) const;
    // A cell edit of that row: 1 taken (the changed flag set); 0 refused and
    // the value kept (no number in the text, or a scale of 0 or less), with
    // the reason in error when given.
    int SetParameterText(int row, const CString& text, CString* error = nullptr);
    // Scale from the receiver's current position: 1 taken; 0 without a
    // usable position (the parameters untouched).
    int ScaleFromGnss();
    // What closing writes: the pending note, then one HA and one VA record
    // when the parameters changed since they were last written.
    void WriteClosingRecords();
    // Applying without the question: HA and VA when changed, the note, the
    // raw data processed again through the parameters, the station setup
    // cleared.
    void ApplyToProject();
    CGridCtrl& GetGrid() { return m_grid; }

    BOOL OnInitDialog() override;
    void OnOK() override;
    void OnCancel() override;

    CalibStat* GetParameters() const { return m_params; }
    PairList& GetPairs() { return m_pairs; }
    int GetChanged() const { return m_changed; }
    void SetChanged(int changed) { m_changed = changed; }
    CString GetPendingNote() const { return m_pendingNote; }

protected:
    afx_msg void OnPaint();
    afx_msg void OnScaleFromGnss();
    afx_msg void OnPairs();
    afx_msg void OnApply();
    afx_msg void OnGridEndEdit(NMHDR* pNMHDR, LRESULT* pResult);
    DECLARE_MESSAGE_MAP()

    // The stored control point of name from the project's point store:
    // true and point filled when found.
    virtual bool FindControlPoint(const CString& name, Pnt& point) const;

private:
    // The status record's parameters, or the dialog's own.
    CalibStat* CurrentParameters();

    void RefreshGrid();
    // The field of a grid row.
    double* Field(int row) const;

    CBtn m_btnScale, m_btnApply, m_btnPairs;
    CGridCtrl m_grid;
    PairList m_pairs;
    CString m_fitError;
    CString m_fitNotice;
    CalibStat* m_params = nullptr;
    CalibStat m_ownParams;
    int m_changed = 0;
    CString m_pendingNote;
};
