// What the connected receiver reports about itself (firmware, serial number,
// batteries and the like), as rows labelled by the receiver model; read once
// when the dialog opens.
#pragma once

#include "app/gnss/G2Data.h"
#include "app/mainframe/XGDialog.h"
#include "kits/CGridCtrl.h"

class CGPSDlgInfo : public CXGDialog {
    DECLARE_DYNAMIC(CGPSDlgInfo)
public:
    enum { IDD = 418 };
    enum : int { IDC_GRID = 1150 };

    explicit CGPSDlgInfo(CWnd* parent = nullptr);

    // Asks the receiver, waits for its answer and fills the rows; an empty
    // grid when there is no receiver or no snapshot.
    void UpdateGrid();
    CGridCtrl& GetGrid() { return m_grid; }
    // The pause (milliseconds) the receiver gets to answer; 2000.
    void SetAnswerWait(DWORD milliseconds) { m_answerWait = milliseconds; }

protected:
    BOOL OnInitDialog() override;
    afx_msg void OnPaint();
    DECLARE_MESSAGE_MAP()

private:
    CGridCtrl m_grid;
    G2Data m_data;
    int m_firstFill = 1;
    DWORD m_answerWait = 2000;
};
