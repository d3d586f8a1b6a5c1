/*
 * Looks up an alignment by name, asking each group's own map in turn; null groups and null entries
 * are passed over, and an empty name finds nothing.
 */
#include "app/project/AlignmentKV.h"
#include "app/project/LXDocKV.h"

AlignmentKV* LXDocKV::FindAlignment(const CString& name) const
{
    if (!m_alignmentGroups || name.IsEmpty())
        return nullptr;
    for (POSITION pos = m_alignmentGroups->GetStartPosition(); pos;) {
        CString key;
        Alignments* group = nullptr;
        m_alignmentGroups->GetNextAssoc(pos, key, group);
        AlignmentKV* alignment = nullptr;
        if (group && group->alignment().Lookup(name, alignment) && alignment)
            return alignment;
    }
    return nullptr;
}
