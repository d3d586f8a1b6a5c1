/*
 * Exercises playback and recording streams against two devices: one held in memory, and the ALSA
 * device with its default PCM redirected to files. A test opens a stream with a completion
 * callback, submits Buffer objects it owns itself, and checks which pointers come back, in what
 * order and with how many bytes used. The ALSA tests share one temporary folder, set up before the
 * device is made, so the playing test can compare the written file and the recording test can fill
 * the input file before it opens its stream.
 */
#include <gtest/gtest.h>

#include <stdlib.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "audio/audio.h"

using namespace kv::audio;
namespace fs = std::filesystem;

namespace {

// The sound library's configuration of the tests' own, set before its first
// use: the default device plays into a file and records from another, over
// a device that is always ready, so no sound card is needed or touched.
struct SoundFiles {
    // folder stays empty until mkdtemp has succeeded, which is how the destructor knows whether
    // there is anything to remove.
    fs::path folder, played, heard;
    // The folder goes when the test program ends.
    ~SoundFiles()
    {
        // The error_code overload keeps remove_all from throwing out of a destructor, which would
        // end the program.
        std::error_code ec;
        if (!folder.empty())
            fs::remove_all(folder, ec);
    }
};

const SoundFiles& sound_files()
{
    static SoundFiles files;
    // The result is kept in a static, so the folder is made once, while the expectation below runs
    // on every call and a failed setup shows up in each test that needs it.
    static const bool ready = [](SoundFiles& f) {
        // mkdtemp writes the final name over the six X's, so this must be a writable array and not
        // a pointer to a literal.
        char pattern[] = "/tmp/kv_alsa_XXXXXX";
        if (!mkdtemp(pattern))
            return false;
        f.folder = pattern;
        f.played = f.folder / "played.raw";
        f.heard = f.folder / "heard.raw";
        std::ofstream(f.heard, std::ios::binary);
        const fs::path config = f.folder / "asound.conf";
        // The temporary stream closes at the end of the statement, so the whole configuration is
        // on disk before ALSA_CONFIG_PATH names it.
        std::ofstream(config) << "pcm.!default {\n  type file\n  slave.pcm { type null }\n  file \"" << f.played.string()
                              << "\"\n  infile \"" << f.heard.string() << "\"\n  format \"raw\"\n}\n";
        setenv("ALSA_CONFIG_PATH", config.string().c_str(), 1);
        return true;
    }(files);
    EXPECT_TRUE(ready);
    return files;
}

std::vector<std::uint8_t> read_file(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::vector<std::uint8_t>(std::istreambuf_iterator<char>(in), {});
}

// i * 13 alone repeats every 256 bytes; i / 256 shifts each block, so a lost or swapped block
// shows. With seed 1, byte 0 is 1, byte 1 is 14 and byte 256 is 2.
std::vector<std::uint8_t> pattern(size_t count, unsigned seed)
{
    std::vector<std::uint8_t> v(count);
    for (size_t i = 0; i < count; ++i)
        v[i] = static_cast<std::uint8_t>((i * 13 + seed + i / 256) & 0xFF);
    return v;
}

// The buffers a stream handed back, in order, and a bounded wait for them.
struct Returned {
    std::mutex lock;
    std::condition_variable changed;
    std::vector<Buffer*> buffers;

    // The callback holds this object's address, so a Returned has to be declared before the stream
    // that uses it and outlive it.
    Done done()
    {
        return [this](Buffer* b) {
            std::lock_guard<std::mutex> guard(lock);
            buffers.push_back(b);
            changed.notify_all();
        };
    }
    // count is the total since the object was made, not since the last wait. Buffers that came
    // back earlier satisfy it at once, and false means 20 seconds passed with too few.
    bool wait_for(size_t count)
    {
        std::unique_lock<std::mutex> guard(lock);
        return changed.wait_for(guard, std::chrono::seconds(20), [&] { return buffers.size() >= count; });
    }
    std::vector<Buffer*> list()
    {
        std::lock_guard<std::mutex> guard(lock);
        return buffers;
    }
};

}  // namespace

// Opening the system's device either fails with a reason or gives a stream
// that hands its buffers back on reset; a format it cannot take is refused.
TEST(Audio, SystemDeviceFailsCleanlyOrGivesBuffersBack)
{
    sound_files();
    auto device = make_alsa_device();
    std::vector<std::uint8_t> data(4096, 0x80);
    Buffer buffer{data.data(), static_cast<std::uint32_t>(data.size()), 0};
    std::atomic<int> returned{0};
    std::string error;
    auto input = device->OpenInput(Format{}, [&](Buffer*) { ++returned; }, error);
    if (!input) {
        EXPECT_FALSE(error.empty());
    } else {
        input->Submit(&buffer);
        // The count is read right after this call, so Reset must have run the callback before it
        // returns.
        input->Reset();
        EXPECT_EQ(returned.load(), 1);
        EXPECT_LE(buffer.used, buffer.size);
    }

    Format odd;
    odd.bitsPerSample = 12;
    // Text left by a failed OpenInput above would otherwise satisfy the check for a reason.
    error.clear();
    EXPECT_EQ(device->OpenOutput(odd, [](Buffer*) {}, error), nullptr);
    EXPECT_FALSE(error.empty());
}

TEST(Audio, MemoryDeviceRecordsInOrderAndReturnsWhatItHolds)
{
    MemoryDevice device;
    std::vector<std::uint8_t> heard(10);
    for (int i = 0; i < 10; ++i)
        heard[i] = static_cast<std::uint8_t>(i);
    device.SetInput(heard);
    std::vector<Buffer*> back;
    std::string error;
    auto input = device.OpenInput(Format{}, [&](Buffer* b) { back.push_back(b); }, error);
    ASSERT_NE(input, nullptr);
    std::uint8_t a[4], b[8];
    Buffer first{a, 4, 0}, second{b, 8, 0};
    // The input holds bytes 0 to 9. The first buffer takes 0 to 3, is full and returns; the second
    // gets 4 to 9, six of its eight bytes, and is held until Reset hands it over.
    input->Submit(&first);
    input->Submit(&second);
    ASSERT_EQ(back.size(), 1u) << "the full one comes back at once";
    EXPECT_EQ(back[0], &first);
    input->Reset();
    ASSERT_EQ(back.size(), 2u);
    EXPECT_EQ(second.used, 6u);
    EXPECT_EQ(b[0], 4);
    input->Submit(&first);
    EXPECT_EQ(back.size(), 3u) << "after a reset buffers come straight back";
    EXPECT_EQ(device.OpenStreams(), 1);
    input.reset();
    EXPECT_EQ(device.OpenStreams(), 0);
}

TEST(Audio, SystemDevicePlaysEveryBufferInOrder)
{
    const SoundFiles& files = sound_files();
    auto device = make_alsa_device();
    // A short piece, a whole buffer and a piece of a few samples.
    std::vector<std::vector<std::uint8_t>> pieces = {pattern(5000, 1), pattern(16384, 2), pattern(7, 3)};
    // Sized once before the loop, because the stream keeps pointers to the elements and a growing
    // vector would move them.
    std::vector<Buffer> buffers(pieces.size());
    Returned returned;
    std::string error;
    {
        auto output = device->OpenOutput(Format{}, returned.done(), error);
        ASSERT_NE(output, nullptr) << error;
        for (size_t i = 0; i < pieces.size(); ++i) {
            buffers[i] = Buffer{pieces[i].data(), static_cast<std::uint32_t>(pieces[i].size()),
                                static_cast<std::uint32_t>(pieces[i].size())};
            output->Submit(&buffers[i]);
        }
        // Waiting inside the scope means the buffers must come back from playing, not from the
        // stream being destroyed. The stream then closes before the file is read.
        ASSERT_TRUE(returned.wait_for(pieces.size()));
    }
    const auto order = returned.list();
    ASSERT_EQ(order.size(), pieces.size());
    for (size_t i = 0; i < pieces.size(); ++i)
        EXPECT_EQ(order[i], &buffers[i]);
    std::vector<std::uint8_t> expected;
    for (const auto& p : pieces)
        expected.insert(expected.end(), p.begin(), p.end());
    EXPECT_EQ(read_file(files.played), expected);
}

TEST(Audio, SystemDeviceRecordsIntoBuffersInOrderAndResetGivesBackTheRest)
{
    const SoundFiles& files = sound_files();
    const auto heard = pattern(20000, 5);
    std::ofstream(files.heard, std::ios::binary)
        .write(reinterpret_cast<const char*>(heard.data()), static_cast<std::streamsize>(heard.size()));
    auto device = make_alsa_device();
    std::vector<std::uint8_t> a(16384), b(16384), c(100);
    Buffer first{a.data(), 16384, 0}, second{b.data(), 16384, 0}, third{c.data(), 100, 0};
    Returned returned;
    std::string error;
    auto input = device->OpenInput(Format{}, returned.done(), error);
    ASSERT_NE(input, nullptr) << error;
    input->Submit(&first);
    input->Submit(&second);
    ASSERT_TRUE(returned.wait_for(1));
    EXPECT_EQ(returned.list()[0], &first);
    EXPECT_EQ(first.used, 16384u);
    EXPECT_TRUE(std::equal(a.begin(), a.end(), heard.begin()));
    ASSERT_TRUE(returned.wait_for(2));
    EXPECT_EQ(returned.list()[1], &second);
    // Of the 20000 bytes in the file, 16384 went into the first buffer, which leaves 3616 for this
    // one; what follows them in b is not checked.
    EXPECT_TRUE(std::equal(b.begin(), b.begin() + 3616, heard.begin() + 16384));

    input->Reset();
    input->Submit(&third);
    ASSERT_TRUE(returned.wait_for(3)) << "after a reset a buffer comes straight back";
    EXPECT_EQ(returned.list()[2], &third);
    EXPECT_EQ(third.used, 0u);
    input.reset();
}
