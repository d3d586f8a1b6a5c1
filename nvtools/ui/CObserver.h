// One party told of a subject's changes: it implements Update.
#pragma once

class CObserver {
public:
    virtual ~CObserver() = default;
    // Called by the subject it is attached to, on the user-interface thread.
    virtual void Update() = 0;
};
