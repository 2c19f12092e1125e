// The broker's address: what is taken, with its defaults, and what is
// refused with a reason.
#include "publish/BrokerUrl.h"

#include <gtest/gtest.h>

using namespace merlow::publish;

TEST(BrokerUrl, TakesTheAddressWithItsDefaults) {
    const struct {
        const char* text;
        BrokerUrl expected;
    } cases[] = {
        {"mqtt://broker.lan/merlow", {false, "", "broker.lan", 1883, "merlow", ""}},
        {"mqtt://bench@10.0.0.5:1884/station/tx1/", {false, "bench", "10.0.0.5", 1884, "station/tx1", ""}},
        {"mqtts://broker.example.org/tx", {true, "", "broker.example.org", 8883, "tx", ""}},
        {"MQTTS://ops%40site@[::1]:9000/a/b?cafile=/etc/merlow/ca.pem",
         {true, "ops@site", "::1", 9000, "a/b", "/etc/merlow/ca.pem"}},
    };
    for (const auto& c : cases) {
        QString error;
        const auto url = ParseBrokerUrl(c.text, &error);
        ASSERT_TRUE(url) << c.text << ": " << error.toStdString();
        EXPECT_EQ(*url, c.expected) << c.text;
    }
    const auto v6 = ParseBrokerUrl("mqtt://[::1]/x", nullptr);
    ASSERT_TRUE(v6);
    EXPECT_EQ(v6->Where(), "[::1]:1883");
    EXPECT_EQ(v6->ReadingTopic(), "x/reading");
    EXPECT_EQ(v6->StatusTopic(), "x/status");
}

TEST(BrokerUrl, RefusesWhatIsNoBrokerAddress) {
    const struct {
        const char* text;
        const char* error;
    } cases[] = {
        {"http://broker/tx", "a broker address begins with mqtt:// or mqtts://"},
        {"broker/tx", "a broker address begins with mqtt:// or mqtts://"},
        {"mqtt:///tx", "the broker address names no host"},
        {"mqtt://broker", "the broker address needs a topic prefix: mqtt://host/PREFIX"},
        {"mqtt://broker//", "the broker address needs a topic prefix: mqtt://host/PREFIX"},
        {"mqtt://user:pw@broker/tx", "the password goes in the keyring, not in the broker address"},
        {"mqtt://broker/tx/+", "the topic prefix may not contain + or #"},
        {"mqtt://broker/tx#", "the topic prefix may not contain #"},
        {"mqtt://broker:0/tx", "the broker's port must lie in 1..65535"},
        {"mqtt://broker/tx?cafile=/ca.pem", "unknown broker address option \"cafile\""},
        {"mqtts://broker/tx?qos=2", "unknown broker address option \"qos\""},
    };
    for (const auto& c : cases) {
        QString error;
        EXPECT_FALSE(ParseBrokerUrl(c.text, &error)) << c.text;
        EXPECT_EQ(error, c.error) << c.text;
    }
}
