// The broker's address: what is taken, with its defaults, and what is
// refused with a reason.
#include "publish/BrokerUrl.h"

#include <gtest/gtest.h>

using namespace merlow::publish;

TEST(BrokerUrl, TakesTheAddressWithItsDefaults) {
    const struct {
        const char* text;
        // In order: TLS, user, host, port, topic prefix, CA file. The rows show mqtts moving the
        // default port from 1883 to 8883, the scheme taken in capitals, %40 decoded to @, and the
        // slash at the prefix's end dropped.
        BrokerUrl expected;
    } cases[] = {
        {"mqtt://broker.lan/merlow", {false, "", "broker.lan", 1883, "merlow", ""}},
        {"mqtt://bench@10.0.0.5:1884/station/tx1/", {false, "bench", "10.0.0.5", 1884, "station/tx1", ""}},
        {"mqtts://broker.example.org/tx", {true, "", "broker.example.org", 8883, "tx", ""}},
        {"MQTTS://ops%40site@[::1]:9000/a/b?cafile=/etc/merlow/ca.pem",
         {true, "ops@site", "::1", 9000, "a/b", "/etc/merlow/ca.pem"}},
    };
    for (const auto& c : cases) {
        const auto url = ParseBrokerUrl(c.text);
        // The message is evaluated only on failure, when there is an error to read; stopping here
        // keeps *url below from being read without a value.
        ASSERT_TRUE(url) << c.text << ": " << url.error().toStdString();
        EXPECT_EQ(*url, c.expected) << c.text;
    }
    const auto v6 = ParseBrokerUrl("mqtt://[::1]/x");
    ASSERT_TRUE(v6);
    // The host is held without brackets; Where() puts them back, so that the port can be told from
    // the address, and shows the default port too.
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
        const auto url = ParseBrokerUrl(c.text);
        ASSERT_FALSE(url) << c.text;
        EXPECT_EQ(url.error(), c.error) << c.text;
    }
}

// MQTT gives a topic's length in two bytes: the prefix with "/reading" must
// fit in 65 535 bytes of UTF-8, counted in bytes, not characters.
TEST(BrokerUrl, RefusesAPrefixTooLongForATopic) {
    // "/reading" is 8 bytes, and 65535 - 8 = 65527.
    const QString tooLong = QStringLiteral("the topic prefix is %1 bytes long (UTF-8); MQTT carries topics of at "
                                           "most 65535 bytes, which leaves 65527 for the prefix before \"/reading\"");
    // The first two rows stand on either side of the limit. The last two have equally many
    // characters but differ by one byte, so a check that counted characters would fail one of
    // them.
    const struct {
        QString prefix;
        qsizetype refusedBytes; // 0: taken
    } cases[] = {
        {QString(65527, u'a'), 0},
        {QString(65528, u'a'), 65528},
        {QString(65530, u'a'), 65530},
        {QString(32763, QChar(0xe9)) + u'a', 0},       // 65527 bytes in 32764 characters
        {QString(32764, QChar(0xe9)), 65528},          // 65528 bytes in 32764 characters
    };
    for (const auto& c : cases) {
        const auto url = ParseBrokerUrl("mqtt://broker/" + c.prefix);
        EXPECT_EQ(url.has_value(), c.refusedBytes == 0) << c.prefix.size();
        // One comparison serves both outcomes: a prefix that is taken gives an empty string on
        // each side.
        EXPECT_EQ(url ? QString() : url.error(), c.refusedBytes == 0 ? QString() : tooLong.arg(c.refusedBytes)) << c.prefix.size();
        if (url) {
            // The longest prefix taken gives 65527 + 8 = 65535 bytes, exactly the limit.
            EXPECT_LE(url->ReadingTopic().toUtf8().size(), kMaxTopicBytes);
        }
    }
}

// What the address parser found wrong, in words, without Qt's dump of the
// address's parts.
TEST(BrokerUrl, ABadAddressIsSaidInOurWords) {
    // A space in the host, a port beyond 65535, an unclosed bracket and a space in the user: all
    // four must get the same opening words.
    for (const char* text : {"mqtt://bro ker/tx", "mqtt://broker:99999/tx", "mqtt://[::1/tx", "mqtt://us er@broker/tx"}) {
        const auto url = ParseBrokerUrl(text);
        ASSERT_FALSE(url) << text;
        const QString error = url.error();
        EXPECT_TRUE(error.startsWith("not a broker address (mqtt://[USER@]HOST[:PORT]/PREFIX): ")) << error.toStdString();
        // Pieces of the text QUrl::errorString() gives; the quotation mark catches any part of the
        // address quoted there.
        for (const char* internal : {"source was", "scheme =", "; host", "\""})
            EXPECT_FALSE(error.contains(internal)) << error.toStdString();
    }
}
