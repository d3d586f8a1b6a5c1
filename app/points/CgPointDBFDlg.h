// The coordinate database browser: the job's point table, browsed modeless
// from the main window (mode 0) or run modally to choose one point (mode 1).
#pragma once

#include "app/mainframe/XGDialog.h"

class CgPoint;

constexpr UINT IDD_CGPOINT_DBF = 2141;

class CCgPointDBFDlg : public CXGDialog {
public:
    enum { ModeBrowse = 0, ModeSelect = 1 };

    explicit CCgPointDBFDlg(CWnd* parent = nullptr);
    ~CCgPointDBFDlg() override;

    // Runs the dialog modally in mode; 1 when a point was chosen (then
    // GetChosenPoint holds it).
    virtual INT_PTR RunModal(int mode);
    // Switches between browsing and choosing.
    void SetMode(int mode);
    int GetMode() const { return m_mode; }
    CgPoint* GetChosenPoint() const { return m_chosen; }
    void SetChosenPoint(CgPoint* point) { m_chosen = point; }

private:
    int m_mode = ModeBrowse;
    CgPoint* m_chosen = nullptr;
};
