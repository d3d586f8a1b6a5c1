/*
 * Keeps two pairs of sets behind one mutex: the numbers readers can fetch and clear, and the
 * numbers already printed. Recording inserts into both, and the second insertion decides whether a
 * line goes to stderr.
 */
#include "ui/ResourceMisses.h"

#include <cstdio>
#include <mutex>

namespace kv::nvui {
namespace {

struct Misses {
    std::mutex lock;
    std::set<int> images;
    std::set<unsigned> strings;
    // Never cleared: a gap is told once per process, however often tests
    // clear what they read.
    std::set<int> toldImages;
    std::set<unsigned> toldStrings;
};

Misses& misses() {
    static Misses m;
    return m;
}

}  // namespace

void RecordMissingImage(int imageId) {
    Misses& m = misses();
    std::lock_guard<std::mutex> hold(m.lock);
    m.images.insert(imageId);
    // The insertion reports true only for a new number: 594 recorded twice prints once, and after
    // a clear it enters images again without printing.
    if (m.toldImages.insert(imageId).second) std::fprintf(stderr, "image %d missing\n", imageId);
}

void RecordMissingString(unsigned stringId) {
    Misses& m = misses();
    std::lock_guard<std::mutex> hold(m.lock);
    m.strings.insert(stringId);
    if (m.toldStrings.insert(stringId).second) std::fprintf(stderr, "string %u missing\n", stringId);
}

// Returns a copy made under the lock, so the caller can walk it while other threads record.
std::set<int> MissingImages() {
    Misses& m = misses();
    std::lock_guard<std::mutex> hold(m.lock);
    return m.images;
}

std::set<unsigned> MissingStrings() {
    Misses& m = misses();
    std::lock_guard<std::mutex> hold(m.lock);
    return m.strings;
}

void ClearResourceMisses() {
    Misses& m = misses();
    std::lock_guard<std::mutex> hold(m.lock);
    m.images.clear();
    m.strings.clear();
}

}  // namespace kv::nvui
