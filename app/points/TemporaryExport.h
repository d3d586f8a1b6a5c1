// Exports are written to a temporary file beside their target first, so that
// a failed write never leaves a half-written file where the old one stood.
#pragma once

#include <unistd.h>

#include <cstdio>

#include "core/wcrt.h"

// Closes the temporary file and puts it in path's place only when all of it
// reached the disc (written as any file is, then synced once); otherwise the
// temporary file goes and path is untouched. 1 when path now holds the
// export, 0 otherwise.
inline int FinishTemporaryExport(FILE* file, const CString& temporary, const CString& path)
{
    const bool written = std::fflush(file) == 0 && !std::ferror(file) && ::fsync(::fileno(file)) == 0;
    std::fclose(file);
    if (!written) {
        _wremove(temporary);
        return 0;
    }
    _wremove(path);
    if (_wrename(temporary, path) != 0) {
        _wremove(temporary);
        return 0;
    }
    return 1;
}
