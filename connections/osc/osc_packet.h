#ifndef TOVIX_CONNECTIONS_OSC_OSC_PACKET_H
#define TOVIX_CONNECTIONS_OSC_OSC_PACKET_H

// Open Sound Control 1.0 packets as the mixer control sends them: a message
// is an address pattern and typed arguments, encoded once into the bytes of
// one datagram (big-endian numbers, strings padded with 1 to 4 NUL bytes to
// a multiple of 4).  Only messages are built; nothing here decodes.
//
// Argument types and their tags: bool T/F (no data), int i, long long h,
// float f, double d, QChar c (its UTF-16 unit in 4 bytes), QString s,
// QVariantList "[...]" (elements in order, nested lists too).  An argument
// of any other type, and a null element of a list, is left out of the tags
// and the data alike, so the two always stay in step.
//
// A packet is built and read by one thread at a time; packets share nothing.

#include <QByteArray>
#include <QChar>
#include <QString>
#include <QVariant>
#include <QVector>

class OscPacketWriter;

class OSCPacket
{
public:
    OSCPacket() = default;
    virtual ~OSCPacket() = default;
    OSCPacket(const OSCPacket&) = delete;
    OSCPacket& operator=(const OSCPacket&) = delete;

    // Appends the packet's encoding to the writer.
    virtual void write(OscPacketWriter& writer) const = 0;

    // The encoding: built at the first call, the same bytes at every later
    // call (what is added afterwards never reaches it).
    QByteArray toByteArray();

protected:
    QByteArray m_encoded;
    bool m_bEncoded = false;
};

class OSCMessage : public OSCPacket
{
public:
    explicit OSCMessage(const QString& address);

    // Appends a copy of the value; a null value is not added.
    void addArgument(const QVariant& value);

    const QString& address() const { return m_address; }
    const QVector<QVariant>& arguments() const { return m_arguments; }

    void write(OscPacketWriter& writer) const override;

private:
    QString m_address;
    QVector<QVariant> m_arguments;
};

// Appends encodings to one byte array; made for one encoding.
class OscPacketWriter
{
public:
    explicit OscPacketWriter(QByteArray* pTarget) : m_pTarget(pTarget) {}

    // The text's UTF-8 bytes and 1 to 4 NUL bytes up to a multiple of 4.
    void writeString(const QString& text);
    // "," is written by the message; these are the tags of every argument in
    // order and the NUL bytes that end the tag string on a multiple of 4 of
    // everything written so far.
    void writeTypeTags(const QVector<QVariant>& arguments);
    // The data bytes of one argument (none for booleans and left-out types).
    void writeArgument(const QVariant& value);
    // Two zero bytes, then the high and the low byte of the UTF-16 unit.
    void writeChar(QChar c);
    void appendByte(char c);

private:
    void appendTags(const QVariant& value);
    // The low iBytes bytes of uValue, most significant first.
    void appendBigEndian(quint64 uValue, int iBytes);

    QByteArray* m_pTarget;  // not owned
    unsigned char m_aucScratch[8] = {};
};

// The 4 big-endian bytes of a float's bit pattern at pcTarget (the mixer
// control patches the argument of a message encoded once).
void oscPutFloat(char* pcTarget, float fValue);

#endif
