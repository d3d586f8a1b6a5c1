// The draw tool bar: draws lines and arcs between points of the map.
#pragma once

#include "ui/CXGToolbar.h"

class Object;
class Pnt;

constexpr UINT IDD_DRAW_TOOLBAR = 2902;

class CDrawToolbar : public CXGToolbar {
    DECLARE_DYNAMIC(CDrawToolbar)
public:
    CDrawToolbar();
    ~CDrawToolbar() override;

    // Starts drawing, from point when given (null: the first pick), on
    // object when given.
    void StartDraw(const Pnt* point, Object* object);
    // Ends the drawing; discard 1 drops what was not stored.
    void EndDraw(int discard);
    // 1 from StartDraw until EndDraw.
    int IsDrawing() const { return m_drawing; }

protected:
    // The close button (and Escape) closes the tool through the main frame.
    afx_msg void OnClose();
    DECLARE_MESSAGE_MAP()

private:
    // The bar takes its keys from now on and lays itself out again.
    void BeginTool();

    int m_drawing = 0;
};
