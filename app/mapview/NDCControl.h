// A small graphics window inside a dialog or bar: a static control with a
// graphics segment of its own, into which its owner draws by key.
#pragma once

#include "framework/controls.h"
#include "nvgraphics/GraphicsDatabase.h"

class CNDCControl : public CStatic {
public:
    CNDCControl();
    // Deletes the control's graphics segment.
    ~CNDCControl() override;
    CNDCControl(const CNDCControl&) = delete;
    CNDCControl& operator=(const CNDCControl&) = delete;

    // The control's segment; 0 while the control has no window.
    nvgraphics::Key GetSegmentKey() const { return m_segmentKey; }
    BOOL DestroyWindow() override;

protected:
    // The control gets its segment when a dialog subclasses it.
    void PreSubclassWindow() override;

private:
    void DeleteSegment();

    nvgraphics::Key m_segmentKey = nvgraphics::kNoKey;
    nvgraphics::GraphicsDatabase* m_db = nullptr;
};
