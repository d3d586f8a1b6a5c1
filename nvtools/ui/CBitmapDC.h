// A memory device context that draws a new bitmap and hands it to the caller.
#pragma once

#include "draw/CDC.h"
#include "draw/GdiObjects.h"

class CBitmapDC : public CDC {
public:
    // width, height in pixels; compatible null: the screen. The bitmap starts
    // filled with fill.
    CBitmapDC(int width, int height, CDC* compatible, COLORREF fill);
    ~CBitmapDC() override;

    // Ends drawing and hands the bitmap over (the caller deletes it); null
    // when it was handed over already.
    CBitmap* Close();

private:
    CBitmap* m_pBitmap = nullptr;
    CBitmap* m_pOldBitmap = nullptr;
};
