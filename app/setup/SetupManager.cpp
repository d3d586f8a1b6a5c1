/*
 * Creates, resets and tears down the station-setup state that the manager's other methods share.
 * Reset, run by the constructor, gives the settings their defaults, while InitStatus clears the
 * status and orientation and registers the object as the current manager; until then GetCurrent
 * does not return it. ForgetProject drops the dialogs before the data they work on and finishes
 * through InitStatus. The destructor withdraws the registration only when it is its own.
 */
#include "app/setup/SetupManager.h"
#include "app/tsui/MultiSetDlg.h"

#include <cmath>

#include "app/core/KestrovaApp.h"
#include "app/mapview/NDCView.h"
#include "app/tsui/AngleOffsetDlg.h"
#include "app/tsui/LineModeDlg.h"
#include "app/tsui/OccupyRoomDlg.h"
#include "app/tsui/DlgMultiBacksight.h"
#include "app/tsui/OrientateSetupDlg.h"

namespace {
CSetupManager* g_current = nullptr;
}

CSetupManager::CSetupManager() { Reset(); }

CSetupManager::~CSetupManager()
{
    // The retired slots are emptied after these two calls, because a dialog that is let go is kept
    // there for a while.
    DestroyMultiBacksightDialog();
    DeleteSetupDialog();
    m_retiredMultiBacksightDialog.reset();
    m_retiredSetupDialog.reset();
    if (g_current == this)
        g_current = nullptr;
}

CTravDefineDlg* CSetupManager::GetTraverseDefinition()
{
    if (!m_traverse)
        m_traverse = std::make_unique<CTravDefineDlg>();
    return m_traverse.get();
}

void CSetupManager::Reset()
{
    m_nextPointId.Empty();
    m_defaultMeasureMode = 2;
    m_workSummary.circleMode = 1;
    m_showUseLastSetup = 1;
    m_quickMeasureMode = 0;
    m_traverseReciprocate = 0;
    m_checkPointPicked = 0;
}

void CSetupManager::InitStatus()
{
    m_status.InitStatus();
    m_orientate.Clear();
    m_newProjectSetup = 0;
    m_initialised = 1;
    g_current = this;
}

void CSetupManager::ForgetProject()
{
    // The dialogs first: each holds a copy of the setup and its points.
    DestroyMultiBacksightDialog();
    DeleteSetupDialog();
    m_multiSetListDialog.reset();
    // Not owned here, so only the pointer is cleared.
    m_multiSetObservationDialog = nullptr;
    m_traverse.reset();
    m_trilateration.reset();
    angleOffsetDialog.reset();
    lineIntersectDialog.reset();
    lineAngleOffsetDialog.reset();
    lineDistanceOffsetDialog.reset();
    linePerpendicularDialog.reset();
    occupyRoomDialog.reset();
    m_afterSetup = nullptr;
    // How the circle is set is the surveyor's setting, not the project's.
    const int circleMode = m_workSummary.circleMode;
    // A fresh summary would also overwrite the circle mode, which is why it is saved before and
    // put back after.
    m_workSummary = SetupSummary{};
    m_workSummary.circleMode = circleMode;
    m_orientate = COrientate{};
    m_multiSetOrientation = COrientate{};
    m_workPoint.InitPnt();
    m_checkPointPicked = 0;
    m_benchmarkHeight = 0.0;
    m_benchmarkShot.InitShot();
    m_backsightCounter = 0;
    m_multiBacksightIndex = 0;
    m_lockWasOn = 0;
    m_setupType = 0;
    m_nextPointId.Empty();
    InitStatus();
}

CSetupManager* CSetupManager::GetCurrent() { return g_current; }

void CSetupManager::SetDefaultMeasureMode(int mode)
{
    if (mode == 1 || mode == 2)
        m_defaultMeasureMode = mode;
}
