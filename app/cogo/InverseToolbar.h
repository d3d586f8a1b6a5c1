// The inverse tool bar: direction and distance between two points, whose
// results an entry field that asked for them takes back.
#pragma once

#include "core/CString.h"
#include "ui/CXGToolbar.h"

class CgPoint;

constexpr UINT IDD_INVERSE_TOOLBAR = 2163;

class CInverseToolbar : public CXGToolbar {
    DECLARE_DYNAMIC(CInverseToolbar)
public:
    CInverseToolbar();
    ~CInverseToolbar() override;

    // Starts the inverse from point (null: picked first).
    void StartInverse(CgPoint* from);
    CgPoint* GetFrom() const { return m_from; }
    // The two results of the last inverse: the text shown and its value
    // (first: the direction in degrees, second: the distance in job units).
    void SetResults(const CString& firstText, double first, const CString& secondText, double second);
    void GetFirstResult(CString& text, double& value) const
    {
        text = m_firstText;
        value = m_first;
    }
    void GetSecondResult(CString& text, double& value) const
    {
        text = m_secondText;
        value = m_second;
    }

protected:
    // The close button (and Escape) closes the tool through the main frame.
    afx_msg void OnClose();
    DECLARE_MESSAGE_MAP()

private:
    // The bar takes its keys from now on and lays itself out again.
    void BeginTool();

    CgPoint* m_from = nullptr;
    CString m_firstText, m_secondText;
    double m_first = 0.0, m_second = 0.0;
};
