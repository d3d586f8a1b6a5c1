// One row of the total-station driver's model table: serial settings, frame
// rules, time-outs and the command texts of one model. The driver works on a
// copy of the selected row, which replies and the connect sequence may rewrite
// until the model is selected again.
#pragma once

#include <string>

#include "core/wintypes.h"

// A command slot: its bytes and the length the driver honours. Length 0: the
// command is absent (even when bytes are kept); -1: the model has the
// command but it is built at run time, or nothing is written and the reply
// the instrument sends by itself is awaited. A length above the bytes kept
// sends the zero byte after them.
struct T2Command {
    std::string text;
    int length = 0;

    bool Present() const { return length != 0; }
    // Replaces the text; the length becomes its length.
    void Set(const std::string& bytes)
    {
        text = bytes;
        length = static_cast<int>(bytes.size());
    }
    void Disable() { length = 0; }
};

// One EDM mode entry of a model.
struct T2EdmMode {
    std::wstring name;       // long name
    std::wstring shortName;  // short name
    T2Command command;       // -1: the tracking mode; 0: not (yet) available
    int reflectorless = 0;   // 1: a reflectorless mode
};

struct T2ModelRow {
    static constexpr int kEdmModes = 15;
    // Terminator bytes kept, not counting the zero after them.
    static constexpr int kMaxTerminators = 6;

    UINT code = 0;
    int baud = 0, dataBits = 8, stopBits = 1, parity = 0;  // parity 0 none, 1 odd, 2 even
    std::wstring name;
    int isRangefinder = 0;     // 1: a distance-only device
    int frameMode = 2;         // the link's frame detector mode
    int portParameter = -1;    // handed to the link as it opens
    double postWriteDelay = 0.0;  // seconds the link pauses after a write
    char separator = 0;        // ends each piece of a multi-command slot; 0: sent whole
    char terminators[kMaxTerminators + 1] = {};  // frame ends of the link
    int replyTimeout = 1;      // seconds to wait for the reply to one piece
    int retries = 0;           // attempts of one send-and-wait (0 counts as 1)
    char pauseMarker = 0;      // a piece starting with it is a pause of pauseMs
    int pauseMs = 0;

    T2Command init;            // wake-up
    int initDelay = 0;         // seconds before the wake-up
    int initAttempts = 0;      // 0 counts as 1
    int breakSeconds = 0;      // line break before the wake-up
    T2Command secondPortInit;
    int secondPortInitDelay = 0, secondPortInitAttempts = 0, secondPortBreakSeconds = 0;
    T2Command identify;        // sent once after connecting
    T2Command secondPortIdentify;
    T2Command levelPrepare;
    int levelPrepareWait = 0;  // seconds
    T2Command levelRead;
    T2Command levelModeOn, levelModeOff;
    int levelCheck = 0;        // 1: the level is checked before measuring
    T2Command measureAngles;
    int angleTimeout = 0;      // seconds
    T2Command startDistance;
    T2Command measureDistance;
    int distanceTimeout = 0;   // seconds
    int resendDistance = 0;    // 1: written again every second while waiting
    double preMeasureDelay = 0.0;  // seconds
    T2Command afterMeasure;
    T2Command measureAll;
    int measureAllTimeout = 0;  // seconds
    T2Command laserPointerOff, laserPointerOn;
    T2Command guideLightOff, guideLightLow, guideLightMid, guideLightHigh;
    T2Command searchSetup, searchStart;
    int searchTimeout = 0;     // seconds
    int resendSearch = 0;      // 1: searchStart written again every other second
    T2Command searchFinish;
    T2Command secondPortSearch, secondPortSearchFinish;
    int searchModes = 0;       // search mode bits the model offers
    T2Command lockOff, lockOn;
    int lockOnTimeout = 0;     // seconds
    T2Command statusQuery;
    T2Command atrOff, atrOn, atrQuery, fineAdjust;
    T2Command turnTo;
    int turnToParameter = 0;   // seconds a turn may take
    int resendTurnTo = 0;
    T2Command setHz;
    T2Command trackingOff, trackingOn, trackingRead, trackingPoll;
    int edmPrepareFlag = 0;    // 1: EDM set-up, mode and target before every distance
    T2EdmMode edmModes[kEdmModes];
    T2Command prismModeCommand, reflectorlessModeCommand;
    T2Command edmSetup;
    double edmSetupDelay = 0.0;  // seconds
    int edmSetupAtConnectOnly = 0;
    int prismNoteFlag = 0;
    int needsStatusPoll = 0;   // 1: the status thread runs without a status query
    T2Command infoQuery;
    int infoTimeout = 0;       // seconds; 0: replyTimeout
    int hasSettingsExchange = 0;
    T2Command disconnectCommand;
    T2Command secondPortDisconnect;
    // Sets the prism constant on the instrument; no row carries one, the
    // older Tessel series get it from their identification reply.
    T2Command prismConstant;

    // Number of EDM entries with a name.
    int NamedEdmModes() const;
};

// The model table, in program order.
const T2ModelRow* T2ModelTable();
constexpr int kT2ModelCount = 49;
