/*
 * Records and plays voice notes through CSound with an in-memory audio device, and checks the
 * resulting wave files byte by byte and with Python's wave module. Recording and playback go on
 * after Record and Play have returned, so the tests poll until the work is done before they
 * compare the data. The fixture installs its device for CSound to use; tests that switch to
 * another one put the fixture's back before they end. The failure tests also start the
 * application, because errors appear in a message box that must be answered before the call
 * returns.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "StartedApp.h"
#include "app/core/Sound.h"
#include "app/mainframe/Prompt.h"
#include "audio/audio.h"
#include "ui/CLoadStr.h"

namespace fs = std::filesystem;

namespace {

// A file that cannot be opened gives an empty vector, which the size checks then catch.
std::vector<std::uint8_t> ReadBytes(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::vector<std::uint8_t>(std::istreambuf_iterator<char>(in), {});
}

void WriteBytes(const fs::path& path, const std::vector<std::uint8_t>& bytes)
{
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                                static_cast<std::streamsize>(bytes.size()));
}

// Reads a little-endian number; the caller makes sure that four bytes exist at that offset. The
// bytes F4 01 00 00 give 244 + 256 = 500. The top byte is widened to unsigned first, because
// shifting it as an int could run into the sign bit.
std::uint32_t Le32(const std::vector<std::uint8_t>& b, size_t at)
{
    return b[at] | (b[at + 1] << 8) | (b[at + 2] << 16) | (static_cast<std::uint32_t>(b[at + 3]) << 24);
}

// The pattern is repeatable, yet it drifts, so a lost, doubled or swapped piece shows up in a
// comparison. Steps of 7 alone would repeat every 256 bytes; the i / 251 term prevents that. With
// seed 3, byte 0 is 3 and byte 256 is 4.
std::vector<std::uint8_t> Samples(size_t count, unsigned seed)
{
    std::vector<std::uint8_t> s(count);
    for (size_t i = 0; i < count; ++i)
        s[i] = static_cast<std::uint8_t>((i * 7 + seed + i / 251) & 0xFF);
    return s;
}

// Python's own reader: the parameters it sees, and the frames written to a file.
struct WaveSeen {
    // Channels, bytes per sample, rate, number of frames and compression type, separated by
    // spaces, such as "1 1 11025 10000 NONE".
    std::string params;
    std::vector<std::uint8_t> frames;
};

// Checks the file with a reader that shares no code with CSound. The script takes the wave file,
// the frames file and the parameters file as its arguments, in that order.
WaveSeen ReadWithPython(const fs::path& wav, const fs::path& scratch)
{
    const fs::path script = scratch / "read_wave.py";
    const fs::path out = scratch / "frames.bin";
    const fs::path params = scratch / "params.txt";
    std::ofstream(script) << "import sys, wave\n"
                             "w = wave.open(sys.argv[1], 'rb')\n"
                             "p = (w.getnchannels(), w.getsampwidth(), w.getframerate(), w.getnframes(),"
                             " w.getcomptype())\n"
                             "open(sys.argv[3], 'w').write(' '.join(str(x) for x in p))\n"
                             "open(sys.argv[2], 'wb').write(w.readframes(w.getnframes()))\n";
    const std::string command = "python3 '" + script.string() + "' '" + wav.string() + "' '" + out.string() +
                                "' '" + params.string() + "'";
    WaveSeen seen;
    // If Python fails, both fields stay empty. The parameters then do not match, even for a
    // recording without samples, where empty frames would be right.
    if (std::system(command.c_str()) != 0)
        return seen;
    std::ifstream in(params);
    std::getline(in, seen.params);
    seen.frames = ReadBytes(out);
    return seen;
}

// A RIFF/WAVE file of another layout: a LIST chunk before the samples.
std::vector<std::uint8_t> ForeignWave(const std::vector<std::uint8_t>& data, std::uint16_t channels,
                                      std::uint16_t bits, std::uint32_t rate)
{
    kv::audio::Format f;
    f.channels = channels;
    f.bitsPerSample = bits;
    f.sampleRate = rate;
    // Bytes for one sample of every channel: two channels of 16 bits give 4, and at 22050 frames a
    // second the byte rate is 88200.
    f.blockAlign = static_cast<std::uint16_t>(channels * bits / 8);
    f.byteRate = rate * f.blockAlign;
    auto header = CSound::MakeHeader(f, static_cast<std::uint32_t>(data.size()));
    // The first 36 bytes are the RIFF header and the format chunk, and the last 8 are the head of
    // the data chunk. The extra chunk goes between them.
    std::vector<std::uint8_t> file(header.begin(), header.begin() + 36);
    // The size of 5 covers INFO and the x but not the padding byte, so a reader must skip 6 bytes
    // after the chunk head to land on the data chunk.
    const char list[] = {'L', 'I', 'S', 'T', 5, 0, 0, 0, 'I', 'N', 'F', 'O', 'x', 0};  // odd size, padded
    file.insert(file.end(), list, list + sizeof list);
    file.insert(file.end(), header.begin() + 36, header.end());
    file.insert(file.end(), data.begin(), data.end());
    // The RIFF size leaves out its own first 8 bytes and had to wait for the extra chunk. For 4000
    // bytes of samples the file has 44 + 14 + 4000 = 4058 bytes, so the field holds 4050.
    const std::uint32_t riff = static_cast<std::uint32_t>(file.size() - 8);
    std::memcpy(&file[4], &riff, 4);
    return file;
}

// The memory device hands over what it holds as buffers come back; a stop
// before that would rightly end the recording early.
bool WaitUntilHeard(const kv::audio::MemoryDevice& device)
{
    // The time limit turns a stuck recording into a failed test instead of a hang, and the steady
    // clock is not affected by changes to the system time.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (device.InputLeft() > 0 && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    return device.InputLeft() == 0;
}

// Returns false if the sound is still playing at the deadline, so callers can assert on the
// result.
bool WaitUntilIdle(CSound& sound)
{
    // Generous: the memory device is done in microseconds.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (sound.IsPlaying() && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    return !sound.IsPlaying();
}

class SoundTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        char pattern[] = "/tmp/kv_sound_XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        folder = pattern;
        kv::audio::set_device(&device);
    }
    void TearDown() override
    {
        // The device is a member of the fixture and is destroyed after this, so the pointer to it
        // is withdrawn first.
        kv::audio::set_device(nullptr);
        fs::remove_all(folder);
    }
    // Ends in a slash, so that expected paths can be built by simply appending the file name.
    CString Folder() const { return CString::FromUtf8(folder.string() + "/"); }

    kv::audio::MemoryDevice device;
    fs::path folder;
};

}  // namespace

TEST_F(SoundTest, RecordingWritesAWaveFileOthersCanRead)
{
    // The last round has no input at all and must still produce a valid file that is nothing but
    // the header.
    for (size_t count : {size_t{10000}, size_t{40000}, size_t{0}}) {
        SCOPED_TRACE(count);
        const auto input = Samples(count, static_cast<unsigned>(count));
        device.SetInput(input);
        CSound sound;
        sound.SetFolder(Folder());
        sound.SetName(L"Voice_P1");
        EXPECT_EQ(sound.GetPath().ToUtf8(), (Folder() + L"Voice_P1.wav").ToUtf8());
        ASSERT_EQ(sound.Record(), 1);
        EXPECT_EQ(sound.Record(), 1) << "a second start changes nothing";
        EXPECT_TRUE(sound.IsRecording());
        ASSERT_TRUE(WaitUntilHeard(device));
        // The file is read straight afterwards, so Stop must have written the last samples and the
        // final sizes by the time it returns.
        sound.Stop();
        EXPECT_FALSE(sound.IsRecording());
        EXPECT_EQ(sound.FileExists(), 1);

        const auto bytes = ReadBytes(folder / "Voice_P1.wav");
        // A header of 44 bytes comes before the samples. For 10000 samples the file has 10044
        // bytes, the RIFF size at offset 4 is 10036 and the data size at offset 40 is 10000.
        ASSERT_EQ(bytes.size(), count + 44);
        EXPECT_EQ(Le32(bytes, 4), count + 36);
        EXPECT_EQ(Le32(bytes, 40), count);
        EXPECT_TRUE(std::equal(input.begin(), input.end(), bytes.begin() + 44));

        const WaveSeen seen = ReadWithPython(folder / "Voice_P1.wav", folder);
        // One channel with one byte per sample, so the number of frames equals the number of
        // bytes.
        EXPECT_EQ(seen.params, "1 1 11025 " + std::to_string(count) + " NONE");
        EXPECT_EQ(seen.frames, input);
        sound.DeleteFile();
        EXPECT_EQ(sound.FileExists(), 0);
        EXPECT_FALSE(fs::exists(folder / "Voice_P1.wav"));
    }
    EXPECT_EQ(device.LastFormat().sampleRate, 11025u);
    // Each recorder must have closed its stream, including the one that recorded nothing.
    EXPECT_EQ(device.OpenStreams(), 0);
}

TEST_F(SoundTest, EachRecorderOwnsItsBuffers)
{
    const auto input = Samples(50000, 3);
    device.SetInput(input);
    CSound sound;
    {
        // Another recorder made and gone must not take this one's buffers.
        CSound passing;
        passing.SetFolder(Folder());
    }
    sound.SetFolder(Folder());
    sound.SetName(L"a");
    ASSERT_EQ(sound.Record(), 1);
    // Created and set up while the first recorder is running, but it never records. The samples of
    // the first must come through complete all the same.
    CSound other;
    other.SetFolder(Folder());
    other.SetName(L"b");
    ASSERT_TRUE(WaitUntilHeard(device));
    sound.Stop();
    const auto bytes = ReadBytes(folder / "a.wav");
    ASSERT_EQ(bytes.size(), input.size() + 44);
    EXPECT_TRUE(std::equal(input.begin(), input.end(), bytes.begin() + 44));
}

TEST_F(SoundTest, PlaybackPlaysEveryPieceThenEnds)
{
    for (size_t count : {size_t{1000}, size_t{16384}, size_t{20000}, size_t{70001}}) {
        SCOPED_TRACE(count);
        // A new device for each size, so that Played holds the samples of this round alone.
        kv::audio::MemoryDevice fresh;
        kv::audio::set_device(&fresh);
        const auto data = Samples(count, 11);
        auto header = CSound::MakeHeader(CSound::VoiceFormat(), static_cast<std::uint32_t>(count));
        std::vector<std::uint8_t> file(header.begin(), header.end());
        file.insert(file.end(), data.begin(), data.end());
        WriteBytes(folder / "n.wav", file);

        CSound sound;
        sound.SetFolder(Folder());
        sound.SetName(L"n");
        ASSERT_EQ(sound.Play(), 1);
        ASSERT_TRUE(WaitUntilIdle(sound));
        // Equality also shows that neither header bytes nor padding after a short last piece
        // reached the device.
        EXPECT_EQ(fresh.Played(), data);
        EXPECT_EQ(fresh.OpenStreams(), 0);
        sound.Stop();  // idle: nothing happens
        // The fresh device ends with this round of the loop, so the fixture's device has to be
        // back in place before that.
        kv::audio::set_device(&device);
    }
}

TEST_F(SoundTest, ForeignLayoutsAndUnfinishedHeadersPlay)
{
    // 16-bit stereo with a LIST chunk: played in its own format.
    const auto data = Samples(4000, 5);
    WriteBytes(folder / "f.wav", ForeignWave(data, 2, 16, 22050));
    CSound sound;
    sound.SetFolder(Folder());
    sound.SetName(L"f");
    ASSERT_EQ(sound.Play(), 1);
    ASSERT_TRUE(WaitUntilIdle(sound));
    // Only the sample bytes may be heard; the LIST chunk before them must be skipped and not
    // played.
    EXPECT_EQ(device.Played(), data);
    EXPECT_EQ(device.LastFormat().channels, 2);
    EXPECT_EQ(device.LastFormat().bitsPerSample, 16);

    // A recording that ended before its header was completed.
    kv::audio::MemoryDevice fresh;
    kv::audio::set_device(&fresh);
    // The header claims 0 bytes of samples although 3000 follow. All 3000 are expected, so a size
    // of zero must not be taken to mean an empty recording.
    auto header = CSound::MakeHeader(CSound::VoiceFormat(), 0);
    std::vector<std::uint8_t> file(header.begin(), header.end());
    const auto samples = Samples(3000, 9);
    file.insert(file.end(), samples.begin(), samples.end());
    WriteBytes(folder / "cut.wav", file);
    // The same CSound goes on from the stereo file, so a format left over from it would show in
    // the recording further down.
    sound.SetName(L"cut");
    ASSERT_EQ(sound.Play(), 1);
    ASSERT_TRUE(WaitUntilIdle(sound));
    EXPECT_EQ(fresh.Played(), samples);

    // After playing another format, a recording is still a voice note.
    fresh.SetInput(Samples(100, 1));
    sound.SetName(L"rec");
    ASSERT_EQ(sound.Record(), 1);
    // Stops without waiting for the input, because only the format of the opened stream matters
    // here.
    sound.Stop();
    EXPECT_EQ(fresh.LastFormat().bitsPerSample, 8);
    EXPECT_EQ(fresh.LastFormat().sampleRate, 11025u);
    // The fresh device was declared after sound and is therefore destroyed before it. Switching
    // back here keeps the device pointer valid while sound is destroyed.
    kv::audio::set_device(&device);
}

TEST_F(SoundTest, StopWhilePlayingAndChangingTheFileStop)
{
    const auto data = Samples(100000, 2);
    auto header = CSound::MakeHeader(CSound::VoiceFormat(), static_cast<std::uint32_t>(data.size()));
    std::vector<std::uint8_t> file(header.begin(), header.end());
    file.insert(file.end(), data.begin(), data.end());
    WriteBytes(folder / "long.wav", file);

    device.SetInput(Samples(500, 4));
    CSound sound;
    sound.SetFolder(Folder());
    sound.SetName(L"other");
    ASSERT_EQ(sound.Record(), 1);
    // A new file name ends the recording first, which is then complete.
    sound.SetName(L"long");
    EXPECT_FALSE(sound.IsRecording());
    const auto other = ReadBytes(folder / "other.wav");
    // The 44 header bytes and the 500 samples.
    ASSERT_EQ(other.size(), 544u);
    EXPECT_EQ(Le32(other, 40), 500u);

    ASSERT_EQ(sound.Play(), 1);
    sound.Stop();
    EXPECT_FALSE(sound.IsPlaying());
    // Stop can take effect at any point of the playback, so only an upper limit can be checked.
    EXPECT_LE(device.Played().size(), data.size());
}

TEST_F(SoundTest, PointNamesStayInTheFolder)
{
    CLoadStr::SetStringTables(nullptr, nullptr);
    kv::StringTable english{{24439, L"Voice_%s"}};
    // The table is a local variable, so the pointers to it are cleared again at the end of the
    // test.
    CLoadStr::SetStringTables(&english, &english);
    CSound sound;
    EXPECT_EQ(sound.SetPointName(L"P1"), 0) << "no folder";
    sound.SetFolder(Folder());
    EXPECT_EQ(sound.SetPointName(L""), 0);
    // The result tells whether the point already has a sound file, not whether the name was
    // accepted. It is 0 here, yet the path below shows that the name was taken.
    EXPECT_EQ(sound.SetPointName(L"P1"), 0);
    EXPECT_EQ(sound.GetPath().ToUtf8(), (Folder() + L"Voice_P1.wav").ToUtf8());
    // A single byte is no valid recording, but SetPointName looks only at whether the file exists.
    WriteBytes(folder / "Voice_P1.wav", {1});
    EXPECT_EQ(sound.SetPointName(L"P2"), 0);
    EXPECT_EQ(sound.SetPointName(L"P1"), 1);
    EXPECT_EQ(sound.SetPointName(L"../x/y"), 0);
    // Each slash becomes an underscore, so the dots can no longer lead out of the folder.
    EXPECT_EQ(sound.GetPath().ToUtf8(), (Folder() + L"Voice_.._x_y.wav").ToUtf8());
    CLoadStr::SetStringTables(nullptr, nullptr);
}

// Failures are told in the program's message box, on the user-interface thread.
class SoundFailures : public SoundTest {
protected:
    void SetUp() override
    {
        // The folder and the audio device are set up before the application starts, and TearDown
        // takes them away in the reverse order.
        SoundTest::SetUp();
        started = std::make_unique<kvtest::StartedApp>(programFolder);
        ASSERT_TRUE(started->started);
        // The quit the start-up left queued (the project manager was left)
        // is not for the dialogs run here.
        MSG m;
        while (::PeekMessage(&m, nullptr, 0, 0, PM_REMOVE)) {
        }
    }
    void TearDown() override
    {
        started.reset();
        SoundTest::TearDown();
    }
    // Answers the next message box and keeps its text.
    void ExpectMessage(CString& text)
    {
        // The handler runs later, while Play or Record is showing its box. It must therefore be
        // registered before that call, and text, held by reference, must live until the call has
        // returned.
        started->session.on<CPrompt>([&text](kv::ui::test::WindowDriver& d) {
            // Long texts show in the scrolling field; the prompt keeps the whole.
            text = dynamic_cast<CPrompt*>(d.wnd())->GetMessage();
            // Closes the box; until then the call that opened it does not return.
            d.click(IDCANCEL);
        });
    }
    kvtest::ProgramFolder programFolder;
    std::unique_ptr<kvtest::StartedApp> started;
};

TEST_F(SoundFailures, UnreadableFilesAndMissingDevicesAreReported)
{
    CSound sound;
    sound.SetFolder(Folder());

    // The entries fail at different places: no bytes at all, an end one byte short of the full
    // WAVE tag, a wrong first tag, and a format chunk of 65535 bytes with only two present.
    const std::vector<std::vector<std::uint8_t>> bad = {
        {},
        {'R', 'I', 'F', 'F', 0, 0, 0, 0, 'W', 'A', 'V'},
        {'R', 'I', 'F', 'X', 4, 0, 0, 0, 'W', 'A', 'V', 'E'},
        // A format chunk claiming more than the file holds.
        {'R', 'I', 'F', 'F', 30, 0, 0, 0, 'W', 'A', 'V', 'E', 'f', 'm', 't', ' ', 0xFF, 0xFF, 0, 0, 1, 0},
    };
    for (size_t i = 0; i < bad.size(); ++i) {
        SCOPED_TRACE(i);
        WriteBytes(folder / "bad.wav", bad[i]);
        sound.SetName(L"bad");
        CString text;
        ExpectMessage(text);
        EXPECT_EQ(sound.Play(), 0);
        // The message must name the file concerned.
        EXPECT_NE(text.Find(sound.GetPath()), -1);
        EXPECT_FALSE(sound.IsPlaying());
    }
    // A compressed format is not played.
    auto foreign = ForeignWave(Samples(100, 1), 1, 8, 8000);
    // Offset 20 is the low byte of the format tag, after 12 bytes of RIFF header and 8 of chunk
    // head. 1 means plain PCM and 2 a compressed format. The LIST chunk comes later, so it does
    // not move this offset.
    foreign[20] = 2;
    WriteBytes(folder / "bad.wav", foreign);
    sound.SetName(L"x");
    sound.SetName(L"bad");
    CString text;
    ExpectMessage(text);
    EXPECT_EQ(sound.Play(), 0);

    // No sound device: told with the system's reason, and no file is left.
    device.SetOpenError("no sound card");
    sound.SetName(L"rec");
    ExpectMessage(text);
    EXPECT_EQ(sound.Record(), 0);
    EXPECT_EQ(text, CString(L"no sound card"));
    EXPECT_FALSE(fs::exists(folder / "rec.wav"));
    EXPECT_FALSE(sound.IsRecording());

    // A folder that does not exist.
    device.SetOpenError("");
    // With the device error cleared, the missing folder is the only thing left that can make
    // Record fail.
    sound.SetFolder(CString::FromUtf8((folder / "missing").string()));
    sound.SetName(L"rec");
    ExpectMessage(text);
    EXPECT_EQ(sound.Record(), 0);
    EXPECT_NE(text.Find(L"missing"), -1);
}
