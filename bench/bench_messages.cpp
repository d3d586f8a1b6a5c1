// Posting registered messages from a worker thread to a window on the
// user-interface thread and dispatching them through its message map.
#include <benchmark/benchmark.h>

#include <atomic>
#include <thread>

#include "framework/CWnd.h"

namespace {

const UINT g_message = RegisterWindowMessage(L"T2_Message");

class CReceiver : public CWnd {
public:
    long long received = 0;

protected:
    afx_msg LRESULT OnPosted(WPARAM w, LPARAM) {
        received += static_cast<long long>(w);
        return 0;
    }
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CReceiver, CWnd)
ON_REGISTERED_MESSAGE(g_message, OnPosted)
END_MESSAGE_MAP()

void BM_CrossThreadPostAndDispatch(benchmark::State& state) {
    const long long count = state.range(0);
    CReceiver receiver;
    receiver.CreateEx(0, nullptr, L"receiver", WS_POPUP, 0, 0, 10, 10, nullptr, 0);
    HWND target = receiver.m_hWnd;
    for (auto _ : state) {
        receiver.received = 0;
        std::thread worker([target, count] {
            for (long long i = 0; i < count; ++i) ::PostMessage(target, g_message, 1, 0);
        });
        MSG msg;
        while (receiver.received < count && ::GetMessage(&msg, nullptr, 0, 0)) ::DispatchMessage(&msg);
        worker.join();
    }
    state.SetItemsProcessed(state.iterations() * count);
    receiver.DestroyWindow();
}
BENCHMARK(BM_CrossThreadPostAndDispatch)->Arg(1000000)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_SameThreadSendThroughMap(benchmark::State& state) {
    CReceiver receiver;
    receiver.CreateEx(0, nullptr, L"receiver", WS_POPUP, 0, 0, 10, 10, nullptr, 0);
    for (auto _ : state) benchmark::DoNotOptimize(::SendMessage(receiver.m_hWnd, g_message, 1, 0));
    state.SetItemsProcessed(state.iterations());
    receiver.DestroyWindow();
}
BENCHMARK(BM_SameThreadSendThroughMap);

}  // namespace

BENCHMARK_MAIN();
