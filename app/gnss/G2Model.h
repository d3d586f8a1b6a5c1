// One row of the built-in receiver-model table: what the configuration pages
// may offer for a receiver model, the labels of its ports and information
// items and the names of its own solution services.
#pragma once

#include "core/wintypes.h"

// Port masks name port label i by the bit 2^(i+1); 1 stands for no port.
struct structModelG2 {
    // A group of receiver-specific solution types: names and raw-data log
    // quality numbers of the three types of the group, in order.
    struct ServiceGroup {
        wchar_t names[3][30];
        int rawQuality[3];
    };

    UINT code;  // brand in the high 16 bits, one model bit in the low 16
    wchar_t name[100];
    UINT modes;  // profile modes supported: 4 rover, 16 reference
    int optionFlag;
    char receiverPorts[12];  // "1" where a port label may be the receiver port
    int autoBaud;            // rate of the "Auto Set (%d)" baud entry; 0 none
    wchar_t portLabels[10][20];
    wchar_t batteryLabels[3][50];
    wchar_t infoLabels[10][50];
    wchar_t moreInfoLabels[15][50];
    int antennaIds[4];  // built-in antennas offered, the first the default; 0 ends
    UINT outputRates;   // 1 "1 Hz", 2 "2 Hz", 4 "5 Hz"
    UINT linkModes;     // correction links offered
    UINT internalPorts;
    int internalPortBaud;
    UINT radioPorts;
    UINT internetPorts;
    UINT modemLinkPorts;
    UINT link2Ports;
    char baudChoices[36];  // position 0 "none", then 300 .. 460800
    int parityChoice;
    int dataBitsChoice;
    int stopBitsChoice;
    char flowChoices[12];
    UINT formats;  // correction formats
    UINT rtcm2Kinds;
    UINT radioTypes;
    UINT internalRadioTypes;
    int option2;
    UINT internetDevices;
    int option3;
    UINT internetModes;
    UINT modemOptions;
    UINT modemLinkModes;
    UINT modemPortChoices;
    UINT lbandOptions;
    UINT rawLogFormats;  // 0 none, 1 own format only, else bits 1 own, 2 RINEX2, 4 RINEX3
    wchar_t rawLogFormatName[4];
    int logFileNameLength;
    UINT logIntervals;
    int logOptions[7];
    ServiceGroup serviceGroups[3];
    UINT solutionTypes;
    int infoFlag;
    int stationIdRover;
    int stationIdReference;
    int terminal;
    UINT nmeaSentences;
    UINT nmeaPorts;
    UINT nmeaBauds;
    UINT nmeaIntervals;
};

// The brands in the order the receiver page lists them.
struct G2Brand {
    UINT code;
    const wchar_t* name;
};

namespace g2models {
// The rows, in table order. The table is built once; only the debug view
// ever changes a row (the NMEA model becomes usable as a reference).
structModelG2* Rows();
int RowCount();
const G2Brand* Brands();
int BrandCount();
}  // namespace g2models
