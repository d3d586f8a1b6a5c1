// The memory device: recording from samples given beforehand, playback into
// memory, each buffer handed back as soon as it is done.
#include <algorithm>
#include <deque>

#include "audio/audio.h"

namespace kv::audio {

// A recording or playback stream over the device's memory. It has no thread, so buffers come back
// inside Submit, Reset or the destructor. The device's mutex guards this stream's queue and reset
// flag as well as the shared samples.
class MemoryStream : public Stream {
public:
    MemoryStream(MemoryDevice& device, bool input, Done done) : m_device(device), m_input(input), m_done(std::move(done))
    {
        std::lock_guard<std::mutex> guard(m_device.m_lock);
        ++m_device.m_openStreams;
    }
    ~MemoryStream() override
    {
        // Runs before the lock is taken, because Reset locks the same non-recursive mutex. Buffers
        // still held therefore come back while this stream is still counted as open.
        Reset();
        std::lock_guard<std::mutex> guard(m_device.m_lock);
        --m_device.m_openStreams;
    }

    void Submit(Buffer* buffer) override
    {
        if (!buffer)
            return;
        // Finished buffers are gathered under the lock and handed back after it is released, so a
        // callback may query the device, InputLeft for example, without deadlocking.
        std::vector<Buffer*> finished;
        {
            std::lock_guard<std::mutex> guard(m_device.m_lock);
            if (m_input) {
                buffer->used = 0;
                if (!m_reset)
                    m_pending.push_back(buffer);
                else
                    finished.push_back(buffer);
                // Fill in order; a full buffer goes back at once.
                while (!m_reset && !m_pending.empty() && m_device.m_inputPos < m_device.m_input.size()) {
                    Buffer* front = m_pending.front();
                    // Takes the smaller of the room left and the samples left. With 10 samples and
                    // three buffers of 4, the first two come back full; the third gets 2 and stays
                    // queued until more samples are submitted against or Reset returns it with
                    // used = 2.
                    const size_t take =
                        std::min<size_t>(front->size - front->used, m_device.m_input.size() - m_device.m_inputPos);
                    std::copy_n(m_device.m_input.begin() + static_cast<std::ptrdiff_t>(m_device.m_inputPos), take,
                                front->data + front->used);
                    front->used += static_cast<std::uint32_t>(take);
                    m_device.m_inputPos += take;
                    if (front->used == front->size) {
                        m_pending.pop_front();
                        finished.push_back(front);
                    }
                }
            } else {
                // After a reset nothing more is recorded as played, but the buffer still goes
                // back.
                if (!m_reset)
                    m_device.m_played.insert(m_device.m_played.end(), buffer->data,
                                             buffer->data + std::min(buffer->used, buffer->size));
                finished.push_back(buffer);
            }
        }
        for (Buffer* b : finished)
            m_done(b);
    }

    void Reset() override
    {
        std::deque<Buffer*> held;
        {
            std::lock_guard<std::mutex> guard(m_device.m_lock);
            m_reset = true;
            held.swap(m_pending);
        }
        for (Buffer* b : held)
            m_done(b);
    }

private:
    // Must outlive the stream, whose destructor still locks it and lowers its count.
    MemoryDevice& m_device;
    const bool m_input;
    Done m_done;
    std::deque<Buffer*> m_pending;
    bool m_reset = false;
};

std::unique_ptr<Stream> MemoryDevice::OpenInput(const Format& format, Done done, std::string& error)
{
    {
        std::lock_guard<std::mutex> guard(m_lock);
        // Noted before the error check, so LastFormat also reports a format whose opening failed.
        m_lastFormat = format;
        if (!m_openError.empty()) {
            error = m_openError;
            return nullptr;
        }
    }
    // The guard's block has ended by here: the stream's constructor takes the same mutex.
    return std::make_unique<MemoryStream>(*this, true, std::move(done));
}

std::unique_ptr<Stream> MemoryDevice::OpenOutput(const Format& format, Done done, std::string& error)
{
    {
        std::lock_guard<std::mutex> guard(m_lock);
        m_lastFormat = format;
        if (!m_openError.empty()) {
            error = m_openError;
            return nullptr;
        }
    }
    return std::make_unique<MemoryStream>(*this, false, std::move(done));
}

void MemoryDevice::SetInput(std::vector<std::uint8_t> samples)
{
    std::lock_guard<std::mutex> guard(m_lock);
    // Samples and position change under one lock, which keeps m_inputPos within m_input.size() and
    // InputLeft from wrapping. Streams look at the new samples only in their next Submit.
    m_input = std::move(samples);
    m_inputPos = 0;
}

size_t MemoryDevice::InputLeft() const
{
    std::lock_guard<std::mutex> guard(m_lock);
    return m_input.size() - m_inputPos;
}

std::vector<std::uint8_t> MemoryDevice::Played() const
{
    std::lock_guard<std::mutex> guard(m_lock);
    return m_played;
}

Format MemoryDevice::LastFormat() const
{
    std::lock_guard<std::mutex> guard(m_lock);
    return m_lastFormat;
}

void MemoryDevice::SetOpenError(const std::string& error)
{
    std::lock_guard<std::mutex> guard(m_lock);
    m_openError = error;
}

int MemoryDevice::OpenStreams() const
{
    std::lock_guard<std::mutex> guard(m_lock);
    return m_openStreams;
}

}  // namespace kv::audio
