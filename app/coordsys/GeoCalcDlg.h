// The coordinate calculator: one point converted between any two coordinate
// systems of the dictionaries (each with its own geoid for the height),
// through the conversion service, and the dialog that picks the systems.
#pragma once

#include "app/core/SurveyUtility.h"
#include "app/mainframe/XGDialog.h"
#include "compute/Pnt.h"
#include "core/CString.h"
#include "ui/CBtn.h"
#include "ui/CEditEx.h"

class CGPSPosition;

class CGeoCalcDlg : public CXGDialog {
    DECLARE_DYNAMIC(CGeoCalcDlg)
public:
    enum { IDD = 2700, IDD_LANDSCAPE = 2740 };
    enum : int {
        IDC_FIRST1 = 772,
        IDC_SECOND1 = 746,
        IDC_HEIGHT1 = 744,
        IDC_FIRST2 = 2794,
        IDC_SECOND2 = 2796,
        IDC_HEIGHT2 = 752,
        IDC_TO_SECOND = 1151,
        IDC_TO_FIRST = 1157,
        IDC_INFO1 = 1158,
        IDC_INFO2 = 1159,
        IDC_SYSTEM1 = 3006,
        IDC_SYSTEM2 = 3007,
    };

    explicit CGeoCalcDlg(CWnd* parent = nullptr);
    ~CGeoCalcDlg() override;

    // Side 1 or 2: latitude and longitude in decimal degrees, or northing
    // and easting in the side's system's own unit (GridUnit), and the height
    // in job units.
    void SetValues(int side, double first, double second, double height);
    void GetValues(int side, double* first, double* second, double* height) const;
    CString GetSystem(int side) const { return side == 1 ? m_system1 : m_system2; }
    CString GetGeoid(int side) const { return side == 1 ? m_geoid1 : m_geoid2; }
    int IsGeographic(int side) const { return side == 1 ? m_geographic1 : m_geographic2; }
    // The length code a grid side's northing and easting are in: its
    // system's own (metre, international or US survey foot).
    int GridUnit(int side) const { return side == 1 ? m_gridUnit1 : m_gridUnit2; }
    // Converts side 1 to side 2 (direction 1) or back (0): the service's
    // result, or 0 when the source side is incomplete.
    int Convert(int direction);
    // The text the information button shows for a side.
    CString InformationText(int side);
    // Shows the system selection; 1 when new systems were chosen.
    int SelectSystems();

    BOOL OnInitDialog() override;
    void OnOK() override;
    void OnCancel() override;

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    afx_msg void OnToSecond();
    afx_msg void OnToFirst();
    afx_msg void OnInfo1();
    afx_msg void OnInfo2();
    afx_msg void OnKillFocusField(UINT id);
    DECLARE_MESSAGE_MAP()

private:
    CGPSPosition* Service() const;
    void Refresh();
    // Reads the entry of field id into the value it stands for; false when
    // the entry was refused (the value held stays).
    bool ReadField(int id);
    // Reads the field being typed and any still holding a refused entry;
    // false when one is refused.
    bool ReadEntries();
    void LoadSystems();
    void ShowInformation(int side);

    CEditEx m_edit[6];
    CBtn m_btnToSecond, m_btnToFirst, m_btnInfo1, m_btnInfo2;
    CString m_text1[3], m_text2[3];
    // The texts last written into the six fields: left as they are, they
    // stand for the values held, which carry more decimals than they show.
    CString m_written[6];
    CString m_label[6];
    CString m_systemText1, m_systemText2;
    double m_value1[3] = {UNSET_VALUE, UNSET_VALUE, UNSET_VALUE};
    double m_value2[3] = {UNSET_VALUE, UNSET_VALUE, UNSET_VALUE};
    int m_geographic1 = 0, m_geographic2 = 0;
    int m_gridUnit1 = UNIT_METRE, m_gridUnit2 = UNIT_METRE;
    CString m_system1, m_system2, m_geoid1, m_geoid2;
};

// The calculator's choice of the two systems and geoids.
class CGeoCalcSelectDlg : public CXGDialog {
    DECLARE_DYNAMIC(CGeoCalcSelectDlg)
public:
    enum { IDD = 3006, IDD_LANDSCAPE = 3005 };
    enum : int {
        IDC_GROUP1 = 2788,
        IDC_GROUP2 = 2789,
        IDC_SYSTEMS1 = 2787,
        IDC_SYSTEMS2 = 2790,
        IDC_GEOIDS1 = 2791,
        IDC_GEOIDS2 = 2792,
        IDC_DESCRIPTION1 = 772,
        IDC_DESCRIPTION2 = 773,
        IDC_FIND1 = 2780,
        IDC_FIND2 = 2781,
    };

    explicit CGeoCalcSelectDlg(CWnd* parent = nullptr);
    ~CGeoCalcSelectDlg() override;

    void SetNames(const CString& system1, const CString& geoid1, const CString& system2, const CString& geoid2);
    void GetNames(CString& system1, CString& geoid1, CString& system2, CString& geoid2) const;

    BOOL OnInitDialog() override;

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    afx_msg void OnGroup1();
    afx_msg void OnGroup2();
    // What is typed in a side's find field lists the systems of every group
    // that match it, as the predefined picker does; an empty field lists the
    // side's group again.
    afx_msg void OnFind1();
    afx_msg void OnFind2();
    afx_msg void OnSystem1();
    afx_msg void OnSystem2();
    afx_msg void OnGeoid1();
    afx_msg void OnGeoid2();
    DECLARE_MESSAGE_MAP()

private:
    void FillSystems(int side);
    void Describe(int side);
    void FindSystems(int side);
    // The side's group list with the group of its key chosen.
    void FillGroups(int side);

    CEditEx m_find[2];
    int m_settingFind = 0;
    CString m_system1, m_system2, m_group1, m_group2, m_geoid1, m_geoid2;
};
