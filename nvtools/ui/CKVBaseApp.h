// The application base through which the tools library asks the program for
// the job's settings and data: the program's application object derives from
// it and overrides the operations it supports.
#pragma once

#include "core/CString.h"
#include "core/wintypes.h"
#include "framework/CWinApp.h"

class CSvPnts_KVBase;
class CgPoint;
class FeatureControl;
class TscStat;

class CKVBaseApp : public CWinApp {
public:
    // Becomes the current application.
    CKVBaseApp();
    ~CKVBaseApp() override;

    // kind 0: the job's first scale factor, 1: the second (ratio, 1.0 = none).
    virtual double Util_GetScale(int kind);
    // The job's distance unit: 0 international foot, 1 US survey foot,
    // 2 metre, -1 none (nothing is converted).
    virtual int Util_GetOldUnits(int kind);
    // The job's point store, null while no job is open.
    virtual CSvPnts_KVBase* GetPointsBase();
    // The survey status of the current station setup, null when none.
    virtual TscStat* GetState();
    // 1 when the program runs in English (no language library is loaded).
    virtual int IsLanguageEnglish();
    // The coordinate point of that name in the job, null for an unknown name.
    virtual CgPoint* LxDoc_ResolvePntRefBase(const wchar_t* name);
    // The project's feature-code entry of that code (owned by the table),
    // null when the code is not in the table.
    virtual FeatureControl* EdFcfDoc_FindFeatNotDefault(const CString& code);

protected:
    // A stand-in that answers the defaults without becoming the current
    // application.
    explicit CKVBaseApp(DetachedTag tag);

    friend CKVBaseApp* KVGetApp();
};

// The current application as the library's base class. Where no program runs
// (tools, tests) a stand-in answers the defaults, so library code always has
// an application to ask.
CKVBaseApp* KVGetApp();
