// The framework's application object: the one object that stands for the
// running program, reached from anywhere through AfxGetApp.
#pragma once

class CWinApp {
public:
    // Makes this object the current application.
    CWinApp();
    CWinApp(const CWinApp&) = delete;
    CWinApp& operator=(const CWinApp&) = delete;
    // Stops being the current application (when it still is).
    virtual ~CWinApp();

protected:
    // For an object that stands in for the program where none runs (tools and
    // tests): it never becomes the current application.
    struct DetachedTag {};
    explicit CWinApp(DetachedTag);
};

// The current application object, or null while none exists.
CWinApp* AfxGetApp();
