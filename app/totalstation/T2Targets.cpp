// The driver's target heights and prism constants, as the raw-data log and
// the shot reduction read them: the profile holds the constants, the target
// library the targets' heights.
#include "app/setup/ProfileT2.h"
#include "app/setup/TargetCollection.h"
#include "app/totalstation/T2.h"
#include "app/totalstation/T2Host.h"
#include "ui/CKVBaseApp.h"

namespace {

constexpr UINT kInstTypeManual = 3;

int SideOfKind(int kind) { return kind == 2 ? CTargetCollection::kBacksight : CTargetCollection::kForesight; }

}  // namespace

double T2::GetTargetHeight(int kind) const
{
    if (UsesHeightPresets() && kind != 4) {
        const CTH_Data& presets = m_profile->GetHeightPresets();
        return presets.GetHeight(presets.GetMode());
    }
    if (kind == 3)
        return m_profile->m_targetHeightTemp;
    if (kind == 4)
        return m_instrumentHeight;
    if (!m_targets)
        return 0.0;
    const CTarget* target = m_targets->GetCurrentTarget(SideOfKind(kind));
    return target ? target->m_height : 0.0;
}

void T2::SetTargetHeight(double value, int kind)
{
    // The instrument's height belongs to the station setup, which the raw
    // log keeps; a rod height is a setting, written as it is set.
    if (kind == 4) {
        m_instrumentHeight = value;
        return;
    }
    double* height = nullptr;
    if (UsesHeightPresets()) {
        CTH_Data& presets = m_profile->GetHeightPresets();
        if (presets.GetHeight(presets.GetMode()) == value)
            return;
        presets.SetHeight(presets.GetMode(), value);
        Host().KeepInForce(*this);
        return;
    }
    if (kind == 3) {
        height = &m_profile->m_targetHeightTemp;
    } else {
        // The targets' heights live in the target library; without it
        // nothing holds them.
        CTarget* target = m_targets ? m_targets->GetCurrentTarget(SideOfKind(kind)) : nullptr;
        height = target ? &target->m_height : nullptr;
    }
    if (!height || *height == value)
        return;
    *height = value;
    Host().KeepInForce(*this);
}

double T2::GetPrismConstant(int kind) const
{
    switch (kind) {
    case 1:
        return m_profile->m_prismOffsetFS;
    case 2:
        return m_profile->m_prismOffsetBS;
    case 3: {
        CKVBaseApp* app = KVGetApp();
        if (app && app->GetInstType() == kInstTypeManual)
            return 0.0;
        if (IsReflectorlessMode(GetEdmModeIndex()))
            return m_profile->m_prismOffsetRL;
        return m_targetSide == 1 ? m_profile->m_prismOffsetFS
                                 : m_targetSide == 2 ? m_profile->m_prismOffsetBS : 0.0;
    }
    default:
        return 0.0;
    }
}

void T2::SetPrismConstant(double metres, int kind)
{
    if (kind == 1)
        m_profile->m_prismOffsetFS = metres;
    else if (kind == 2)
        m_profile->m_prismOffsetBS = metres;
}

int T2::GetPrismOffsetApply() const { return m_profile->m_prismOffsetApply; }

void T2::SetPrismOffsetApply(int on) { m_profile->m_prismOffsetApply = on ? 1 : 0; }
