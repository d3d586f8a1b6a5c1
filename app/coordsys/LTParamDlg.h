// Localisation by parameters: the nine parameters that carry grid
// coordinates onto the project's local control (a similarity about an
// origin in plan, a constant and an inclined plane in height), the control
// pairs they are fitted from, and the dialog that shows them.
#pragma once

#include <list>
#include <memory>

#include "app/coordsys/CtrlPnt.h"
#include "compute/StatusRecords.h"
#include "core/CString.h"
#include "framework/CDialog.h"

class CGPSPosition;

class CLTParamDlg : public CDialog {
public:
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
    // Fits the parameters to the valid pairs: horizontal 0 similarity, 1
    // rigid; vertical 0 inclined plane (three pairs or more), 1 constant.
    // 1 done; 0 when the plan fit's normal matrix cannot be inverted (the
    // pairs' positions coincide): every parameter is then kept.
    int ComputeParameters(int horizontalMethod, int verticalMethod);

    CalibStat* GetParameters() const { return m_params; }
    PairList& GetPairs() { return m_pairs; }
    int GetChanged() const { return m_changed; }
    void SetChanged(int changed) { m_changed = changed; }
    CString GetPendingNote() const { return m_pendingNote; }

protected:
    // The stored control point of name from the project's point store:
    // true and point filled when found.
    virtual bool FindControlPoint(const CString& name, Pnt& point) const;

private:
    // The status record's parameters, or the dialog's own.
    CalibStat* CurrentParameters();

    PairList m_pairs;
    CalibStat* m_params = nullptr;
    CalibStat m_ownParams;
    int m_changed = 0;
    CString m_pendingNote;
};
