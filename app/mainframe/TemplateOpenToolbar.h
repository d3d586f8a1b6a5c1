// The template open tool bar: places a saved template in the job.
#pragma once

#include "ui/CXGToolbar.h"

constexpr UINT IDD_TEMPLATE_OPEN_TOOLBAR = 2986;

class CTemplateOpenToolbar : public CXGToolbar {
    DECLARE_DYNAMIC(CTemplateOpenToolbar)
public:
    CTemplateOpenToolbar();
    ~CTemplateOpenToolbar() override;

    // Builds the buttons on first use and starts afresh.
    void Start();
    // Ends the tool and deletes its sketch; discard 1 drops the placement.
    void End(int discard);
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
