// Holds the map's redraws off while a batch of drawing changes is made, then
// redraws once.
#pragma once

class CSuspendRedraw {
public:
    // skipUpdate 1: no redraw at the end even when redraws were on.
    explicit CSuspendRedraw(int skipUpdate = 0);
    ~CSuspendRedraw();
    CSuspendRedraw(const CSuspendRedraw&) = delete;
    CSuspendRedraw& operator=(const CSuspendRedraw&) = delete;

    void SetSkipUpdate(int skip) { m_skipUpdate = skip; }

private:
    int m_saved = 0;
    int m_skipUpdate;
};
