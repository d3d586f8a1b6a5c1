// The driver's model table, its look-ups and capability tests, and the
// command and reply helpers every make relies on.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "app/project/CgPointKV.h"
#include "app/setup/Orientate.h"
#include "app/setup/ProfileT2.h"
#include "app/totalstation/T2.h"

namespace {

// One expected row. The index is the row's place in T2ModelTable, so the table's order is checked
// as well as its values; the tests below address rows by that number too.
struct HeaderRow {
    int index;
    // The high half names the make and the low half the model within it;
    // NextModelCodeWalksEachMake groups the codes by the mask 0xFFFF0000.
    UINT code;
    const wchar_t* name;
    int baud, dataBits, stopBits, parity, frameMode, replyTimeout;
    // A zero character here is compared as a plain char, so '\000' is a value like another and not
    // an end of text.
    char separator;
    // Characters in octal: "\015\006\025" is CR, ACK, NAK, and "\004\076" is EOT and '>'. None may
    // be a zero byte, since the comparison stops at the first one.
    const char* terminators;
    int edmModes;  // entries with a name
};

// The model table as the instruments' documentation gives it.
const HeaderRow kHeaders[] = {
    {0, 0x1, L"Manual", 1200, 8, 1, 0, 2, 1, '\000', "\015", 0},
    {1, 0x40001, L"QMV", 9600, 8, 1, 0, 4, 2, '\012', "\015\006\025", 5},
    {2, 0x40008, L"QVB", 9600, 8, 1, 0, 4, 2, '\012', "\015\006\025", 6},
    {3, 0x40010, L"QVD", 9600, 8, 1, 0, 4, 2, '\012', "\015\006\025", 6},
    {4, 0x40002, L"Mirel Advanced", 9600, 8, 1, 0, 4, 2, '\012', "\015\006\025", 6},
    {5, 0x40004, L"Mirel Basic", 1200, 8, 1, 0, 2, 1, '\000', "\015", 0},
    {6, 0x10001, L"ZPS Robot (Tessel)", 19200, 8, 1, 0, 2, 7, '\012', "\015", 7},
    {7, 0x10040, L"Quilo KR50", 19200, 8, 1, 0, 2, 7, '\012', "\015", 7},
    {8, 0x10010, L"vEXA Robot 50", 19200, 8, 1, 0, 2, 7, '\012', "\015", 7},
    {9, 0x10080, L"vEXA Robot 60", 19200, 8, 1, 0, 2, 7, '\012', "\015", 7},
    {10, 0x10008, L"Trelline (Tessel)", 115200, 8, 1, 0, 2, 1, '\012', "\015", 5},
    {11, 0x10020, L"vEXA Builder", 115200, 8, 1, 0, 2, 1, '\012', "\015", 5},
    {12, 0x10100, L"vEXA Builder 60", 115200, 8, 1, 0, 2, 1, '\012', "\015", 5},
    {13, 0x10002, L"ZPS Series (ZQI)", 9600, 8, 1, 0, 2, 4, '\012', "\015", 5},
    {14, 0x10004, L"Brask Series (ZQI-8)", 2400, 7, 1, 2, 2, 1, '\000', "\015", 0},
    {15, 0x20000002, L"2D Ranvex M9", 9600, 8, 1, 0, 2, 1, '\000', "\015", 0},
    {16, 0x200001, L"Auto Trigger v1", 1200, 7, 1, 2, 4, 3, '\012', "\004\076", 2},
    {17, 0x200002, L"Auto Trigger v2", 1200, 7, 1, 2, 4, 3, '\012', "\004\076", 2},
    {18, 0x200004, L"Manual Trigger", 1200, 7, 1, 2, 4, 3, '\012', "\004\015", 0},
    {19, 0x200008, L"With Servo", 1200, 7, 1, 2, 4, 3, '\012', "\004", 2},
    {20, 0x80001, L"5600 Robot", 9600, 8, 1, 0, 2, 1, '\004', "\004", 5},
    {21, 0x80002, L"5600", 9600, 8, 1, 0, 2, 1, '\012', "\015\076", 2},
    {22, 0x100001, L"Basic", 1200, 8, 1, 0, 4, 1, '\000', "\015", 0},
    {23, 0x80010001, L"Basic", 1200, 8, 1, 0, 4, 1, '\000', "\015", 0},
    {24, 0x20001, L"Robotic", 9600, 8, 1, 0, 2, 4, '\003', "\003", 9},
    {25, 0x20008, L"VK-T3B", 9600, 8, 1, 0, 2, 1, '\003', "\003", 7},
    {26, 0x20010, L"VGN", 9600, 8, 1, 0, 4, 2, '\012', "\015\006\025", 6},
    {27, 0x20020, L"VHW", 9600, 8, 1, 0, 4, 2, '\012', "\015\006\025", 6},
    {28, 0x20002, L"Non-Robotic", 1200, 7, 1, 2, 2, 1, '\003', "\003", 4},
    {29, 0x20004, L"Non-Robotic (Delay)", 1200, 7, 1, 2, 2, 1, '\003', "\003", 4},
    {30, 0x2000001, L"BWQ", 4800, 7, 1, 2, 2, 1, '\012', "\012", 0},
    {31, 0x80000001, L"PJQ-770", 1200, 8, 1, 0, 4, 2, '\012', "\015\006\025", 3},
    {32, 0x400001, L"New Series", 4800, 8, 1, 0, 2, 2, '\012', "\012", 4},
    {33, 0x400002, L"Old Series", 4800, 8, 1, 0, 2, 1, '\012', "\012", 2},
    {34, 0x800001, L"Elta R Series", 1200, 7, 2, 1, 2, 4, '\012', "\012", 0},
    {35, 0x88880000, L"ELTA (Old Style)", 1200, 7, 2, 1, 2, 1, '\012', "\012", 0},
    {36, 0x1000001, L"Angle Encoder (Mirel)", 1200, 8, 1, 0, 2, 2, '\000', "\015", 0},
    {37, 0x1000002, L"Impulse (CR400)", 4800, 8, 1, 0, 2, 2, '\000', "\015", 0},
    {38, 0x1000003, L"TruPulse (360 Series)", 4800, 8, 1, 0, 2, 2, '\000', "\015", 0},
    {39, 0x4000001, L"XQV/XLW/XQ820", 38400, 8, 1, 0, 4, 2, '\012', "\015\006\025", 9},
    {40, 0x4000002, L"XQ840", 1200, 7, 1, 2, 2, 1, '\003', "\003", 4},
    {41, 0x4000004, L"XQ870/XQV520", 1200, 8, 1, 0, 4, 2, '\012', "\015\006\025", 6},
    {42, 0x4000008, L"XQV540/550/090", 38400, 8, 1, 0, 4, 2, '\012', "\015\006\025", 13},
    {43, 0x8000001, L"740W", 4800, 8, 1, 0, 2, 1, '\003', "\003", 2},
    {44, 0x10000001, L"Vorta20/30/35", 115200, 8, 1, 0, 2, 1, '\012', "\015", 5},
    {45, 0x10000002, L"Vorta80", 19200, 8, 1, 0, 2, 7, '\012', "\015", 7},
    {46, 0x10000004, L"Krell20", 19200, 8, 1, 0, 2, 7, '\012', "\015", 4},
    {47, 0x40000002, L"D5K", 38400, 8, 1, 0, 4, 2, '\012', "\015\006\025", 9},
    {48, 0x40000001, L"D5Extra", 1200, 8, 1, 0, 4, 2, '\012', "\015\006\025", 6},
};

// Every command slot of a row, EDM entries included.
std::vector<const T2Command*> Commands(const T2ModelRow& r)
{
    // The slots are listed by hand, so a command slot added to T2ModelRow must be added here as
    // well or its check characters go untested. The result points into the row and is valid only
    // as long as the row is.
    std::vector<const T2Command*> all = {
        &r.init, &r.secondPortInit, &r.identify, &r.secondPortIdentify, &r.levelPrepare, &r.levelRead,
        &r.levelModeOn, &r.levelModeOff, &r.measureAngles, &r.startDistance, &r.measureDistance, &r.afterMeasure,
        &r.measureAll, &r.laserPointerOff, &r.laserPointerOn, &r.guideLightOff, &r.guideLightLow, &r.guideLightMid,
        &r.guideLightHigh, &r.searchSetup, &r.searchStart, &r.searchFinish, &r.secondPortSearch,
        &r.secondPortSearchFinish, &r.lockOff, &r.lockOn, &r.statusQuery, &r.atrOff, &r.atrOn, &r.atrQuery,
        &r.fineAdjust, &r.turnTo, &r.setHz, &r.trackingOff, &r.trackingOn, &r.trackingRead, &r.trackingPoll,
        &r.prismModeCommand, &r.reflectorlessModeCommand, &r.edmSetup, &r.infoQuery, &r.disconnectCommand,
        &r.secondPortDisconnect, &r.prismConstant};
    // Taken by reference because the address is kept; a copy would leave a dangling pointer after
    // each turn of the loop. Entries without a name are included.
    for (const T2EdmMode& mode : r.edmModes)
        all.push_back(&mode.command);
    // Commands are returned whatever their length field says, so a text kept in the table with
    // length 0 is checked like the others.
    return all;
}

// The frames of a command text: the pieces ending in ETX (checked by
// exclusive-or or by sum) and the SOH frames "\x01CT\x02<command>\x03<check>\x04".
void CollectFrames(const std::string& text, std::vector<std::string>* etx, std::vector<std::string>* soh)
{
    // Each branch of the loop moves start beyond what it has consumed or returns, so the loop ends
    // for any text. Frames are appended: the caller passes empty vectors.
    size_t start = 0;
    while (start < text.size()) {
        // Rows that end each frame with CR LF as well.
        if (text[start] == '\r' || text[start] == '\n') {
            ++start;
            continue;
        }
        // SOH frames must be taken first, because they hold an ETX of their own. The search below
        // would cut them there and leave the check character and EOT as the start of a bogus
        // frame.
        if (text[start] == '\x01') {
            const size_t eot = text.find('\x04', start);
            // A fatal assertion needs a void function, which is why the results go out through
            // pointers. It leaves only this helper; the caller continues with the frames gathered
            // so far.
            ASSERT_NE(eot, std::string::npos) << "an SOH frame ends with EOT";
            soh->push_back(text.substr(start, eot - start + 1));
            start = eot + 1;
            continue;
        }
        // Text without a further ETX carries no check to test. "*ST0\r\n" therefore gives no
        // frame, nor do commands that end in EOT without a leading SOH.
        const size_t etxAt = text.find('\x03', start);
        if (etxAt == std::string::npos)
            return;
        // The ETX stays part of the piece. "ZBA1104\x03ZB23025\x03" gives the two frames
        // "ZBA1104\x03" and "ZB23025\x03".
        etx->push_back(text.substr(start, etxAt - start + 1));
        start = etxAt + 1;
    }
}

}  // namespace

TEST(ModelTable, EveryRowHasItsHeaderValues)
{
    // Fatal, because the loop indexes the table with the expected rows; equal counts also show
    // that the table has no row missing from the list above.
    ASSERT_EQ(std::size(kHeaders), static_cast<size_t>(kT2ModelCount));
    const T2ModelRow* table = T2ModelTable();
    for (const HeaderRow& h : kHeaders) {
        SCOPED_TRACE(h.index);
        const T2ModelRow& r = table[h.index];
        EXPECT_EQ(r.code, h.code);
        EXPECT_EQ(r.name, h.name);
        EXPECT_EQ(r.baud, h.baud);
        EXPECT_EQ(r.dataBits, h.dataBits);
        EXPECT_EQ(r.stopBits, h.stopBits);
        EXPECT_EQ(r.parity, h.parity);
        EXPECT_EQ(r.frameMode, h.frameMode);
        EXPECT_EQ(r.replyTimeout, h.replyTimeout);
        EXPECT_EQ(r.separator, h.separator);
        // Compared by content; EXPECT_EQ on two char pointers would compare addresses.
        EXPECT_STREQ(r.terminators, h.terminators);
        EXPECT_EQ(r.NamedEdmModes(), h.edmModes);
        EXPECT_EQ(r.portParameter, -1);
        // The conditional binds weaker than the ||, so this reads as 1 for rows 15, 37 and 38 and
        // 0 for the others.
        EXPECT_EQ(r.isRangefinder, h.index == 15 || h.index == 37 || h.index == 38 ? 1 : 0);
    }
}

TEST(ModelTable, RowValuesTheOperationsRead)
{
    const T2ModelRow* t = T2ModelTable();
    for (int i : {6, 7, 8, 9})
        EXPECT_EQ(t[i].initDelay, 1) << i;
    EXPECT_EQ(t[15].initDelay, 2);
    EXPECT_EQ(t[1].initAttempts, 4);
    EXPECT_EQ(t[13].initAttempts, 10);
    EXPECT_EQ(t[20].initAttempts, 8);
    EXPECT_EQ(t[20].breakSeconds, 1);
    EXPECT_EQ(t[25].retries, 5);
    EXPECT_DOUBLE_EQ(t[25].postWriteDelay, 0.2);
    EXPECT_DOUBLE_EQ(t[21].preMeasureDelay, 3.5);
    EXPECT_DOUBLE_EQ(t[13].edmSetupDelay, 0.4);
    // A set of bits: 0x100, 0x80, 0x40 and 0x20. The capability test asks the same model for 0x40
    // with 0x80, which are in it, and for 0x800, which is not.
    EXPECT_EQ(t[6].searchModes, 0x1e0);
    EXPECT_EQ(t[24].searchModes, 0x1420);
    EXPECT_EQ(t[34].angleTimeout, 20);
    EXPECT_EQ(t[46].distanceTimeout, 20);
    // Lengths that are not the text's: a zero byte, an absent text, a
    // command built or awaited at run time, a trailing zero sent along.
    EXPECT_EQ(t[2].init.text, std::string(1, '\0'));
    // The length is kept apart from the text because a single zero byte looks like an empty
    // command to anything that stops at zero. The expected text above is built with a count for
    // the same reason.
    EXPECT_EQ(t[2].init.length, 1);
    EXPECT_EQ(t[28].guideLightOff.text, "ZA0043\x03");
    // The text is complete, check digits included, yet the length 0 switches the command off:
    // HasGuideLight is 0 for this model, 0x20002.
    EXPECT_EQ(t[28].guideLightOff.length, 0);
    EXPECT_EQ(t[33].measureDistance.text, "DISTANCE");
    // A length of -1 can go with a text that is present, so neither field alone tells how the
    // command is to be handled.
    EXPECT_EQ(t[33].measureDistance.length, -1);
    EXPECT_EQ(t[38].infoQuery.length, 15);
    EXPECT_EQ(t[6].turnTo.length, -1);
    EXPECT_EQ(t[6].edmModes[4].command.length, -1);
    EXPECT_EQ(t[24].edmModes[5].command.length, 0);
    // Two frames in one command, each with its own check. For the first, 'Z' ^ 'B' ^ 'A' ^ '1' is
    // 0x68, decimal 104, hence "ZBA1" followed by "104".
    EXPECT_EQ(t[24].edmModes[5].command.text, "ZBA1104\x03ZB23025\x03");
    EXPECT_EQ(t[42].edmModes[12].command.length, -1);
    EXPECT_EQ(t[42].edmModes[12].reflectorless, 1);
    EXPECT_EQ(t[20].identify.text, "PV,17=1\x04PV,4=5#2#1000\x04");
    EXPECT_EQ(t[1].disconnectCommand.text, "*ST0\r\n");
}

TEST(ModelTable, CheckCharactersOfFramedCommands)
{
    // ETX frames carry the exclusive-or of their characters as three
    // digits, STX frames the byte sum as two; SOH frames one character,
    // 0x20 plus the sum of "CT", STX, the command and ETX modulo 64.
    const T2ModelRow* table = T2ModelTable();
    int checked = 0;
    for (int i = 0; i < kT2ModelCount; ++i) {
        for (const T2Command* c : Commands(table[i])) {
            // Fresh vectors for each command, since CollectFrames only appends.
            std::vector<std::string> etx, soh;
            CollectFrames(c->text, &etx, &soh);
            for (const std::string& frame : etx) {
                SCOPED_TRACE(testing::Message() << "row " << i << " frame " << frame);
                // A lone ETX has neither body nor check digits, so there is nothing to recompute.
                if (frame.size() < 2 || frame == "\x03")
                    continue;
                std::string body;
                std::string expected;
                if (frame[0] == '\x02') {
                    // STX, two digits and ETX make the shortest frame of this kind. Without the
                    // bound the substr below could be given a length that wraps round.
                    ASSERT_GE(frame.size(), 4u);
                    // Drops the two check digits and the ETX; AppendSumChecksum puts all three
                    // back, so whole frames can be compared. The STX stays in and counts towards
                    // the sum.
                    body = frame.substr(0, frame.size() - 3);
                    expected = body;
                    T2::AppendSumChecksum(expected);
                } else {
                    // At least one character of body, three digits and ETX. "ZB23025\x03" leaves
                    // the body "ZB23", whose exclusive-or is 0x19, decimal 25, written "025".
                    ASSERT_GE(frame.size(), 5u);
                    body = frame.substr(0, frame.size() - 4);
                    // A copy, because the append functions change their argument in place.
                    expected = body;
                    T2::AppendXorChecksum(expected);
                }
                EXPECT_EQ(frame, expected);
                ++checked;
            }
            for (const std::string& frame : soh) {
                SCOPED_TRACE(testing::Message() << "row " << i);
                // The literal is split after \x01 because 'C' is a hexadecimal digit and would
                // otherwise be read as part of the escape.
                ASSERT_EQ(frame.compare(0, 4, "\x01" "CT\x02"), 0);
                const size_t etxAt = frame.find('\x03');
                ASSERT_NE(etxAt, std::string::npos);
                // Exactly one check character and the EOT follow the ETX. The check character is
                // at least 0x20, so it is never mistaken for the EOT that CollectFrames looks for.
                ASSERT_EQ(etxAt + 3, frame.size());
                // The sum starts after the SOH and includes the ETX. The fixed characters alone
                // give 67 + 84 + 2 + 3 = 156; 156 modulo 64 is 28, so an empty command would carry
                // 0x3C, '<'.
                int sum = 0;
                for (size_t k = 1; k <= etxAt; ++k)
                    sum += static_cast<unsigned char>(frame[k]);
                EXPECT_EQ(frame[etxAt + 1], static_cast<char>(0x20 + sum % 64)) << frame;
                ++checked;
            }
        }
    }
    // Keeps the test from passing idly: if the collector stopped finding frames, the loops above
    // would compare nothing and still succeed.
    EXPECT_GT(checked, 100);
}

TEST(ModelTable, EveryModelButManualAndNoMakeHasItsParser)
{
    const T2ModelRow* table = T2ModelTable();
    for (int i = 0; i < kT2ModelCount; ++i) {
        const UINT code = table[i].code;
        // Comparing the two truth values tests both directions: these two codes must have no
        // parser, and all the other rows must have one.
        const bool none = code == T2::kModelManual || code == T2::kNoModel;
        EXPECT_EQ(T2::GetReplyFamily(code) == T2::ReplyFamily::None, none) << std::hex << code;
    }
    // Codes the profiles may hold without a row are served all the same.
    for (UINT code : {0x40020u, 0x20000001u, 0x800002u, 0x100002u})
        EXPECT_NE(T2::GetReplyFamily(code), T2::ReplyFamily::None) << std::hex << code;
    // The loops only show that some parser is chosen; these three pin down which one, for rows 6,
    // 46 and 1.
    EXPECT_EQ(T2::GetReplyFamily(0x10001), T2::ReplyFamily::Tessel);
    EXPECT_EQ(T2::GetReplyFamily(0x10000004), T2::ReplyFamily::Path);
    EXPECT_EQ(T2::GetReplyFamily(0x40001), T2::ReplyFamily::Star);
}

TEST(ModelTable, NextModelCodeWalksEachMake)
{
    std::map<UINT, std::vector<UINT>> makes;
    const T2ModelRow* table = T2ModelTable();
    // The no-make code is a make bit alone: no walk from the make reaches it.
    for (int i = 0; i < kT2ModelCount; ++i)
        if (table[i].code != T2::kNoModel)
            makes[table[i].code & 0xFFFF0000u].push_back(table[i].code);
    for (auto& [make, codes] : makes) {
        SCOPED_TRACE(testing::Message() << std::hex << make);
        // The walk is expected in ascending order, while the table is not sorted: make 0x40000 is
        // listed as 1, 8, 0x10, 2, 4 in the low half.
        std::sort(codes.begin(), codes.end());
        std::vector<UINT> walked;
        // The walk starts at the bare make and feeds each code back in until 0xFFFFFFFF. The bound
        // of 50 turns a walk that never ends into a failed comparison instead of a hang.
        for (UINT c = T2::GetNextModelCode(make); c != 0xFFFFFFFFu && walked.size() < 50; c = T2::GetNextModelCode(c))
            walked.push_back(c);
        // Equality of the whole lists catches a code that is skipped, repeated or taken from
        // another make. Low halves need not be single bits: make 0x1000000 has 1, 2 and 3.
        EXPECT_EQ(walked, codes);
        // The last model ends the walk rather than leading on to the next make.
        EXPECT_EQ(T2::GetNextModelCode(codes.back()), 0xFFFFFFFFu);
    }
}

TEST(ModelTable, SelectingAModelCopiesItsRow)
{
    T2 t;
    // A new driver already has a model code, kNoModel, before anything is selected.
    EXPECT_EQ(t.GetModelCode(), T2::kNoModel);
    const T2ModelRow* table = T2ModelTable();
    for (int i = 0; i < kT2ModelCount; ++i) {
        // Fatal, because the checks that follow describe the selected row and would mislead if the
        // previous model were still in force.
        ASSERT_EQ(t.SelectModel(table[i].code, 1), 1) << i;
        EXPECT_EQ(t.GetModelIndex(), i);
        EXPECT_EQ(t.GetModelCode(), table[i].code);
        EXPECT_EQ(t.GetRow().init.text, table[i].init.text);
        EXPECT_EQ(t.GetModelName(), CString(table[i].name.c_str()));
    }
    ASSERT_EQ(t.SelectModel(0x10001, 1), 1);
    EXPECT_EQ(t.GetPortSettings(0).m_baud, 19200u);
    EXPECT_EQ(t.GetPortSettings(0).m_port, -1);  // none chosen yet
    // The radio robot's own port defaults.
    ASSERT_EQ(t.SelectModel(0x20008, 1), 1);
    EXPECT_EQ(t.GetPortSettings(0).m_port, 1);
    // These differ from the model's row, which gives 9600 baud, 8 data bits and parity 0. The port
    // settings can therefore not be taken from the table for this model.
    EXPECT_EQ(t.GetPortSettings(0).m_baud, 1200u);
    EXPECT_EQ(t.GetPortSettings(0).m_dataBits, 7);
    EXPECT_EQ(t.GetPortSettings(0).m_parity, 2);
    // Selected again so that the search settings read next are those of 0x10001. The 64 is 0x40,
    // one of the bits in that row's searchModes.
    ASSERT_EQ(t.SelectModel(0x10001, 1), 1);
    CSearchSettings search;
    t.GetSearchSettings(&search);
    EXPECT_EQ(search.searchMode, 64);
    // No row: nothing changes.
    EXPECT_EQ(t.SelectModel(0x100002, 1), 0);
    // The code refused just above, 0x100002, does have a reply parser, as the parser test shows.
    // Having a parser does not make a code selectable.
    EXPECT_EQ(t.SelectModel(0x12345, 0), 0);
    // A refused selection leaves the earlier model whole, so code, index and name must still agree
    // on row 6.
    EXPECT_EQ(t.GetModelCode(), 0x10001u);
    EXPECT_EQ(t.GetModelIndex(), 6);
    EXPECT_EQ(t.GetModelName(), L"ZPS Robot (Tessel)");
    EXPECT_EQ(T2::GetModelName(0x12345), L"");
    EXPECT_EQ(T2::GetMakeName(0x40000000), L"Dulcan");
    EXPECT_EQ(T2::GetMakeName(0x80000000), L"PIRSEN");
    // 0x30000 joins the bits of two makes in the table, 0x10000 and 0x20000. It yields an empty
    // name, so the look-up must not settle for a single matching bit.
    EXPECT_EQ(T2::GetMakeName(0x30000), L"");
}

// The level check judges the instrument's tilt only for models that check
// their level, and never while tracking (the instrument follows the prism).
TEST(ModelTable, LevelCheckIsActiveForCheckingModelsWhileNotTracking)
{
    // 0x10001 shows the effect of tracking, 1 falling to 0, while 0x80001 stays 0 either way
    // because its level is not checked at all.
    const struct {
        UINT code;
        int tracking;
        int active;
    } cases[] = {
        {0x10001, 0, 1}, {0x10001, 1, 0}, {0x10000004, 0, 1}, {0x80001, 0, 0}, {0x80001, 1, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << std::hex << c.code << " tracking " << c.tracking);
        // A new driver for each case, so that no tracking state carries over from the case before.
        T2 t;
        ASSERT_EQ(t.SelectModel(c.code, 0), 1);
        t.SetTrackingActive(c.tracking);
        EXPECT_EQ(t.IsLevelCheckActive(), c.active);
    }
}

TEST(ModelTable, CapabilitiesFollowTheRowAndNoMakeHasNone)
{
    T2 t;
    ASSERT_EQ(t.SelectModel(0x10001, 0), 1);
    EXPECT_EQ(t.HasSearch(), 1);
    EXPECT_EQ(t.HasPositioning(), 1);
    EXPECT_EQ(t.HasJoystick(), 1);
    EXPECT_EQ(t.HasGuideLight(), 1);
    EXPECT_EQ(t.HasLaserPointer(), 1);
    EXPECT_EQ(t.HasTargetRecognition(), 1);
    EXPECT_EQ(t.HasLevelCommand(), 1);
    EXPECT_EQ(t.HasLevelCheck(), 1);
    EXPECT_EQ(t.IsFlaggedModelIdle(), 1);
    EXPECT_EQ(t.HasLaserPointerIntensity(), 1);
    // Both bits are in the row's 0x1e0, so this does not settle whether one matching bit would be
    // enough.
    EXPECT_EQ(t.SupportsSearchModes(0x40 | 0x80), 1);
    EXPECT_EQ(t.SupportsSearchModes(0x800), 0);
    // EDM modes are numbered from 0, in the order of the row's edmModes. The same number can mean
    // different things on different models.
    EXPECT_EQ(t.IsTrackingEdmMode(4), 1);
    EXPECT_EQ(t.IsTapeEdmMode(3), 1);
    EXPECT_EQ(t.IsReflectorlessMode(5), 1);
    EXPECT_EQ(t.GetEdmModeName(0), L"IR Standard");
    EXPECT_EQ(t.GetEdmModeShortName(1), L"IR StdL");
    // A number without a mode gives an empty name, which callers can test instead of checking the
    // range first.
    EXPECT_EQ(t.GetEdmModeName(15), L"");
    // Not the row's replyTimeout, which is 7 here; 0x20002, whose replyTimeout is 1, gives 10 as
    // well.
    EXPECT_EQ(t.GetModelEdmTimeOut(), 10);

    // A guide light of text but length 0 is no guide light.
    ASSERT_EQ(t.SelectModel(0x20002, 0), 1);
    EXPECT_EQ(t.HasGuideLight(), 0);
    EXPECT_EQ(t.GetEdmModeName(2), L"");  // offered once the instrument reports it
    EXPECT_EQ(t.GetModelEdmTimeOut(), 10);
    ASSERT_EQ(t.SelectModel(0x10000002, 0), 1);
    // Mode 2 is no tape mode on this model but is one on 0x10000001 just below, so the test must
    // go by the selected row and not by a fixed number.
    EXPECT_EQ(t.IsTapeEdmMode(2), 0);
    ASSERT_EQ(t.SelectModel(0x10000001, 0), 1);
    EXPECT_EQ(t.IsTapeEdmMode(2), 1);  // "Foil"

    // The no-make row has commands, yet no capability.
    ASSERT_EQ(t.SelectModel(T2::kNoModel, 0), 1);
    // The command is present while the capabilities below are all 0, so they cannot be judged by
    // the commands alone for this code.
    EXPECT_TRUE(t.GetRow().measureAngles.Present());
    EXPECT_EQ(t.HasSearch(), 0);
    EXPECT_EQ(t.HasPositioning(), 0);
    EXPECT_EQ(t.HasJoystick(), 0);
    EXPECT_EQ(t.IsRangefinder(), 0);
    EXPECT_EQ(t.HasInstrumentInfo(), 0);
    EXPECT_EQ(t.CanSetHorizontalAngle(), 0);

    ASSERT_EQ(t.SelectModel(0x1000003, 0), 1);
    EXPECT_EQ(t.IsRangefinder(), 1);
    EXPECT_EQ(t.HasInstrumentInfo(), 1);
}

TEST(DriverSettings, LimitsGuideLightAndTargetType)
{
    T2 t;
    ASSERT_EQ(t.SelectModel(0x10001, 1), 1);
    t.SetLimitValue(-0.002, 6);
    // Limit 6 is kept as a magnitude, so the sign is lost, whereas limit 1 below keeps its sign.
    EXPECT_DOUBLE_EQ(t.GetLimitValue(6), 0.002);
    t.SetLimitValue(-5.0, 1);
    EXPECT_DOUBLE_EQ(t.GetLimitValue(1), -5.0);
    t.SetLimitValue(7.0, 9);
    // Number 9 is no limit: setting it has no visible effect and reading it gives 0.
    EXPECT_DOUBLE_EQ(t.GetLimitValue(9), 0.0);
    EXPECT_EQ(t.SetGuideLightLevel(2), 1);
    EXPECT_EQ(t.GetGuideLightLevel(), 2);
    // Row 1 has the high intensity only.
    ASSERT_EQ(t.SelectModel(0x40001, 0), 1);
    // A level the model lacks is refused and the earlier one stays. The 2 chosen under the
    // previous model also outlives the change of model.
    EXPECT_EQ(t.SetGuideLightLevel(2), 0);
    EXPECT_EQ(t.GetGuideLightLevel(), 2);
    EXPECT_EQ(t.SetGuideLightLevel(3), 1);
    EXPECT_EQ(t.SetGuideLightLevel(4), 0);

    t.SetTargetType(2);
    t.SetTargetType(3);
    t.SetTargetType(1);
    // Back to 2, although 3 was in force just before 1. The restore is therefore not a plain undo
    // of the last SetTargetType.
    t.RestoreTargetType();
    EXPECT_EQ(t.GetTargetType(), 2);
}

TEST(ReplyFields, FieldsSlicesAndNumbers)
{
    std::string f;
    // Empty fields between separators count, but an empty text has no fields at all, and a text of
    // 2000 characters is refused with 0.
    EXPECT_EQ(T2::CountFields("a,,c", ','), 3);
    EXPECT_EQ(T2::CountFields("", ','), 0);
    EXPECT_EQ(T2::CountFields(std::string(2000, 'x'), ','), 0);
    // Fields are numbered from 0. An empty field is still found, so the result 1 with an empty
    // text differs from 0, which means there is no such field.
    EXPECT_EQ(T2::GetField("a,,c", ',', 1, &f), 1);
    EXPECT_EQ(f, "");
    EXPECT_EQ(T2::GetField("a,,c", ',', 2, &f), 1);
    EXPECT_EQ(f, "c");
    EXPECT_EQ(T2::GetField("a,,c", ',', 3, &f), 0);
    EXPECT_EQ(T2::GetField("", ',', 0, &f), 0);
    EXPECT_EQ(T2::GetField(std::string(2001, 'x'), ',', 0, &f), 0);

    // Accepted are digits with an optional sign and decimal point. A unit, a blank, an exponent, a
    // comma or a sign without digits makes the whole field fail rather than being read up to that
    // point.
    const struct {
        const char* text;
        int ok;
        double value;
    } numbers[] = {
        {"12.5m", 0, 0}, {"+0012.5", 1, 12.5}, {"-3", 1, -3}, {"", 0, 0},   {"1e5", 0, 0},
        {" 1", 0, 0},    {"0.25", 1, 0.25},    {"--", 0, 0},  {"1,2", 0, 0},
    };
    for (const auto& n : numbers) {
        double v = -1.0;
        // The leading "x;" makes the tested text field 1, so the empty case is a field that exists
        // but holds no number.
        EXPECT_EQ(T2::GetFieldNumber(std::string("x;") + n.text, ';', 1, &v), n.ok) << n.text;
        if (n.ok) {
            EXPECT_DOUBLE_EQ(v, n.value) << n.text;
        }
    }
    int i = 0;
    EXPECT_EQ(T2::GetFieldInt("7.9", ',', 0, &i), 1);
    // The fraction is cut off, not rounded: 7.9 gives 7.
    EXPECT_EQ(i, 7);
    EXPECT_EQ(T2::GetSlice("abcdef", 1, 3, &f), 1);
    // Both ends are counted from 0 and both are included, so 1 to 3 is three characters.
    EXPECT_EQ(f, "bcd");
    // The last valid position is 5. A slice reaching past it is refused instead of shortened, as
    // are a negative start and an end before the start.
    EXPECT_EQ(T2::GetSlice("abcdef", 3, 6, &f), 0);
    EXPECT_EQ(T2::GetSlice("abcdef", -1, 2, &f), 0);
    EXPECT_EQ(T2::GetSlice("abcdef", 3, 2, &f), 0);
    double d = 0.0;
    // Positions 2 to 7 are "+01.50"; the sign and the leading zero are allowed as in a field.
    EXPECT_EQ(T2::GetSliceNumber("ab+01.50", 2, 7, &d), 1);
    EXPECT_DOUBLE_EQ(d, 1.5);
}

TEST(ReplyFields, ChecksumsAndReplacement)
{
    // 250 = '}' (125) twice.
    std::string sum = "}}";
    T2::AppendSumChecksum(sum);
    // Only the last two digits of the sum are kept, so 250 becomes "50"; the ETX is added in the
    // same call.
    EXPECT_EQ(sum, "}}50\x03");
    std::string x = "\x07";
    T2::AppendXorChecksum(x);
    // Padded to three digits. The literal is split so that the digits are not read as part of the
    // \x07 escape.
    EXPECT_EQ(x, "\x07" "007\x03");
    std::string c = "C51";
    T2::AppendXorChecksum(c);
    // 0x43 ^ 0x35 ^ 0x31 is 0x47, decimal 71, written "071".
    EXPECT_EQ(c, "C51071\x03");

    std::string text = "SET/160/0 SET/160/0";
    EXPECT_EQ(T2::ReplaceText(text, "160", "161"), 3);
    // Only the first occurrence is replaced; the second 160 stays.
    EXPECT_EQ(text, "SET/161/0 SET/160/0");
    EXPECT_EQ(T2::ReplaceText(text, "999", "111"), 0);
    // A replacement of another length leaves the text alone, yet the result is 4 and not 0. A
    // non-zero result is thus no proof that the text changed.
    EXPECT_EQ(T2::ReplaceText(text, "SET", "PUTS"), 4);
    EXPECT_EQ(text, "SET/161/0 SET/160/0");
}

TEST(ReplyFields, AnglesWithTheirUnitLetter)
{
    const struct {
        // The third letter gives the unit: M for 6400 to the circle, so 1600 * 360 / 6400 = 90; G
        // for 400, so 100 * 0.9 = 90; C for decimal degrees; D for degrees, minutes and seconds.
        const char* label;
        // With D the parts are separated by points, and digits after the first two of the seconds
        // are decimals: "305" is 30.5 seconds, "05" is 5.
        const char* text;
        // An unknown or absent unit letter gives 0.0, which cannot be told from a true angle of
        // zero.
        double degrees;
    } cases[] = {
        {"HAM", "1600", 90.0},
        {"HAD", "90.30.305", 90.0 + 30.0 / 60.0 + 30.5 / 3600.0},
        {"HAD", "123.04.05", 123.0 + 4.0 / 60.0 + 5.0 / 3600.0},
        {"VAG", "100", 90.0},
        {"VAC", "45.5", 45.5},
        {"VAX", "45.5", 0.0},
        {"HA", "45.5", 0.0},
    };
    for (const auto& c : cases)
        EXPECT_NEAR(T2::ParseUnitAngle(c.label, c.text), c.degrees, 1e-9) << c.label << " " << c.text;
}

TEST(ShotReduction, HorizontalAndVerticalDistances)
{
    const struct {
        // The zenith angle is in degrees from straight up, so 90 is a level sight and 0 a vertical
        // one.
        double zenith, slope;
        // With 1 the earth's curvature and refraction are allowed for. At 60 degrees and 200 this
        // takes about 0.0025 off the horizontal distance and adds about 0.0020 to the vertical; a
        // vertical sight is unchanged, since both terms contain the sine.
        int correct;
        double hd, vd;
    } cases[] = {
        {90.0, 100.0, 0, 100.0, 0.0},
        // 0.86 * 100^2 / (2 * 6370000)
        {90.0, 100.0, 1, 100.0, 0.000675039},
        {0.0, 10.0, 1, 0.0, 10.0},
        {60.0, 200.0, 0, 200.0 * std::sqrt(3.0) / 2.0, 100.0},
        {60.0, 200.0, 1, 200.0 * std::sqrt(3.0) / 2.0 - 1.86 * 40000.0 * (std::sqrt(3.0) / 2.0) * 0.5 / 12740000.0,
         100.0 + 0.86 * 40000.0 * 0.75 / 12740000.0},
    };
    for (const auto& c : cases) {
        double hd = 0.0, vd = 0.0;
        // The radius is passed in; 12740000 in the expected values is twice this 6370000.
        T2::ReduceShot(c.zenith, c.slope, c.correct, 6370000.0, &hd, &vd);
        EXPECT_NEAR(hd, c.hd, 1e-9) << c.zenith << " " << c.correct;
        EXPECT_NEAR(vd, c.vd, 1e-9) << c.zenith << " " << c.correct;
    }
}

// Station at E 1000, N 5000, elevation 100, instrument 1.5 high; the
// backsight due east, read at 30 degrees on the circle.
TEST(ShotReduction, PointsFromTheStationAndItsBacksight)
{
    CgPointKV station;
    station.setName(L"1");
    station.setEasting(1000.0);
    station.setNorthing(5000.0);
    station.setElevation(100.0);
    CgPointKV backsight;
    backsight.setName(L"2");
    backsight.setEasting(1100.0);
    backsight.setNorthing(5000.0);
    // Holds pointers to the two points above, which must outlive it.
    COrientate orientation;
    orientation.stationPoint = &station;
    orientation.backsightPoint = &backsight;
    orientation.stationSet = 1;
    orientation.heightSet = 1;
    orientation.instrumentHeight = 1.5;
    // The backsight lies at azimuth 90 and reads 30, so a shot's azimuth is its circle reading
    // plus 60.
    orientation.backsightShot.hz = 30.0;

    T2 t;
    Pnt p;
    // The backsight not yet observed: nothing is computed.
    EXPECT_EQ(t.ComputeShotCoordinates(30.0, 90.0, 100.0, 1.7, &p, 0, &orientation), 0);
    // The first case below repeats the call just refused, with the same numbers, and succeeds.
    // This flag alone made the difference.
    orientation.backsightObserved = 1;
    EXPECT_EQ(t.ComputeShotCoordinates(30.0, 90.0, 100.0, 1.7, nullptr, 0, &orientation), 0);
    // A shot without its distance or an angle gives no point at all.
    EXPECT_EQ(t.ComputeShotCoordinates(30.0, 90.0, T2::kUnset, 1.7, &p, 0, &orientation), 0);
    EXPECT_EQ(t.ComputeShotCoordinates(T2::kUnset, 90.0, 100.0, 1.7, &p, 0, &orientation), 0);
    // NaN equals nothing, not even itself, so a comparison with kUnset does not catch it.
    EXPECT_EQ(t.ComputeShotCoordinates(30.0, std::nan(""), 100.0, 1.7, &p, 0, &orientation), 0);

    const struct {
        // Elevation is 100 + 1.5 - 1.7 plus slope times the cosine of the zenith angle: 99.8 for
        // level sights, and 99.8 + 200 * 0.5 = 199.8 at 60 degrees. The reading 75 gives azimuth
        // 135, south-east by 50 / sqrt(2) each way.
        double hz, zenith, slope, easting, northing, elevation;
    } cases[] = {
        {30.0, 90.0, 100.0, 1100.0, 5000.0, 99.8},     // along the backsight line
        {120.0, 90.0, 100.0, 1000.0, 4900.0, 99.8},    // a right angle clockwise: south
        {300.0, 60.0, 200.0, 1000.0, 5000.0 + 100.0 * std::sqrt(3.0), 199.8},  // full circle: north
        {75.0, 90.0, 50.0, 1000.0 + 25.0 * std::sqrt(2.0), 5000.0 - 25.0 * std::sqrt(2.0), 99.8},
    };
    for (const auto& c : cases) {
        Pnt out;
        ASSERT_EQ(t.ComputeShotCoordinates(c.hz, c.zenith, c.slope, 1.7, &out, 0, &orientation), 1) << c.hz;
        EXPECT_NEAR(out.easting, c.easting, 1e-9) << c.hz;
        EXPECT_NEAR(out.northing, c.northing, 1e-9) << c.hz;
        EXPECT_NEAR(out.elevation, c.elevation, 1e-9) << c.hz;
        Pnt kept;
        // The driver also keeps the point it computed last, so it can be fetched later without the
        // shot.
        ASSERT_EQ(t.GetComputedPoint(&kept), 1);
        EXPECT_DOUBLE_EQ(kept.easting, out.easting);
    }
}

TEST(HeightPresets, RangesAndTheUnsetValue)
{
    CTH_Data p;
    // Presets are numbered from 1 to 3; number 4 does not exist and reads as 0.0.
    EXPECT_DOUBLE_EQ(p.GetHeight(1), 0.1);
    EXPECT_DOUBLE_EQ(p.GetHeight(2), 0.25);
    EXPECT_DOUBLE_EQ(p.GetHeight(3), 0.5);
    EXPECT_DOUBLE_EQ(p.GetHeight(4), 0.0);
    EXPECT_EQ(p.SetHeight(2, 1.5), 0);
    // The unset value is turned down with result 1 and the stored 1.5 survives. A result of 0 is
    // the ordinary one, and number 0 below gives it too.
    EXPECT_EQ(p.SetHeight(2, -99999999.0005), 1);
    EXPECT_DOUBLE_EQ(p.GetHeight(2), 1.5);
    EXPECT_EQ(p.SetHeight(0, 2.0), 0);
    p.SetMode(2);
    // A mode outside the range is ignored and the earlier one stays; the automatic location below
    // treats 5 the same way.
    p.SetMode(4);
    EXPECT_EQ(p.GetMode(), 2);
    p.SetAutoLocation(0);
    p.SetAutoLocation(5);
    EXPECT_EQ(p.GetAutoLocation(0), 0);
}
