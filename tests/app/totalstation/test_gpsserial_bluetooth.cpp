// The link over a device's Bluetooth serial port service, through a
// connector of the test's own in place of the system's; and the port record
// that remembers the device.
#include <gtest/gtest.h>

#include <sys/socket.h>
#include <unistd.h>

#include <string>

#include "LinkFixture.h"
#include "app/core/BTDevice.h"
#include "app/totalstation/T2.h"
#include "bluetooth/bluetooth.h"

using kvtest::LinkFixture;

namespace {

// Hands out one end of a socket pair; the test plays the device on the other.
struct FakeConnector : kv::bluetooth::SerialConnector {
    // Installs itself for the whole process, so a test keeps one at a time and declares it before
    // the link, which is then destroyed first.
    FakeConnector() { kv::bluetooth::set_connector(this); }
    ~FakeConnector() override
    {
        kv::bluetooth::set_connector(nullptr);
        // 0 is a valid descriptor; -1 means that there is no device end, or that the test has
        // closed it itself.
        if (device >= 0)
            ::close(device);
    }
    // Returns a descriptor that passes to the caller and is not closed here, or -1. Only a refusal
    // fills in the error text.
    int Connect(std::uint64_t to, const std::string& withPin, int, std::string* error) override
    {
        // Counted before the refusal, so that a refused attempt shows in the count too.
        ++calls;
        address = to;
        pin = withPin;
        if (refuse) {
            *error = "the device refused";
            return -1;
        }
        int ends[2];
        if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends) != 0)
            return -1;
        // A new connection replaces the device end; the one before it would leak otherwise, as one
        // connector serves several links in turn.
        if (device >= 0)
            ::close(device);
        device = ends[1];
        return ends[0];
    }
    int calls = 0;
    std::uint64_t address = 0;
    std::string pin;
    bool refuse = false;
    int device = -1;
};

}  // namespace

TEST(GPSSerialBluetooth, TheServiceIsReadLikeASocketAndItsLossIsADeadPort)
{
    FakeConnector connector;
    LinkFixture f;
    f.link.SetInactivityCheck(0);
    int port = 0, baud = 0;
    // Connecting comes first and yields the port and baud that Open must then be given; both start
    // at 0 to show that they were filled in.
    ASSERT_EQ(f.link.OpenBluetooth(&port, &baud, L"0x00A0F1234567", L"1234", L"", nullptr), 1);
    EXPECT_EQ(connector.address, 0x00A0F1234567u);
    EXPECT_EQ(connector.pin, "1234");
    EXPECT_EQ(port, 4);
    EXPECT_EQ(baud, 115200);
    ASSERT_EQ(f.link.Open(port, baud, 8, 1, 0, 0, 0), 1);
    EXPECT_EQ(f.link.IsOpen(), 1);

    ASSERT_EQ(::write(connector.device, "$GPGGA,1\r", 9), 9);
    EXPECT_EQ(f.Next(), "$GPGGA,1");
    // Length 0 sends the text up to its zero byte, here 12 bytes with CR LF.
    EXPECT_EQ(f.link.Write("$PASHQ,PRT\r\n", 0), 1);
    char got[32] = {};
    ASSERT_EQ(::read(connector.device, got, sizeof got), 12);
    EXPECT_EQ(std::string(got), "$PASHQ,PRT\r\n");

    // The device switched off or out of range.
    ::close(connector.device);
    // Keeps the connector's destructor from closing the same number again, which may belong to
    // another descriptor by then.
    connector.device = -1;
    EXPECT_EQ(f.Next(), "COM_DEAD");
    f.link.CloseBluetooth();
    EXPECT_EQ(f.link.IsOpen(), 0);
    EXPECT_EQ(f.link.Close(), 1);
}

TEST(GPSSerialBluetooth, AddressesAreReadInEveryStoredFormAndBadOnesConnectNothing)
{
    FakeConnector connector;
    for (const wchar_t* address : {L"0x00A0F1234567", L"00a0f1234567", L"00:A0:F1:23:45:67", L" 0X00A0F1234567 "}) {
        LinkFixture f;
        int port = 0, baud = 0;
        EXPECT_EQ(f.link.OpenBluetooth(&port, &baud, address, L"", L"", nullptr), 1) << CString(address).ToUtf8();
        EXPECT_EQ(connector.address, 0x00A0F1234567u) << CString(address).ToUtf8();
        EXPECT_EQ(connector.pin, "") << "no PIN: nothing to pair with";
        f.link.CloseBluetooth();
    }
    const int calls = connector.calls;
    // In order: nothing, no hex digits, a prefix alone, 18 digits where 64 bits hold 16, and five
    // pairs instead of six.
    for (const wchar_t* address : {L"", L"zz", L"0x", L"0x1234567890ABCDEF01", L"00:A0:F1:23:45"}) {
        LinkFixture f;
        int port = 0, baud = 0;
        EXPECT_EQ(f.link.OpenBluetooth(&port, &baud, address, L"1234", L"", nullptr), 0) << CString(address).ToUtf8();
    }
    // An unchanged count shows that bad addresses were turned down before the connector was asked.
    EXPECT_EQ(connector.calls, calls);

    // The address is good this time, so the failure comes from the connector, and the count below
    // shows a single attempt without a retry.
    connector.refuse = true;
    LinkFixture f;
    int port = 0, baud = 0;
    EXPECT_EQ(f.link.OpenBluetooth(&port, &baud, L"0x00A0F1234567", L"0000", L"", nullptr), 0);
    EXPECT_EQ(f.link.IsOpen(), 0);
    EXPECT_EQ(connector.calls, calls + 1);
}

TEST(PortSettings, DefaultsCopiesAndTheRememberedDevice)
{
    PortSettings port;
    EXPECT_EQ(port.m_port, 1);
    EXPECT_EQ(port.m_baud, 9600u);
    EXPECT_EQ(port.m_dataBits, 8);
    EXPECT_EQ(port.m_stopBits, 1);
    EXPECT_EQ(port.m_parity, 0);
    EXPECT_EQ(port.m_flowControl, 0);

    CBTDeviceCollection devices;
    CBTDevice rover;
    ASSERT_TRUE(rover.Set(L"Rover", L"GQ-5", L"0x00A0F1234567", L"1234", L"p"));
    // Values other than the defaults, so that the copy and SetDefaults checks below cannot pass on
    // untouched fields.
    port.m_port = 3;
    port.m_baud = 38400;
    port.m_parity = 2;
    port.m_flowControl = 1;
    // Does two things: copies the device's texts into the record and adds the device to the list,
    // which was empty.
    port.SetBluetoothDevice(&rover, &devices);
    EXPECT_EQ(devices.GetCount(), 1);
    EXPECT_EQ(port.GetBluetoothUserName(), L"Rover");
    EXPECT_EQ(port.m_btName, L"GQ-5");
    EXPECT_EQ(port.m_btAddress, L"0x00A0F1234567");
    EXPECT_EQ(port.GetBluetoothPIN(), L"1234");
    EXPECT_EQ(port.GetBluetoothParameter(), L"p");

    const PortSettings copy = port;
    EXPECT_EQ(copy.m_port, 3);
    EXPECT_EQ(copy.m_baud, 38400u);
    EXPECT_EQ(copy.m_parity, 2);
    EXPECT_EQ(copy.m_flowControl, 1);
    EXPECT_EQ(copy.GetBluetoothPIN(), L"1234");

    // No device: the texts go, the list stays.
    port.SetBluetoothDevice(nullptr, &devices);
    EXPECT_TRUE(port.GetBluetoothUserName().IsEmpty());
    EXPECT_TRUE(port.m_btAddress.IsEmpty());
    EXPECT_TRUE(port.GetBluetoothPIN().IsEmpty());
    EXPECT_EQ(devices.GetCount(), 1);

    port.SetDefaults();
    EXPECT_EQ(port.m_port, 1);
    EXPECT_EQ(port.m_baud, 9600u);
    EXPECT_EQ(port.m_parity, 0);
    EXPECT_EQ(port.m_flowControl, 0);

    // The 99 shows that the list is replaced and not appended to.
    std::vector<int> numbers{99};
    CGPSSerial::GetPortNumbers(numbers);
    EXPECT_EQ(numbers, (std::vector<int>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10}));
}
