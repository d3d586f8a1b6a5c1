// The observation read-out bar above the map: the latest instrument reading
// as three labelled lines, in pages the surveyor steps through, with a text
// size of its own. Fill operations may come from the driver's status
// thread: they change only the page storage (under the bar's lock) and post
// "ObsToolbarUpdate_Message"; the controls change when that is handled.
#pragma once

#include <mutex>

#include "app/mainframe/StaticEx.h"
#include "compute/Shot.h"
#include "core/CString.h"
#include "ui/CBtn.h"
#include "ui/CXGToolbar.h"

class G2Data;

constexpr UINT IDD_OBSERVATION_TOOLBAR = 2992;

class CObservationToolbar : public CXGToolbar {
    DECLARE_DYNAMIC(CObservationToolbar)
public:
    enum : int {
        IDC_VALUE3 = 2786,
        IDC_VALUE2 = 2756,
        IDC_VALUE1 = 2755,
        IDC_LABEL3 = 1991,
        IDC_LABEL2 = 1989,
        IDC_LABEL1 = 1988,
        IDC_NEXT_PAGE = 1151,
        IDC_LARGER = 1157,
        IDC_SMALLER = 1158,
    };
    static constexpr int kMaxPages = 8;
    static constexpr int kMaxFont = 18;
    static constexpr int kMinFont = 9;

    CObservationToolbar();
    ~CObservationToolbar() override;

    // Each time the main frame shows the bar: controls set up once, the
    // current page and the stored text size shown. 1.
    int Prepare();
    // Layouts: 1 total station, 2 widened by staking, 3 GNSS, 4 GNSS
    // widened; extra pages follow the fixed ones, the count kept at eight.
    void SetLayout(int layout, int extraPages);
    void SetExpanded(int on, int extraPages);
    // hz and zenith in degrees, slope and target height in job units (unset
    // -99999999.0); message null: none, else shown in red in place of the
    // horizontal angle.
    // Any thread; the pages follow when the update message is handled.
    void ShowTotalStationObservation(Shot display, Shot reduced, const wchar_t* message);
    // A GNSS position snapshot into the four GNSS pages (user-interface
    // thread); without a solution the pages show their placeholders.
    void ShowGnssPosition(const G2Data& snapshot);
    // The pending observation into the pages (user-interface thread).
    void TakePending();
    // Page index after the first extra page; ignored in layouts 1 and 3.
    void SetExtraPage(int index, const CString labels[3], const CString values[3], const int colours[3],
                      int refresh);
    // The page index places after the first extra page made current and
    // shown (layouts 2 and 4): a page the surveyor chose for staking is seen
    // even when the bar's page button had stepped to another.
    void ShowExtraPage(int index);
    // Font size += step, kept within 9..18 and written to the settings.
    void ChangeFontSize(int step);

    int GetLayout() const;
    int GetPageCount() const;
    int GetCurrentPage() const { return m_currentPage; }
    int GetFontSize() const { return m_fontSize; }
    // The stored page texts (for the extra pages and the tests).
    CString GetPageLabel(int page, int line) const;
    CString GetPageValue(int page, int line) const;
    int GetPageColour(int page, int line) const;

    void ApplyScaling() override;

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    afx_msg void OnPaint();
    afx_msg void OnNextPage();
    afx_msg void OnLargerFont();
    afx_msg void OnSmallerFont();
    afx_msg void OnUpdateLarger(CCmdUI* pCmdUI);
    afx_msg void OnUpdateSmaller(CCmdUI* pCmdUI);
    afx_msg void OnUpdateAlways(CCmdUI* pCmdUI);
    afx_msg LRESULT OnObsToolbarUpdate(WPARAM, LPARAM);
    // The close button (and Escape) closes the tool through the main frame.
    afx_msg void OnClose();
    DECLARE_MESSAGE_MAP()

private:
    void ShowPage(int page);
    // Under m_pageLock.
    void SetPageLabelsLocked(int page, const CString& a, const CString& b, const CString& c);
    void SetPageValuesLocked(int page, const CString& a, const CString& b, const CString& c, int ca, int cb,
                             int cc);
    void SetLayoutLocked(int layout, int extraPages);
    void PostUpdate();
    void FillTotalStationPages(Shot display, Shot reduced, const wchar_t* message);
    // The bar at least three lines of its text high (never lower than its
    // template), so that no line of the chosen size is cut off.
    void FitHeightToText();

    CStaticEx m_value3, m_value2, m_value1, m_label3, m_label2, m_label1;
    CBtn m_btnNext, m_btnLarger, m_btnSmaller;
    // The buttons' font on a high-resolution screen; none otherwise.
    CFont m_buttonFont;
    CString m_shownLabel[3], m_shownValue[3];
    int m_fontSize = 11;
    int m_currentPage = 0;
    int m_expanded = 0;
    int m_savedBarState = 0;
    int m_controlsReady = 0;
    int m_templateHeight = 0;  // pixels, the bar's height from its template
    int m_laidOutValue = 0;    // pixels, the widest value the last layout made room for
    // The page storage, shared with the driver's status thread.
    mutable std::mutex m_pageLock;
    int m_pageCount = 0;
    int m_layout = 0;
    CString m_labels[kMaxPages][3];
    CString m_values[kMaxPages][3];
    int m_colours[kMaxPages][3] = {};
    Shot m_pendingDisplay, m_pendingReduced;
    CString m_pendingMessage;
    int m_hasPendingMessage = 0;
    int m_hasPending = 0;
};
