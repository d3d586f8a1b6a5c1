// The property dialogs of one background layer: a DXF file's text switch
// and a picture's percentage, with the picture's size and corners shown.
#pragma once

#include "app/mainframe/XGDialog.h"
#include "app/mapview/BackGndMgrDlg.h"
#include "core/CString.h"
#include "ui/CEditEx.h"

constexpr UINT IDD_BACKGND_DXF = 2853;
constexpr UINT IDD_BACKGND_IMAGE = 2852;
constexpr int IDC_BACKGND_NAME = 2823;
constexpr int IDC_BACKGND_PERCENT = 2847;
constexpr int IDC_BACKGND_SIZE = 2854;
constexpr int IDC_BACKGND_UL_NORTH = 2850;
constexpr int IDC_BACKGND_UL_EAST = 2851;
constexpr int IDC_BACKGND_LR_NORTH = 2852;
constexpr int IDC_BACKGND_LR_EAST = 2853;

class CBackGndDXFDlg : public CXGDialog {
public:
    explicit CBackGndDXFDlg(CWnd* parent = nullptr);
    // Runs the dialog on the DXF file record; 1 (OK) when its text switch
    // was written back.
    virtual int EditLayer(RecTree* layer);

    int m_showText = 0;
    CString m_name;

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnInitDialog() override;
    void OnOK() override;

private:
    RecTree* m_layer = nullptr;
};

class CBackGndImageDlg : public CXGDialog {
public:
    explicit CBackGndImageDlg(CWnd* parent = nullptr);
    // Runs the dialog on the picture record; 1 (OK) when its percentage was
    // written back.
    virtual int EditLayer(RecTree* layer);

    CEditEx m_percentEdit;
    int m_percent = 0;
    CString m_name, m_size;
    CString m_upperLeftNorth, m_upperLeftEast, m_lowerRightEast, m_lowerRightNorth;

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnInitDialog() override;
    void OnOK() override;

private:
    RecTree* m_layer = nullptr;
};
