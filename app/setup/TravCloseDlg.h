// Traverse closure: the misclosures of the traverse the definition holds
// against its known closing point, and the compass, angular and vertical
// adjustments, which are written as adjusted-point records to the raw-data
// log and take effect by re-processing it.
#pragma once

#include <vector>

#include "app/mainframe/XGDialog.h"
#include "compute/Pnt.h"
#include "core/CString.h"
#include "ui/CBtn.h"

class CTDSRaw;
class CTravDefineDlg;
class TscStat;

class CTravCloseDlg : public CXGDialog {
    DECLARE_DYNAMIC(CTravCloseDlg)
public:
    enum { IDD = 712 };
    enum : int { IDC_COMPASS = 1996, IDC_VERTICAL = 1998, IDC_ANGULAR = 1997 };
    // Result texts, in the order of their controls.
    enum Text { kLength, kLegs, kLinear, kComponents, kAngular, kVerticalRatio, kHorizontalRatio,
                kVertical, kTextCount };
    static const int kControlIds[kTextCount];

    // Texts of the closure and of the adjustments' refusals.
    enum : unsigned {
        kTitle = 25852,
        kComponentsFormat = 25863,
        kNoDirectionCheck = 25864,
        kNoMisclosure = 25865,
        kNoClosingPoint = 25860,
        kNoLength = 25889,       // compass and vertical adjustment over a zero length
        kTooFewRecords = 25890,  // angular adjustment without a leg to share it
        kNoElevation = 25891,    // vertical adjustment without both elevations
        kBeyondLimit = 25883,    // angular misclosure beyond the limit: spread all the same?
    };
    // The angular misclosure the adjustment spreads without asking (degrees):
    // a few minutes of arc; beyond it a blunder is more likely than the
    // spread of observed angles.
    static constexpr double kDefaultAngularLimit = 5.0 / 60.0;

    // The closure of definition's records against status (null: the
    // application's); neither is owned.
    CTravCloseDlg(CTravDefineDlg* definition, TscStat* status, CWnd* pParent = nullptr);
    ~CTravCloseDlg() override;

    BOOL OnInitDialog() override;
    // Writes the closure notes and closes.
    void OnCancel() override;

    // The closing-point flags, then the closure.
    void Init();
    // Adds the closing records anew, sums the legs, and fills the texts and
    // the misclosures.
    void ComputeClosure();
    // The closure as notes of the raw-data log.
    void WriteClosureNotes(CTDSRaw* raw) const;

    // The adjusted points each adjustment writes, in list order; empty with
    // the refusal's text in GetError when its divisor is 0 (no length, too
    // few records) or there is no closing point.
    std::vector<Pnt> CompassAdjustment();
    std::vector<Pnt> AngularAdjustment();
    std::vector<Pnt> VerticalAdjustment();

    // The commands: ask, write the notes and the adjusted points, re-process
    // the log and close again. 1 when the log was changed.
    int OnCompassAdjust();
    int OnAngularAdjust();
    int OnVerticalAdjust();

    // The limit the angular adjustment asks beyond (degrees), shown in its
    // question.
    void SetAngularLimit(double degrees) { m_angularLimit = degrees; }
    double GetAngularLimit() const { return m_angularLimit; }
    // The angles the traverse observed, over which the angular misclosure
    // is spread: one at each station a leg or the closing sight leaves
    // from, the start's included whether or not it had a backsight point.
    int CountObservedAngles() const;

    const CString& GetText(Text which) const { return m_texts[which]; }
    const CString& GetError() const { return m_error; }
    unsigned GetErrorId() const { return m_errorId; }
    int HasClosingPoint() const { return m_hasClosingPoint; }
    int HasAngularCheck() const { return m_hasAngularCheck; }

    // Results of the last ComputeClosure (job units, degrees).
    double m_linearMisclosure = 0.0;
    double m_misclosureAzimuth = 0.0;
    double m_northDifference = 0.0;  // computed - known
    double m_eastDifference = 0.0;
    double m_angularMisclosure = 0.0;
    double m_verticalMisclosure = 0.0;  // known - computed

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    afx_msg void OnCompass();
    afx_msg void OnAngular();
    afx_msg void OnVertical();
    DECLARE_MESSAGE_MAP()

private:
    void ShowResults();
    bool Refuse(unsigned id);
    int RunAdjustment(const CString& question, unsigned note, std::vector<Pnt> (CTravCloseDlg::*adjust)());

    CTravDefineDlg* m_records = nullptr;
    TscStat* m_status = nullptr;
    int m_hasClosingPoint = 1;
    int m_hasAngularCheck = 1;
    Pnt* m_knownPoint = nullptr;
    Pnt* m_computedPoint = nullptr;
    CString m_texts[kTextCount];
    CBtn m_compassButton, m_verticalButton, m_angularButton;
    CString m_error;
    unsigned m_errorId = 0;
    double m_angularLimit = kDefaultAngularLimit;
};
