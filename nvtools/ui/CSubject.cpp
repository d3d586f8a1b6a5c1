#include "ui/CSubject.h"

#include <cstddef>

#include "ui/CObserver.h"

CSubject::~CSubject() { RemoveAll(); }

void CSubject::Attach(CObserver* observer) {
    if (observer != nullptr) {
        m_observers.push_back(observer);
    }
}

void CSubject::RemoveAll() { m_observers.clear(); }

void CSubject::Notify() {
    // By index, reading the length again each time: an observer may attach
    // another (called in this walk) or empty the list (the walk ends).
    for (std::size_t i = 0; i < m_observers.size(); ++i) {
        m_observers[i]->Update();
    }
}
