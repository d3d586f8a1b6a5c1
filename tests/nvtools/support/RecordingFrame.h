// A main frame for tests: every hook the tools library calls is recorded
// with its arguments and answers what the test set; tap-and-hold
// notifications sent to it are kept.
#pragma once

#include <string>
#include <vector>

#include "ui/CKVBaseMainFrame.h"
#include "ui/TapAndHold.h"

// The overrides only record and answer, so no tool window is opened; commands and other
// notifications still reach the base class. The names in calls show the order across hooks, while
// tools keeps the arguments.
class RecordingFrame : public CKVBaseMainFrame {
public:
    // One record serves both tool hooks, and fields that a hook has no argument for hold a fixed
    // value.
    struct ToolCall {
        std::string hook;
        CEditEx* target = nullptr;
        UINT mode = 0;
        CString title;
        CString seed;
        int databaseOnly = -1;
    };

    // Answers.
    int uiMode = 0;
    CDialogBar* workerBar = nullptr;
    CgPoint* browsedPoint = nullptr;

    // What was asked.
    std::vector<std::string> calls;
    std::vector<ToolCall> tools;
    std::vector<int> modesSet;
    // Copies, because the structure behind a notification belongs to its sender.
    std::vector<NMTAPHOLD> holds;
    std::vector<UINT> commands;

    // Made on the heap: the frame deletes itself with its window.
    static RecordingFrame* Make() {
        // Returns nullptr if the window can't be created. Otherwise the caller ends the frame by
        // destroying its window, not with delete.
        auto* frame = new RecordingFrame;
        if (!frame->Create(nullptr, L"Main")) {
            delete frame;
            return nullptr;
        }
        frame->ShowWindow(SW_SHOW);
        return frame;
    }

    int GetUIMode() override {
        calls.push_back("GetUIMode");
        return uiMode;
    }
    CDialogBar* GetWorkerToolbar() override {
        calls.push_back("GetWorkerToolbar");
        return workerBar;
    }
    CInverseToolbar* ActivateInverseTool(int show, CgPoint*, CEditEx* target, UINT mode) override {
        calls.push_back("ActivateInverseTool");
        // The show argument goes into the databaseOnly field.
        tools.push_back({"ActivateInverseTool", target, mode, CString(), CString(), show});
        return nullptr;
    }
    CSelectPointToolbar* ActivateSelectPointTool(int, const wchar_t* title, const wchar_t* seed, SelectPointCallback,
                                                 int databaseOnly, CEditEx* target) override {
        calls.push_back("ActivateSelectPointTool");
        // This hook gets no mode, so 8 is always recorded. A null title or seed becomes an empty
        // text.
        tools.push_back({"ActivateSelectPointTool", target, 8, CString(title ? title : L""),
                         CString(seed ? seed : L""), databaseOnly});
        return nullptr;
    }
    void SetUIMode(int mode) override {
        calls.push_back("SetUIMode");
        modesSet.push_back(mode);
    }
    void SetCmdMenu() override { calls.push_back("SetCmdMenu"); }
    CgPoint* DBFBrowseSelect() override {
        calls.push_back("DBFBrowseSelect");
        return browsedPoint;
    }

protected:
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override {
        commands.push_back(LOWORD(wParam));
        return CKVBaseMainFrame::OnCommand(wParam, lParam);
    }
    BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* pResult) override {
        auto* hdr = reinterpret_cast<NMHDR*>(lParam);
        // Both the control id and the code must match; anything else goes to the base class.
        // Leaving out the frame's own window below keeps it from sending the message to itself
        // without end.
        if (wParam == TAPHOLD_ID && hdr && hdr->code == TAPHOLD_ID) {
            holds.push_back(*reinterpret_cast<NMTAPHOLD*>(lParam));
            // As the program's frame does: the sender shows its tip.
            if (::IsWindow(hdr->hwndFrom) && hdr->hwndFrom != m_hWnd) {
                ::SendMessage(hdr->hwndFrom, WM_NOTIFY, wParam, lParam);
            }
            return TRUE;
        }
        return CKVBaseMainFrame::OnNotify(wParam, lParam, pResult);
    }
};
