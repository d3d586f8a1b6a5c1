// Serial ports as the operating-system calls the device link makes: "COMn:"
// opened with CreateFile onto a configured Linux device (termios), line
// settings, time-outs, purge, line functions and error clearing, and reads
// and writes that honour the time-outs. Handles close with CloseHandle.
#pragma once

#include <string>
#include <vector>

#include "core/sync.h"
#include "core/wintypes.h"

#define GENERIC_READ 0x80000000u
#define GENERIC_WRITE 0x40000000u
#define CREATE_NEW 1
#define CREATE_ALWAYS 2
#define OPEN_EXISTING 3
#define OPEN_ALWAYS 4
#define TRUNCATE_EXISTING 5
#ifndef FILE_ATTRIBUTE_NORMAL
#define FILE_ATTRIBUTE_NORMAL 0x00000080
#endif
#ifndef ERROR_GEN_FAILURE
#define ERROR_GEN_FAILURE 31L
#endif
#ifndef ERROR_OPERATION_ABORTED
#define ERROR_OPERATION_ABORTED 995L
#endif
#ifndef MAXDWORD
#define MAXDWORD 0xFFFFFFFFu
#endif

typedef struct _OVERLAPPED OVERLAPPED, *LPOVERLAPPED;  // not supported: pass NULL

// Line settings.
#define NOPARITY 0
#define ODDPARITY 1
#define EVENPARITY 2
#define MARKPARITY 3
#define SPACEPARITY 4
#define ONESTOPBIT 0
#define ONE5STOPBITS 1
#define TWOSTOPBITS 2
#define DTR_CONTROL_DISABLE 0
#define DTR_CONTROL_ENABLE 1
#define DTR_CONTROL_HANDSHAKE 2
#define RTS_CONTROL_DISABLE 0
#define RTS_CONTROL_ENABLE 1
#define RTS_CONTROL_HANDSHAKE 2
#define RTS_CONTROL_TOGGLE 3
#define CBR_1200 1200
#define CBR_2400 2400
#define CBR_4800 4800
#define CBR_9600 9600
#define CBR_19200 19200
#define CBR_38400 38400
#define CBR_57600 57600
#define CBR_115200 115200

typedef struct _DCB {
    DWORD DCBlength;
    DWORD BaudRate;  // bits per second
    DWORD fBinary : 1;
    DWORD fParity : 1;
    DWORD fOutxCtsFlow : 1;
    DWORD fOutxDsrFlow : 1;
    DWORD fDtrControl : 2;
    DWORD fDsrSensitivity : 1;
    DWORD fTXContinueOnXoff : 1;
    DWORD fOutX : 1;
    DWORD fInX : 1;
    DWORD fErrorChar : 1;
    DWORD fNull : 1;
    DWORD fRtsControl : 2;
    DWORD fAbortOnError : 1;
    DWORD fDummy2 : 17;
    WORD wReserved;
    WORD XonLim;
    WORD XoffLim;
    BYTE ByteSize;  // 5 to 8
    BYTE Parity;    // NOPARITY ...
    BYTE StopBits;  // ONESTOPBIT ...
    char XonChar;
    char XoffChar;
    char ErrorChar;
    char EofChar;
    char EvtChar;
    WORD wReserved1;
} DCB, *LPDCB;

// Milliseconds. ReadIntervalTimeout MAXDWORD with both read totals 0: a read
// returns at once with what has arrived. MAXDWORD interval and multiplier
// with a constant below MAXDWORD: wait up to the constant for the first byte.
// Otherwise a read ends when the buffer is full, the total (multiplier per
// byte plus constant; 0 none) runs out, or, after the first byte, the
// interval between bytes (0 none) passes. Writes end when written or after
// their total (0 none). A time-out is no failure: the call succeeds with the
// bytes it moved.
typedef struct _COMMTIMEOUTS {
    DWORD ReadIntervalTimeout;
    DWORD ReadTotalTimeoutMultiplier;
    DWORD ReadTotalTimeoutConstant;
    DWORD WriteTotalTimeoutMultiplier;
    DWORD WriteTotalTimeoutConstant;
} COMMTIMEOUTS, *LPCOMMTIMEOUTS;

typedef struct _COMSTAT {
    DWORD fCtsHold : 1;
    DWORD fDsrHold : 1;
    DWORD fRlsdHold : 1;
    DWORD fXoffHold : 1;
    DWORD fXoffSent : 1;
    DWORD fEof : 1;
    DWORD fTxim : 1;
    DWORD fReserved : 25;
    DWORD cbInQue;   // bytes waiting to be read
    DWORD cbOutQue;  // bytes not yet sent
} COMSTAT, *LPCOMSTAT;

#define PURGE_TXABORT 0x0001
#define PURGE_RXABORT 0x0002
#define PURGE_TXCLEAR 0x0004
#define PURGE_RXCLEAR 0x0008

#define SETXOFF 1
#define SETXON 2
#define SETRTS 3
#define CLRRTS 4
#define SETDTR 5
#define CLRDTR 6
#define SETBREAK 8
#define CLRBREAK 9

#define EV_RXCHAR 0x0001
#define EV_RXFLAG 0x0002
#define EV_TXEMPTY 0x0004
#define EV_CTS 0x0008
#define EV_DSR 0x0010
#define EV_RLSD 0x0020
#define EV_BREAK 0x0040
#define EV_ERR 0x0080
#define EV_RING 0x0100

// Only serial devices: "COMn:" (also "COMn" and "\\.\COMn"), n from 1 to
// 255, read and write, not shared (a second open gives
// ERROR_ACCESS_DENIED), OPEN_EXISTING. Any other name, and a port with no
// device configured, gives INVALID_HANDLE_VALUE with ERROR_FILE_NOT_FOUND.
// The port starts raw at its device's speed with the time-outs all 0.
HANDLE CreateFile(LPCTSTR name, DWORD access, DWORD shareMode, LPSECURITY_ATTRIBUTES security, DWORD disposition,
                  DWORD flags, HANDLE templateFile);
// A handle closed while a read or write waits ends that call with
// ERROR_INVALID_HANDLE, as does a device that went away.
BOOL ReadFile(HANDLE file, LPVOID buffer, DWORD toRead, LPDWORD read, LPOVERLAPPED overlapped);
BOOL WriteFile(HANDLE file, LPCVOID buffer, DWORD toWrite, LPDWORD written, LPOVERLAPPED overlapped);

BOOL GetCommState(HANDLE port, LPDCB dcb);
// A speed Linux has no setting for gives ERROR_INVALID_PARAMETER and changes
// nothing. DTR and RTS lines are set where the device has them.
BOOL SetCommState(HANDLE port, LPDCB dcb);
BOOL GetCommTimeouts(HANDLE port, LPCOMMTIMEOUTS timeouts);
BOOL SetCommTimeouts(HANDLE port, LPCOMMTIMEOUTS timeouts);
BOOL SetupComm(HANDLE port, DWORD inQueue, DWORD outQueue);
BOOL PurgeComm(HANDLE port, DWORD flags);
// FALSE (ERROR_GEN_FAILURE) where the device has no such line.
BOOL EscapeCommFunction(HANDLE port, DWORD function);
// The mask is kept and reported back.
BOOL SetCommMask(HANDLE port, DWORD mask);
BOOL GetCommMask(HANDLE port, LPDWORD mask);
// Linux keeps no line-error state to clear: errors is always 0; the queue
// sizes are reported.
BOOL ClearCommError(HANDLE port, LPDWORD errors, LPCOMSTAT stat);

namespace kv::os {
// One serial device of the machine.
struct SerialDevice {
    enum Kind { kUsb = 0, kBluetooth = 1, kOnBoard = 2 };
    std::string path;   // what a port opens: the stable name where the system gives one, else the node
    std::string node;   // the device node ("/dev/ttyUSB0")
    std::string label;  // short name for the surveyor: the stable name's last part, else the node's
    int kind = kUsb;
};
// The folder searched for devices: "/dev" unless a test points it at a
// folder of its own (nodes such as "ttyUSB0" and "serial/by-id/..."
// links there); empty restores "/dev".
void set_device_root(const std::string& root);
// The machine's serial devices in a fixed order: USB adapters (ttyUSB*,
// ttyACM*) by their stable names, then Bluetooth serial links (rfcomm*),
// then on-board ports (ttyS*) that have a port behind them.
std::vector<SerialDevice> serial_devices();

// The surveyor's choice of the device behind "COMn:" (n 1 to 255); an
// empty path removes it.
void set_com_device(int port, const std::string& devicePath);
// The chosen device of a port, empty when none was chosen.
std::string chosen_com_device(int port);
// The device path "COMn:" opens: the chosen one; else the one the
// environment variable KV_COMn names; else the held one
// (hold_com_device); else, for n 1 to 10, the devices
// found that no port has by choice, given to the ports without a choice
// from COM1 on in the order of serial_devices(). Empty when none.
std::string com_device(int port);
// A link's hold on its port, from its first open until it closes, through
// a loss of its device: while held, "COMn:" without a choice of the
// surveyor's means devicePath (the stable name it opened), whether or not
// the device is there now, and the automatic order gives neither the number
// nor the device to another port, so no port's number moves under a link and
// no other device ever answers for the one it lost.
void hold_com_device(int port, const std::string& devicePath);
// Ends the hold of port on devicePath; a hold on another device stays.
void release_com_device(int port, const std::string& devicePath);
// The device held for port, empty when none.
std::string held_com_device(int port);
// Whether two device paths name one device: the same text, or the same
// node once their links are followed (a stable name and the node it leads
// to). A path that leads nowhere now is only itself.
bool same_com_device(const std::string& a, const std::string& b);
// The port (1 to 10) that names device now, by the surveyor's choice, the
// environment, a link's hold or the automatic order (com_device); 0 when
// none does, which is so whenever the device is not there and no port is
// bound to its name. A profile keeps its device's stable name and opens the
// port this gives, so its device is found whatever number the devices
// plugged in today give it.
int com_port_of(const std::string& device);
// The device a port stands for, for showing it: its label when the device
// is one serial_devices() found, else its path while it exists; empty when
// the port has none or its chosen device is not there.
std::string com_device_label(int port);
// The descriptor of an open port, for a reader that waits in poll beside
// descriptors of its own (POLLIN; POLLHUP or POLLERR once the device went
// away); -1 for a handle that is no open port. It stays valid until the
// handle closes, so the reader must have ended by then.
int com_descriptor(HANDLE port);
// One read of what has arrived, whatever the port's time-outs: TRUE with
// *read bytes (0 when nothing has), FALSE with ERROR_INVALID_HANDLE when the
// device went away or the handle is no open port.
BOOL read_available(HANDLE port, void* buffer, DWORD size, DWORD* read);
}  // namespace kv::os
