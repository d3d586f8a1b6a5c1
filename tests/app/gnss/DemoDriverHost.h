// The program around the GNSS driver for tests that run the real
// application: a connection's wait runs without its dialog (no test handler
// can be queued for a dialog that may or may not get shown), and the demo
// replay reads the test log copied into the given program folder.
#pragma once

#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <mutex>

#include "app/gnss/G2Base.h"

namespace kvtest {

class DemoDriverHost : public G2BaseHost {
public:
    explicit DemoDriverHost(const std::filesystem::path& programs)
    {
        std::filesystem::copy_file(std::filesystem::path(KV_TEST_DATA_DIR) / "gnss" / "DemoNMEA.txt",
                                   programs / "DemoNMEA.txt", std::filesystem::copy_options::overwrite_existing);
        m_folder = CString(programs.wstring().c_str());
    }
    void BeginWait() override
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_ended = false;
        m_error.Empty();
    }
    int RunWait(const CString&, const CString&) override
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        if (!m_done.wait_for(lock, std::chrono::seconds(60), [&] { return m_ended; }))
            return 0;
        return m_error.IsEmpty() ? 1 : 0;
    }
    void UpdateWaitText(const CString&) override {}
    void SetWaitError(const CString& text) override
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (m_error.IsEmpty())
            m_error = text;
    }
    void EndWait(const CString& error) override
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (m_error.IsEmpty())
            m_error = error;
        m_ended = true;
        m_done.notify_all();
    }
    CString ProgramFolder() override { return m_folder; }

private:
    std::mutex m_mutex;
    std::condition_variable m_done;
    bool m_ended = false;
    CString m_error;
    CString m_folder;
};

}  // namespace kvtest
