// The store and edit point dialog: the one dialog through which every tool
// stores a new point or edits a stored one (identifier, description, three
// coordinates, target or antenna height, note, attributes and linework).
#pragma once

#include <vector>

#include "app/mainframe/XGDialog.h"
#include "compute/Pnt.h"
#include "core/CString.h"
#include "ui/CBtn.h"
#include "ui/CEditEx.h"

class CgPoint;
class G2DataStatistics;
class Shot;

// Option bits of CDlgEditPnts::EditPoint.
enum : unsigned {
    EDITPNT_ROLE_MEASURED = 0x1,    // a new point's role 1
    EDITPNT_ROLE_CALCULATED = 0x2,  // 4
    EDITPNT_ROLE_ENTERED = 0x4,     // 6
    EDITPNT_ROLE_STAKED = 0x8,      // 8
    EDITPNT_KEEP_ID = 0x10,         // a new point keeps its identifier and description
    EDITPNT_HIDE_EXTRAS = 0x20,     // no height, attributes, linework, advanced, details
    EDITPNT_COORDS_READONLY = 0x40,
    EDITPNT_VIEW_ONLY = 0x80,
    EDITPNT_HEIGHT_DISABLED = 0x100,
    EDITPNT_NO_NEW_CODE_QUESTION = 0x200,
    EDITPNT_SINGLE_STORE = 0x400,   // with a shot: no traverse button
    EDITPNT_PLAIN_BUTTONS = 0x800,  // with a shot: buttons as without one
    EDITPNT_SNAP = 0x1000,          // offer a stored point within 1 mm first
    EDITPNT_NO_VALIDATE = 0x2000,   // OK only edits the Pnt
    EDITPNT_NO_STORE = 0x4000,      // OK stores nothing, no position needed
    EDITPNT_ID_READONLY = 0x8000,
};

class CDlgEditPnts : public CXGDialog {
    DECLARE_DYNAMIC(CDlgEditPnts)
public:
    enum { IDD_PORTRAIT = 2155, IDD_LANDSCAPE = 2156 };
    enum : int {
        IDC_EP_ID = 1061,
        IDC_EP_DESC = 1062,
        IDC_EP_COORD0 = 1063,  // display fields 0, 1, 2 (2 the elevation)
        IDC_EP_COORD1 = 1064,
        IDC_EP_COORD2 = 1065,
        IDC_EP_HEIGHT = 1066,
        IDC_EP_HEIGHT_LABEL = 1067,
        IDC_EP_LABEL0 = 1068,
        IDC_EP_LABEL1 = 1069,
        IDC_EP_LABEL2 = 1070,
        IDC_EP_CODE_LIST = 1071,
        IDC_EP_PICK_CODE = 1072,
        IDC_EP_NOTE = 1073,
        IDC_EP_ATTRIBUTES = 1074,
        IDC_EP_ARC = 1075,
        IDC_EP_LINE = 1076,
        IDC_EP_SPLINE = 1077,
        IDC_EP_ADVANCED = 2898,
        IDC_EP_DETAILS = 1078,
    };
    // The hiding timer of the code list, milliseconds.
    static constexpr UINT kHideDelay = 250;
    static constexpr UINT_PTR kHideTimer = 4511;

    explicit CDlgEditPnts(CWnd* parent = nullptr);
    ~CDlgEditPnts() override;

    // Shows pnt for storing or editing and runs the dialog (a key of 0 makes
    // a new point). shot: the observation it came from (its target height
    // follows the height field); stats: the GNSS occupation (its heights
    // follow the antenna height). 1 when confirmed (pnt then holds the
    // dialog's point, status 1) or when a nearby stored point was taken
    // (option 0x1000); 2 for a null point or when cancelled.
    virtual int EditPoint(Pnt* pnt, unsigned options, Shot* shot, G2DataStatistics* stats, const CString& title);
    // Repeated entry of keyed-in points until the surveyor cancels; each
    // stored point's store record is written. The number stored.
    int KeyInPoints();

    const Pnt& GetPoint() const { return m_pnt; }
    CgPoint* GetStoredPoint() const { return m_pStoredPoint; }
    // 0 when the surveyor stored with the third button (a traverse shot).
    int GetSideshot() const { return m_bSideshot; }
    int GetStoredCount() const { return m_nStored; }
    int IsNewPoint() const { return m_bNewPoint; }
    int GetRole() const { return m_nRole; }
    int GetDtmAttribute() const { return m_nDtmAttribute; }
    int GetPointGeometry() const { return m_nPointGeometry; }
    int GetSurveyPointType() const { return m_nSurvPntType; }
    unsigned GetZoneNumber() const { return m_nZoneNumber; }

    // The keep-note setting and the remembered note, shared by every point
    // stored in this run.
    static int s_keepNote;
    static CString s_rememberedNote;

    BOOL OnInitDialog() override;
    void OnOK() override;
    void OnCancel() override;
    BOOL PreTranslateMessage(MSG* pMsg) override;
    BOOL DestroyWindow() override;

    // Field states by option bits, role and kind of point.
    void ApplyFieldStates();
    // Writes the point into the fields; rewriteHeight 1 also the height.
    void FillFields(int rewriteHeight);
    void ShowCodeList(int show);

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    afx_msg void OnPaint();
    afx_msg void OnTimer(UINT_PTR nIDEvent);
    afx_msg void OnIdKillFocus();
    afx_msg void OnCoord0KillFocus();
    afx_msg void OnCoord1KillFocus();
    afx_msg void OnCoord2KillFocus();
    afx_msg void OnHeightChange();
    afx_msg void OnHeightKillFocus();
    afx_msg void OnDescChange();
    afx_msg void OnDescKillFocus();
    afx_msg void OnCodeListSelChange();
    afx_msg void OnCodeListSetFocus();
    afx_msg void OnCodeListKillFocus();
    afx_msg void OnPickCode();
    afx_msg void OnNote();
    afx_msg void OnAttributes();
    afx_msg void OnAdvanced();
    afx_msg void OnLinework(UINT id);
    afx_msg void OnDetails();
    afx_msg void OnTraverse();
    DECLARE_MESSAGE_MAP()

private:
    // Steps of OnOK; false keeps the dialog open.
    bool ValidateIdentifier();
    bool AcceptDescription();
    bool StorePoint();
    // 1 when the surveyor took a stored point within 1 mm (option 0x1000).
    int OfferNearbyPoint(Pnt* pnt, const CString& title);
    void CoordKillFocus(int field, int id);
    // The coordinate field's entry into the working point; false when it was
    // refused (nothing taken from it). tell false: an entry refused just
    // before is refused again without a second message.
    bool ReadCoordField(int field, bool tell);
    // The height typed (target height in job units, or the antenna height)
    // into the observation or the active profile, the point's elevation
    // following it; false, with nothing changed, when the text does not
    // read (told in the field when tell is set).
    bool ApplyHeight(bool tell);
    // The shot's target height (job units) or the active profile's antenna
    // height (metres).
    double CurrentHeight() const;
    // That height set, the point's elevation (and the occupation) following.
    void SetHeight(double value);
    void UpdateLineworkButtons();
    void FillCodeList();
    void PlaceCodeList();
    CString MessageTitle() const;
    void Tell(const CString& message) const;
    bool Has(unsigned bit) const { return (m_nOptions & bit) != 0; }

    CStatic m_heightLabel;
    CListBox m_codeList;
    // The controls the shown code list covers, hidden until it goes.
    std::vector<CWnd*> m_hiddenByCodeList;
    CEditEx m_desc, m_coord[3], m_id, m_height;
    CBtn m_btnPickCode, m_btnNote, m_btnAttributes, m_btnArc, m_btnLine, m_btnSpline, m_btnAdvanced,
        m_btnDetails;
    // m_strCoordWritten: what FillFields last put into the coordinate fields.
    // m_strRefused: the entry last refused in each coordinate field.
    CString m_strCoord[3], m_strCoordWritten[3], m_strRefused[3], m_strId, m_strHeight, m_strHeightLabel, m_strDesc, m_strLabel[3];
    int m_nStored = 0;
    int m_bInitialised = 0;
    int m_bNewPoint = 1;
    // The description a stored point opened with: kept unchanged it is no
    // code the surveyor typed, and no new code is offered for it.
    CString m_strStoredDesc;
    Pnt m_pnt;
    CgPoint* m_pStoredPoint = nullptr;
    Shot* m_pShot = nullptr;
    G2DataStatistics* m_pStats = nullptr;
    int m_nHeightShow = 0;
    unsigned m_nOptions = 0;
    CString m_strTitle;
    int m_nDtmAttribute = 1;
    int m_nRole = 0;
    int m_nSurvPntType = 0;
    int m_nPointGeometry = 1;
    unsigned m_nZoneNumber = 0;
    int m_bSideshot = 1;
    int m_bAccepted = 0;  // OnOK got through to closing the dialog
    int m_bOverwrite = 0;
    int m_bComplete = 1;
    int m_bHidePending = 0;
    UINT_PTR m_nTimer = 0;
    // Guards the change handlers against the dialog's own writes.
    int m_bWritingFields = 0;
    int m_bKeepHeightText = 0;
    // The height last left in the field (or the one the dialog opened with).
    double m_heightInForce = 0.0;
    CString m_strIdBefore;
    CString m_strNoteCaption;
};
