// The electronic level page: the instrument's two tilts as text and as a
// circular vial and two tube vials drawn from the level's pictures, with the
// vial sensitivity, the level tolerance, the level check before measuring,
// the laser plummet's brightness and an inverted bubble view. While it is
// open the driver sends it "T2_Message" after each tilt reading; every way
// of closing it ends the level read-out and gives the instrument its
// tracking back.
#pragma once

#include <memory>

#include "app/mainframe/ComboEx.h"
#include "app/mainframe/StaticEx.h"
#include "app/mainframe/XGDialog.h"
#include "ui/CBtn.h"
#include "ui/CSTScreenBuffer.h"

class CLevelBubbleLogic;
class T2;

// What any level page needs: the tilt texts, the bubble logic, the picture
// buffers, the level-check box and the closing work.
class CT2LevelBaseDlg : public CXGDialog {
    DECLARE_DYNAMIC(CT2LevelBaseDlg)
public:
    enum : int { IDC_CHECK_LEVEL = 1401, IDC_SEND_PREPARE = 1713 };
    // The seven pictures, in the order of the buffers.
    enum Picture { Background, CircleIn, CircleOut, LengthIn, LengthOut, CrossIn, CrossOut, PictureCount };

    explicit CT2LevelBaseDlg(UINT nIDTemplate, CWnd* pParent = nullptr);
    ~CT2LevelBaseDlg() override;
    void SetDriver(T2* driver) { m_pT2 = driver; }

    // Reads the controls and stores what the page edits; 0 when reading
    // fails.
    virtual int StoreChoices();
    // Shows the stored values.
    virtual void RefreshControls();
    // Stores the choices, leaves the driver and, where the model reads its
    // tilt, ends the read-out and restores tracking; then the optional level
    // check. Runs once per opening.
    void EndLevelMode();

    void OnOK() override;
    void OnCancel() override;

    CString GetLengthText() const { return m_strLength; }
    CString GetCrossText() const { return m_strCross; }
    CLevelBubbleLogic& GetLogic() { return *m_logic; }

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    afx_msg LRESULT OnLevelMessage(WPARAM wParam, LPARAM lParam);
    afx_msg void OnCheckClicked();
    DECLARE_MESSAGE_MAP()

    CString m_strLength, m_strCross;
    int m_painted = 0;
    T2* m_pT2 = nullptr;
    int m_sendPrepare = 0;
    int m_savedTracking = 0;
    int m_levelStarted = 0;
    int m_ended = 0;
    CRect m_pictureRect;
    std::unique_ptr<CLevelBubbleLogic> m_logic;
    CSTScreenBuffer m_pictures[PictureCount];
    CSTScreenBuffer m_work;
    int m_checkLevel = 0;
};

class CT2LevelDlg : public CT2LevelBaseDlg {
    DECLARE_DYNAMIC(CT2LevelDlg)
public:
    enum { IDD = 536 };
    enum : int {
        IDC_LENGTH = 2652,
        IDC_CROSS = 2653,
        IDC_PLUMMET = 2779,
        IDC_PLUMMET_LABEL = 3001,
        IDC_SENSITIVITY = 2802,
        IDC_TOLERANCE = 2803,
        IDC_VIEW = 1151,
    };
    // Where the vials are drawn, scaled design pixels from the top left of
    // the free area.
    static constexpr int kPictureOffset = 5;

    explicit CT2LevelDlg(CWnd* pParent = nullptr);
    BOOL OnInitDialog() override;
    int StoreChoices() override;
    void RefreshControls() override;
    int IsInverted() const { return m_inverted; }
    // The composed picture of the last paint (vials and bubbles).
    const CSTScreenBuffer& GetComposed() const { return m_work; }
    // Composes the picture into the work buffer as the next paint shows it.
    void Compose();

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    afx_msg void OnPaint();
    afx_msg void OnPlummetIntensityChanged();
    afx_msg void OnSensitivityChanged();
    afx_msg void OnToleranceChanged();
    afx_msg void OnToggleView();
    DECLARE_MESSAGE_MAP()

private:
    void LoadPictures();
    // Draws picture i ANDed into the work buffer at (x, y) picture pixels.
    void Combine(int picture, int x, int y);

    int m_inverted = 0;
    CComboEx m_comboPlummet, m_comboSensitivity, m_comboTolerance;
    CBtn m_btnView;
    CStaticEx m_textLength, m_textCross;
};
