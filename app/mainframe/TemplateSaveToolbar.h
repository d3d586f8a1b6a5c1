// The template save tool bar: saves picked points and figures as a template.
#pragma once

#include "ui/CXGToolbar.h"

constexpr UINT IDD_TEMPLATE_SAVE_TOOLBAR = 2983;

class CTemplateSaveToolbar : public CXGToolbar {
    DECLARE_DYNAMIC(CTemplateSaveToolbar)
public:
    CTemplateSaveToolbar();
    ~CTemplateSaveToolbar() override;

    // Builds the buttons on first use and starts afresh.
    void Start();
    // Ends the tool and deletes its sketch; discard 1 drops the selection.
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
