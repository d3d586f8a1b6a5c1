// Turns the pixel sizes layouts are written in (a 96 dots-per-inch,
// quarter-VGA design) into pixels of the actual screen.
#pragma once

class CHiDpi {
public:
    CHiDpi() = default;
    CHiDpi(const CHiDpi&) = default;
    CHiDpi& operator=(const CHiDpi&) = default;
    virtual ~CHiDpi() = default;

    // Once only: takes the screen's logical pixels per inch (doubled) and
    // sets both resolution factors to 2.
    void InitScaling();

    // Positions, sizes and font heights in design pixels; the argument
    // unchanged until InitScaling has run.
    int ScaleX(int v) const;
    int ScaleY(int v) const;
    double ScaleX(double v) const;
    // Unlike ScaleX(double) it rounds by adding half a pixel, so ScaleY(0.0)
    // is not 0 once initialised.
    double ScaleY(double v) const;

    // Sizes in device-independent units (point sizes, fixed widths): times
    // the resolution factor and the display scale, also before InitScaling.
    int ScaleX2(int v) const;
    int ScaleY2(int v) const;
    double ScaleX2(double v) const;
    double ScaleY2(double v) const;

    // 1 once initialised (every initialised screen counts as high resolution).
    int IsHD() const { return m_resFactorX > 1 ? 1 : 0; }
    int GetResScaleFactorX() const { return m_resFactorX; }
    int GetResScaleFactorY() const { return m_resFactorY; }
    int GetLogPixelsX() const { return m_logPixelsX; }
    int GetLogPixelsY() const { return m_logPixelsY; }

    // Shows the four values in a message box (a diagnostic).
    void TestCodeOnly_OutputInfo() const;

private:
    // Doubled logical pixels per inch; 0 until InitScaling.
    int m_logPixelsX = 0;
    int m_logPixelsY = 0;
    int m_resFactorX = 1;
    int m_resFactorY = 1;
};

// A design size scaled for the application's screen; unchanged while there is
// no application (pixels).
int AppScaleX(int v);
int AppScaleY(int v);
