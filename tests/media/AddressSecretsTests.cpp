#include "media/AddressSecrets.h"

#include <gtest/gtest.h>

using namespace tessarin;

namespace {

QString redacted(const char* text)
{
    return AddressSecrets::redacted(QString::fromUtf8(text));
}

} // namespace

TEST(AddressSecrets, TheSecretPartsOfAddressesGoAndTheRestOfTheLineStays)
{
    // The stream key of an RTMP address: everything after the application.
    EXPECT_EQ(redacted("Error closing file rtmp://a.rtmp.example.com/live2/abcd-efgh-1234: Broken pipe"),
              QStringLiteral("Error closing file rtmp://a.rtmp.example.com/live2/\u2022\u2022\u2022: Broken pipe"));
    EXPECT_EQ(redacted("rtmps://host:443/app/instance/key?token=x, retrying"),
              QStringLiteral("rtmps://host:443/app/\u2022\u2022\u2022, retrying"));
    EXPECT_EQ(redacted("Cannot open 'RTMP://host/live/KEY'"), QStringLiteral("Cannot open 'RTMP://host/live/\u2022\u2022\u2022'"));
    // An application alone has no key to hide.
    EXPECT_EQ(redacted("rtmp://127.0.0.1:1/live: Connection refused"),
              QStringLiteral("rtmp://127.0.0.1:1/live: Connection refused"));

    // SRT's passphrase and stream id, wherever they stand; other parameters stay.
    EXPECT_EQ(redacted("srt://host:9000?mode=caller&passphrase=verysecret1&latency=200: Connection timed out"),
              QStringLiteral("srt://host:9000?mode=caller&passphrase=\u2022\u2022\u2022&latency=200: Connection timed out"));
    EXPECT_EQ(redacted("srt://host:9000?streamid=#!::r=live/cam,m=publish: Input/output error"),
              QStringLiteral("srt://host:9000?streamid=\u2022\u2022\u2022: Input/output error"));
    EXPECT_EQ(redacted("option passphrase=hunter22 rejected"), QStringLiteral("option passphrase=\u2022\u2022\u2022 rejected"));

    // A user name and password in any address.
    EXPECT_EQ(redacted("rtmp://user:pa55@host/live: Server error"),
              QStringLiteral("rtmp://\u2022\u2022\u2022@host/live: Server error"));
    EXPECT_EQ(redacted("srt://me:pw@host:9000 failed"), QStringLiteral("srt://\u2022\u2022\u2022@host:9000 failed"));

    // Lines without addresses are untouched.
    EXPECT_EQ(redacted("Conversion failed!"), QStringLiteral("Conversion failed!"));
    EXPECT_EQ(redacted(""), QString());
}
