// Holds the map's redraws off while a batch of drawing changes is made, then
// redraws once. Nested guards redraw once, when the outermost one ends: an
// inner guard finds redraws off already and leaves them off.
#pragma once

class CSuspendRedraw {
public:
    // noUpdate 1: no redraw at the end even when redraws were on.
    explicit CSuspendRedraw(int noUpdate = 0);
    ~CSuspendRedraw();
    CSuspendRedraw(const CSuspendRedraw&) = delete;
    CSuspendRedraw& operator=(const CSuspendRedraw&) = delete;

    void SetSkipUpdate(int noUpdate) { m_noUpdate = noUpdate; }

private:
    // The application's own redraw flag, given back as it was: restoring the
    // map's view of it would switch redraws off for good when the guard ran
    // before the first topographic tool bar existed.
    int m_savedRedraw = 0;
    // Whether the map was redrawing (off while the first topographic tool
    // bar does not exist): only then does the guard redraw at its end.
    int m_savedAutoRedraw = 0;
    int m_noUpdate;
};
