// Waveform audio: a recording or playback stream that takes buffers, fills
// or plays them in order and hands each one back when done, as a sound card
// driver does. Over ALSA, or the memory device in tests.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace kv::audio {

// PCM format, as a WAVE file's format chunk holds it.
struct Format {
    std::uint16_t formatTag = 1;  // 1: PCM
    std::uint16_t channels = 1;
    std::uint32_t sampleRate = 11025;  // samples per second
    std::uint32_t byteRate = 11025;    // bytes per second
    std::uint16_t blockAlign = 1;      // bytes per sample frame
    std::uint16_t bitsPerSample = 8;
};

// A buffer handed to a stream. The stream owns nothing: the caller keeps the
// buffer alive until it comes back.
struct Buffer {
    std::uint8_t* data = nullptr;
    std::uint32_t size = 0;  // bytes of data
    std::uint32_t used = 0;  // bytes recorded, or bytes to play
};

// Called with each buffer the stream is done with, on the stream's own
// thread or inside Submit/Reset; it must not call back into the stream.
using Done = std::function<void(Buffer*)>;

class Stream {
public:
    // Resets first: every buffer still held comes back through Done.
    virtual ~Stream() = default;
    // Input: the buffer is filled (used = bytes recorded) and returned.
    // Output: its first `used` bytes are played and it is returned.
    virtual void Submit(Buffer* buffer) = 0;
    // Ends the stream's work: every buffer held comes back now, an input
    // buffer with what it holds so far. Later submits come back at once.
    virtual void Reset() = 0;
};

class Device {
public:
    virtual ~Device() = default;
    // Null with error set when the device cannot be opened in that format.
    virtual std::unique_ptr<Stream> OpenInput(const Format& format, Done done, std::string& error) = 0;
    virtual std::unique_ptr<Stream> OpenOutput(const Format& format, Done done, std::string& error) = 0;
};

// The system's default sound device through ALSA.
std::unique_ptr<Device> make_alsa_device();

// The device the program uses: the one installed, else the system's.
Device& current_device();
// Installs device (not owned; null restores the system's).
void set_device(Device* device);

// A device without a sound card: recording takes the samples given to it,
// then hears nothing more until reset; playback keeps what it was given.
class MemoryDevice : public Device {
public:
    std::unique_ptr<Stream> OpenInput(const Format& format, Done done, std::string& error) override;
    std::unique_ptr<Stream> OpenOutput(const Format& format, Done done, std::string& error) override;

    // What the next recordings hear, in order.
    void SetInput(std::vector<std::uint8_t> samples);
    // Samples given to SetInput not yet handed to a recording.
    size_t InputLeft() const;
    // Everything played so far.
    std::vector<std::uint8_t> Played() const;
    // The format of the last stream opened.
    Format LastFormat() const;
    // With a text, opening fails with it.
    void SetOpenError(const std::string& error);
    // The number of streams open now.
    int OpenStreams() const;

private:
    friend class MemoryStream;
    mutable std::mutex m_lock;
    std::vector<std::uint8_t> m_input;
    size_t m_inputPos = 0;
    std::vector<std::uint8_t> m_played;
    Format m_lastFormat;
    std::string m_openError;
    int m_openStreams = 0;
};

}  // namespace kv::audio
