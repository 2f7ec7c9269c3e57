/*
 * Checks the conversion between Windows-1252 bytes and QString in both directions, first with
 * known pairs, then over the full byte range and with text the code page cannot hold.
 */
#include "platform/sys/Cp1252.h"

#include <gtest/gtest.h>

TEST(Cp1252, MapsBothWays)
{
    struct Case
    {
        unsigned char byte;
        char16_t ch;
    } cases[] = {
        {0x80, u'€'}, {0x82, u'‚'}, {0x84, u'„'}, {0x85, u'…'}, {0x89, u'‰'}, {0x8A, u'Š'},
        {0x8B, u'‹'}, {0x8C, u'Œ'}, {0x8E, u'Ž'}, {0x91, u'‘'}, {0x92, u'’'}, {0x93, u'“'},
        {0x94, u'”'}, {0x95, u'•'}, {0x96, u'–'}, {0x97, u'—'}, {0x98, u'˜'}, {0x99, u'™'},
        {0x9A, u'š'}, {0x9B, u'›'}, {0x9C, u'œ'}, {0x9E, u'ž'}, {0x9F, u'Ÿ'}, {0xF1, u'ñ'},
        {0xD1, u'Ñ'}, {0xE1, u'á'}, {0xE7, u'ç'}, {0xBA, u'º'}, {0xAA, u'ª'}, {0x41, u'A'},
    };
    for (const auto &c : cases) {
        const QByteArray b(1, static_cast<char>(c.byte));
        EXPECT_EQ(sys::fromCp1252(b), QString(QChar(c.ch))) << int(c.byte);
        EXPECT_EQ(sys::toCp1252(QString(QChar(c.ch))), b) << int(c.byte);
    }
}

TEST(Cp1252, EveryByteSurvivesARoundTrip)
{
    // Includes 0x81, 0x8D, 0x8F, 0x90 and 0x9D, which the code page leaves without a character;
    // they have to come back unchanged as well.
    QByteArray all;
    for (int b = 0; b < 256; ++b)
        all.append(static_cast<char>(b));
    EXPECT_EQ(sys::toCp1252(sys::fromCp1252(all)), all);
}

TEST(Cp1252, UnmappableCharactersBecomeQuestionMarks)
{
    EXPECT_EQ(sys::toCp1252(QStringLiteral("año ← 漢 €")), QByteArray("a\xF1o ? ? \x80"));
    // The four UTF-8 bytes are one character but two UTF-16 units in a QString; it still gives a
    // single question mark.
    EXPECT_EQ(sys::toCp1252(QString::fromUtf8("x\xF0\x9F\x98\x80y")), QByteArray("x?y"));
    EXPECT_TRUE(sys::fitsCp1252(QStringLiteral("Compañía — “Ñ” €")));
    EXPECT_FALSE(sys::fitsCp1252(QStringLiteral("Ω")));
}
