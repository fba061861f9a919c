/*
 * Encodes an address and typed arguments into the bytes of one OSC message. The first toByteArray
 * call runs write through an OscPacketWriter and keeps the result for later calls. The address
 * comes first, then the tag string, then the data. Tags and data are both chosen by oscArgKind,
 * which keeps them in step, and every part ends on a multiple of four, which the padding sums
 * depend on.
 */
#include "connections/osc/osc_packet.h"

#include <cstring>

namespace
{

// The kinds of argument the encoding knows; the rest is left out.
enum OscArgKind
{
    OSC_ARG_NONE,
    OSC_ARG_BOOL,
    OSC_ARG_INT,
    OSC_ARG_LONG,
    OSC_ARG_FLOAT,
    OSC_ARG_DOUBLE,
    OSC_ARG_CHAR,
    OSC_ARG_STRING,
    OSC_ARG_LIST
};

OscArgKind oscArgKind(const QVariant& value)
{
    // Tested before the type, so a null value of a known type is left out as well.
    if (value.isNull())
        return OSC_ARG_NONE;
    switch (value.userType())
    {
    case QMetaType::Bool:
        return OSC_ARG_BOOL;
    case QMetaType::Int:
        return OSC_ARG_INT;
    case QMetaType::LongLong:
        return OSC_ARG_LONG;
    case QMetaType::Float:
        return OSC_ARG_FLOAT;
    case QMetaType::Double:
        return OSC_ARG_DOUBLE;
    case QMetaType::QChar:
        return OSC_ARG_CHAR;
    case QMetaType::QString:
        return OSC_ARG_STRING;
    case QMetaType::QVariantList:
        return OSC_ARG_LIST;
    // Types without a case, such as unsigned int, end here and are not converted to a neighbouring
    // type.
    default:
        return OSC_ARG_NONE;
    }
}

quint32 oscFloatBits(float fValue)
{
    quint32 u = 0;
    // Copying the bytes reads the bit pattern without breaking the aliasing rules; 1.0f gives
    // 0x3F800000.
    std::memcpy(&u, &fValue, sizeof u);
    return u;
}

}  // namespace

QByteArray OSCPacket::toByteArray()
{
    // The flag decides, not the length of m_encoded. The writer only appends, so a second run
    // would double the bytes.
    if (!m_bEncoded)
    {
        OscPacketWriter writer(&m_encoded);
        write(writer);
        m_bEncoded = true;
    }
    return m_encoded;
}

OSCMessage::OSCMessage(const QString& address) : m_address(address) {}

void OSCMessage::addArgument(const QVariant& value)
{
    if (!value.isNull())
        m_arguments.append(value);
}

void OSCMessage::write(OscPacketWriter& writer) const
{
    writer.writeString(m_address);
    writer.appendByte(',');
    if (m_arguments.isEmpty())
    {
        // With the comma these three NULs fill one group of four, an empty tag string.
        for (int i = 0; i < 3; i++)
            writer.appendByte('\0');
        return;
    }
    writer.writeTypeTags(m_arguments);
    for (const QVariant& v : m_arguments)
        writer.writeArgument(v);
}

void OscPacketWriter::appendByte(char c)
{
    m_pTarget->append(c);
}

void OscPacketWriter::appendBigEndian(quint64 uValue, int iBytes)
{
    const int n = iBytes < 8 ? iBytes : 8;
    // The highest byte goes first: for four bytes the shifts are 24, 16, 8 and 0, so 0x3F800000
    // becomes 3F 80 00 00. The cap of 8 is the size of the scratch buffer.
    for (int i = 0; i < n; i++)
        m_aucScratch[i] = static_cast<unsigned char>(uValue >> (8 * (n - 1 - i)));
    m_pTarget->append(reinterpret_cast<const char*>(m_aucScratch), n);
}

void OscPacketWriter::writeString(const QString& text)
{
    const QByteArray bytes = text.toUtf8();
    m_pTarget->append(bytes);
    // Seven bytes get one NUL and eight get four, so the text is terminated even when its length
    // already fits.
    const int iPad = 4 - bytes.size() % 4;
    for (int i = 0; i < iPad; i++)
        appendByte('\0');
}

void OscPacketWriter::appendTags(const QVariant& value)
{
    switch (oscArgKind(value))
    {
    case OSC_ARG_BOOL:
        appendByte(value.toBool() ? 'T' : 'F');
        break;
    case OSC_ARG_INT:
        appendByte('i');
        break;
    case OSC_ARG_LONG:
        appendByte('h');
        break;
    case OSC_ARG_FLOAT:
        appendByte('f');
        break;
    case OSC_ARG_DOUBLE:
        appendByte('d');
        break;
    case OSC_ARG_CHAR:
        appendByte('c');
        break;
    case OSC_ARG_STRING:
        appendByte('s');
        break;
    case OSC_ARG_LIST:
        // Brackets exist only in the tags. A list of an int and a true boolean gives "[iT]", while
        // its data is just the four bytes of the int.
        appendByte('[');
        for (const QVariant& element : value.toList())
            appendTags(element);
        appendByte(']');
        break;
    case OSC_ARG_NONE:
        break;
    }
}

void OscPacketWriter::writeTypeTags(const QVector<QVariant>& arguments)
{
    for (const QVariant& v : arguments)
        appendTags(v);
    // At least one NUL; the message so far ends on a multiple of 4.
    const int iPad = 4 - m_pTarget->size() % 4;
    // After an 8-byte address, ",f" brings the total to 10, and two NULs take it to 12.
    for (int i = 0; i < iPad; i++)
        appendByte('\0');
}

void OscPacketWriter::writeChar(QChar c)
{
    appendByte('\0');
    appendByte('\0');
    appendByte(static_cast<char>(c.row()));
    appendByte(static_cast<char>(c.cell()));
}

void OscPacketWriter::writeArgument(const QVariant& value)
{
    switch (oscArgKind(value))
    {
    case OSC_ARG_INT:
        // The unsigned 32-bit cast keeps the two's complement pattern, so -1 is written as FF FF
        // FF FF.
        appendBigEndian(static_cast<quint32>(value.toInt()), 4);
        break;
    case OSC_ARG_LONG:
        appendBigEndian(static_cast<quint64>(value.toLongLong()), 8);
        break;
    case OSC_ARG_FLOAT:
        appendBigEndian(oscFloatBits(value.toFloat()), 4);
        break;
    case OSC_ARG_DOUBLE:
    {
        const double d = value.toDouble();
        quint64 u = 0;
        std::memcpy(&u, &d, sizeof u);
        appendBigEndian(u, 8);
        break;
    }
    case OSC_ARG_CHAR:
        writeChar(value.toChar());
        break;
    case OSC_ARG_STRING:
        writeString(value.toString());
        break;
    case OSC_ARG_LIST:
        for (const QVariant& element : value.toList())
            writeArgument(element);
        break;
    // A boolean's value is already in its T or F tag.
    case OSC_ARG_BOOL:
    case OSC_ARG_NONE:
        break;
    }
}

// Writes exactly four bytes, in the order appendBigEndian uses, so a patched message equals a
// newly encoded one. Going byte by byte, it needs no alignment of pcTarget.
void oscPutFloat(char* pcTarget, float fValue)
{
    const quint32 u = oscFloatBits(fValue);
    for (int i = 0; i < 4; i++)
        pcTarget[i] = static_cast<char>(u >> (8 * (3 - i)));
}
