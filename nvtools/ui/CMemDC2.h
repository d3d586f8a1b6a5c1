// A double buffer for a paint handler: drawing collects in memory and is
// copied to the target in one step when the object goes away.
#pragma once

#include "draw/CDC.h"
#include "draw/GdiObjects.h"
#include "framework/afxtypes.h"

class CMemDC2 : public CDC {
public:
    // rect: the area of target to buffer, in target pixels. No offset is
    // applied, so callers buffer whole client rectangles (top-left (0, 0)).
    // With a null target or rect nothing is buffered and nothing copied.
    CMemDC2(CDC* target, CRect* rect);
    ~CMemDC2() override;

private:
    CBitmap m_bitmap;
    CBitmap* m_pOldBitmap = nullptr;
    CDC* m_pTarget = nullptr;
    CRect m_rect;
};
