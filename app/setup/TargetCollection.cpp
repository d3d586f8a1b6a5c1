#include "app/setup/TargetCollection.h"

#include <utility>

#include "app/setup/ProfileT2.h"

int CTargetCollection::Add(const CTarget* target)
{
    if (!target)
        return 0;
    for (const CTarget& t : m_targets)
        if (t.m_name == target->m_name && t.m_manufacturer == target->m_manufacturer)
            return 0;
    m_targets.push_back(*target);
    return 1;
}

const CTarget* CTargetCollection::GetAt(int index) const
{
    return index >= 0 && index < GetCount() ? &m_targets[static_cast<size_t>(index)] : nullptr;
}

const CTarget* CTargetCollection::GetCurrentTarget(int side) const
{
    return GetAt(side == kForesight ? m_foresight : m_backsight);
}

CTarget* CTargetCollection::GetCurrentTarget(int side)
{
    return const_cast<CTarget*>(std::as_const(*this).GetCurrentTarget(side));
}

int CTargetCollection::GetCurrentTargetType(int side) const
{
    const CTarget* target = GetCurrentTarget(side);
    return target ? target->m_type : 1;
}

void CTargetCollection::LoadCurrentIndexes(const CProfileT2& profile)
{
    m_foresight = profile.GetForesightIndex();
    m_backsight = profile.GetBacksightIndex();
}
