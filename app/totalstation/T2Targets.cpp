// The driver's instrument height and prism constants, as the raw-data log
// and the shot reduction read them.
#include "app/totalstation/T2.h"

namespace {

// Model code of the descriptor when no instrument make is chosen.
constexpr UINT kNoMake = 0x88880000;

}  // namespace

double T2::GetTargetHeight(int kind) const
{
    // Only the instrument height is held by the driver itself; the target
    // heights of kinds 1 to 3 belong to the target collection and the profile.
    return kind == 4 ? m_instrumentHeight : 0.0;
}

void T2::SetTargetHeight(double value, int kind)
{
    if (kind == 4)
        m_instrumentHeight = value;
}

double T2::GetPrismConstant(int kind) const
{
    switch (kind) {
    case 1:
        return m_prismForesight;
    case 2:
        return m_prismBacksight;
    case 3:
        return m_targetSide == 1 ? m_prismForesight : m_targetSide == 2 ? m_prismBacksight : 0.0;
    default:
        return 0.0;
    }
}

void T2::SetPrismConstant(double metres, int kind)
{
    if (kind == 1)
        m_prismForesight = metres;
    else if (kind == 2)
        m_prismBacksight = metres;
}

int T2::GetPrismFlag() const { return m_model && m_model->code != kNoMake ? m_prismFlag : 0; }
