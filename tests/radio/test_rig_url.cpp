// The radio's address as the user types it.

#include "radio/RigUrl.h"

#include <gtest/gtest.h>

using namespace merlow::radio;

// Each row pairs a typed address with its parsed fields and the text written back. A rigctld
// address without a port gets 4532, and outer spaces and the closing slash are dropped. Baud 0
// means the address named none, and then none is written back.
TEST(RigUrl, AddressesAndWhatTheyName) {
    const struct {
        const char* text;
        int model;
        const char* device;
        int baud;
        const char* back; // as typed back
    } good[] = {
        {"rigctld://127.0.0.1", 2, "127.0.0.1:4532", 0, "rigctld://127.0.0.1:4532"},
        {"rigctld://shack.lan:4600", 2, "shack.lan:4600", 0, "rigctld://shack.lan:4600"},
        {" rigctld://[::1]:4533/ ", 2, "[::1]:4533", 0, "rigctld://[::1]:4533"},
        {"hamlib:3073:/dev/ttyUSB0", 3073, "/dev/ttyUSB0", 0, "hamlib:3073:/dev/ttyUSB0"},
        {"hamlib:1035:/dev/ttyACM0?baud=38400", 1035, "/dev/ttyACM0", 38400, "hamlib:1035:/dev/ttyACM0?baud=38400"},
    };
    for (const auto& c : good) {
        SCOPED_TRACE(c.text);
        const auto url = ParseRigUrl(c.text);
        // Ends the test on a refusal, since the lines below read through the result.
        ASSERT_TRUE(url) << url.error().toStdString();
        EXPECT_EQ(url->Model, c.model);
        EXPECT_EQ(url->Device, c.device);
        EXPECT_EQ(url->Baud, c.baud);
        EXPECT_EQ(RigUrlText(*url), c.back);
        EXPECT_EQ(ParseRigUrl(RigUrlText(*url)), url);
    }
}

// Port 0 and port 70000, beyond the 65535 a TCP port can reach, are refused rather than cut to
// fit, and so are model 0, an empty device and an unknown option.
TEST(RigUrl, WhatIsNotAnAddressSaysWhy) {
    for (const char* text :
         {"", "127.0.0.1:4532", "rigctld://", "rigctld://host:0", "rigctld://host:70000", "rigctld://host/x",
          "rigctld://user@host", "rigctld://host?x=1", "hamlib:", "hamlib:abc:/dev/ttyS0", "hamlib:0:/dev/ttyS0",
          "hamlib:3073", "hamlib:3073:", "hamlib:3073:/dev/ttyS0?baud=fast", "hamlib:3073:/dev/ttyS0?speed=9600",
          "hamlib:3073:/dev/ttyS0?baud=-1"}) {
        const auto url = ParseRigUrl(text);
        ASSERT_FALSE(url) << text;
        EXPECT_FALSE(url.error().isEmpty()) << text;
    }
}
