// The recorder and player of a point's voice note: an 8-bit, 11 025 Hz mono
// RIFF/WAVE file in the project folder, recorded or played on a worker
// thread of its own through two alternating buffers.
#pragma once

#include <array>
#include <condition_variable>
#include <cstdint>
#include <cstdio>
#include <deque>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "audio/audio.h"
#include "core/CObject.h"
#include "core/CString.h"

class CSound : public CObject {
public:
    // Bytes of each of the two buffers (about 1.5 s of a voice note).
    static constexpr std::uint32_t kBufferBytes = 16384;
    // Bytes of the header in front of the samples of a file this writes.
    static constexpr std::uint32_t kHeaderBytes = 44;

    CSound();
    ~CSound() override;

    // folder: the project folder. The file name becomes empty.
    void SetFolder(const CString& folder);
    // The file becomes folder + name + ".wav"; a different file stops what
    // is running.
    void SetName(const CString& name);
    // The point's voice file (message string 24439 with the identifier);
    // whether it exists. 0 without folder or identifier.
    int SetPointName(const CString& pointId);
    CString GetPath() const { return m_path; }
    int FileExists();
    // Deletes the current file (nothing running on it afterwards).
    void DeleteFile();

    // 1 when recording (or already recording); 0 after a message box.
    int Record();
    // 1 when playing (or already playing); 0 after a message box.
    int Play();
    // Ends a recording (the file is then complete) or a playback; nothing
    // when idle.
    void Stop();

    bool IsRecording() const;
    // False again once a playback has reached the end of the file.
    bool IsPlaying() const;
    // The format the samples of the last file played are in.
    kv::audio::Format GetFormat() const { return m_format; }

    // The format of every voice note.
    static kv::audio::Format VoiceFormat();
    // The 44-byte header of a file of dataBytes samples in format.
    static std::array<std::uint8_t, kHeaderBytes> MakeHeader(const kv::audio::Format& format,
                                                             std::uint32_t dataBytes);

private:
    enum class Mode { Idle, Recording, Playing };

    void StartWorker();
    void Worker();
    void BufferDone(kv::audio::Buffer* buffer);
    // Worker side: what a returned buffer means.
    void HandleInput(kv::audio::Buffer* buffer);
    // False once playback has nothing more to send.
    bool HandleOutput(kv::audio::Buffer* buffer);
    std::uint32_t ReadSamples(kv::audio::Buffer& buffer);
    bool OwnsBuffer(const kv::audio::Buffer* buffer) const;
    // Parses a WAVE file's chunks up to its samples; false when unusable.
    bool ReadHeader();
    void Message(unsigned title, const CString& text);
    void CloseFile();

    CString m_path;
    CString m_folder;
    std::unique_ptr<kv::audio::Stream> m_input;
    std::unique_ptr<kv::audio::Stream> m_output;
    std::thread m_worker;

    // Buffers of this recorder alone.
    std::array<std::vector<std::uint8_t>, 2> m_data;
    std::array<kv::audio::Buffer, 2> m_buffers;

    kv::audio::Format m_format;
    Mode m_mode = Mode::Idle;
    bool m_stopping = false;
    std::uint32_t m_dataCount = 0;  // bytes of samples written to the file
    std::uint32_t m_dataLeft = 0;   // bytes of samples still to be played
    int m_inFlight = 0;             // output buffers with the device
    int m_fileExists = 0;
    std::FILE* m_file = nullptr;

    // Guards the returned-buffer queue, the stop request and m_mode.
    mutable std::mutex m_lock;
    std::condition_variable m_wake;
    std::deque<kv::audio::Buffer*> m_returned;
    bool m_stopRequest = false;
};
