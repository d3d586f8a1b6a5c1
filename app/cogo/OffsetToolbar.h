// The offset tool bar: points and lines offset from a line or figure.
#pragma once

#include "ui/CXGToolbar.h"

class CgPoint;
class Object;

constexpr UINT IDD_OFFSET_TOOLBAR = 2889;

class COffsetToolbar : public CXGToolbar {
    DECLARE_DYNAMIC(COffsetToolbar)
public:
    COffsetToolbar();
    ~COffsetToolbar() override;

    // Starts offsetting object (a line, figure or alignment), from point
    // when given.
    void StartOffset(Object* object, CgPoint* point);
    // Ends the tool; discard 1 drops what was not stored.
    void EndOffset(int discard);
    Object* GetObject() const { return m_object; }
    CgPoint* GetPoint() const { return m_point; }

protected:
    // The close button (and Escape) closes the tool through the main frame.
    afx_msg void OnClose();
    DECLARE_MESSAGE_MAP()

private:
    // The bar takes its keys from now on and lays itself out again.
    void BeginTool();

    Object* m_object = nullptr;
    CgPoint* m_point = nullptr;
};
