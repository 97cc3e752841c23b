/*
 * A local TDS server for tests. For each connection it answers the first packet with fixed bytes,
 * reads the login packet, and records the user, password and database it carries. It then answers
 * with a login-failed error, so no login ever succeeds. Packets are read whole through readPacket
 * and written as single packets through sendPacket. The recorded logins are shared between serve
 * and logins() under m_mutex.
 */
#include "tests/legacy_import/TdsPeer.h"

#include <QByteArray>
#include <QtEndian>

#include <sys/socket.h>

#include <chrono>

namespace {

// One TDS packet: an 8-byte header (type, status, big-endian length, …), then the body.
bool readPacket(int fd, const std::atomic<bool> &stop, quint8 &type, QByteArray &body)
{
    // Bytes gather until the header's length, which counts the header too, is reached. A stop
    // request or 10 seconds also end the loop.
    QByteArray data;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!stop && std::chrono::steady_clock::now() < deadline) {
        if (data.size() >= 8 && data.size() >= qFromBigEndian<quint16>(data.constData() + 2))
            break;
        // Polls in 50 ms steps, so a stop request is seen within about that time.
        if (!LoopbackPeer::readable(fd, 50))
            continue;
        char buffer[4096];
        const ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
        // Zero means the client closed the connection, below zero a receive error; either way
        // there is no packet.
        if (n <= 0)
            return false;
        data.append(buffer, n);
    }
    if (data.size() < 8)
        return false;
    type = static_cast<quint8>(data[0]);
    // The body is the declared length less the header: a length field of 48 gives 40 body bytes.
    body = data.mid(8, qFromBigEndian<quint16>(data.constData() + 2) - 8);
    return true;
}

void sendPacket(int fd, quint8 type, const QByteArray &body)
{
    QByteArray packet(8, '\0');
    packet[0] = static_cast<char>(type);
    packet[1] = 1; // end of message
    // The declared length includes the 8-byte header.
    qToBigEndian<quint16>(static_cast<quint16>(body.size() + 8), packet.data() + 2);
    packet[6] = 1;
    packet += body;
    ::send(fd, packet.constData(), static_cast<size_t>(packet.size()), MSG_NOSIGNAL);
}

QByteArray le16(quint16 v)
{
    QByteArray b(2, '\0');
    qToLittleEndian(v, b.data());
    return b;
}

QByteArray le32(quint32 v)
{
    QByteArray b(4, '\0');
    qToLittleEndian(v, b.data());
    return b;
}

QByteArray ucs2(const QString &text)
{
    // The UTF-16 units as they lie in memory, two bytes per character, with no terminator.
    return QByteArray(reinterpret_cast<const char *>(text.utf16()), text.size() * 2);
}

// A string of the login packet: offset and length in characters at `at`.
QString loginString(const QByteArray &login, int at, bool password = false)
{
    const quint16 offset = qFromLittleEndian<quint16>(login.constData() + at);
    const quint16 length = qFromLittleEndian<quint16>(login.constData() + at + 2);
    // The length counts characters, so twice as many bytes are taken; mid clips at the body's end.
    QByteArray bytes = login.mid(offset, length * 2);
    if (password) {
        // Each byte was nibble-swapped, then XORed with 0xA5.
        for (char &c : bytes) {
            // Undoes the XOR first, then the swap, the reverse of how the bytes were encoded: 0xB3
            // ^ 0xA5 = 0x16, swapped to 0x61.
            const auto b = static_cast<quint8>(static_cast<quint8>(c) ^ 0xA5);
            c = static_cast<char>(static_cast<quint8>((b << 4) | (b >> 4)));
        }
    }
    return QString::fromUtf16(reinterpret_cast<const char16_t *>(bytes.constData()), bytes.size() / 2);
}

} // namespace

// Hands m_peer a callback that passes each descriptor and stop flag it receives to serve.
TdsPeer::TdsPeer()
    : m_peer([this](int fd, const std::atomic<bool> &stop) { serve(fd, stop); })
{
}

std::vector<TdsPeer::Login> TdsPeer::logins() const
{
    // The lock pairs with serve's append; a copy is returned, so the caller reads it without
    // holding the lock.
    std::lock_guard lock(m_mutex);
    return m_logins;
}

void TdsPeer::serve(int fd, const std::atomic<bool> &stop)
{
    quint8 type = 0;
    QByteArray body;
    // A first packet of any other type, or none, ends the connection without a reply.
    if (!readPacket(fd, stop, type, body) || type != 0x12)
        return;
    // Pre-login answer: a version, and no encryption.
    const QByteArray version = QByteArray::fromHex("0f0007d00000");
    QByteArray options;
    options += '\x00' + QByteArray::fromHex("000b") + QByteArray::fromHex("0006");
    options += '\x01' + QByteArray::fromHex("0011") + QByteArray::fromHex("0001");
    options += '\xff';
    sendPacket(fd, 0x04, options + version + '\x02');

    if (!readPacket(fd, stop, type, body) || type != 0x10)
        return;
    // Three strings read at fixed positions of the login body; only the second is decoded as a
    // password.
    Login login{loginString(body, 40), loginString(body, 44, true), loginString(body, 68)};
    {
        std::lock_guard lock(m_mutex);
        m_logins.push_back(login);
    }
    const QString message = QStringLiteral("Login failed for user '%1'.").arg(login.user);
    const QString server = QStringLiteral("peer");
    // The message length is written in characters and the server name's length as one byte, so the
    // name must stay under 256 characters.
    QByteArray error = le32(18456) + '\x01' + '\x0e' + le16(static_cast<quint16>(message.size())) + ucs2(message)
                       + static_cast<char>(server.size()) + ucs2(server) + '\x00' + le32(1);
    // The error record is preceded by its byte length, then a fixed closing record follows in the
    // same packet.
    QByteArray tokens = '\xaa' + le16(static_cast<quint16>(error.size())) + error;
    tokens += '\xfd' + le16(0x0002) + le16(0) + QByteArray(8, '\0');
    sendPacket(fd, 0x04, tokens);
}
