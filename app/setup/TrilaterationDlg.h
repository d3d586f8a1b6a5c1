// Trilateration: new points from two known base points and the horizontal
// distance to each, on the side of the base line the surveyor chooses.
#pragma once

#include <memory>
#include <vector>

#include "app/mainframe/XGDialog.h"
#include "compute/Pnt.h"
#include "kits/CGridCtrl.h"
#include "ui/CBtn.h"
#include "ui/CEditEx.h"

class CgPoint;

// One new point of the list.
struct structObsRec {
    Pnt pnt;
    double distance1 = UNSET_VALUE;  // from the first base point, job units
    double distance2 = UNSET_VALUE;  // from the second base point
    int side = 1;                    // 1 right of the base line (first to second), 0 left
    int stored = 0;
};

// The name, description and side of one new point.
class CTrilaterationAddDlg : public CXGDialog {
    DECLARE_DYNAMIC(CTrilaterationAddDlg)
public:
    enum { IDD = 2804 };
    enum : int { IDC_ID = 1282, IDC_DESCRIPTION = 1158, IDC_LEFT = 1200, IDC_RIGHT = 1207 };

    explicit CTrilaterationAddDlg(CWnd* pParent = nullptr);
    ~CTrilaterationAddDlg() override;

    structObsRec* record = nullptr;  // not owned, set before running

    BOOL OnInitDialog() override;
    void Fill();

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    afx_msg void OnIdChanged();
    afx_msg void OnPickDescription();
    afx_msg void OnLeft();
    afx_msg void OnRight();
    DECLARE_MESSAGE_MAP()

private:
    CEditEx idEntry;
    CBtn descriptionButton;
    CString idText;
};

class CTrilaterationDlg : public CXGDialog {
    DECLARE_DYNAMIC(CTrilaterationDlg)
public:
    enum { IDD = 2803, IDD_ALTERNATE = 2805 };
    enum : int {
        IDC_STORE = 1263,
        IDC_SHOW_MAP = 1157,
        IDC_ADD = 1190,
        IDC_SIDE = 1151,
        IDC_SECOND_BASE = 2754,
        IDC_FIRST_BASE = 2753,
        IDC_GRID = 1150,
    };

    explicit CTrilaterationDlg(CWnd* pParent = nullptr);
    ~CTrilaterationDlg() override;

    BOOL OnInitDialog() override;
    // The first distance (OK) and closing (Cancel).
    void OnOK() override;
    void OnCancel() override;

    // Each time the mode is chosen: asks whether to start a new list when
    // there is one, and sets the grid up.
    void Reset();
    void Fill();
    // The record's coordinates from the base points and its distances; 1
    // when computed.
    int ComputePoint(structObsRec* record);
    void Draw(int flag);
    // The name a new point is proposed: the next point identifier, or after
    // the last record's name the first name no record uses.
    CString NextRecordId() const;
    void DeleteRecords();

    // The base points (not owned), for the base entries and tests.
    void SetBasePoints(const CgPoint* first, const CgPoint* second);
    int GetRecordCount() const { return static_cast<int>(records.size()); }
    structObsRec* GetRecord(int index) const
    {
        return index >= 0 && index < GetRecordCount() ? records[static_cast<size_t>(index)].get() : nullptr;
    }
    // Appends a record (the list owns it) and makes it the current one.
    structObsRec* AppendRecord(std::unique_ptr<structObsRec> record);
    CGridCtrl& GetGrid() { return grid; }
    structObsRec* GetCurrentRecord() const { return currentRecord; }

    int defaultSide = 1;

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    afx_msg void OnPaint();
    afx_msg void OnFirstBaseChanged();
    afx_msg void OnSecondBaseChanged();
    afx_msg void OnAdd();
    afx_msg void OnStore();
    afx_msg void OnSwitchSide();
    afx_msg void OnShowMap();
    afx_msg void OnSecondDistance();
    DECLARE_MESSAGE_MAP()

private:
    void BaseChanged(int which);
    void EnterDistance(int index);
    structObsRec* SelectedRecord() const;
    void OnClose();

    CBtn storeButton, showMapButton, addButton, sideButton;
    CEditEx secondBaseEntry, firstBaseEntry;
    CString firstBaseText, secondBaseText;
    std::vector<std::unique_ptr<structObsRec>> records;
    CGridCtrl grid;
    const CgPoint* firstBase = nullptr;
    const CgPoint* secondBase = nullptr;
    structObsRec* currentRecord = nullptr;
    int distanceIndex = -1;
    UINT m_templateId;
};
