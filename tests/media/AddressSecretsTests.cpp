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

TEST(AddressSecrets, AnRtmpKeyIsHiddenHoweverTheAddressCarriesIt)
{
    const struct {
        const char* address;
        const char* shown;
    } rows[] = {
        { "rtmp://host/app/KEY", "rtmp://host/app/\u2022\u2022\u2022" },
        { "rtmp://host//KEY", "rtmp://host//\u2022\u2022\u2022" },
        { "rtmp://host:1935//KEY/more", "rtmp://host:1935//\u2022\u2022\u2022" },
        { "rtmp://host/app?key=KEY", "rtmp://host/app?\u2022\u2022\u2022" },
        { "rtmp://host?key=KEY", "rtmp://host?\u2022\u2022\u2022" },
        { "rtmps://host/app?key=KEY&x=1", "rtmps://host/app?\u2022\u2022\u2022" },
        { "rtmp://host/app", "rtmp://host/app" },
        { "rtmp://host/app/", "rtmp://host/app/" },
        { "rtmp://host/", "rtmp://host/" },
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.address);
        EXPECT_EQ(redacted(row.address), QString::fromUtf8(row.shown));
        const QString line = QStringLiteral("Error closing file %1: Broken pipe").arg(QString::fromUtf8(row.address));
        EXPECT_EQ(AddressSecrets::redacted(line, QString::fromUtf8(row.address)),
                  QStringLiteral("Error closing file %1: Broken pipe").arg(QString::fromUtf8(row.shown)));
    }
}

// ffmpeg's line may name the address or its key cut anywhere: at its end by
// ffmpeg, at its start by the reader that keeps only the tail of a long
// text. The secrets are made of letters that the rest of the line lacks, so
// any of their characters left in a result is a leak.
TEST(AddressSecrets, NoCharacterOfAKnownSecretIsLeftWhereverTheLineIsCut)
{
    const QString secretLetters = QStringLiteral("QZXJWKV");
    const struct {
        const char* address;
    } addresses[] = {
        { "rtmp://127.0.0.1:1/live/QZXJWKVVKWJXZQQZ" },
        { "rtmps://QZX:JWKV@host.example:443/app/VZQXJ" },
        { "srt://host.example:4000?mode=caller&passphrase=QZXJWKVQZX&streamid=KVW" },
        { "rtmp://host.example//QZXJWKVQ" },
        { "rtmp://host.example/live?key=QZXJWKV" },
    };
    for (const auto& entry : addresses) {
        const QString address = QString::fromLatin1(entry.address);
        const QString line = QStringLiteral("Error closing file %1: Broken pipe").arg(address);
        auto leaks = [&](const QString& text, bool cutAtStart) {
            const QString shown = AddressSecrets::redacted(text, address, cutAtStart);
            for (QChar c : shown)
                if (secretLetters.contains(c))
                    return true;
            return false;
        };
        for (qsizetype end = 1; end <= line.size(); ++end)
            ASSERT_FALSE(leaks(line.left(end), false)) << "cut after " << end << ": " << line.left(end).toStdString();
        for (qsizetype start = 1; start < line.size(); ++start)
            ASSERT_FALSE(leaks(line.mid(start), true)) << "cut before " << start << ": " << line.mid(start).toStdString();
    }
}

TEST(AddressSecrets, AKnownKeyIsMaskedAloneOrInPiecesAndOnlyItsPieces)
{
    const QString address = QStringLiteral("rtmp://a.example/live/k3y-Alpha-9");
    // A key ffmpeg names alone, or cut, is masked; the line around it stays.
    const struct {
        const char* text;
        bool cutAtStart;
        const char* shown;
    } cases[] = {
        { "Cannot play stream 'k3y-Alpha-9'", false, "Cannot play stream '\u2022\u2022\u2022'" },
        { "Server error: k3y-Al", false, "Server error: \u2022\u2022\u2022" },
        // Only a text cut at its start may begin with a short tail of it.
        { "-9: Broken pipe", true, "\u2022\u2022\u2022: Broken pipe" },
        { "-9: Broken pipe", false, "-9: Broken pipe" },
        // Fewer than kPieceLength characters in common is no piece of it.
        { "Alp is not the key", false, "Alp is not the key" },
    };
    for (const auto& c : cases)
        EXPECT_EQ(AddressSecrets::redacted(QString::fromUtf8(c.text), address, c.cutAtStart), QString::fromUtf8(c.shown))
            << c.text;

    // The tail the reader keeps of a line naming a 20,000-character address.
    QString key;
    for (int i = 0; i < 20000; ++i)
        key += QChar(u'A' + (i * 7) % 26);
    const QString longAddress = QStringLiteral("rtmp://a.example/live/") + key;
    const QString line = QStringLiteral("Error opening output %1: I/O error").arg(longAddress);
    EXPECT_EQ(AddressSecrets::redacted(line.right(16384), longAddress, true), QStringLiteral("\u2022\u2022\u2022: I/O error"));
}
