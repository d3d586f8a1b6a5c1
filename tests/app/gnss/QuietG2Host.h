// The running program around the GNSS manager, with the questions a
// connection asks answered without a dialog: the coordinate dictionaries
// count as not found (the connection goes on, as it does in a folder
// without them), raw logging is declined, the profile sheet and the
// reference notice are closed untouched. Each question is counted.
#pragma once

#include "app/gnss/G2Host.h"

namespace kvtest {

class QuietG2Host : public G2Host {
public:
    int SetDictionaryFolder(CGPSPosition&, const CString&) override
    {
        ++dictionaryAsks;
        return 0;
    }
    int AskRawLogging() override
    {
        ++rawLoggingAsks;
        return 0;
    }
    void ShowRawLogging() override { ++rawLoggingDialogs; }
    void EditProfile(CGPSConfig&) override { ++profileSheets; }
    int ShowReferenceNotice() override
    {
        ++referenceNotices;
        return 0;
    }
    int dictionaryAsks = 0;
    int rawLoggingAsks = 0;
    int rawLoggingDialogs = 0;
    int profileSheets = 0;
    int referenceNotices = 0;
};

}  // namespace kvtest
