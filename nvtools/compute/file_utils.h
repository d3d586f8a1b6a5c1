// Opening, testing and deleting files with one flag word, and the COGO
// results report.
#pragma once

#include <cstdio>

// Flag bits of file_open.
enum : int {
    FILE_MUST_EXIST = 1,
    FILE_READ = 2,
    FILE_WRITE = 4,
    FILE_APPEND = 8,
    FILE_CREATE_NEW = 16,  // an existing file is emptied
    FILE_BINARY = 32,
    FILE_NO_EFFECT = 64,
};

// Without a stream pointer: tests (and, as the flags say, creates or empties)
// the file and gives 1 on success. With one: 1 and the open stream (every
// flush of it reaches the disk), or 0 and a null stream. An empty path gives
// 0.
int file_open(const wchar_t* path, int flags, FILE** stream);
// 1 when the file can be opened for reading.
int file_exists(const wchar_t* path);
// 0 when the file does not exist or cannot be deleted; 1 when deleted.
int file_del(const wchar_t* path);

// Appends a result block to the COGO history: the text's first line as the
// title between two rules, then the rest of the text. Nothing for a null
// stream.
void fldrpt_cogoResults(const wchar_t* text, FILE* stream);
