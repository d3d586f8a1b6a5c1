// The resection tool bar: the station from observations to known points.
#pragma once

#include "ui/CXGToolbar.h"

constexpr UINT IDD_RESECTION_TOOLBAR = 2975;

class CResectionToolbar : public CXGToolbar {
    DECLARE_DYNAMIC(CResectionToolbar)
public:
    CResectionToolbar();
    ~CResectionToolbar() override;

    // Builds the buttons on first use and starts the resection afresh.
    void StartResection();
    // Ends the resection and removes its map graphics; discard 1 drops the
    // observations.
    void EndResection(int discard);
    int IsRunning() const { return m_running; }

protected:
    // The close button (and Escape) closes the tool through the main frame.
    afx_msg void OnClose();
    DECLARE_MESSAGE_MAP()

private:
    // The bar takes its keys from now on and lays itself out again.
    void BeginTool();

    int m_running = 0;
};
