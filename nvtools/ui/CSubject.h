// A subject that calls its attached observers, in the order of attachment,
// when told to; it does not own them.
#pragma once

#include <vector>

class CObserver;

class CSubject {
public:
    CSubject() = default;
    CSubject(const CSubject&) = default;
    CSubject& operator=(const CSubject&) = default;
    // Empties the list; the observers are not deleted.
    virtual ~CSubject();

    // The same observer attached twice is called twice.
    void Attach(CObserver* observer);
    // Observers must be removed before they are destroyed.
    void RemoveAll();
    // Calls every observer's Update, also those attached during the walk.
    void Notify();

private:
    std::vector<CObserver*> m_observers;
};
