// The controls a COGO tool bar attaches to its template's windows, owned
// by the bar for its lifetime.
#pragma once

#include <memory>
#include <vector>

#include "framework/CWnd.h"

namespace kv::cogo {

class Controls {
public:
    // The template's control id attached as a T; null when the template has
    // no such control.
    template <class T>
    T* Attach(CWnd* parent, int id)
    {
        if (!parent || !parent->m_hWnd || !parent->GetDlgItem(id))
            return nullptr;
        auto control = std::make_unique<T>();
        if (!control->SubclassDlgItem(id, parent))
            return nullptr;
        T* raw = control.get();
        m_owned.push_back(std::move(control));
        return raw;
    }
    template <class T>
    void AttachAll(CWnd* parent, std::initializer_list<int> ids)
    {
        for (int id : ids)
            Attach<T>(parent, id);
    }

private:
    std::vector<std::unique_ptr<CWnd>> m_owned;
};

}  // namespace kv::cogo
