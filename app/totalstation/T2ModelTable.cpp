// The total-station driver's table of 49 models: serial settings, frame
// rules, time-outs, command sets and EDM modes of every supported total
// station, rangefinder and laser distance meter, in program order.
#include <cstring>
#include <vector>

#include "app/totalstation/T2Model.h"

// Counts named entries over all 15 slots, whether or not their command is present. Row 1 gives 5
// and row 0 gives 0. The EDM menu stops at the first unnamed slot instead, so the two agree only
// while a row has no gaps.
int T2ModelRow::NamedEdmModes() const
{
    int n = 0;
    for (const T2EdmMode& mode : edmModes)
        if (!mode.name.empty())
            ++n;
    return n;
}

namespace {

// bytes: the visible text (it may hold zero bytes); length: the stored one.
template <size_t N>
T2Command Cmd(const char (&bytes)[N], int length = static_cast<int>(N) - 1)
{
    // Builds one slot from a string literal. The array reference lets N be deduced, which a plain
    // char pointer would not allow; a pointer would also lose any bytes behind a zero.
    T2Command c;
    // N counts the literal's closing zero, so N - 1 bytes are kept, zeros inside the text
    // included. "\000" has N = 2 and gives one zero byte with length 1, a present command. "" has
    // N = 1 and gives no bytes, so without an explicit length it would be absent.
    c.text.assign(bytes, N - 1);
    // The length is stored as given and not compared with the text. This lets a row keep bytes
    // under length 0, mark a command with -1, or count the closing zero as row 38 does.
    c.length = length;
    return c;
}

// Fills one EDM slot of a row. Unlike Cmd(), the length has no default, so a changed command text
// needs its length counted again by hand: "Xa\015\012" is 2 letters, CR and LF, which makes 4.
template <size_t N>
void Edm(T2ModelRow& row, int index, const wchar_t* name, const wchar_t* shortName, const char (&bytes)[N],
         int length, int reflectorless)
{
    // The index is not checked. It must stay below kEdmModes (15); the highest one used in the
    // table is 12, in row 42.
    T2EdmMode& mode = row.edmModes[index];
    mode.name = name;
    mode.shortName = shortName;
    mode.command = Cmd(bytes, length);
    // This flag decides under which of its two filters ShowEdmModeMenu lists the mode. It is
    // independent of the name and of the command bytes.
    mode.reflectorless = reflectorless;
}

// Builds the rows in order, so the number in each block's comment is also the row's index. A row
// inserted in the middle shifts all later indexes and makes those numbers stale.
std::vector<T2ModelRow> BuildTable()
{
    std::vector<T2ModelRow> rows;
    // Reserves space for the whole table at once. kT2ModelCount is a constant of its own and not
    // taken from the vector, so it has to change together with the number of blocks below.
    rows.reserve(kT2ModelCount);
    // Sets the fields that each model has to state. The arguments are position-bound and mostly
    // plain integers: after the name come baud, data bits, stop bits, parity, frame mode and reply
    // time-out, so two swapped values would still compile.
    auto Row = [&rows](UINT code, const wchar_t* name, int baud, int dataBits, int stopBits, int parity,
                       int frameMode, int replyTimeout, char separator, const char* terminators) -> T2ModelRow& {
        // A new row starts from the defaults in T2ModelRow. A block therefore lists only what
        // differs, and a command slot it does not mention has length 0 and counts as absent.
        T2ModelRow& r = rows.emplace_back();
        r.code = code;
        r.name = name;
        r.baud = baud;
        r.dataBits = dataBits;
        r.stopBits = stopBits;
        r.parity = parity;
        r.frameMode = frameMode;
        r.replyTimeout = replyTimeout;
        r.separator = separator;
        // Copies at most 6 bytes into the zero-filled array of 7, so the last byte stays zero and
        // the list remains terminated. The source is read as a C string, so a zero byte cannot be
        // one of the terminators.
        std::strncpy(r.terminators, terminators, T2ModelRow::kMaxTerminators);
        // The reference points into the vector. Each block is done with it before the next call
        // adds a row, so it must not be kept beyond its block.
        return r;
    };
    {   // 0 Manual
        // No command slot is filled here, so Present() is false for all of them, and no EDM mode
        // has a name. The row carries little more than the port settings.
        T2ModelRow& r = Row(0x1, L"Manual", 1200, 8, 1, 0, 2, 1, '\000', "\015");
        r.edmPrepareFlag = 1;
    }
    {   // 1 QMV
        // The separator is LF (\012), which ends each piece of a multi-command slot. The link's
        // frame ends are listed apart from it: CR (\015), ACK (\006) and NAK (\025), so a bare
        // acknowledgement byte also closes a frame.
        T2ModelRow& r = Row(0x40001, L"QMV", 9600, 8, 1, 0, 4, 2, '\012', "\015\006\025");
        // The wake-up may be tried up to four times. Rows that leave this at 0 still get one
        // attempt.
        r.initAttempts = 4;
        r.angleTimeout = 6;
        r.measureAllTimeout = 10;
        r.searchTimeout = 60;
        r.lockOnTimeout = 5;
        r.turnToParameter = 30;
        r.edmPrepareFlag = 1;
        r.prismNoteFlag = 1;
        r.needsStatusPoll = 1;
        r.infoTimeout = 3;
        // A bit set: 0x820 is 0x800 plus 0x20, so this model offers two search modes.
        r.searchModes = 0x820;
        // The same bytes stand in init, levelModeOn and disconnectCommand. They are separate
        // copies, so a change to one slot does not reach the others.
        r.init = Cmd("*ST0\015\012");
        r.identify = Cmd("B\015\012");
        r.levelRead = Cmd("Ee\015\012");
        r.levelModeOn = Cmd("*ST0\015\012");
        r.levelModeOff = Cmd("*ST1\015\012");
        // Three pieces, cut after each \012: "*ST0", "Ee" and "*ST1". The reply time-out of 2
        // seconds applies to each piece, not to the whole slot.
        r.measureAngles = Cmd("*ST0\015\012Ee\015\012*ST1\015\012");
        // The control byte \022 has no separator behind it, so it goes out in one piece together
        // with "*ST1".
        r.afterMeasure = Cmd("\022*ST1\015\012");
        r.measureAll = Cmd("Ea\015\012");
        // Four pieces. The off and on texts differ only in the third one, GLOFF or GLON. The guide
        // light uses the same two words, and there only the "/PF" piece in front differs: "2,1"
        // for the pointer and "1,3" for the guide light.
        r.laserPointerOff = Cmd("*ST0\015\012*/PF 2,1\015\012*GLOFF\015\012*ST1\015\012");
        r.laserPointerOn = Cmd("*ST0\015\012*/PF 2,1\015\012*GLON\015\012*ST1\015\012");
        r.guideLightOff = Cmd("*ST0\015\012*/PF 1,3\015\012*GLOFF\015\012*ST1\015\012");
        // Only the off and high slots are filled. The low and mid slots stay absent, so code that
        // wants a step of brightness has to test Present() first.
        r.guideLightHigh = Cmd("*ST0\015\012*/PF 1,3\015\012*GLON\015\012*ST1\015\012");
        // Empty text with length -1 makes the command present although the table has no bytes for
        // it. Leaving out the -1 would give length 0 and turn the function off for this model.
        r.searchStart = Cmd("", -1);
        r.searchFinish = Cmd("*R\015\012*ST1\015\012");
        r.lockOff = Cmd("*ST0\015\012*TBSP\015\012*R\015\012*ST1\015\012");
        r.lockOn = Cmd("*ST0\015\012*TBON\015\012*ST1\015\012");
        r.statusQuery = Cmd("", -1);
        // The off and on texts differ in one digit, the first number after "/PA". The other
        // numbers have to stay equal in both lines to change nothing but the switch.
        r.atrOff = Cmd("*ST0\015\012*/PA 0,0,1.3000,1.3000\015\012*ST1\015\012");
        r.atrOn = Cmd("*ST0\015\012*/PA 1,0,1.3000,1.3000\015\012*ST1\015\012");
        r.turnTo = Cmd("", -1);
        r.setHz = Cmd("", -1);
        r.trackingOff = Cmd("*ST0\015\012Xa\015\012*ST1\015\012");
        // Closes with "*ST3" where trackingOff closes with "*ST1", so the two slots leave the
        // instrument with different last commands and must be kept as a pair.
        r.trackingOn = Cmd("*ST0\015\012Xd\015\012*ST3\015\012");
        r.trackingRead = Cmd("", -1);
        r.trackingPoll = Cmd("", -1);
        // Needed because the fine and rapid EDM modes below have the same bytes for prism and
        // reflectorless use. This command and the next one, "/C 0" against "/C 2", carry the
        // difference.
        r.prismModeCommand = Cmd("*ST0\015\012/C 0\015\012*ST1\015\012");
        r.reflectorlessModeCommand = Cmd("*ST0\015\012/C 2\015\012*ST1\015\012");
        r.infoQuery = Cmd("*ST0\015\012A\015\012*ST1\015\012");
        r.disconnectCommand = Cmd("*ST0\015\012");
        Edm(r, 0, L"IR Fine", L"IR Fine", "Xa\015\012", 4, 0);
        Edm(r, 1, L"IR Rapid", L"IR Rpd", "Xc\015\012", 4, 0);
        // Length -1 marks the tracking mode. The name still fills slot 2, which keeps the list
        // free of gaps, so the menu goes on to slots 3 and 4.
        Edm(r, 2, L"IR Tracking", L"IR Trk", "", -1, 0);
        // Same bytes as mode 0; only the reflectorless flag tells the two apart.
        Edm(r, 3, L"RL Fine", L"RL Fine", "Xa\015\012", 4, 1);
        Edm(r, 4, L"RL Rapid", L"RL Rpd", "Xc\015\012", 4, 1);
    }
    {   // 2 QVB
        // Eight of the rows share this command set: 2, 3, 4, 26, 27, 41 and 48 are alike, and row
        // 31 is a relative with its own modes. A change to one of the alike rows usually has to be
        // considered for the others, as each block holds its own copy.
        T2ModelRow& r = Row(0x40008, L"QVB", 9600, 8, 1, 0, 4, 2, '\012', "\015\006\025");
        r.angleTimeout = 6;
        r.measureAllTimeout = 10;
        r.edmPrepareFlag = 1;
        // Limits the EDM set-up to the time of connecting, although edmPrepareFlag is also set.
        // This row fills no edmSetup slot, so there is no set-up text in the table itself.
        r.edmSetupAtConnectOnly = 1;
        r.prismNoteFlag = 1;
        r.infoTimeout = 3;
        // One zero byte, length 1. It is a real command that sends a single byte, not an empty
        // slot.
        r.init = Cmd("\000");
        // Three pieces sent once after connecting. The last one, "/C 0", begins like the "/C 2"
        // and "/C 1" prefixes of the modes below.
        r.identify = Cmd("C\015\012B\015\012/C 0\015\012");
        r.measureAngles = Cmd("\000");
        r.afterMeasure = Cmd("\022");
        r.measureAll = Cmd("Ea\015\012");
        r.guideLightOff = Cmd("*GLOFF\015\012");
        r.guideLightHigh = Cmd("*GLON\015\012");
        r.setHz = Cmd("", -1);
        r.infoQuery = Cmd("A\015\012");
        Edm(r, 0, L"IR Fine", L"IR Fine", "Xa\015\012", 4, 0);
        Edm(r, 1, L"IR Rapid", L"IR Rpd", "Xc\015\012", 4, 0);
        // Length 0 keeps the 10 bytes in the row but leaves the mode unavailable. Giving the slot
        // its length in the driver's working copy makes it usable without writing the text again;
        // the shared table stays const and is not touched.
        Edm(r, 2, L"RL Fine", L"RL Fine", "/C 2\015\012Xa\015\012", 0, 1);
        Edm(r, 3, L"RL Rapid", L"RL Rpd", "/C 2\015\012Xc\015\012", 0, 1);
        // The sheet modes have the flag 0, so the EDM menu lists them with the prism modes.
        Edm(r, 4, L"Sheet Fine", L"Sht Fine", "/C 1\015\012Xa\015\012", 0, 0);
        Edm(r, 5, L"Sheet Rapid", L"Sht Rpd", "/C 1\015\012Xc\015\012", 0, 0);
    }
    {   // 3 QVD
        // Same values as row 2 in all but code and name. The code has to tell them apart, as
        // nothing in the port settings does.
        T2ModelRow& r = Row(0x40010, L"QVD", 9600, 8, 1, 0, 4, 2, '\012', "\015\006\025");
        r.angleTimeout = 6;
        r.measureAllTimeout = 10;
        r.edmPrepareFlag = 1;
        r.edmSetupAtConnectOnly = 1;
        r.prismNoteFlag = 1;
        r.infoTimeout = 3;
        r.init = Cmd("\000");
        r.identify = Cmd("C\015\012B\015\012/C 0\015\012");
        r.measureAngles = Cmd("\000");
        r.afterMeasure = Cmd("\022");
        r.measureAll = Cmd("Ea\015\012");
        r.guideLightOff = Cmd("*GLOFF\015\012");
        r.guideLightHigh = Cmd("*GLON\015\012");
        r.setHz = Cmd("", -1);
        r.infoQuery = Cmd("A\015\012");
        Edm(r, 0, L"IR Fine", L"IR Fine", "Xa\015\012", 4, 0);
        Edm(r, 1, L"IR Rapid", L"IR Rpd", "Xc\015\012", 4, 0);
        Edm(r, 2, L"RL Fine", L"RL Fine", "/C 2\015\012Xa\015\012", 0, 1);
        Edm(r, 3, L"RL Rapid", L"RL Rpd", "/C 2\015\012Xc\015\012", 0, 1);
        Edm(r, 4, L"Sheet Fine", L"Sht Fine", "/C 1\015\012Xa\015\012", 0, 0);
        Edm(r, 5, L"Sheet Rapid", L"Sht Rpd", "/C 1\015\012Xc\015\012", 0, 0);
    }
    {   // 4 Mirel Advanced
        // Again the values of row 2 under another code and name, including the four modes with
        // kept bytes and length 0.
        T2ModelRow& r = Row(0x40002, L"Mirel Advanced", 9600, 8, 1, 0, 4, 2, '\012', "\015\006\025");
        r.angleTimeout = 6;
        r.measureAllTimeout = 10;
        r.edmPrepareFlag = 1;
        r.edmSetupAtConnectOnly = 1;
        r.prismNoteFlag = 1;
        r.infoTimeout = 3;
        r.init = Cmd("\000");
        r.identify = Cmd("C\015\012B\015\012/C 0\015\012");
        r.measureAngles = Cmd("\000");
        r.afterMeasure = Cmd("\022");
        r.measureAll = Cmd("Ea\015\012");
        r.guideLightOff = Cmd("*GLOFF\015\012");
        r.guideLightHigh = Cmd("*GLON\015\012");
        r.setHz = Cmd("", -1);
        r.infoQuery = Cmd("A\015\012");
        Edm(r, 0, L"IR Fine", L"IR Fine", "Xa\015\012", 4, 0);
        Edm(r, 1, L"IR Rapid", L"IR Rpd", "Xc\015\012", 4, 0);
        Edm(r, 2, L"RL Fine", L"RL Fine", "/C 2\015\012Xa\015\012", 0, 1);
        Edm(r, 3, L"RL Rapid", L"RL Rpd", "/C 2\015\012Xc\015\012", 0, 1);
        Edm(r, 4, L"Sheet Fine", L"Sht Fine", "/C 1\015\012Xa\015\012", 0, 0);
        Edm(r, 5, L"Sheet Rapid", L"Sht Rpd", "/C 1\015\012Xc\015\012", 0, 0);
    }
    {   // 5 Mirel Basic
        // The separator is 0, so slots are sent whole. That suits the one-byte commands below,
        // which contain no line end that could serve as a cutting point.
        T2ModelRow& r = Row(0x40004, L"Mirel Basic", 1200, 8, 1, 0, 2, 1, '\000', "\015");
        r.angleTimeout = 6;
        r.measureAllTimeout = 10;
        r.edmPrepareFlag = 1;
        r.init = Cmd("\000");
        r.measureAngles = Cmd("\000");
        r.afterMeasure = Cmd("\022");
        // A full measurement is the single byte \021 and the follow-up after it \022. No EDM modes
        // are named, so the mode menu has nothing to list for this row.
        r.measureAll = Cmd("\021");
    }
    {   // 6 ZPS Robot (Tessel)
        // The commands below form the base set of rows 6, 7, 8, 9 and 45. The reply time-out is 7
        // seconds for one piece, so a slot of four pieces such as identify can take far longer
        // than the number suggests.
        T2ModelRow& r = Row(0x10001, L"ZPS Robot (Tessel)", 19200, 8, 1, 0, 2, 7, '\012', "\015");
        // One second passes before the wake-up is sent. Row 45 has nearly the same commands but no
        // such delay.
        r.initDelay = 1;
        r.levelCheck = 1;
        r.angleTimeout = 6;
        r.measureAllTimeout = 10;
        r.searchTimeout = 180;
        r.lockOnTimeout = 5;
        r.turnToParameter = 30;
        r.edmPrepareFlag = 1;
        // Lets the status thread run even without a status query. T2Menu.cpp also reads this
        // field: the joystick entry is offered only when it is 1.
        r.needsStatusPoll = 1;
        r.infoTimeout = 2;
        // 0x1e0 is 0x100 + 0x80 + 0x40 + 0x20, so four search mode bits are offered.
        r.searchModes = 0x1e0;
        // Three pieces. Rows 9 and 12 send only the first two of them.
        r.init = Cmd("%R1Q,111,111:1\015\012%R1Q,0,0:\015\012%R1Q,2024,2024:0\015\012");
        r.identify = Cmd("%R1Q,109,109:0\015\012%R1Q,5004,5004:\015\012%R1Q,5035,5035:\015\012%R1Q,5003,5003:\015\012");
        r.levelRead = Cmd("%R1Q,2003,2003:1\015\012");
        r.levelModeOn = Cmd("%R1Q,5043,5043:1\015\012");
        r.levelModeOff = Cmd("%R1Q,5043,5043:0\015\012");
        r.measureAngles = Cmd("%R1Q,2107,2107:1\015\012");
        r.startDistance = Cmd("%R1Q,2008,2008:1,1\015\012");
        // This row measures through measureAll and leaves measureDistance absent. Rows 10 to 12
        // and 44 have the same text in measureDistance, so the slot decides which kind of
        // measurement the driver sees, not the bytes.
        r.measureAll = Cmd("%R1Q,2108,2108:30000,1\015\012");
        r.laserPointerOff = Cmd("%R1Q,1004,1004:0\015\012");
        r.laserPointerOn = Cmd("%R1Q,1004,1004:1\015\012");
        // The off text and the three levels differ only in the last digit, 0 to 3. All four slots
        // are filled, so each brightness step is present.
        r.guideLightOff = Cmd("%R1Q,1059,1059:0\015\012");
        r.guideLightLow = Cmd("%R1Q,1059,1059:1\015\012");
        r.guideLightMid = Cmd("%R1Q,1059,1059:2\015\012");
        r.guideLightHigh = Cmd("%R1Q,1059,1059:3\015\012");
        r.searchStart = Cmd("", -1);
        r.searchFinish = Cmd("c\015\012");
        r.lockOff = Cmd("%R1Q,18007,18007:0\015\012");
        // Three pieces in a fixed order. The middle one is the command of fineAdjust with 0.00 in
        // place of 0.07, so the two slots share a command but not its arguments.
        r.lockOn = Cmd("%R1Q,18007,18007:1\015\012%R1Q,9037,9037:0.00,0.00,0\015\012%R1Q,9013,9013:\015\012");
        r.statusQuery = Cmd("%R1Q,6021,6021:\015\012");
        r.atrOff = Cmd("%R1Q,18005,18005:0\015\012");
        r.atrOn = Cmd("%R1Q,18005,18005:1\015\012");
        r.atrQuery = Cmd("%R1Q,18006,18006:\015\012");
        r.fineAdjust = Cmd("%R1Q,9037,9037:0.07,0.07,0\015\012");
        r.turnTo = Cmd("", -1);
        r.setHz = Cmd("", -1);
        r.trackingOff = Cmd("%R1Q,2008,2008:0,1\015\012");
        r.trackingRead = Cmd("%R1Q,2117,2117:\015\012");
        // The text of trackingOff followed by the text of levelRead. If either of those commands
        // changes, this slot has to be changed with it.
        r.trackingPoll = Cmd("%R1Q,2008,2008:0,1\015\012%R1Q,2003,2003:1\015\012");
        r.infoQuery = Cmd("%R1Q,5004,5004:\015\012%R1Q,5003,5003:\015\012%R1Q,110,110:\015\012%R1Q,5034,5034:\015\012%R1Q,5039,5039:\015\012");
        // 18 is the number of bytes: 16 visible characters, CR and LF. The IR modes differ in the
        // last digit only, which leaves the length the same.
        Edm(r, 0, L"IR Standard", L"IR Std", "%R1Q,2020,2020:2\015\012", 18, 0);
        Edm(r, 1, L"IR Standard Long", L"IR StdL", "%R1Q,2020,2020:4\015\012", 18, 0);
        Edm(r, 2, L"IR Fast", L"IR Fast", "%R1Q,2020,2020:3\015\012", 18, 0);
        Edm(r, 3, L"IR Tape", L"IR Tape", "%R1Q,2020,2020:1\015\012", 18, 0);
        Edm(r, 4, L"IR Tracking", L"IR Trk", "", -1, 0);
        // Two pieces, 20 + 18 = 38 bytes. The first piece is the text of lockOff, so choosing a
        // reflectorless mode also switches the lock off. A length of 18 here would cut the slot
        // before the mode itself is sent.
        Edm(r, 5, L"RL Standard", L"RL Std", "%R1Q,18007,18007:0\015\012%R1Q,2020,2020:5\015\012", 38, 1);
        Edm(r, 6, L"RL Tracking", L"RL Trk", "%R1Q,18007,18007:0\015\012%R1Q,2020,2020:8\015\012", 38, 1);
    }
    {   // 7 Quilo KR50
        // The code 0x10040 is the one T2Menu.cpp holds as kModelOptions, which adds two option
        // lines to the information text. Changing it here alone would drop those lines. All other
        // values match row 6 apart from the name.
        T2ModelRow& r = Row(0x10040, L"Quilo KR50", 19200, 8, 1, 0, 2, 7, '\012', "\015");
        r.initDelay = 1;
        r.levelCheck = 1;
        r.angleTimeout = 6;
        r.measureAllTimeout = 10;
        r.searchTimeout = 180;
        r.lockOnTimeout = 5;
        r.turnToParameter = 30;
        r.edmPrepareFlag = 1;
        r.needsStatusPoll = 1;
        r.infoTimeout = 2;
        r.searchModes = 0x1e0;
        r.init = Cmd("%R1Q,111,111:1\015\012%R1Q,0,0:\015\012%R1Q,2024,2024:0\015\012");
        r.identify = Cmd("%R1Q,109,109:0\015\012%R1Q,5004,5004:\015\012%R1Q,5035,5035:\015\012%R1Q,5003,5003:\015\012");
        r.levelRead = Cmd("%R1Q,2003,2003:1\015\012");
        r.levelModeOn = Cmd("%R1Q,5043,5043:1\015\012");
        r.levelModeOff = Cmd("%R1Q,5043,5043:0\015\012");
        r.measureAngles = Cmd("%R1Q,2107,2107:1\015\012");
        r.startDistance = Cmd("%R1Q,2008,2008:1,1\015\012");
        r.measureAll = Cmd("%R1Q,2108,2108:30000,1\015\012");
        r.laserPointerOff = Cmd("%R1Q,1004,1004:0\015\012");
        r.laserPointerOn = Cmd("%R1Q,1004,1004:1\015\012");
        r.guideLightOff = Cmd("%R1Q,1059,1059:0\015\012");
        r.guideLightLow = Cmd("%R1Q,1059,1059:1\015\012");
        r.guideLightMid = Cmd("%R1Q,1059,1059:2\015\012");
        r.guideLightHigh = Cmd("%R1Q,1059,1059:3\015\012");
        // Present with nothing to send from the table, as in row 6. The 180 seconds of
        // searchTimeout and the mode bits 0x1e0 go with it.
        r.searchStart = Cmd("", -1);
        r.searchFinish = Cmd("c\015\012");
        r.lockOff = Cmd("%R1Q,18007,18007:0\015\012");
        r.lockOn = Cmd("%R1Q,18007,18007:1\015\012%R1Q,9037,9037:0.00,0.00,0\015\012%R1Q,9013,9013:\015\012");
        r.statusQuery = Cmd("%R1Q,6021,6021:\015\012");
        r.atrOff = Cmd("%R1Q,18005,18005:0\015\012");
        r.atrOn = Cmd("%R1Q,18005,18005:1\015\012");
        r.atrQuery = Cmd("%R1Q,18006,18006:\015\012");
        r.fineAdjust = Cmd("%R1Q,9037,9037:0.07,0.07,0\015\012");
        r.turnTo = Cmd("", -1);
        r.setHz = Cmd("", -1);
        r.trackingOff = Cmd("%R1Q,2008,2008:0,1\015\012");
        r.trackingRead = Cmd("%R1Q,2117,2117:\015\012");
        r.trackingPoll = Cmd("%R1Q,2008,2008:0,1\015\012%R1Q,2003,2003:1\015\012");
        r.infoQuery = Cmd("%R1Q,5004,5004:\015\012%R1Q,5003,5003:\015\012%R1Q,110,110:\015\012%R1Q,5034,5034:\015\012%R1Q,5039,5039:\015\012");
        Edm(r, 0, L"IR Standard", L"IR Std", "%R1Q,2020,2020:2\015\012", 18, 0);
        Edm(r, 1, L"IR Standard Long", L"IR StdL", "%R1Q,2020,2020:4\015\012", 18, 0);
        Edm(r, 2, L"IR Fast", L"IR Fast", "%R1Q,2020,2020:3\015\012", 18, 0);
        Edm(r, 3, L"IR Tape", L"IR Tape", "%R1Q,2020,2020:1\015\012", 18, 0);
        Edm(r, 4, L"IR Tracking", L"IR Trk", "", -1, 0);
        Edm(r, 5, L"RL Standard", L"RL Std", "%R1Q,18007,18007:0\015\012%R1Q,2020,2020:5\015\012", 38, 1);
        Edm(r, 6, L"RL Tracking", L"RL Trk", "%R1Q,18007,18007:0\015\012%R1Q,2020,2020:8\015\012", 38, 1);
    }
    {   // 8 vEXA Robot 50
        // A further copy of row 6 under its own code and name. Rows 6, 7 and 8 have to be edited
        // together when a change concerns the shared command set.
        T2ModelRow& r = Row(0x10010, L"vEXA Robot 50", 19200, 8, 1, 0, 2, 7, '\012', "\015");
        r.initDelay = 1;
        r.levelCheck = 1;
        r.angleTimeout = 6;
        r.measureAllTimeout = 10;
        r.searchTimeout = 180;
        r.lockOnTimeout = 5;
        r.turnToParameter = 30;
        r.edmPrepareFlag = 1;
        r.needsStatusPoll = 1;
        r.infoTimeout = 2;
        r.searchModes = 0x1e0;
        r.init = Cmd("%R1Q,111,111:1\015\012%R1Q,0,0:\015\012%R1Q,2024,2024:0\015\012");
        r.identify = Cmd("%R1Q,109,109:0\015\012%R1Q,5004,5004:\015\012%R1Q,5035,5035:\015\012%R1Q,5003,5003:\015\012");
        r.levelRead = Cmd("%R1Q,2003,2003:1\015\012");
        r.levelModeOn = Cmd("%R1Q,5043,5043:1\015\012");
        r.levelModeOff = Cmd("%R1Q,5043,5043:0\015\012");
        r.measureAngles = Cmd("%R1Q,2107,2107:1\015\012");
        r.startDistance = Cmd("%R1Q,2008,2008:1,1\015\012");
        r.measureAll = Cmd("%R1Q,2108,2108:30000,1\015\012");
        r.laserPointerOff = Cmd("%R1Q,1004,1004:0\015\012");
        r.laserPointerOn = Cmd("%R1Q,1004,1004:1\015\012");
        r.guideLightOff = Cmd("%R1Q,1059,1059:0\015\012");
        // Only this middle step and the low step separate the rows with graded light from those
        // that fill just off and high, such as row 1.
        r.guideLightLow = Cmd("%R1Q,1059,1059:1\015\012");
        r.guideLightMid = Cmd("%R1Q,1059,1059:2\015\012");
        r.guideLightHigh = Cmd("%R1Q,1059,1059:3\015\012");
        r.searchStart = Cmd("", -1);
        r.searchFinish = Cmd("c\015\012");
        r.lockOff = Cmd("%R1Q,18007,18007:0\015\012");
        r.lockOn = Cmd("%R1Q,18007,18007:1\015\012%R1Q,9037,9037:0.00,0.00,0\015\012%R1Q,9013,9013:\015\012");
        r.statusQuery = Cmd("%R1Q,6021,6021:\015\012");
        r.atrOff = Cmd("%R1Q,18005,18005:0\015\012");
        r.atrOn = Cmd("%R1Q,18005,18005:1\015\012");
        r.atrQuery = Cmd("%R1Q,18006,18006:\015\012");
        r.fineAdjust = Cmd("%R1Q,9037,9037:0.07,0.07,0\015\012");
        r.turnTo = Cmd("", -1);
        r.setHz = Cmd("", -1);
        r.trackingOff = Cmd("%R1Q,2008,2008:0,1\015\012");
        r.trackingRead = Cmd("%R1Q,2117,2117:\015\012");
        r.trackingPoll = Cmd("%R1Q,2008,2008:0,1\015\012%R1Q,2003,2003:1\015\012");
        r.infoQuery = Cmd("%R1Q,5004,5004:\015\012%R1Q,5003,5003:\015\012%R1Q,110,110:\015\012%R1Q,5034,5034:\015\012%R1Q,5039,5039:\015\012");
        Edm(r, 0, L"IR Standard", L"IR Std", "%R1Q,2020,2020:2\015\012", 18, 0);
        Edm(r, 1, L"IR Standard Long", L"IR StdL", "%R1Q,2020,2020:4\015\012", 18, 0);
        Edm(r, 2, L"IR Fast", L"IR Fast", "%R1Q,2020,2020:3\015\012", 18, 0);
        Edm(r, 3, L"IR Tape", L"IR Tape", "%R1Q,2020,2020:1\015\012", 18, 0);
        Edm(r, 4, L"IR Tracking", L"IR Trk", "", -1, 0);
        Edm(r, 5, L"RL Standard", L"RL Std", "%R1Q,18007,18007:0\015\012%R1Q,2020,2020:5\015\012", 38, 1);
        Edm(r, 6, L"RL Tracking", L"RL Trk", "%R1Q,18007,18007:0\015\012%R1Q,2020,2020:8\015\012", 38, 1);
    }
    {   // 9 vEXA Robot 60
        // Follows row 6 with two differences: the wake-up has two pieces instead of three, and
        // there is no identify command.
        T2ModelRow& r = Row(0x10080, L"vEXA Robot 60", 19200, 8, 1, 0, 2, 7, '\012', "\015");
        r.initDelay = 1;
        r.levelCheck = 1;
        r.angleTimeout = 6;
        r.measureAllTimeout = 10;
        r.searchTimeout = 180;
        r.lockOnTimeout = 5;
        r.turnToParameter = 30;
        r.edmPrepareFlag = 1;
        r.needsStatusPoll = 1;
        r.infoTimeout = 2;
        r.searchModes = 0x1e0;
        // identify is left out after this line, so its length stays 0 and Present() is false. Code
        // that relies on an identification reply gets none from this model.
        r.init = Cmd("%R1Q,111,111:1\015\012%R1Q,0,0:\015\012");
        r.levelRead = Cmd("%R1Q,2003,2003:1\015\012");
        r.levelModeOn = Cmd("%R1Q,5043,5043:1\015\012");
        r.levelModeOff = Cmd("%R1Q,5043,5043:0\015\012");
        r.measureAngles = Cmd("%R1Q,2107,2107:1\015\012");
        r.startDistance = Cmd("%R1Q,2008,2008:1,1\015\012");
        r.measureAll = Cmd("%R1Q,2108,2108:30000,1\015\012");
        r.laserPointerOff = Cmd("%R1Q,1004,1004:0\015\012");
        r.laserPointerOn = Cmd("%R1Q,1004,1004:1\015\012");
        r.guideLightOff = Cmd("%R1Q,1059,1059:0\015\012");
        r.guideLightLow = Cmd("%R1Q,1059,1059:1\015\012");
        r.guideLightMid = Cmd("%R1Q,1059,1059:2\015\012");
        r.guideLightHigh = Cmd("%R1Q,1059,1059:3\015\012");
        r.searchStart = Cmd("", -1);
        r.searchFinish = Cmd("c\015\012");
        r.lockOff = Cmd("%R1Q,18007,18007:0\015\012");
        r.lockOn = Cmd("%R1Q,18007,18007:1\015\012%R1Q,9037,9037:0.00,0.00,0\015\012%R1Q,9013,9013:\015\012");
        r.statusQuery = Cmd("%R1Q,6021,6021:\015\012");
        r.atrOff = Cmd("%R1Q,18005,18005:0\015\012");
        r.atrOn = Cmd("%R1Q,18005,18005:1\015\012");
        r.atrQuery = Cmd("%R1Q,18006,18006:\015\012");
        r.fineAdjust = Cmd("%R1Q,9037,9037:0.07,0.07,0\015\012");
        r.turnTo = Cmd("", -1);
        r.setHz = Cmd("", -1);
        r.trackingOff = Cmd("%R1Q,2008,2008:0,1\015\012");
        // trackingOn is not filled in this row, while the off, read and poll slots are. The slots
        // have to be tested one by one, since a model need not have the full set.
        r.trackingRead = Cmd("%R1Q,2117,2117:\015\012");
        r.trackingPoll = Cmd("%R1Q,2008,2008:0,1\015\012%R1Q,2003,2003:1\015\012");
        r.infoQuery = Cmd("%R1Q,5004,5004:\015\012%R1Q,5003,5003:\015\012%R1Q,110,110:\015\012%R1Q,5034,5034:\015\012%R1Q,5039,5039:\015\012");
        Edm(r, 0, L"IR Standard", L"IR Std", "%R1Q,2020,2020:2\015\012", 18, 0);
        Edm(r, 1, L"IR Standard Long", L"IR StdL", "%R1Q,2020,2020:4\015\012", 18, 0);
        Edm(r, 2, L"IR Fast", L"IR Fast", "%R1Q,2020,2020:3\015\012", 18, 0);
        Edm(r, 3, L"IR Tape", L"IR Tape", "%R1Q,2020,2020:1\015\012", 18, 0);
        Edm(r, 4, L"IR Tracking", L"IR Trk", "", -1, 0);
        Edm(r, 5, L"RL Standard", L"RL Std", "%R1Q,18007,18007:0\015\012%R1Q,2020,2020:5\015\012", 38, 1);
        Edm(r, 6, L"RL Tracking", L"RL Trk", "%R1Q,18007,18007:0\015\012%R1Q,2020,2020:8\015\012", 38, 1);
    }
    {   // 10 Trelline (Tessel)
        // Manual counterpart of the command set in row 6: no search, lock, ATR or turn commands,
        // and no status poll. The port runs at 115200 baud and a piece waits 1 second for its
        // reply instead of 7.
        T2ModelRow& r = Row(0x10008, L"Trelline (Tessel)", 115200, 8, 1, 0, 2, 1, '\012', "\015");
        r.angleTimeout = 6;
        r.distanceTimeout = 10;
        r.edmPrepareFlag = 1;
        r.infoTimeout = 2;
        r.init = Cmd("%R1Q,111,111:1\015\012%R1Q,0,0:\015\012%R1Q,2024,2024:0\015\012");
        r.identify = Cmd("%R1Q,109,109:0\015\012%R1Q,5004,5004:\015\012");
        // The level can be read, but levelCheck stays 0, so no level check comes before a
        // measurement. Row 12 has the same command and sets the flag.
        r.levelRead = Cmd("%R1Q,2003,2003:1\015\012");
        r.measureAngles = Cmd("%R1Q,2107,2107:1\015\012");
        r.startDistance = Cmd("%R1Q,2008,2008:1,1\015\012");
        // Holds the text that row 6 keeps in measureAll. Its limit is therefore distanceTimeout,
        // 10 seconds, and measureAllTimeout is left at 0.
        r.measureDistance = Cmd("%R1Q,2108,2108:30000,1\015\012");
        r.laserPointerOff = Cmd("%R1Q,1004,1004:0\015\012");
        r.laserPointerOn = Cmd("%R1Q,1004,1004:1\015\012");
        r.guideLightOff = Cmd("%R1Q,1059,1059:0\015\012");
        r.guideLightLow = Cmd("%R1Q,1059,1059:1\015\012");
        r.guideLightMid = Cmd("%R1Q,1059,1059:2\015\012");
        r.guideLightHigh = Cmd("%R1Q,1059,1059:3\015\012");
        r.setHz = Cmd("", -1);
        r.infoQuery = Cmd("%R1Q,5004,5004:\015\012%R1Q,5003,5003:\015\012%R1Q,110,110:\015\012%R1Q,5034,5034:\015\012%R1Q,5039,5039:\015\012");
        Edm(r, 0, L"IR Standard", L"IR Std", "%R1Q,2020,2020:2\015\012", 18, 0);
        Edm(r, 1, L"IR Standard Long", L"IR StdL", "%R1Q,2020,2020:4\015\012", 18, 0);
        Edm(r, 2, L"IR Fast", L"IR Fast", "%R1Q,2020,2020:3\015\012", 18, 0);
        Edm(r, 3, L"IR Tape", L"IR Tape", "%R1Q,2020,2020:1\015\012", 18, 0);
        // The reflectorless mode keeps the "18007" piece in front although this row has no lock
        // commands. It still counts towards the 38 bytes.
        Edm(r, 4, L"RL Standard", L"RL Std", "%R1Q,18007,18007:0\015\012%R1Q,2020,2020:5\015\012", 38, 1);
    }
    {   // 11 vEXA Builder
        // Equal to row 10 except for code and name.
        T2ModelRow& r = Row(0x10020, L"vEXA Builder", 115200, 8, 1, 0, 2, 1, '\012', "\015");
        r.angleTimeout = 6;
        r.distanceTimeout = 10;
        r.edmPrepareFlag = 1;
        r.infoTimeout = 2;
        r.init = Cmd("%R1Q,111,111:1\015\012%R1Q,0,0:\015\012%R1Q,2024,2024:0\015\012");
        r.identify = Cmd("%R1Q,109,109:0\015\012%R1Q,5004,5004:\015\012");
        r.levelRead = Cmd("%R1Q,2003,2003:1\015\012");
        r.measureAngles = Cmd("%R1Q,2107,2107:1\015\012");
        r.startDistance = Cmd("%R1Q,2008,2008:1,1\015\012");
        r.measureDistance = Cmd("%R1Q,2108,2108:30000,1\015\012");
        r.laserPointerOff = Cmd("%R1Q,1004,1004:0\015\012");
        r.laserPointerOn = Cmd("%R1Q,1004,1004:1\015\012");
        r.guideLightOff = Cmd("%R1Q,1059,1059:0\015\012");
        r.guideLightLow = Cmd("%R1Q,1059,1059:1\015\012");
        r.guideLightMid = Cmd("%R1Q,1059,1059:2\015\012");
        r.guideLightHigh = Cmd("%R1Q,1059,1059:3\015\012");
        r.setHz = Cmd("", -1);
        r.infoQuery = Cmd("%R1Q,5004,5004:\015\012%R1Q,5003,5003:\015\012%R1Q,110,110:\015\012%R1Q,5034,5034:\015\012%R1Q,5039,5039:\015\012");
        Edm(r, 0, L"IR Standard", L"IR Std", "%R1Q,2020,2020:2\015\012", 18, 0);
        Edm(r, 1, L"IR Standard Long", L"IR StdL", "%R1Q,2020,2020:4\015\012", 18, 0);
        Edm(r, 2, L"IR Fast", L"IR Fast", "%R1Q,2020,2020:3\015\012", 18, 0);
        Edm(r, 3, L"IR Tape", L"IR Tape", "%R1Q,2020,2020:1\015\012", 18, 0);
        Edm(r, 4, L"RL Standard", L"RL Std", "%R1Q,18007,18007:0\015\012%R1Q,2020,2020:5\015\012", 38, 1);
    }
    {   // 12 vEXA Builder 60
        // Like rows 10 and 11, but with the level check on, a wake-up of two pieces and no
        // identify command.
        T2ModelRow& r = Row(0x10100, L"vEXA Builder 60", 115200, 8, 1, 0, 2, 1, '\012', "\015");
        r.levelCheck = 1;
        r.angleTimeout = 6;
        r.distanceTimeout = 10;
        r.edmPrepareFlag = 1;
        r.infoTimeout = 2;
        r.init = Cmd("%R1Q,111,111:1\015\012%R1Q,0,0:\015\012");
        r.levelRead = Cmd("%R1Q,2003,2003:1\015\012");
        r.measureAngles = Cmd("%R1Q,2107,2107:1\015\012");
        r.startDistance = Cmd("%R1Q,2008,2008:1,1\015\012");
        r.measureDistance = Cmd("%R1Q,2108,2108:30000,1\015\012");
        r.laserPointerOff = Cmd("%R1Q,1004,1004:0\015\012");
        r.laserPointerOn = Cmd("%R1Q,1004,1004:1\015\012");
        r.guideLightOff = Cmd("%R1Q,1059,1059:0\015\012");
        r.guideLightLow = Cmd("%R1Q,1059,1059:1\015\012");
        r.guideLightMid = Cmd("%R1Q,1059,1059:2\015\012");
        r.guideLightHigh = Cmd("%R1Q,1059,1059:3\015\012");
        // levelRead, statusQuery and trackingPoll all hold the same text. A reply alone therefore
        // does not show which of the three slots asked for it.
        r.statusQuery = Cmd("%R1Q,2003,2003:1\015\012");
        r.setHz = Cmd("", -1);
        r.trackingPoll = Cmd("%R1Q,2003,2003:1\015\012");
        r.infoQuery = Cmd("%R1Q,5004,5004:\015\012%R1Q,5003,5003:\015\012%R1Q,110,110:\015\012%R1Q,5034,5034:\015\012%R1Q,5039,5039:\015\012");
        Edm(r, 0, L"IR Standard", L"IR Std", "%R1Q,2020,2020:2\015\012", 18, 0);
        Edm(r, 1, L"IR Standard Long", L"IR StdL", "%R1Q,2020,2020:4\015\012", 18, 0);
        Edm(r, 2, L"IR Fast", L"IR Fast", "%R1Q,2020,2020:3\015\012", 18, 0);
        Edm(r, 3, L"IR Tape", L"IR Tape", "%R1Q,2020,2020:1\015\012", 18, 0);
        Edm(r, 4, L"RL Standard", L"RL Std", "%R1Q,18007,18007:0\015\012%R1Q,2020,2020:5\015\012", 38, 1);
    }
    {   // 13 ZPS Series (ZQI)
        // Has the slowest wake-up rule of the table by count: up to ten attempts, each piece with
        // a reply time-out of 4 seconds. An instrument that does not answer can thus hold up
        // connecting for some 40 seconds.
        T2ModelRow& r = Row(0x10002, L"ZPS Series (ZQI)", 9600, 8, 1, 0, 2, 4, '\012', "\015");
        r.initAttempts = 10;
        r.angleTimeout = 2;
        r.distanceTimeout = 10;
        r.searchTimeout = 30;
        r.turnToParameter = 30;
        r.edmPrepareFlag = 1;
        r.prismNoteFlag = 1;
        // There is no statusQuery in this row, so this flag is what makes the status thread run.
        // It also brings the joystick entry into the instrument menu.
        r.needsStatusPoll = 1;
        r.infoTimeout = 3;
        // Fractions of a second are allowed here because the field is a double; initDelay and the
        // time-outs are whole seconds.
        r.edmSetupDelay = 0.4;
        r.searchModes = 0x20;
        r.init = Cmd("a\015\012");
        r.identify = Cmd("QUANDRIX\015\012ZQI/EXTEND\015\012CONF/151\015\012GET/I/WI13\015\012GET/I/WI61\015\012");
        r.levelRead = Cmd("GET/I/WI61\015\012GET/I/WI62\015\012");
        r.levelModeOn = Cmd("SET/102/1\015\012");
        r.levelModeOff = Cmd("SET/102/0\015\012");
        // Three pieces. The first, "SET/160/0", also opens measureDistance and is the whole
        // command of EDM mode 4, so the same setting is sent from three places.
        r.measureAngles = Cmd("SET/160/0\015\012GET/M/WI21\015\012GET/M/WI22\015\012");
        r.measureDistance = Cmd("SET/160/0\015\012GET/M/WI31\015\012");
        r.laserPointerOff = Cmd("SET/36/0\015\012");
        r.laserPointerOn = Cmd("SET/36/1\015\012");
        // Off needs two pieces, while each level needs three. The levels change the numbers of the
        // second and third pieces together: 0 and 1, 1 and 2, 2 and 3.
        r.guideLightOff = Cmd("SET/80/0\015\012SET/35/0\015\012");
        r.guideLightLow = Cmd("SET/80/1\015\012SET/81/0\015\012SET/35/1\015\012");
        r.guideLightMid = Cmd("SET/80/1\015\012SET/81/1\015\012SET/35/2\015\012");
        r.guideLightHigh = Cmd("SET/80/1\015\012SET/81/2\015\012SET/35/3\015\012");
        r.searchStart = Cmd("", -1);
        r.atrOff = Cmd("SET/158/0\015\012");
        r.atrOn = Cmd("SET/158/1\015\012");
        r.turnTo = Cmd("", -1);
        r.setHz = Cmd("", -1);
        // The blank before CR LF is part of the command. Trimming it would shorten the record by
        // one byte.
        r.edmSetup = Cmd("PUT/58...8+00000000 \015\012");
        r.infoQuery = Cmd("CONF/90\015\012GET/I/WI13\015\012GET/I/WI12\015\012");
        // "SET/161/0" is 9 characters, with CR LF 11. Mode 4 has a different command number but
        // the same length.
        Edm(r, 0, L"IR Standard", L"IR Std", "SET/161/0\015\012", 11, 0);
        Edm(r, 1, L"IR Fast", L"IR Fast", "SET/161/1\015\012", 11, 0);
        Edm(r, 2, L"RL Long", L"RL Long", "SET/161/6\015\012", 11, 1);
        Edm(r, 3, L"RL Standard", L"RL Std", "SET/161/7\015\012", 11, 1);
        Edm(r, 4, L"Manual Setting", L"Manual", "SET/160/0\015\012", 11, 0);
    }
    {   // 14 Brask Series (ZQI-8)
        // 7 data bits with even parity (2). The separator is 0, so "p\015\012" goes out whole. The
        // wake-up is also the angle command, so the first answer already has the form of an angle
        // reply.
        T2ModelRow& r = Row(0x10004, L"Brask Series (ZQI-8)", 2400, 7, 1, 2, 2, 1, '\000', "\015");
        r.angleTimeout = 6;
        r.distanceTimeout = 10;
        r.edmPrepareFlag = 1;
        r.init = Cmd("p\015\012");
        r.measureAngles = Cmd("p\015\012");
        r.measureDistance = Cmd("u\015\012");
    }
    {   // 15 2D Ranvex M9
        // isRangefinder marks a device that delivers distances only. Apart from the wake-up no
        // command is filled, so the measuring slots all report absent.
        T2ModelRow& r = Row(0x20000002, L"2D Ranvex M9", 9600, 8, 1, 0, 2, 1, '\000', "\015");
        r.isRangefinder = 1;
        // Two seconds before the wake-up and up to five attempts, while rows 37 and 38, the other
        // rangefinders, use neither.
        r.initDelay = 2;
        r.initAttempts = 5;
        r.angleTimeout = 6;
        r.distanceTimeout = 10;
        r.edmPrepareFlag = 1;
        r.init = Cmd("cfm\015\012");
    }
    {   // 16 Auto Trigger v1
        // The frame ends are EOT (\004) and '>' (\076). Either one closes a frame, so a prompt
        // without a line end is still recognised.
        T2ModelRow& r = Row(0x200001, L"Auto Trigger v1", 1200, 7, 1, 2, 4, 3, '\012', "\004\076");
        r.angleTimeout = 6;
        r.distanceTimeout = 10;
        // The distance command is written again every second while waiting. With distanceTimeout
        // at 10, that makes about ten writes for a target that does not answer.
        r.resendDistance = 1;
        r.edmPrepareFlag = 1;
        // One text serves as wake-up, angle command and distance command. What a reply means
        // therefore depends on which slot was sent.
        r.init = Cmd("RG\015\012");
        r.measureAngles = Cmd("RG\015\012");
        r.measureDistance = Cmd("RG\015\012");
        r.setHz = Cmd("", -1);
        // The two modes differ by the '>' after "TG", hence 5 bytes against 4. This is a character
        // in an outgoing command and has nothing to do with the '>' among the frame ends.
        Edm(r, 0, L"Long Range", L"Long Range", "TG>\015\012", 5, 0);
        Edm(r, 1, L"Short Range", L"Short Range", "TG\015\012", 4, 0);
    }
    {   // 17 Auto Trigger v2
        // Differs from row 16 in the commands: the wake-up is "RG,7", and angles take two pieces,
        // "RG,7" and "RG,8", so two replies have to be collected.
        T2ModelRow& r = Row(0x200002, L"Auto Trigger v2", 1200, 7, 1, 2, 4, 3, '\012', "\004\076");
        r.angleTimeout = 6;
        r.distanceTimeout = 10;
        r.resendDistance = 1;
        r.edmPrepareFlag = 1;
        r.init = Cmd("RG,7\015\012");
        r.measureAngles = Cmd("RG,7\015\012RG,8\015\012");
        r.measureDistance = Cmd("RG\015\012");
        r.setHz = Cmd("", -1);
        Edm(r, 0, L"Long Range", L"Long Range", "TG>\015\012", 5, 0);
        Edm(r, 1, L"Short Range", L"Short Range", "TG\015\012", 4, 0);
    }
    {   // 18 Manual Trigger
        // CR replaces '>' among the frame ends. The distance is asked for once, since
        // resendDistance stays 0, and the limit is 6 seconds instead of 10. No setHz and no EDM
        // modes are given.
        T2ModelRow& r = Row(0x200004, L"Manual Trigger", 1200, 7, 1, 2, 4, 3, '\012', "\004\015");
        r.angleTimeout = 6;
        r.distanceTimeout = 6;
        r.edmPrepareFlag = 1;
        r.init = Cmd("RG\015\012");
        r.measureAngles = Cmd("RG\015\012");
        r.measureDistance = Cmd("RG\015\012");
    }
    {   // 19 With Servo
        // Only EOT ends a frame here. A CR or LF inside a reply stays part of the frame and has to
        // be dealt with by whoever reads it.
        T2ModelRow& r = Row(0x200008, L"With Servo", 1200, 7, 1, 2, 4, 3, '\012', "\004");
        r.angleTimeout = 6;
        r.distanceTimeout = 10;
        r.resendDistance = 1;
        r.turnToParameter = 30;
        r.edmPrepareFlag = 1;
        r.init = Cmd("RG,7\015\012");
        r.measureAngles = Cmd("RG,7\015\012RG,8\015\012");
        r.measureDistance = Cmd("RG\015\012");
        // Turning is present with -1, so its text is not in the table. turnToParameter allows 30
        // seconds for a turn.
        r.turnTo = Cmd("", -1);
        r.setHz = Cmd("", -1);
        Edm(r, 0, L"Long Range", L"Long Range", "TG>\015\012", 5, 0);
        Edm(r, 1, L"Short Range", L"Short Range", "TG\015\012", 4, 0);
    }
    {   // 20 5600 Robot
        // EOT (\004) is both the separator of outgoing pieces and the end of incoming frames. The
        // commands below end with it instead of CR LF.
        T2ModelRow& r = Row(0x80001, L"5600 Robot", 9600, 8, 1, 0, 2, 1, '\004', "\004");
        // Up to eight wake-up attempts, with a one-second line break set in the next line. Row 20
        // is the only one that uses a line break.
        r.initAttempts = 8;
        r.breakSeconds = 1;
        // The wait after levelPrepare, 30 seconds. This is the only row that fills that slot.
        r.levelPrepareWait = 30;
        r.angleTimeout = 6;
        r.distanceTimeout = 10;
        r.resendDistance = 1;
        r.searchTimeout = 180;
        r.lockOnTimeout = 2;
        r.turnToParameter = 30;
        r.edmPrepareFlag = 1;
        r.needsStatusPoll = 1;
        r.infoTimeout = 2;
        r.searchModes = 0x30;
        // Has no \004 in it, so it forms a single piece although the rest of the row is cut at
        // that byte.
        r.init = Cmd("?\015\012");
        r.identify = Cmd("PV,17=1\004PV,4=5#2#1000\004");
        r.levelPrepare = Cmd("PV,20=0\004");
        r.levelRead = Cmd("WA,157=3\004");
        // Same text as levelRead, so reading the level also switches this mode on. levelModeOff is
        // the matching "WA,157=1".
        r.levelModeOn = Cmd("WA,157=3\004");
        r.levelModeOff = Cmd("WA,157=1\004");
        r.measureAngles = Cmd("RG,7\004RG,8\004");
        // Sets "PV,4" to 1 before the distance, and afterMeasure sets it back to 0. The EDM modes
        // write 2 or 3 to the same entry, so the order of these commands matters.
        r.startDistance = Cmd("PV,4=1\004");
        r.measureDistance = Cmd("RG\004");
        r.afterMeasure = Cmd("PV,4=0\004");
        // The laser pointer, the guide light and the two DR modes all write to "PV,8": 10 and 9
        // here, 0 to 2 for the light, 11 and 12 for DR. The last one sent replaces the one before
        // it.
        r.laserPointerOff = Cmd("PV,8=10\004");
        r.laserPointerOn = Cmd("PV,8=9\004");
        r.guideLightOff = Cmd("PV,8=0\004");
        r.guideLightLow = Cmd("PV,8=1\004");
        // High is the value 2 and low is 1. The mid slot stays absent, so there are only two
        // levels on this model.
        r.guideLightHigh = Cmd("PV,8=2\004");
        r.searchStart = Cmd("", -1);
        r.searchFinish = Cmd("PV,0\004");
        r.lockOff = Cmd("PV,15=0\004");
        r.lockOn = Cmd("PV,15=1\004PV,15=5\004");
        r.statusQuery = Cmd("RG,32\004");
        r.turnTo = Cmd("", -1);
        r.setHz = Cmd("", -1);
        r.trackingOff = Cmd("PV,3=0\004");
        r.trackingOn = Cmd("PV,3=1\004");
        // Three pieces, so three replies: 7, 8 and 9. measureAngles asks for the first two of them
        // only.
        r.trackingRead = Cmd("RG,7\004RG,8\004RG,9\004");
        r.infoQuery = Cmd("RG,13\004RG,55\004RG,157\004RG,201\004");
        // Two pieces of 7 bytes each, the \004 included, make 14.
        Edm(r, 0, L"IR Standard", L"IR Std", "PV,4=2\004PV,3=0\004", 14, 0);
        Edm(r, 1, L"IR Fast", L"IR Fast", "PV,4=2\004PV,3=3\004", 14, 0);
        Edm(r, 2, L"IR Tracking", L"IR Trk", "", -1, 0);
        // Three pieces, 7 + 8 + 7 = 22 bytes. The middle one is longer by a digit, which is easy
        // to miss when the text is changed.
        Edm(r, 3, L"DR Weak Signal", L"DR Weak", "PV,4=3\004PV,8=11\004PV,3=0\004", 22, 1);
        Edm(r, 4, L"DR Strong Signal", L"DR Strg", "PV,4=3\004PV,8=12\004PV,3=0\004", 22, 1);
    }
    {   // 21 5600
        // Shares its name's number with row 20 but not its protocol: the separator is LF, and the
        // frame ends are CR and '>'.
        T2ModelRow& r = Row(0x80002, L"5600", 9600, 8, 1, 0, 2, 1, '\012', "\015\076");
        r.angleTimeout = 6;
        r.distanceTimeout = 10;
        r.resendDistance = 1;
        r.turnToParameter = 30;
        r.edmPrepareFlag = 1;
        // Waits 3.5 seconds before each measurement, the longest such delay in the table.
        r.preMeasureDelay = 3.5;
        r.init = Cmd("RG,7\015\012");
        r.measureAngles = Cmd("RG,7\015\012RG,8\015\012");
        r.measureDistance = Cmd("RG\015\012");
        r.turnTo = Cmd("", -1);
        r.setHz = Cmd("", -1);
        Edm(r, 0, L"Long Range", L"Long Range", "TG>\015\012", 5, 0);
        Edm(r, 1, L"Short Range", L"Short Range", "TG\015\012", 4, 0);
    }
    {   // 22 Basic
        // The commands are single letters without a line end, and the separator is 0, so nothing
        // is cut or added in the table.
        T2ModelRow& r = Row(0x100001, L"Basic", 1200, 8, 1, 0, 4, 1, '\000', "\015");
        r.angleTimeout = 4;
        r.measureAllTimeout = 10;
        r.edmPrepareFlag = 1;
        r.init = Cmd("e");
        r.measureAngles = Cmd("e");
        r.measureAll = Cmd("a");
    }
    {   // 23 Basic
        // Has the same name and settings as row 22 and differs only in the code. A search by name
        // would find row 22 first, so the code must be used to pick this one.
        T2ModelRow& r = Row(0x80010001, L"Basic", 1200, 8, 1, 0, 4, 1, '\000', "\015");
        r.angleTimeout = 4;
        r.measureAllTimeout = 10;
        r.edmPrepareFlag = 1;
        r.init = Cmd("e");
        r.measureAngles = Cmd("e");
        r.measureAll = Cmd("a");
    }
    {   // 24 Robotic
        // ETX (\003) separates the pieces and ends the frames. The commands of the second port
        // start with STX (\002) in addition.
        T2ModelRow& r = Row(0x20001, L"Robotic", 9600, 8, 1, 0, 2, 4, '\003', "\003");
        r.angleTimeout = 4;
        r.distanceTimeout = 10;
        r.resendDistance = 1;
        r.searchTimeout = 90;
        // With resending every other second and a limit of 90 seconds, a search that finds nothing
        // leads to about 45 writes.
        r.resendSearch = 1;
        r.turnToParameter = 30;
        r.resendTurnTo = 1;
        r.edmPrepareFlag = 1;
        r.prismNoteFlag = 1;
        r.needsStatusPoll = 1;
        r.infoTimeout = 4;
        // 0x1420 is 0x1000 + 0x400 + 0x20, three search modes. Row 25 keeps only 0x20 and has no
        // second-port commands.
        r.searchModes = 0x1420;
        r.init = Cmd("C51071\003");
        // The second port has its own wake-up, identification and search slots. Its delay,
        // attempts and line break stay 0, so it is woken once and without waiting.
        r.secondPortInit = Cmd("\002Y91\003");
        // Eight pieces, each ended by \003. They include the texts "ZBA1104" and "ZBA2107" that
        // open the reflectorless modes below.
        r.identify = Cmd("ZB52031\003ZD33600040\003ZB21027\003ZBA1104\003ZBA2107\003ZBA0105\003C56064\003ZH00018\003");
        r.secondPortIdentify = Cmd("\002I0172\003");
        r.levelRead = Cmd("C32066\003");
        r.measureAngles = Cmd("C32066\003");
        r.measureDistance = Cmd("C10066\003");
        // Has the text of EDM mode 2, so the instrument is put into that mode after a measurement,
        // whichever mode was used for it.
        r.afterMeasure = Cmd("ZB21027\003");
        r.guideLightOff = Cmd("ZD50027\003");
        r.guideLightHigh = Cmd("ZD51026\003");
        r.searchStart = Cmd("", -1);
        r.searchFinish = Cmd("T1C+000+000038\003");
        r.secondPortSearch = Cmd("\002Kt93\003");
        r.secondPortSearchFinish = Cmd("\002Kn87\003");
        r.lockOff = Cmd("T30087\003");
        r.statusQuery = Cmd("C12064\003");
        r.fineAdjust = Cmd("T40080\003");
        r.turnTo = Cmd("", -1);
        r.setHz = Cmd("", -1);
        // The four tracking slots are present but have no text. Row 25 does the same for three of
        // them and leaves trackingPoll absent.
        r.trackingOff = Cmd("", -1);
        r.trackingOn = Cmd("", -1);
        r.trackingRead = Cmd("", -1);
        r.trackingPoll = Cmd("", -1);
        r.edmSetup = Cmd("ZP1+00016\003");
        r.infoQuery = Cmd("C51071\003");
        Edm(r, 0, L"IR Fine 0.2mm", L"IR F0.2", "ZB23025\003", 8, 0);
        Edm(r, 1, L"IR Fine 1mm", L"IR F1", "ZB24030\003", 8, 0);
        Edm(r, 2, L"IR Coarse 1mm", L"IR C1", "ZB21027\003", 8, 0);
        Edm(r, 3, L"IR Coarse 10mm", L"IR C10", "ZB22024\003", 8, 0);
        Edm(r, 4, L"IR Tracking", L"IR Trk", "", -1, 0);
        // Two pieces of 8 bytes are kept, but the length is 0. The mode keeps its name and its
        // place in the list and is not available until the working copy gets a length, here 16 for
        // the full text.
        Edm(r, 5, L"RL Fine", L"RL Fine", "ZBA1104\003ZB23025\003", 0, 1);
        Edm(r, 6, L"RL Coarse", L"RL Crs", "ZBA1104\003ZB22024\003", 0, 1);
        Edm(r, 7, L"RL Long Fine", L"RLL Fine", "ZBA2107\003ZB23025\003", 0, 1);
        Edm(r, 8, L"RL Long Coarse", L"RLL Crs", "ZBA2107\003ZB22024\003", 0, 1);
    }
    {   // 25 VK-T3B
        // Close to row 24, but with a 1-second reply time-out, repeated attempts and a pause after
        // writing.
        T2ModelRow& r = Row(0x20008, L"VK-T3B", 9600, 8, 1, 0, 2, 1, '\003', "\003");
        r.angleTimeout = 4;
        r.distanceTimeout = 10;
        r.resendDistance = 1;
        r.searchTimeout = 90;
        r.resendSearch = 1;
        r.turnToParameter = 30;
        r.resendTurnTo = 1;
        r.edmPrepareFlag = 1;
        r.prismNoteFlag = 1;
        r.needsStatusPoll = 1;
        r.infoTimeout = 4;
        // Five attempts for one send-and-wait. With a reply time-out of 1 second, a silent
        // instrument is given up after roughly 5 seconds plus the pauses of 0.2 seconds.
        r.retries = 5;
        r.postWriteDelay = 0.2;
        r.searchModes = 0x20;
        r.init = Cmd("C51071\003");
        r.identify = Cmd("ZB52031\003ZD33600040\003ZB21027\003ZBA1104\003ZBA0105\003");
        r.levelRead = Cmd("C32066\003");
        r.measureAngles = Cmd("C32066\003");
        r.measureDistance = Cmd("C10066\003");
        r.afterMeasure = Cmd("ZB21027\003");
        r.guideLightOff = Cmd("ZD50027\003");
        r.guideLightHigh = Cmd("ZD51026\003");
        r.searchStart = Cmd("", -1);
        // Three pieces where row 24 has one. The first is the text of lockOff and the last is the
        // first piece of identify, so ending a search also repeats part of the set-up.
        r.searchFinish = Cmd("T30087\003T1C+000+000038\003ZB52031\003");
        r.lockOff = Cmd("T30087\003");
        r.statusQuery = Cmd("C12064\003");
        r.turnTo = Cmd("", -1);
        r.setHz = Cmd("", -1);
        r.trackingOff = Cmd("", -1);
        r.trackingOn = Cmd("", -1);
        r.trackingRead = Cmd("", -1);
        r.edmSetup = Cmd("ZP1+00016\003");
        r.infoQuery = Cmd("C51071\003");
        Edm(r, 0, L"IR Fine 0.2mm", L"IR F0.2", "ZB23025\003", 8, 0);
        Edm(r, 1, L"IR Fine 1mm", L"IR F1", "ZB24030\003", 8, 0);
        Edm(r, 2, L"IR Coarse 1mm", L"IR C1", "ZB21027\003", 8, 0);
        Edm(r, 3, L"IR Coarse 10mm", L"IR C10", "ZB22024\003", 8, 0);
        Edm(r, 4, L"IR Tracking", L"IR Trk", "", -1, 0);
        Edm(r, 5, L"RL Fine", L"RL Fine", "ZBA1104\003ZB23025\003", 0, 1);
        Edm(r, 6, L"RL Coarse", L"RL Crs", "ZBA1104\003ZB22024\003", 0, 1);
    }
    {   // 26 VGN
        // Takes over the values of row 2, with only code and name changed.
        T2ModelRow& r = Row(0x20010, L"VGN", 9600, 8, 1, 0, 4, 2, '\012', "\015\006\025");
        r.angleTimeout = 6;
        r.measureAllTimeout = 10;
        r.edmPrepareFlag = 1;
        r.edmSetupAtConnectOnly = 1;
        r.prismNoteFlag = 1;
        r.infoTimeout = 3;
        r.init = Cmd("\000");
        r.identify = Cmd("C\015\012B\015\012/C 0\015\012");
        r.measureAngles = Cmd("\000");
        r.afterMeasure = Cmd("\022");
        r.measureAll = Cmd("Ea\015\012");
        r.guideLightOff = Cmd("*GLOFF\015\012");
        r.guideLightHigh = Cmd("*GLON\015\012");
        r.setHz = Cmd("", -1);
        r.infoQuery = Cmd("A\015\012");
        Edm(r, 0, L"IR Fine", L"IR Fine", "Xa\015\012", 4, 0);
        Edm(r, 1, L"IR Rapid", L"IR Rpd", "Xc\015\012", 4, 0);
        Edm(r, 2, L"RL Fine", L"RL Fine", "/C 2\015\012Xa\015\012", 0, 1);
        Edm(r, 3, L"RL Rapid", L"RL Rpd", "/C 2\015\012Xc\015\012", 0, 1);
        Edm(r, 4, L"Sheet Fine", L"Sht Fine", "/C 1\015\012Xa\015\012", 0, 0);
        Edm(r, 5, L"Sheet Rapid", L"Sht Rpd", "/C 1\015\012Xc\015\012", 0, 0);
    }
    {   // 27 VHW
        // Equal to row 26 except for code and name, and so equal to row 2 as well.
        T2ModelRow& r = Row(0x20020, L"VHW", 9600, 8, 1, 0, 4, 2, '\012', "\015\006\025");
        r.angleTimeout = 6;
        r.measureAllTimeout = 10;
        r.edmPrepareFlag = 1;
        r.edmSetupAtConnectOnly = 1;
        r.prismNoteFlag = 1;
        r.infoTimeout = 3;
        r.init = Cmd("\000");
        r.identify = Cmd("C\015\012B\015\012/C 0\015\012");
        r.measureAngles = Cmd("\000");
        r.afterMeasure = Cmd("\022");
        r.measureAll = Cmd("Ea\015\012");
        r.guideLightOff = Cmd("*GLOFF\015\012");
        r.guideLightHigh = Cmd("*GLON\015\012");
        r.setHz = Cmd("", -1);
        r.infoQuery = Cmd("A\015\012");
        Edm(r, 0, L"IR Fine", L"IR Fine", "Xa\015\012", 4, 0);
        Edm(r, 1, L"IR Rapid", L"IR Rpd", "Xc\015\012", 4, 0);
        Edm(r, 2, L"RL Fine", L"RL Fine", "/C 2\015\012Xa\015\012", 0, 1);
        Edm(r, 3, L"RL Rapid", L"RL Rpd", "/C 2\015\012Xc\015\012", 0, 1);
        Edm(r, 4, L"Sheet Fine", L"Sht Fine", "/C 1\015\012Xa\015\012", 0, 0);
        Edm(r, 5, L"Sheet Rapid", L"Sht Rpd", "/C 1\015\012Xc\015\012", 0, 0);
    }
    {   // 28 Non-Robotic
        // 1200 baud, 7 data bits and even parity, with ETX as separator and frame end. Row 40
        // repeats this block under another code, and row 29 adds a delay to it.
        T2ModelRow& r = Row(0x20002, L"Non-Robotic", 1200, 7, 1, 2, 2, 1, '\003', "\003");
        r.angleTimeout = 4;
        r.distanceTimeout = 10;
        r.edmPrepareFlag = 1;
        r.init = Cmd("<060\003");
        // Six pieces. Among them are the texts of both reflectorless modes and the one kept for
        // the guide light, all of which have length 0 further down.
        r.identify = Cmd("ZB1041\003ZB0040\003Z34093\003Z32091\003ZA1042\003TMP073\003");
        // Two pieces, the second of which is the whole measureDistance command. A changed "C067"
        // has to be changed in both slots.
        r.measureAngles = Cmd("<060\003C067\003");
        r.measureDistance = Cmd("C067\003");
        r.afterMeasure = Cmd("Z12089\003");
        // The explicit 0 replaces the default length of 7. The bytes stay in the row, but
        // Present() is false until a length is set in the working copy.
        r.guideLightOff = Cmd("ZA0043\003", 0);
        r.guideLightHigh = Cmd("ZA1042\003", 0);
        r.setHz = Cmd("", -1);
        Edm(r, 0, L"IR Fine", L"IR Fine", "(040\003", 5, 0);
        Edm(r, 1, L"IR Coarse", L"IR Crs", "?063\003", 5, 0);
        Edm(r, 2, L"RL Fine", L"RL Fine", "ZB1041\003Z34093\003", 0, 1);
        Edm(r, 3, L"RL Coarse", L"RL Crs", "ZB1041\003Z32091\003", 0, 1);
    }
    {   // 29 Non-Robotic (Delay)
        // Row 28 with a pause of one second before a measurement; the commands and modes are the
        // same.
        T2ModelRow& r = Row(0x20004, L"Non-Robotic (Delay)", 1200, 7, 1, 2, 2, 1, '\003', "\003");
        r.angleTimeout = 4;
        r.distanceTimeout = 10;
        r.edmPrepareFlag = 1;
        r.preMeasureDelay = 1.0;
        r.init = Cmd("<060\003");
        r.identify = Cmd("ZB1041\003ZB0040\003Z34093\003Z32091\003ZA1042\003TMP073\003");
        r.measureAngles = Cmd("<060\003C067\003");
        r.measureDistance = Cmd("C067\003");
        r.afterMeasure = Cmd("Z12089\003");
        r.guideLightOff = Cmd("ZA0043\003", 0);
        r.guideLightHigh = Cmd("ZA1042\003", 0);
        r.setHz = Cmd("", -1);
        Edm(r, 0, L"IR Fine", L"IR Fine", "(040\003", 5, 0);
        Edm(r, 1, L"IR Coarse", L"IR Crs", "?063\003", 5, 0);
        Edm(r, 2, L"RL Fine", L"RL Fine", "ZB1041\003Z34093\003", 0, 1);
        Edm(r, 3, L"RL Coarse", L"RL Crs", "ZB1041\003Z32091\003", 0, 1);
    }
    {   // 30 BWQ
        // ETX occurs in the commands, but the separator is LF, so each piece is cut after
        // "\003\015\012" and carries all three control bytes.
        T2ModelRow& r = Row(0x2000001, L"BWQ", 4800, 7, 1, 2, 2, 1, '\012', "\012");
        r.angleTimeout = 4;
        r.measureAllTimeout = 10;
        r.edmPrepareFlag = 1;
        r.init = Cmd("Z10091\003\015\012C067\003\015\012");
        // The same two pieces as the wake-up. The second one alone is measureAll, which is sent
        // after startDistance has changed the mode; afterMeasure then sends the first piece again.
        r.measureAngles = Cmd("Z10091\003\015\012C067\003\015\012");
        r.startDistance = Cmd("Z34093\003\015\012");
        r.afterMeasure = Cmd("Z10091\003\015\012");
        r.measureAll = Cmd("C067\003\015\012");
    }
    {   // 31 PJQ-770
        // The code has its top bit set, so it has to be handled as an unsigned value; as a signed
        // 32-bit number it would be negative. edmPrepareFlag is not set here, unlike in row 2.
        T2ModelRow& r = Row(0x80000001, L"PJQ-770", 1200, 8, 1, 0, 4, 2, '\012', "\015\006\025");
        r.angleTimeout = 6;
        r.measureAllTimeout = 10;
        r.edmSetupAtConnectOnly = 1;
        r.prismNoteFlag = 1;
        r.infoTimeout = 3;
        r.init = Cmd("\000");
        r.identify = Cmd("B\015\012");
        r.levelRead = Cmd("Ee\015\012");
        r.measureAngles = Cmd("\000");
        r.afterMeasure = Cmd("\022");
        r.measureAll = Cmd("Ea\015\012");
        r.setHz = Cmd("", -1);
        r.infoQuery = Cmd("A\015\012");
        // The modes are present from the start: 6 bytes for "/C 0" with CR LF and 4 for "Xa" with
        // CR LF make 10. In row 2 texts of the same shape have length 0.
        Edm(r, 0, L"Prism Fine[s]", L"P Fine[s]", "/C 0\015\012Xa\015\012", 10, 0);
        Edm(r, 1, L"Non-Prism Fine[s]", L"NP Fine[s]", "/C 1\015\012Xa\015\012", 10, 1);
        Edm(r, 2, L"Sheet Fine[s]", L"Sht Fine[s]", "/C 2\015\012Xa\015\012", 10, 0);
    }
    {   // 32 New Series
        // Pieces end in EOT, CR and LF, and the cut is made after the LF. The frame end is LF too,
        // so the CR and EOT before it arrive inside the frame.
        T2ModelRow& r = Row(0x400001, L"New Series", 4800, 8, 1, 0, 2, 2, '\012', "\012");
        r.angleTimeout = 6;
        r.distanceTimeout = 10;
        r.edmPrepareFlag = 1;
        r.infoTimeout = 2;
        r.init = Cmd("\001CT\002?BAT\003R\004\015\012");
        r.identify = Cmd("\001CT\002?CND\003P\004\015\012\001CT\002!TGTR\003^\004\015\012\001CT\002!TGTN\003Z\004\015\012");
        // The character after \003 belongs to the command, even where it is a blank as in the
        // second piece. Removing the blank would change the bytes sent.
        r.measureAngles = Cmd("\001CT\002?HAN\003R\004\015\012\001CT\002?VAN\003 \004\015\012");
        // Empty text with length -1: nothing is taken from the table for the distance. The EDM
        // mode texts below hold the commands with "$MSR" and "$TRK".
        r.measureDistance = Cmd("", -1);
        // An octal escape takes at most three digits, so "\0039" is the byte \003 followed by the
        // character '9'. A hexadecimal escape in its place would swallow the 9.
        r.afterMeasure = Cmd("\001CT\002$DOF\0039\004\015\012");
        r.setHz = Cmd("", -1);
        r.infoQuery = Cmd("\001CT\002?BAT\003R\004\015\012\001CT\002?SER\003%\004\015\012");
        // Two pieces of 13 bytes each: \001, "CT", \002, four characters, \003, one character,
        // \004, CR and LF.
        Edm(r, 0, L"IR Fine", L"IR Fine", "\001CT\002$DNX\003J\004\015\012\001CT\002$MSR\003R\004\015\012", 26, 0);
        Edm(r, 1, L"IR Coarse", L"IR Crs", "\001CT\002$DNX\003J\004\015\012\001CT\002$TRK\003Q\004\015\012", 26, 0);
        // Has a name but no bytes and length 0, so the slot is reserved. A command must be set in
        // the working copy before the mode can be used, and T2Command::Set() does so with its
        // length.
        Edm(r, 2, L"RL Fine", L"RL Fine", "", 0, 1);
        Edm(r, 3, L"RL Coarse", L"RL Crs", "", 0, 1);
    }
    {   // 33 Old Series
        // A relative of row 32 in which a piece with \006 follows each query. No setHz is given,
        // and there are no reflectorless modes.
        T2ModelRow& r = Row(0x400002, L"Old Series", 4800, 8, 1, 0, 2, 1, '\012', "\012");
        r.angleTimeout = 6;
        r.distanceTimeout = 10;
        r.edmPrepareFlag = 1;
        r.infoTimeout = 2;
        r.init = Cmd("\001CT\002\006\003B\004\015\012");
        r.identify = Cmd("\001CT\002?CND\003P\004\015\012\001CT\002\006\003B\004\015\012");
        // Four pieces: two queries, each followed by the \006 piece that is also the wake-up.
        // Dropping one of those pieces would change the sequence the instrument sees.
        r.measureAngles = Cmd("\001CT\002?HAN\003R\004\015\012\001CT\002\006\003B\004\015\012\001CT\002?VAN\003 \004\015\012\001CT\002\006\003B\004\015\012");
        // The word is kept as text, but the length -1 takes precedence, so its 8 bytes are not a
        // command to be sent as they stand. Row 32 has the same length with no text.
        r.measureDistance = Cmd("DISTANCE", -1);
        r.afterMeasure = Cmd("\001CT\002$DOF\0039\004\015\012");
        r.infoQuery = Cmd("\001CT\002?BAT\003R\004\015\012\001CT\002\006\003B\004\015\012");
        Edm(r, 0, L"IR Fine", L"IR Fine", "\001CT\002$DNX\003J\004\015\012\001CT\002$MSR\003R\004\015\012", 26, 0);
        Edm(r, 1, L"IR Coarse", L"IR Crs", "\001CT\002$DNX\003J\004\015\012\001CT\002$TRK\003Q\004\015\012", 26, 0);
    }
    {   // 34 Elta R Series
        // 7 data bits, 2 stop bits and odd parity (1). Only this row and the next use two stop
        // bits.
        T2ModelRow& r = Row(0x800001, L"Elta R Series", 1200, 7, 2, 1, 2, 4, '\012', "\012");
        // Angles may take 20 seconds, twice the limit of a full measurement in the next line.
        r.angleTimeout = 20;
        r.measureAllTimeout = 10;
        r.edmPrepareFlag = 1;
        r.prismNoteFlag = 1;
        r.init = Cmd("FMW\015\012");
        r.measureAngles = Cmd("FMW\015\012");
        r.measureAll = Cmd("FMS\015\012");
        r.setHz = Cmd("", -1);
        // The blanks are part of a record with fixed columns, so the value has to stay in place
        // and the text must not be trimmed or closed up.
        r.edmSetup = Cmd("!KA    |           0.035 m   \015\012");
        // The two pieces differ only in the case of the last letter. infoTimeout is left at 0, so
        // the reply time-out of 4 seconds applies.
        r.infoQuery = Cmd("?K00a\015\012?K00A\015\012");
    }
    {   // 35 ELTA (Old Style)
        // No init command, so there is no wake-up text for this model. No EDM modes are named
        // either.
        T2ModelRow& r = Row(0x88880000, L"ELTA (Old Style)", 1200, 7, 2, 1, 2, 1, '\012', "\012");
        r.angleTimeout = 6;
        r.distanceTimeout = 10;
        r.edmPrepareFlag = 1;
        // Three pieces. The first two are startDistance and the third is measureDistance, so the
        // angle command runs through the same steps as a distance.
        r.measureAngles = Cmd("S14\015\012B\015\012Q\015\012");
        r.startDistance = Cmd("S14\015\012B\015\012");
        r.measureDistance = Cmd("Q\015\012");
    }
    {   // 36 Angle Encoder (Mirel)
        // The same control bytes as row 5, with \021 in measureDistance in place of measureAll.
        // distanceTimeout therefore limits the wait here.
        T2ModelRow& r = Row(0x1000001, L"Angle Encoder (Mirel)", 1200, 8, 1, 0, 2, 2, '\000', "\015");
        r.angleTimeout = 6;
        r.distanceTimeout = 10;
        r.edmPrepareFlag = 1;
        r.init = Cmd("\000");
        r.measureAngles = Cmd("\000");
        r.measureDistance = Cmd("\021");
        r.afterMeasure = Cmd("\022");
    }
    {   // 37 Impulse (CR400)
        // A distance-only device with a wake-up command and nothing else. The measuring slots stay
        // absent, and all time-outs except the reply time-out are 0.
        T2ModelRow& r = Row(0x1000002, L"Impulse (CR400)", 4800, 8, 1, 0, 2, 2, '\000', "\015");
        r.isRangefinder = 1;
        r.edmPrepareFlag = 1;
        r.init = Cmd("$PLTIT,RQ,HV\015\012");
    }
    {   // 38 TruPulse (360 Series)
        T2ModelRow& r = Row(0x1000003, L"TruPulse (360 Series)", 4800, 8, 1, 0, 2, 2, '\000', "\015");
        r.isRangefinder = 1;
        r.edmPrepareFlag = 1;
        r.infoTimeout = 3;
        r.init = Cmd("$PLTIT,RQ,ID\015\012");
        // The text has 14 bytes, 12 characters with CR and LF. The length 15 also sends the zero
        // byte after them, which the same text in init does not do.
        r.infoQuery = Cmd("$PLTIT,RQ,ID\015\012", 15);
    }
    {   // 39 XQV/XLW/XQ820
        // Shares its command set with row 47; row 42 has the same commands with more EDM modes.
        // edmPrepareFlag stays 0, while edmSetupAtConnectOnly is set.
        T2ModelRow& r = Row(0x4000001, L"XQV/XLW/XQ820", 38400, 8, 1, 0, 4, 2, '\012', "\015\006\025");
        r.angleTimeout = 6;
        r.measureAllTimeout = 10;
        r.edmSetupAtConnectOnly = 1;
        r.prismNoteFlag = 1;
        r.infoTimeout = 3;
        // Makes T2Menu.cpp offer the instrument settings dialog. Rows 39, 42, 46 and 47 set it.
        r.hasSettingsExchange = 1;
        r.init = Cmd("\000");
        r.identify = Cmd("Dq\015\012/Do 2,1\015\012");
        r.levelRead = Cmd("Ee\015\012");
        r.levelModeOn = Cmd("/Dn 1,1\015\012");
        r.levelModeOff = Cmd("/Dn 1,0\015\012");
        r.measureAngles = Cmd("\000");
        // The same text as levelRead. The distance itself comes from measureAll, and trackingPoll
        // below repeats the one-byte angle command.
        r.startDistance = Cmd("Ee\015\012");
        r.afterMeasure = Cmd("\022");
        r.measureAll = Cmd("Ea\015\012");
        r.guideLightOff = Cmd("/Dn 2,0\015\012");
        r.guideLightLow = Cmd("/Dn 2,1\015\012");
        r.guideLightMid = Cmd("/Dn 2,2\015\012");
        r.guideLightHigh = Cmd("/Dn 2,3\015\012");
        r.setHz = Cmd("", -1);
        r.trackingPoll = Cmd("\000");
        // The only set-up text of the row. With edmSetupAtConnectOnly it belongs to connecting and
        // is not repeated for each distance.
        r.edmSetup = Cmd("/Do 1,0\015\012");
        r.infoQuery = Cmd("A\015\012/Dp 8\015\012/Dp 9\015\012");
        // 7 characters and CR LF, then "Xa" and CR LF: 9 + 4 = 13. The digit after "0," selects
        // the target kind and the last letter the speed, so the nine modes are three by three.
        Edm(r, 0, L"Prism - Fine", L"P Fine", "/Do 0,0\015\012Xa\015\012", 13, 0);
        Edm(r, 1, L"Prism - Average", L"P Avg", "/Do 0,0\015\012Xb\015\012", 13, 0);
        Edm(r, 2, L"Prism - Coarse", L"P Crs", "/Do 0,0\015\012Xc\015\012", 13, 0);
        // The reflector modes have the flag 1, so the EDM menu lists them with the modes without
        // prism, unlike the sheet modes of row 2.
        Edm(r, 3, L"Reflector - Fine", L"R Fine", "/Do 0,2\015\012Xa\015\012", 13, 1);
        Edm(r, 4, L"Reflector - Average", L"R Avg", "/Do 0,2\015\012Xb\015\012", 13, 1);
        Edm(r, 5, L"Reflector - Coarse", L"R Crs", "/Do 0,2\015\012Xc\015\012", 13, 1);
        Edm(r, 6, L"No Prism - Fine", L"NP Fine", "/Do 0,1\015\012Xa\015\012", 13, 1);
        Edm(r, 7, L"No Prism - Average", L"NP Avg", "/Do 0,1\015\012Xb\015\012", 13, 1);
        Edm(r, 8, L"No Prism - Coarse", L"NP Crs", "/Do 0,1\015\012Xc\015\012", 13, 1);
    }
    {   // 40 XQ840
        // The values of row 28 under another code and name. The guide light again keeps its bytes
        // under length 0.
        T2ModelRow& r = Row(0x4000002, L"XQ840", 1200, 7, 1, 2, 2, 1, '\003', "\003");
        r.angleTimeout = 4;
        r.distanceTimeout = 10;
        r.edmPrepareFlag = 1;
        r.init = Cmd("<060\003");
        r.identify = Cmd("ZB1041\003ZB0040\003Z34093\003Z32091\003ZA1042\003TMP073\003");
        r.measureAngles = Cmd("<060\003C067\003");
        r.measureDistance = Cmd("C067\003");
        r.afterMeasure = Cmd("Z12089\003");
        r.guideLightOff = Cmd("ZA0043\003", 0);
        r.guideLightHigh = Cmd("ZA1042\003", 0);
        r.setHz = Cmd("", -1);
        Edm(r, 0, L"IR Fine", L"IR Fine", "(040\003", 5, 0);
        Edm(r, 1, L"IR Coarse", L"IR Crs", "?063\003", 5, 0);
        Edm(r, 2, L"RL Fine", L"RL Fine", "ZB1041\003Z34093\003", 0, 1);
        Edm(r, 3, L"RL Coarse", L"RL Crs", "ZB1041\003Z32091\003", 0, 1);
    }
    {   // 41 XQ870/XQV520
        // Row 2 at 1200 baud instead of 9600. Nothing else but code and name differs.
        T2ModelRow& r = Row(0x4000004, L"XQ870/XQV520", 1200, 8, 1, 0, 4, 2, '\012', "\015\006\025");
        r.angleTimeout = 6;
        r.measureAllTimeout = 10;
        r.edmPrepareFlag = 1;
        r.edmSetupAtConnectOnly = 1;
        r.prismNoteFlag = 1;
        r.infoTimeout = 3;
        r.init = Cmd("\000");
        r.identify = Cmd("C\015\012B\015\012/C 0\015\012");
        r.measureAngles = Cmd("\000");
        r.afterMeasure = Cmd("\022");
        r.measureAll = Cmd("Ea\015\012");
        r.guideLightOff = Cmd("*GLOFF\015\012");
        r.guideLightHigh = Cmd("*GLON\015\012");
        r.setHz = Cmd("", -1);
        r.infoQuery = Cmd("A\015\012");
        Edm(r, 0, L"IR Fine", L"IR Fine", "Xa\015\012", 4, 0);
        Edm(r, 1, L"IR Rapid", L"IR Rpd", "Xc\015\012", 4, 0);
        Edm(r, 2, L"RL Fine", L"RL Fine", "/C 2\015\012Xa\015\012", 0, 1);
        Edm(r, 3, L"RL Rapid", L"RL Rpd", "/C 2\015\012Xc\015\012", 0, 1);
        Edm(r, 4, L"Sheet Fine", L"Sht Fine", "/C 1\015\012Xa\015\012", 0, 0);
        Edm(r, 5, L"Sheet Rapid", L"Sht Rpd", "/C 1\015\012Xc\015\012", 0, 0);
    }
    {   // 42 XQV540/550/090
        // Row 39 with four additional loop modes. With 13 modes this row comes closest to the
        // limit of 15 in kEdmModes.
        T2ModelRow& r = Row(0x4000008, L"XQV540/550/090", 38400, 8, 1, 0, 4, 2, '\012', "\015\006\025");
        r.angleTimeout = 6;
        r.measureAllTimeout = 10;
        r.edmSetupAtConnectOnly = 1;
        r.prismNoteFlag = 1;
        r.infoTimeout = 3;
        r.hasSettingsExchange = 1;
        r.init = Cmd("\000");
        r.identify = Cmd("Dq\015\012/Do 2,1\015\012");
        r.levelRead = Cmd("Ee\015\012");
        r.levelModeOn = Cmd("/Dn 1,1\015\012");
        r.levelModeOff = Cmd("/Dn 1,0\015\012");
        r.measureAngles = Cmd("\000");
        r.startDistance = Cmd("Ee\015\012");
        r.afterMeasure = Cmd("\022");
        r.measureAll = Cmd("Ea\015\012");
        r.guideLightOff = Cmd("/Dn 2,0\015\012");
        r.guideLightLow = Cmd("/Dn 2,1\015\012");
        r.guideLightMid = Cmd("/Dn 2,2\015\012");
        r.guideLightHigh = Cmd("/Dn 2,3\015\012");
        r.setHz = Cmd("", -1);
        r.trackingPoll = Cmd("\000");
        r.edmSetup = Cmd("/Do 1,0\015\012");
        r.infoQuery = Cmd("A\015\012/Dp 8\015\012/Dp 9\015\012");
        Edm(r, 0, L"Prism - Fine", L"P Fine", "/Do 0,0\015\012Xa\015\012", 13, 0);
        Edm(r, 1, L"Prism - Average", L"P Avg", "/Do 0,0\015\012Xb\015\012", 13, 0);
        Edm(r, 2, L"Prism - Coarse", L"P Crs", "/Do 0,0\015\012Xc\015\012", 13, 0);
        // The length is -1 although 17 bytes are kept (9 + 4 + 4), so the mode counts as present
        // and is treated like a tracking mode. The last piece, "Ef", occurs in the loop modes
        // only.
        Edm(r, 3, L"Prism - Loop Fine", L"P LFine", "/Do 0,0\015\012Xd\015\012Ef\015\012", -1, 0);
        Edm(r, 4, L"Prism - Loop Coarse", L"P LCrs", "/Do 0,0\015\012Xe\015\012Ef\015\012", -1, 0);
        // The loop modes push the reflector modes from index 3 to 5. A stored mode index therefore
        // means a different mode here than in row 39.
        Edm(r, 5, L"Reflector - Fine", L"R Fine", "/Do 0,2\015\012Xa\015\012", 13, 1);
        Edm(r, 6, L"Reflector - Average", L"R Avg", "/Do 0,2\015\012Xb\015\012", 13, 1);
        Edm(r, 7, L"Reflector - Coarse", L"R Crs", "/Do 0,2\015\012Xc\015\012", 13, 1);
        Edm(r, 8, L"No Prism - Fine", L"NP Fine", "/Do 0,1\015\012Xa\015\012", 13, 1);
        Edm(r, 9, L"No Prism - Average", L"NP Avg", "/Do 0,1\015\012Xb\015\012", 13, 1);
        Edm(r, 10, L"No Prism - Coarse", L"NP Crs", "/Do 0,1\015\012Xc\015\012", 13, 1);
        Edm(r, 11, L"No Prism - Loop Fine", L"NP LFine", "/Do 0,1\015\012Xd\015\012Ef\015\012", -1, 1);
        Edm(r, 12, L"No Prism - Loop Coarse", L"NP LCrs", "/Do 0,1\015\012Xe\015\012Ef\015\012", -1, 1);
    }
    {   // 43 740W
        // ETX framing as in row 28, but with 8 data bits and no parity at 4800 baud. The full
        // measurement is in measureAll, so measureDistance stays absent.
        T2ModelRow& r = Row(0x8000001, L"740W", 4800, 8, 1, 0, 2, 1, '\003', "\003");
        r.angleTimeout = 4;
        r.measureAllTimeout = 10;
        r.edmPrepareFlag = 1;
        r.init = Cmd("Z10091\003");
        r.identify = Cmd("Z34093\003Z32091\003");
        r.measureAngles = Cmd("Z10091\003C067\003");
        r.measureAll = Cmd("C067\003");
        r.guideLightOff = Cmd("ZA0043\003", 0);
        r.guideLightHigh = Cmd("ZA1042\003", 0);
        r.setHz = Cmd("", -1);
        // 6 characters and the \003 make 7 bytes. The two mode texts are also the two pieces of
        // identify, which leaves mode 1 as the last one sent after connecting.
        Edm(r, 0, L"IR Fine", L"IR Fine", "Z34093\003", 7, 0);
        Edm(r, 1, L"IR Coarse", L"IR Crs", "Z32091\003", 7, 0);
    }
    {   // 44 Vorta20/30/35
        // The command set of row 10 with its own list of EDM modes.
        T2ModelRow& r = Row(0x10000001, L"Vorta20/30/35", 115200, 8, 1, 0, 2, 1, '\012', "\015");
        r.angleTimeout = 6;
        r.distanceTimeout = 10;
        r.edmPrepareFlag = 1;
        r.infoTimeout = 2;
        r.init = Cmd("%R1Q,111,111:1\015\012%R1Q,0,0:\015\012%R1Q,2024,2024:0\015\012");
        r.identify = Cmd("%R1Q,109,109:0\015\012%R1Q,5004,5004:\015\012");
        r.levelRead = Cmd("%R1Q,2003,2003:1\015\012");
        r.measureAngles = Cmd("%R1Q,2107,2107:1\015\012");
        r.startDistance = Cmd("%R1Q,2008,2008:1,1\015\012");
        r.measureDistance = Cmd("%R1Q,2108,2108:30000,1\015\012");
        r.laserPointerOff = Cmd("%R1Q,1004,1004:0\015\012");
        r.laserPointerOn = Cmd("%R1Q,1004,1004:1\015\012");
        r.guideLightOff = Cmd("%R1Q,1059,1059:0\015\012");
        r.guideLightLow = Cmd("%R1Q,1059,1059:1\015\012");
        r.guideLightMid = Cmd("%R1Q,1059,1059:2\015\012");
        r.guideLightHigh = Cmd("%R1Q,1059,1059:3\015\012");
        r.setHz = Cmd("", -1);
        r.infoQuery = Cmd("%R1Q,5004,5004:\015\012%R1Q,5003,5003:\015\012%R1Q,110,110:\015\012%R1Q,5034,5034:\015\012%R1Q,5039,5039:\015\012");
        Edm(r, 0, L"IR-Default", L"IR Def", "%R1Q,2020,2020:2\015\012", 18, 0);
        Edm(r, 1, L"IR-Quick", L"IR Qck", "%R1Q,2020,2020:3\015\012", 18, 0);
        Edm(r, 2, L"Foil", L"Foil", "%R1Q,2020,2020:1\015\012", 18, 0);
        // A single piece of 18 bytes, without the "18007" piece that the reflectorless modes of
        // row 10 send first.
        Edm(r, 3, L"RL-Default", L"RL Def", "%R1Q,2020,2020:5\015\012", 18, 1);
        // The digit 4 is a reflectorless mode here, while in rows 6 to 12 and 45 the same text is
        // listed as an IR mode. Mode lines must therefore not be copied between these rows without
        // checking the flag.
        Edm(r, 4, L"RL-Long Range", L"RL Long", "%R1Q,2020,2020:4\015\012", 18, 1);
    }
    {   // 45 Vorta80
        // Row 6 without the delay before the wake-up and without the two level mode commands. The
        // search, lock and tracking slots are the same.
        T2ModelRow& r = Row(0x10000002, L"Vorta80", 19200, 8, 1, 0, 2, 7, '\012', "\015");
        r.levelCheck = 1;
        r.angleTimeout = 6;
        r.measureAllTimeout = 10;
        r.searchTimeout = 180;
        r.lockOnTimeout = 5;
        r.turnToParameter = 30;
        r.edmPrepareFlag = 1;
        r.needsStatusPoll = 1;
        r.infoTimeout = 2;
        r.searchModes = 0x1e0;
        r.init = Cmd("%R1Q,111,111:1\015\012%R1Q,0,0:\015\012%R1Q,2024,2024:0\015\012");
        r.identify = Cmd("%R1Q,109,109:0\015\012%R1Q,5004,5004:\015\012%R1Q,5035,5035:\015\012%R1Q,5003,5003:\015\012");
        r.levelRead = Cmd("%R1Q,2003,2003:1\015\012");
        r.measureAngles = Cmd("%R1Q,2107,2107:1\015\012");
        r.startDistance = Cmd("%R1Q,2008,2008:1,1\015\012");
        r.measureAll = Cmd("%R1Q,2108,2108:30000,1\015\012");
        r.laserPointerOff = Cmd("%R1Q,1004,1004:0\015\012");
        r.laserPointerOn = Cmd("%R1Q,1004,1004:1\015\012");
        r.guideLightOff = Cmd("%R1Q,1059,1059:0\015\012");
        r.guideLightLow = Cmd("%R1Q,1059,1059:1\015\012");
        r.guideLightMid = Cmd("%R1Q,1059,1059:2\015\012");
        r.guideLightHigh = Cmd("%R1Q,1059,1059:3\015\012");
        r.searchStart = Cmd("", -1);
        r.searchFinish = Cmd("c\015\012");
        r.lockOff = Cmd("%R1Q,18007,18007:0\015\012");
        r.lockOn = Cmd("%R1Q,18007,18007:1\015\012%R1Q,9037,9037:0.00,0.00,0\015\012%R1Q,9013,9013:\015\012");
        r.statusQuery = Cmd("%R1Q,6021,6021:\015\012");
        r.atrOff = Cmd("%R1Q,18005,18005:0\015\012");
        r.atrOn = Cmd("%R1Q,18005,18005:1\015\012");
        r.atrQuery = Cmd("%R1Q,18006,18006:\015\012");
        r.fineAdjust = Cmd("%R1Q,9037,9037:0.07,0.07,0\015\012");
        r.turnTo = Cmd("", -1);
        r.setHz = Cmd("", -1);
        r.trackingOff = Cmd("%R1Q,2008,2008:0,1\015\012");
        r.trackingRead = Cmd("%R1Q,2117,2117:\015\012");
        r.trackingPoll = Cmd("%R1Q,2008,2008:0,1\015\012%R1Q,2003,2003:1\015\012");
        r.infoQuery = Cmd("%R1Q,5004,5004:\015\012%R1Q,5003,5003:\015\012%R1Q,110,110:\015\012%R1Q,5034,5034:\015\012%R1Q,5039,5039:\015\012");
        Edm(r, 0, L"IR Standard", L"IR Std", "%R1Q,2020,2020:2\015\012", 18, 0);
        Edm(r, 1, L"IR Standard Long", L"IR StdL", "%R1Q,2020,2020:4\015\012", 18, 0);
        Edm(r, 2, L"IR Fast", L"IR Fast", "%R1Q,2020,2020:3\015\012", 18, 0);
        Edm(r, 3, L"IR Tape", L"IR Tape", "%R1Q,2020,2020:1\015\012", 18, 0);
        Edm(r, 4, L"IR Tracking", L"IR Trk", "", -1, 0);
        Edm(r, 5, L"RL Standard", L"RL Std", "%R1Q,18007,18007:0\015\012%R1Q,2020,2020:5\015\012", 38, 1);
        Edm(r, 6, L"RL Tracking", L"RL Trk", "%R1Q,18007,18007:0\015\012%R1Q,2020,2020:8\015\012", 38, 1);
    }
    {   // 46 Krell20
        // Commands are plain words ended by CR LF. Unlike row 45 there are no search, lock or turn
        // commands, and the status thread is not asked for.
        T2ModelRow& r = Row(0x10000004, L"Krell20", 19200, 8, 1, 0, 2, 7, '\012', "\015");
        r.levelCheck = 1;
        r.angleTimeout = 6;
        r.distanceTimeout = 20;
        r.measureAllTimeout = 10;
        r.edmPrepareFlag = 1;
        r.infoTimeout = 2;
        r.hasSettingsExchange = 1;
        r.init = Cmd("get/SN\015\012");
        // Four pieces. The first is the text of EDM mode 0, so a fresh connection starts from that
        // mode.
        r.identify = Cmd("set/edm_mode/0\015\012set/prism_type/0\015\012set/prism_cons/0\015\012set/hz_direction/0\015\012");
        r.levelRead = Cmd("meas/tilt_all\015\012");
        // The level mode is tied to the "laser_plumb" setting on this model, a different entry
        // from the laser pointer further down.
        r.levelModeOn = Cmd("set/laser_plumb/1\015\012");
        r.levelModeOff = Cmd("set/laser_plumb/0\015\012");
        r.measureAngles = Cmd("meas/angle_gon\015\012");
        r.measureAll = Cmd("meas/all\015\012");
        r.laserPointerOff = Cmd("set/laser_pointer/0\015\012");
        r.laserPointerOn = Cmd("set/laser_pointer/1\015\012");
        r.setHz = Cmd("", -1);
        // Asks with "angle_degree" where measureAngles asks with "angle_gon". A full circle is 360
        // in one unit and 400 in the other, so the two texts are not interchangeable.
        r.trackingPoll = Cmd("meas/angle_degree\015\012");
        r.infoQuery = Cmd("get/SN\015\012get/instrument_model\015\012get/battery_level\015\012");
        Edm(r, 0, L"IR Default", L"IR Def", "set/edm_mode/0\015\012", 16, 0);
        Edm(r, 1, L"IR Quick", L"IR Qck", "set/edm_mode/1\015\012", 16, 0);
        Edm(r, 2, L"RL Default", L"RL Def", "set/edm_mode/7\015\012", 16, 1);
        // One byte longer than the other modes because of the two-digit number: 17 against 16.
        Edm(r, 3, L"Foil", L"RL Std", "set/edm_mode/10\015\012", 17, 0);
    }
    {   // 47 D5K
        // Equal to row 39 in port settings, commands and modes; only code and name differ.
        T2ModelRow& r = Row(0x40000002, L"D5K", 38400, 8, 1, 0, 4, 2, '\012', "\015\006\025");
        r.angleTimeout = 6;
        r.measureAllTimeout = 10;
        r.edmSetupAtConnectOnly = 1;
        r.prismNoteFlag = 1;
        r.infoTimeout = 3;
        r.hasSettingsExchange = 1;
        r.init = Cmd("\000");
        r.identify = Cmd("Dq\015\012/Do 2,1\015\012");
        r.levelRead = Cmd("Ee\015\012");
        r.levelModeOn = Cmd("/Dn 1,1\015\012");
        r.levelModeOff = Cmd("/Dn 1,0\015\012");
        r.measureAngles = Cmd("\000");
        r.startDistance = Cmd("Ee\015\012");
        r.afterMeasure = Cmd("\022");
        r.measureAll = Cmd("Ea\015\012");
        r.guideLightOff = Cmd("/Dn 2,0\015\012");
        r.guideLightLow = Cmd("/Dn 2,1\015\012");
        r.guideLightMid = Cmd("/Dn 2,2\015\012");
        r.guideLightHigh = Cmd("/Dn 2,3\015\012");
        r.setHz = Cmd("", -1);
        r.trackingPoll = Cmd("\000");
        r.edmSetup = Cmd("/Do 1,0\015\012");
        r.infoQuery = Cmd("A\015\012/Dp 8\015\012/Dp 9\015\012");
        Edm(r, 0, L"Prism - Fine", L"P Fine", "/Do 0,0\015\012Xa\015\012", 13, 0);
        Edm(r, 1, L"Prism - Average", L"P Avg", "/Do 0,0\015\012Xb\015\012", 13, 0);
        Edm(r, 2, L"Prism - Coarse", L"P Crs", "/Do 0,0\015\012Xc\015\012", 13, 0);
        Edm(r, 3, L"Reflector - Fine", L"R Fine", "/Do 0,2\015\012Xa\015\012", 13, 1);
        Edm(r, 4, L"Reflector - Average", L"R Avg", "/Do 0,2\015\012Xb\015\012", 13, 1);
        Edm(r, 5, L"Reflector - Coarse", L"R Crs", "/Do 0,2\015\012Xc\015\012", 13, 1);
        Edm(r, 6, L"No Prism - Fine", L"NP Fine", "/Do 0,1\015\012Xa\015\012", 13, 1);
        Edm(r, 7, L"No Prism - Average", L"NP Avg", "/Do 0,1\015\012Xb\015\012", 13, 1);
        Edm(r, 8, L"No Prism - Coarse", L"NP Crs", "/Do 0,1\015\012Xc\015\012", 13, 1);
    }
    {   // 48 D5Extra
        // Row 2 at 1200 baud, as row 41 is. It stands after the row with the higher code, so the
        // table is not sorted by code and cannot be searched by halving.
        T2ModelRow& r = Row(0x40000001, L"D5Extra", 1200, 8, 1, 0, 4, 2, '\012', "\015\006\025");
        r.angleTimeout = 6;
        r.measureAllTimeout = 10;
        r.edmPrepareFlag = 1;
        r.edmSetupAtConnectOnly = 1;
        r.prismNoteFlag = 1;
        r.infoTimeout = 3;
        r.init = Cmd("\000");
        r.identify = Cmd("C\015\012B\015\012/C 0\015\012");
        r.measureAngles = Cmd("\000");
        r.afterMeasure = Cmd("\022");
        r.measureAll = Cmd("Ea\015\012");
        r.guideLightOff = Cmd("*GLOFF\015\012");
        r.guideLightHigh = Cmd("*GLON\015\012");
        r.setHz = Cmd("", -1);
        r.infoQuery = Cmd("A\015\012");
        Edm(r, 0, L"IR Fine", L"IR Fine", "Xa\015\012", 4, 0);
        Edm(r, 1, L"IR Rapid", L"IR Rpd", "Xc\015\012", 4, 0);
        Edm(r, 2, L"RL Fine", L"RL Fine", "/C 2\015\012Xa\015\012", 0, 1);
        Edm(r, 3, L"RL Rapid", L"RL Rpd", "/C 2\015\012Xc\015\012", 0, 1);
        Edm(r, 4, L"Sheet Fine", L"Sht Fine", "/C 1\015\012Xa\015\012", 0, 0);
        Edm(r, 5, L"Sheet Rapid", L"Sht Rpd", "/C 1\015\012Xc\015\012", 0, 0);
    }
    // Returned by value; the strings and slots are moved or built in place, not shared with the
    // caller.
    return rows;
}

}  // namespace

// Gives the first of kT2ModelCount rows that lie one after another, so table[i] is valid for 0 to
// 48. The rows are const, and a caller that needs to change one has to copy it.
const T2ModelRow* T2ModelTable()
{
    // Built once on the first call, and the language makes that initialisation safe against
    // several threads calling at the same time. The vector is not changed afterwards, so the
    // pointer stays valid until the program shuts down.
    static const std::vector<T2ModelRow> table = BuildTable();
    return table.data();
}
