// Voice notes: the WAVE file, the recorder and player and their worker.
#include "app/core/Sound.h"

#include <algorithm>
#include <cstring>

#include "app/mainframe/Prompt.h"
#include "core/files.h"
#include "os/system.h"
#include "ui/CLoadStr.h"
#include "ui/wce_utils.h"

namespace {

// Messages: title, text.
constexpr unsigned kTitlePlayNoBuffers = 24429, kTextPlayNoBuffers = 24430;
constexpr unsigned kTitlePlayOpen = 24431, kTextPlayOpen = 24432;
constexpr unsigned kTitlePlayDevice = 24433;
constexpr unsigned kTitleRecordNoBuffers = 24434, kTextRecordNoBuffers = 24435;
constexpr unsigned kTitleRecordCreate = 24436, kTextRecordCreate = 24437;
constexpr unsigned kTitleRecordDevice = 24438;
// The format of a point's voice file name.
constexpr unsigned kPointFileFormat = 24439;

// Chunks skipped before the samples of a foreign file, at most.
constexpr int kMaxChunks = 64;
// A format chunk larger than this is not a PCM one.
constexpr std::uint32_t kMaxFormatChunk = 1024;

// Writes the low byte first, as RIFF numbers are stored, whatever the byte order of the processor:
// 0x1234 becomes 34 12. p needs no alignment.
void Put16(std::uint8_t* p, std::uint16_t v)
{
    p[0] = static_cast<std::uint8_t>(v);
    p[1] = static_cast<std::uint8_t>(v >> 8);
}

void Put32(std::uint8_t* p, std::uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        p[i] = static_cast<std::uint8_t>(v >> (8 * i));
}

std::uint16_t Get16(const std::uint8_t* p) { return static_cast<std::uint16_t>(p[0] | (p[1] << 8)); }

// Each byte is widened to unsigned before its shift. Left as an int, a top byte of 0x80 or more
// would be shifted into the sign bit.
std::uint32_t Get32(const std::uint8_t* p)
{
    return static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8) |
           (static_cast<std::uint32_t>(p[2]) << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}

// Accepts integer PCM alone (tag 1). The block size must agree with the other fields, because
// ReadSamples cuts its reads to whole blocks: 2 channels of 16 bits need a blockAlign of 4.
// byteRate is not checked.
bool Playable(const kv::audio::Format& f)
{
    return f.formatTag == 1 && f.channels >= 1 && f.channels <= 8 &&
           (f.bitsPerSample == 8 || f.bitsPerSample == 16 || f.bitsPerSample == 24 || f.bitsPerSample == 32) &&
           f.blockAlign == f.channels * (f.bitsPerSample / 8) && f.sampleRate >= 1000 && f.sampleRate <= 192000;
}

}  // namespace

kv::audio::Format CSound::VoiceFormat() { return kv::audio::Format{}; }

// Lays out the fixed header: the RIFF tag at 0, the format chunk at 12 and the data chunk at 36,
// with the samples from 44 on. Record writes it with a count of 0 and Stop writes it again with
// the real count, so its length must not depend on the arguments.
std::array<std::uint8_t, CSound::kHeaderBytes> CSound::MakeHeader(const kv::audio::Format& f, std::uint32_t dataBytes)
{
    std::array<std::uint8_t, kHeaderBytes> h{};
    std::memcpy(&h[0], "RIFF", 4);
    // The RIFF size leaves out its own 8 bytes of tag and size, so 44 - 8 = 36 header bytes are
    // added to the samples: 1000 bytes of samples give 1036.
    Put32(&h[4], dataBytes + 36);
    std::memcpy(&h[8], "WAVE", 4);
    std::memcpy(&h[12], "fmt ", 4);
    Put32(&h[16], 16);
    Put16(&h[20], f.formatTag);
    Put16(&h[22], f.channels);
    Put32(&h[24], f.sampleRate);
    Put32(&h[28], f.byteRate);
    Put16(&h[32], f.blockAlign);
    Put16(&h[34], f.bitsPerSample);
    std::memcpy(&h[36], "data", 4);
    Put32(&h[40], dataBytes);
    return h;
}

CSound::CSound() : m_format(VoiceFormat())
{
    // The buffers point into the vectors, so m_data must not be resized after this; a reallocation
    // would leave the device writing through an old pointer.
    for (size_t i = 0; i < m_buffers.size(); ++i) {
        m_data[i].assign(kBufferBytes, 0);
        m_buffers[i].data = m_data[i].data();
        m_buffers[i].size = kBufferBytes;
    }
}

// The worker and the stream callbacks use this object, and destroying a std::thread that is still
// joinable ends the program, so everything is stopped and joined first.
CSound::~CSound() { Stop(); }

void CSound::SetFolder(const CString& folder)
{
    Stop();
    m_folder = folder;
    m_path.Empty();
    m_fileExists = 0;
}

void CSound::SetName(const CString& name)
{
    // The 16 extra characters hold the separator, the extension and the closing null.
    std::vector<wchar_t> joined(static_cast<size_t>(m_folder.GetLength() + name.GetLength()) + 16, L'\0');
    wce_makePath(joined.data(), nullptr, m_folder, name, L"wav");
    const CString path(joined.data());
    // Setting the same name again must not break off a running note. m_fileExists then keeps its
    // stored value; FileExists looks at the disk again.
    if (path == m_path)
        return;
    Stop();
    m_path = path;
    m_fileExists = kv::path_exists(m_path) ? 1 : 0;
}

int CSound::SetPointName(const CString& pointId)
{
    // Nothing changes on this path: the former file stays current and whatever is running goes on.
    if (m_folder.IsEmpty() || pointId.IsEmpty())
        return 0;
    // A point name is not a path: separators in it would reach other folders.
    CString id = pointId;
    id.Replace(L'/', L'_');
    id.Replace(L'\\', L'_');
    CString name;
    name.Format(CLoadStr(kPointFileFormat), id.GetString());
    SetName(name);
    return m_fileExists;
}

int CSound::FileExists()
{
    m_fileExists = !m_path.IsEmpty() && kv::path_exists(m_path) ? 1 : 0;
    return m_fileExists;
}

void CSound::DeleteFile()
{
    // Stop completes and closes the file first, since Windows does not delete a file that this
    // program still holds open without delete sharing.
    Stop();
    if (!m_path.IsEmpty())
        ::DeleteFile(m_path);
    m_fileExists = 0;
}

bool CSound::IsRecording() const
{
    // The lock is needed because the worker itself sets the mode to Idle when a playback reaches
    // its end.
    std::lock_guard<std::mutex> guard(m_lock);
    return m_mode == Mode::Recording;
}

bool CSound::IsPlaying() const
{
    std::lock_guard<std::mutex> guard(m_lock);
    return m_mode == Mode::Playing;
}

void CSound::Message(unsigned title, const CString& text)
{
    CPrompt prompt{CString(CLoadStr(title))};
    prompt.ShowMessage(text);
}

// Clearing the pointer makes a second call harmless. That happens regularly: the worker closes the
// file at the end of a playback, and the next Stop calls this again.
void CSound::CloseFile()
{
    if (m_file) {
        std::fclose(m_file);
        m_file = nullptr;
    }
}

bool CSound::OwnsBuffer(const kv::audio::Buffer* buffer) const
{
    return buffer == &m_buffers[0] || buffer == &m_buffers[1];
}

int CSound::Record()
{
    if (IsRecording())
        return 1;
    // Needed even when nothing is running: a playback that ended by itself leaves a finished but
    // still joinable thread, and assigning a new one over it in StartWorker would end the program.
    Stop();
    if (m_data[0].size() != kBufferBytes || m_data[1].size() != kBufferBytes) {
        Message(kTitleRecordNoBuffers, CLoadStr(kTextRecordNoBuffers));
        return 0;
    }
    // A voice note is always recorded in the one voice format, whatever was
    // played before.
    m_format = VoiceFormat();
    const std::string native = m_path.IsEmpty() ? std::string() : kv::resolve_path(m_path);
    // "wb+" empties an existing note at once, so the old recording is gone even if the device then
    // fails to open.
    m_file = native.empty() ? nullptr : std::fopen(native.c_str(), "wb+");
    // The sample count is not known yet. The 0 holds the place until Stop fills it in, and
    // ReadHeader takes a 0 as "up to the end of the file".
    const auto header = MakeHeader(m_format, 0);
    if (!m_file || std::fwrite(header.data(), 1, header.size(), m_file) != header.size()) {
        // Remembered before CloseFile clears m_file: only a file that was opened, but whose header
        // could not be written, is deleted.
        const bool created = m_file != nullptr;
        CloseFile();
        if (created)
            ::DeleteFile(m_path);
        CString text;
        text.Format(L"%s %s", CLoadStr(kTextRecordCreate).GetString(), m_path.GetString());
        Message(kTitleRecordCreate, text);
        return 0;
    }
    m_dataCount = 0;

    std::string error;
    m_input = kv::audio::current_device().OpenInput(
        m_format, [this](kv::audio::Buffer* b) { BufferDone(b); }, error);
    if (!m_input) {
        // A recording that never started leaves no file behind.
        CloseFile();
        ::DeleteFile(m_path);
        m_fileExists = 0;
        Message(kTitleRecordDevice, CString::FromUtf8(error));
        return 0;
    }
    {
        // All of this is set before the worker starts, because Worker reads m_mode once to choose
        // its stream. The queue is cleared before the first Submit, or a buffer returned early
        // would be lost.
        std::lock_guard<std::mutex> guard(m_lock);
        m_mode = Mode::Recording;
        m_stopping = false;
        m_stopRequest = false;
        m_returned.clear();
    }
    StartWorker();
    for (auto& buffer : m_buffers)
        m_input->Submit(&buffer);
    return 1;
}

int CSound::Play()
{
    if (IsPlaying())
        return 1;
    Stop();
    if (m_data[0].size() != kBufferBytes || m_data[1].size() != kBufferBytes) {
        Message(kTitlePlayNoBuffers, CLoadStr(kTextPlayNoBuffers));
        return 0;
    }
    const std::string native = m_path.IsEmpty() ? std::string() : kv::resolve_path(m_path);
    m_file = native.empty() ? nullptr : std::fopen(native.c_str(), "rb");
    // On success ReadHeader has set m_format and m_dataLeft and left the file at the first sample,
    // which is where the reads below go on.
    if (!m_file || !ReadHeader()) {
        CloseFile();
        CString text;
        text.Format(L"%s %s", CLoadStr(kTextPlayOpen).GetString(), m_path.GetString());
        Message(kTitlePlayOpen, text);
        return 0;
    }
    ::PlaySound(nullptr, nullptr, 0);

    ReadSamples(m_buffers[0]);
    // A short note may fit in the first buffer. With 10000 bytes, the first read takes them all,
    // this one returns 0 and the second buffer is never submitted.
    const std::uint32_t second = ReadSamples(m_buffers[1]);
    std::string error;
    m_output = kv::audio::current_device().OpenOutput(
        m_format, [this](kv::audio::Buffer* b) { BufferDone(b); }, error);
    if (!m_output) {
        CloseFile();
        Message(kTitlePlayDevice, CString::FromUtf8(error));
        return 0;
    }
    // Counted before either buffer is submitted. If the first came back before the second was
    // handed over, the count would still be 1, so the worker would not take the playback for
    // finished and close the output. The first buffer counts even when it is empty.
    m_inFlight = second > 0 ? 2 : 1;
    {
        std::lock_guard<std::mutex> guard(m_lock);
        m_mode = Mode::Playing;
        m_stopping = false;
        m_stopRequest = false;
        m_returned.clear();
    }
    StartWorker();
    m_output->Submit(&m_buffers[0]);
    if (second > 0)
        m_output->Submit(&m_buffers[1]);
    return 1;
}

void CSound::Stop()
{
    Mode mode;
    {
        std::lock_guard<std::mutex> guard(m_lock);
        mode = m_mode;
        // Idle with a joinable worker is a playback that ran to its end; its thread still has to
        // be joined below.
        if (mode == Mode::Idle && !m_worker.joinable())
            return;
        // m_stopping keeps the handlers from submitting buffers again, and m_stopRequest ends the
        // worker's wait. Both are set under the lock, so the worker cannot miss them between
        // testing its condition and going to sleep.
        m_stopping = true;
        m_stopRequest = true;
    }
    m_wake.notify_all();
    // The worker writes every buffer the device gives back before it ends, so
    // the header below counts every sample in the file.
    if (m_worker.joinable())
        m_worker.join();
    // After the join nothing else touches m_file or m_dataCount, so both can be used without the
    // lock. The header has the same length as the placeholder and overwrites only that.
    if (mode == Mode::Recording && m_file) {
        const auto header = MakeHeader(m_format, m_dataCount);
        std::fflush(m_file);
        if (std::fseek(m_file, 0, SEEK_SET) == 0)
            std::fwrite(header.data(), 1, header.size(), m_file);
        m_fileExists = 1;
    }
    // The streams go only after the join, as the worker holds a plain pointer to one of them.
    CloseFile();
    m_input.reset();
    m_output.reset();
    std::lock_guard<std::mutex> guard(m_lock);
    m_mode = Mode::Idle;
    m_stopping = false;
    m_stopRequest = false;
    m_returned.clear();
}

void CSound::StartWorker() { m_worker = std::thread([this] { Worker(); }); }

// Called by the audio stream when it is done with a buffer. It only queues the buffer and wakes
// the worker, so no file access happens inside the callback.
void CSound::BufferDone(kv::audio::Buffer* buffer)
{
    {
        std::lock_guard<std::mutex> guard(m_lock);
        m_returned.push_back(buffer);
    }
    m_wake.notify_all();
}

// Runs for one recording or one playback. It handles returned buffers until a stop is requested or
// the playback runs out, then drains what is left. A playback cleans up after itself here; a
// recording leaves its file and mode to Stop.
void CSound::Worker()
{
    bool recording;
    {
        std::lock_guard<std::mutex> guard(m_lock);
        recording = m_mode == Mode::Recording;
    }
    kv::audio::Stream* stream = recording ? m_input.get() : m_output.get();
    bool finished = false;
    for (;;) {
        kv::audio::Buffer* buffer = nullptr;
        bool stop;
        {
            std::unique_lock<std::mutex> lock(m_lock);
            m_wake.wait(lock, [this] { return m_stopRequest || !m_returned.empty(); });
            // A waiting buffer is taken before the stop request counts, and the loop starts over
            // after each one. A stop therefore takes effect only once the queue is empty.
            if (!m_returned.empty()) {
                buffer = m_returned.front();
                m_returned.pop_front();
            }
            stop = m_stopRequest;
        }
        if (buffer) {
            if (recording)
                HandleInput(buffer);
            else if (!HandleOutput(buffer)) {
                // No buffer is with the device any more, so the Reset and the draining below are
                // skipped.
                finished = true;
                break;
            }
            continue;
        }
        if (stop)
            break;
    }

    if (!finished) {
        // Stopped: the device gives back what it holds, and a recording
        // keeps every byte of it.
        stream->Reset();
        // This loop does not wait: it takes what is queued once Reset has returned. Played buffers
        // are just dropped, recorded ones are written.
        for (;;) {
            kv::audio::Buffer* buffer = nullptr;
            {
                std::lock_guard<std::mutex> guard(m_lock);
                if (m_returned.empty())
                    break;
                buffer = m_returned.front();
                m_returned.pop_front();
            }
            if (recording)
                HandleInput(buffer);
        }
    }
    // m_mode must stay Recording and the file open, because Stop still has to write the final
    // header.
    if (recording)
        return;
    // Playback over: the device plays out what it was given and closes.
    m_output.reset();
    CloseFile();
    // Idle is set last, so once IsPlaying says false the output and the file are already released.
    std::lock_guard<std::mutex> guard(m_lock);
    m_mode = Mode::Idle;
}

void CSound::HandleInput(kv::audio::Buffer* buffer)
{
    if (!OwnsBuffer(buffer))
        return;
    const std::uint32_t used = std::min(buffer->used, buffer->size);
    // The header's sizes are 32-bit; a note never comes near, but the file
    // must stay readable if one did.
    const std::uint32_t room = 0xFFFFFFFFu - 36u - m_dataCount;
    // The 36 is what MakeHeader adds to the count, which must not overflow there. With 100 bytes
    // of room left, only 100 of a full buffer are kept.
    const std::uint32_t keep = std::min(used, room);
    // Only a complete write is counted, so the header never claims bytes that did not reach
    // fwrite's stream.
    if (keep > 0 && m_file && std::fwrite(buffer->data, 1, keep, m_file) == keep)
        m_dataCount += keep;
    bool stopping;
    {
        std::lock_guard<std::mutex> guard(m_lock);
        stopping = m_stopping;
    }
    // A buffer that came back empty is not submitted again, nor is any once a stop has begun.
    if (!stopping && used > 0 && m_input)
        m_input->Submit(buffer);
}

bool CSound::HandleOutput(kv::audio::Buffer* buffer)
{
    // A buffer of another owner changes no count; playback goes on as long as own buffers are out.
    if (!OwnsBuffer(buffer))
        return m_inFlight > 0;
    --m_inFlight;
    bool stopping;
    {
        std::lock_guard<std::mutex> guard(m_lock);
        stopping = m_stopping;
    }
    // A refilled buffer goes out again. At the end of the samples, the first of two buffers to
    // return leaves a count of 1 and playback continues; the second brings it to 0, and false
    // tells the worker to finish.
    if (!stopping && m_file && ReadSamples(*buffer) > 0) {
        ++m_inFlight;
        m_output->Submit(buffer);
        return true;
    }
    return m_inFlight > 0;
}

std::uint32_t CSound::ReadSamples(kv::audio::Buffer& buffer)
{
    // Cleared first, so that each early return leaves an empty buffer and not the length of the
    // previous read.
    buffer.used = 0;
    if (!m_file || m_dataLeft == 0)
        return 0;
    const std::uint32_t align = std::max<std::uint32_t>(m_format.blockAlign, 1);
    // Reads whole blocks only, so that no sample is split between buffers: with 6-byte blocks,
    // 16384 % 6 is 4 and at most 16380 bytes are read.
    std::uint32_t want = std::min(m_dataLeft, buffer.size - buffer.size % align);
    const size_t got = std::fread(buffer.data, 1, want, m_file);
    const std::uint32_t whole = static_cast<std::uint32_t>(got - got % align);
    // A short read means the file has no more to give, so the rest is written off and the next
    // call returns 0.
    m_dataLeft = got < want ? 0 : m_dataLeft - whole;
    buffer.used = whole;
    return whole;
}

bool CSound::ReadHeader()
{
    std::uint8_t riff[12];
    if (std::fread(riff, 1, sizeof riff, m_file) != sizeof riff || std::memcmp(riff, "RIFF", 4) != 0 ||
        std::memcmp(riff + 8, "WAVE", 4) != 0)
        return false;
    if (std::fseek(m_file, 0, SEEK_END) != 0)
        return false;
    const long fileSize = std::ftell(m_file);
    if (fileSize < 12 || std::fseek(m_file, 12, SEEK_SET) != 0)
        return false;

    kv::audio::Format format;
    bool haveFormat = false;
    for (int n = 0; n < kMaxChunks; ++n) {
        std::uint8_t chunk[8];
        if (std::fread(chunk, 1, sizeof chunk, m_file) != sizeof chunk)
            return false;
        const std::uint32_t size = Get32(chunk + 4);
        const long at = std::ftell(m_file);
        // Bytes of the file behind this chunk's own 8-byte header, the most its contents can
        // occupy.
        const long left = fileSize - at;
        if (std::memcmp(chunk, "fmt ", 4) == 0) {
            // The fields read below take 16 bytes, and the array on the stack sets the upper
            // limit.
            if (size < 16 || size > kMaxFormatChunk || static_cast<long>(size) > left)
                return false;
            std::uint8_t f[kMaxFormatChunk];
            if (std::fread(f, 1, size, m_file) != size)
                return false;
            format.formatTag = Get16(f);
            format.channels = Get16(f + 2);
            format.sampleRate = Get32(f + 4);
            format.byteRate = Get32(f + 8);
            format.blockAlign = Get16(f + 12);
            format.bitsPerSample = Get16(f + 14);
            haveFormat = true;
            // Chunks start at even offsets: one of 17 bytes is followed by a padding byte that its
            // size does not count.
            if ((size & 1) && std::fseek(m_file, 1, SEEK_CUR) != 0)
                return false;
        } else if (std::memcmp(chunk, "data", 4) == 0) {
            if (!haveFormat || !Playable(format))
                return false;
            // A recording cut off before its header was completed still
            // holds its samples: they run to the end of the file.
            const std::uint32_t inFile = static_cast<std::uint32_t>(std::max(left, 0L));
            // The stated size is cut to what is there: a chunk claiming 5000 bytes with 4000 left
            // plays 4000.
            m_dataLeft = size == 0 ? inFile : std::min(size, inFile);
            // Set only once the file is accepted; a refused file leaves the former m_format in
            // place.
            m_format = format;
            return true;
        } else {
            const long skip = static_cast<long>(size) + (size & 1);
            if (skip > left || std::fseek(m_file, skip, SEEK_CUR) != 0)
                return false;
        }
    }
    return false;
}
