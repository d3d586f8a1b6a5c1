// The system's default sound device through ALSA. Each stream has a thread
// that moves samples between the device and the buffers in the order they
// were submitted; the device is opened non-blocking and waited on with a
// time-out, so a reset is answered within a fraction of a second.
#include <alsa/asoundlib.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <thread>

#include "audio/audio.h"

namespace kv::audio {

namespace {

constexpr const char* kDeviceName = "default";
// Device latency asked of ALSA (microseconds).
constexpr unsigned kLatencyUs = 500000;
// Longest wait for the device before the thread looks at its flags again.
constexpr int kWaitMs = 100;
// Frames moved per read or write.
constexpr snd_pcm_uframes_t kChunkFrames = 1024;
// Time allowed beyond the playing time of what the device still holds.
constexpr int kPlayOutSlackMs = 1000;

bool ToAlsaFormat(const Format& format, snd_pcm_format_t& out)
{
    if (format.formatTag != 1 || format.channels < 1 || format.channels > 8 || format.sampleRate < 1000 ||
        format.sampleRate > 192000)
        return false;
    switch (format.bitsPerSample) {
    case 8: out = SND_PCM_FORMAT_U8; break;
    case 16: out = SND_PCM_FORMAT_S16_LE; break;
    case 24: out = SND_PCM_FORMAT_S24_3LE; break;
    case 32: out = SND_PCM_FORMAT_S32_LE; break;
    default: return false;
    }
    return format.blockAlign == format.channels * (format.bitsPerSample / 8);
}

class AlsaStream : public Stream {
public:
    AlsaStream(snd_pcm_t* pcm, bool input, std::uint16_t blockAlign, unsigned rate, Done done)
        : m_pcm(pcm), m_input(input), m_blockAlign(blockAlign), m_rate(rate), m_done(std::move(done))
    {
        m_thread = std::thread([this] { Run(); });
    }

    ~AlsaStream() override
    {
        if (!m_input) {
            // Let what was handed over finish playing before the device closes.
            bool playOut;
            {
                std::unique_lock<std::mutex> lock(m_lock);
                m_changed.wait_for(lock, std::chrono::seconds(10), [this] { return m_pending.empty() || m_reset; });
                playOut = m_pending.empty() && !m_reset && !m_failed;
            }
            // The stream's thread is idle now (nothing pending), so the
            // device is ours until the reset below.
            if (playOut)
                PlayOut();
        }
        Reset();
        {
            std::lock_guard<std::mutex> guard(m_lock);
            m_closing = true;
        }
        m_changed.notify_all();
        m_thread.join();
        snd_pcm_close(m_pcm);
    }

    void Submit(Buffer* buffer) override
    {
        if (!buffer)
            return;
        if (m_input)
            buffer->used = 0;
        bool now = false;
        {
            std::lock_guard<std::mutex> guard(m_lock);
            if (m_reset || m_failed)
                now = true;
            else
                m_pending.push_back(buffer);
        }
        if (now) {
            if (m_input)
                buffer->used = 0;
            m_done(buffer);
            return;
        }
        m_changed.notify_all();
    }

    void Reset() override
    {
        std::unique_lock<std::mutex> lock(m_lock);
        m_reset = true;
        m_changed.notify_all();
        // The thread hands the buffers back once it is out of the device.
        m_changed.wait(lock, [this] { return m_pending.empty() && !m_busy; });
    }

private:
    // Waits until the device has played what it holds. A piece shorter than
    // the device's buffer has not made it start yet: it is started here, or
    // it would never be heard. The wait is bounded by the time the samples
    // take to play, and a little more.
    void PlayOut()
    {
        snd_pcm_sframes_t delay = 0;
        if (snd_pcm_delay(m_pcm, &delay) < 0 || delay <= 0)
            return;
        if (snd_pcm_state(m_pcm) == SND_PCM_STATE_PREPARED && snd_pcm_start(m_pcm) < 0)
            return;
        const auto playing = std::chrono::milliseconds(1000LL * delay / std::max(1u, m_rate));
        const auto end = std::chrono::steady_clock::now() + playing + std::chrono::milliseconds(kPlayOutSlackMs);
        while (std::chrono::steady_clock::now() < end) {
            if (snd_pcm_state(m_pcm) != SND_PCM_STATE_RUNNING || snd_pcm_delay(m_pcm, &delay) < 0 || delay <= 0)
                return;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
    }

    // Reads what the capture device holds into the buffers, in order,
    // without waiting. Submits after a reset come back at once, so the
    // buffers held cannot change meanwhile.
    void CollectInput(const std::deque<Buffer*>& held)
    {
        for (Buffer* buffer : held) {
            for (int n = 0; n < 64 && buffer->used + m_blockAlign <= buffer->size; ++n) {
                const snd_pcm_uframes_t frames =
                    std::min<snd_pcm_uframes_t>(kChunkFrames, (buffer->size - buffer->used) / m_blockAlign);
                const snd_pcm_sframes_t got = snd_pcm_readi(m_pcm, buffer->data + buffer->used, frames);
                if (got <= 0)
                    return;
                buffer->used += static_cast<std::uint32_t>(got) * m_blockAlign;
            }
            if (buffer->used + m_blockAlign <= buffer->size)
                return;
        }
    }

    void Run()
    {
        if (m_input)
            snd_pcm_start(m_pcm);
        std::unique_lock<std::mutex> lock(m_lock);
        for (;;) {
            m_changed.wait(lock, [this] { return m_closing || m_reset || !m_pending.empty(); });
            if (m_reset || m_closing) {
                if (!m_dropped) {
                    // The last moments of a recording are still in the
                    // device: they go into the buffers before it is stopped.
                    if (m_input && !m_failed) {
                        std::deque<Buffer*> held = m_pending;
                        lock.unlock();
                        CollectInput(held);
                        lock.lock();
                    }
                    snd_pcm_drop(m_pcm);
                    m_dropped = true;
                }
                ReturnAll(lock);
                if (m_closing)
                    return;
                // Reset: later submits come back at once; wait for the close.
                m_changed.wait(lock, [this] { return m_closing || !m_pending.empty(); });
                continue;
            }
            Buffer* buffer = m_pending.front();
            m_busy = true;
            lock.unlock();
            const bool finished = Transfer(buffer);
            lock.lock();
            m_busy = false;
            if (finished) {
                m_pending.pop_front();
                lock.unlock();
                m_done(buffer);
                lock.lock();
            }
            m_changed.notify_all();
        }
    }

    // Moves one chunk; true when the buffer is done with (full, played or the
    // device failed).
    bool Transfer(Buffer* buffer)
    {
        const std::uint32_t total = m_input ? buffer->size : std::min(buffer->used, buffer->size);
        std::uint32_t& done = m_input ? buffer->used : m_written;
        if (done + m_blockAlign > total) {
            m_written = 0;
            return true;
        }
        const int ready = snd_pcm_wait(m_pcm, kWaitMs);
        if (ready == 0)
            return false;  // nothing yet; flags are looked at again
        snd_pcm_uframes_t frames = std::min<snd_pcm_uframes_t>(kChunkFrames, (total - done) / m_blockAlign);
        snd_pcm_sframes_t n = ready;
        if (ready > 0)
            n = m_input ? snd_pcm_readi(m_pcm, buffer->data + done, frames)
                        : snd_pcm_writei(m_pcm, buffer->data + done, frames);
        if (n == -EAGAIN)
            return false;
        if (n < 0) {
            // An overrun or underrun is recovered; anything else ends the stream.
            if (snd_pcm_recover(m_pcm, static_cast<int>(n), 1) == 0) {
                if (m_input)
                    snd_pcm_start(m_pcm);
                return false;
            }
            std::lock_guard<std::mutex> guard(m_lock);
            m_failed = true;
            m_written = 0;
            return true;
        }
        done += static_cast<std::uint32_t>(n) * m_blockAlign;
        if (done + m_blockAlign > total) {
            m_written = 0;
            return true;
        }
        return false;
    }

    void ReturnAll(std::unique_lock<std::mutex>& lock)
    {
        std::deque<Buffer*> held;
        held.swap(m_pending);
        m_written = 0;
        // Busy until every buffer is back: a Reset waiting for the queue to
        // empty must not return while they are still on their way.
        m_busy = true;
        lock.unlock();
        for (Buffer* b : held)
            m_done(b);
        lock.lock();
        m_busy = false;
        m_changed.notify_all();
    }

    snd_pcm_t* m_pcm;
    const bool m_input;
    const std::uint16_t m_blockAlign;
    const unsigned m_rate;  // frames per second
    Done m_done;
    std::mutex m_lock;
    std::condition_variable m_changed;
    std::deque<Buffer*> m_pending;
    std::uint32_t m_written = 0;  // bytes of the front output buffer already played
    bool m_reset = false;
    bool m_closing = false;
    bool m_busy = false;
    bool m_failed = false;
    bool m_dropped = false;
    std::thread m_thread;
};

class AlsaDevice : public Device {
public:
    std::unique_ptr<Stream> OpenInput(const Format& format, Done done, std::string& error) override
    {
        return Open(SND_PCM_STREAM_CAPTURE, format, std::move(done), error);
    }
    std::unique_ptr<Stream> OpenOutput(const Format& format, Done done, std::string& error) override
    {
        return Open(SND_PCM_STREAM_PLAYBACK, format, std::move(done), error);
    }

private:
    std::unique_ptr<Stream> Open(snd_pcm_stream_t direction, const Format& format, Done done, std::string& error)
    {
        snd_pcm_format_t pcmFormat;
        if (!ToAlsaFormat(format, pcmFormat)) {
            error = "the sound format is not supported";
            return nullptr;
        }
        snd_pcm_t* pcm = nullptr;
        int rc = snd_pcm_open(&pcm, kDeviceName, direction, SND_PCM_NONBLOCK);
        if (rc < 0) {
            error = snd_strerror(rc);
            return nullptr;
        }
        rc = snd_pcm_set_params(pcm, pcmFormat, SND_PCM_ACCESS_RW_INTERLEAVED, format.channels, format.sampleRate, 1,
                                kLatencyUs);
        if (rc < 0) {
            error = snd_strerror(rc);
            snd_pcm_close(pcm);
            return nullptr;
        }
        return std::make_unique<AlsaStream>(pcm, direction == SND_PCM_STREAM_CAPTURE, format.blockAlign,
                                            format.sampleRate, std::move(done));
    }
};

std::mutex g_deviceLock;
Device* g_installed = nullptr;

}  // namespace

std::unique_ptr<Device> make_alsa_device() { return std::make_unique<AlsaDevice>(); }

Device& current_device()
{
    static AlsaDevice system;
    std::lock_guard<std::mutex> guard(g_deviceLock);
    return g_installed ? *g_installed : system;
}

void set_device(Device* device)
{
    std::lock_guard<std::mutex> guard(g_deviceLock);
    g_installed = device;
}

}  // namespace kv::audio
