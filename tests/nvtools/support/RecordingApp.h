// An application for tests of the entry field and buttons: every hook they
// call is recorded and answers what the test set.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "framework/menu.h"
#include "TestApp.h"
#include "ui/structAppColours.h"

// Set the answers first, run the action, then read the lists. Only Calculator, KeyPad, the two
// Ranvex queries and the point dialog add a name to calls; other hooks fill a list of their own,
// and the plain getters leave no trace.
class RecordingApp : public TestApp {
public:
    // Answers.
    UINT extendedEdit = 2;  // a single tap runs the field's action
    UINT sipType = 1;       // the program's own keypad
    UINT productType = 0;
    int showToolTips = 1;
    CString calculatorResult;
    // May stay empty, in which case KeyPad returns at once, as if closed without input.
    std::function<void(CWnd*)> keypad;  // what the keypad does while shown
    int ranvexValid = 0;
    CString ranvexDevice = L"Waiting for distance meter";
    // An empty reading stands for a failed measurement: the hook then returns 0, though it still
    // assigns the text.
    CString ranvexReading;
    int pointListAnswer = 0;
    CString pointListName;
    // The menu offers one item per mode bit (command = the bit), texts
    // "Action <bit>".
    structAppColours colours;

    // What was asked.
    std::vector<std::string> calls;
    std::vector<CString> calculatorTexts;
    struct KeyPadCall {
        CWnd* control;
        int numericOnly;
        int password;
    };
    std::vector<KeyPadCall> keypads;
    std::vector<CWnd*> ranvexPosts;
    // Bare pointers for comparing; the lists don't keep the windows alive.
    std::vector<CWnd*> barsHidden;
    std::vector<CWnd*> barsOpened;
    std::vector<UINT> menuModes;

    UINT GetExtendedEditEnable() override { return extendedEdit; }
    UINT GetSIPType() override { return sipType; }
    UINT GetProductType() override { return productType; }
    int GetShowToolTips() override { return showToolTips; }
    structAppColours* GetAppColoursPtr() override { return &colours; }
    CString Calculator(CString text, int) override {
        calls.push_back("Calculator");
        calculatorTexts.push_back(text);
        return calculatorResult;
    }
    void KeyPad(CWnd* control, int numericOnly, int password) override {
        calls.push_back("KeyPad");
        keypads.push_back({control, numericOnly, password});
        // Runs after the call is recorded, so the callback already finds it in the lists.
        if (keypad) keypad(control);
    }
    int CEditEx_IsValidRanvex() override {
        calls.push_back("IsValidRanvex");
        return ranvexValid;
    }
    int CEditEx_GetRanvexDist(CString* out) override {
        calls.push_back("GetRanvexDist");
        *out = ranvexReading;
        return ranvexReading.IsEmpty() ? 0 : 1;
    }
    void CEditEx_SetRanvexPost(CWnd* wnd) override { ranvexPosts.push_back(wnd); }
    int CEditEx_OpenDialogBar(CWnd* bar) override {
        barsOpened.push_back(bar);
        return 1;
    }
    int CEditEx_HideDialogBar(CWnd* bar) override {
        barsHidden.push_back(bar);
        return 1;
    }
    int CEditEx_PopupEditPntsDlg(CString* name) override {
        calls.push_back("PopupEditPntsDlg");
        // The name is handed over only for the answer 1; otherwise the caller's text stays as it
        // was.
        if (pointListAnswer == 1) *name = pointListName;
        return pointListAnswer;
    }
    int CEditEx_GetRanvexDeviceStr(CString* out) override {
        *out = ranvexDevice;
        return 1;
    }
    int CEditEx_CreateMenu(UINT modeBits, CMenu* menu) override {
        menuModes.push_back(modeBits);
        // Walks the twelve bits from 1 to 2048. Mode bits of 5, for example, give "Action 1" and
        // "Action 4" with commands 1 and 4.
        for (UINT bit = 1; bit <= 2048; bit <<= 1) {
            if (modeBits & bit) {
                CString text;
                text.Format(L"Action %u", bit);
                menu->AppendMenu(MF_STRING, bit, text);
            }
        }
        return 1;
    }
};
