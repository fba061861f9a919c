#!/usr/bin/python3
"""A UDP audio peer for the tests of the UDP/IP audio stream module.

It builds its datagrams on its own (struct.pack('<8i', ...) header plus
float32 payload), so the module's parser is checked against an independent
encoder.  Commands come one per line on standard input; each is answered
with one or more lines on standard output, the last one "ok" (or "done").

  send SRC PORT SYNC VER CH N FPC ERR COUNTER BASE LEN
      one datagram from SRC (127.0.0.1 or 127.0.0.2) to 127.0.0.1:PORT,
      CH channels of FPC floats each (N, the header's value count, is 2 FPC
      for complex values); value k of channel c is BASE + 64 c + k; LEN -1
      sends it whole, otherwise it is cut to (or padded with zeros to) LEN
      bytes.
  listen PORT
      binds 127.0.0.1:PORT for receiving.
  recv COUNT
      receives COUNT datagrams (10 s at most each) and prints one line per
      datagram: "dgram LENGTH h0 .. h7 FIRST LAST" (the eight header fields,
      the first and last float of the payload).
  schedule PORT SEED COUNT BATCH
      sends COUNT datagrams of 2 channels x 60 values with packet counters
      1, 2, .., 1023, 0, ... from 127.0.0.1, leaving out a seeded loss
      schedule (about 1 % of the datagrams, in bursts of 1 to 5, never the
      first or the last ten); datagram i carries the values 128 i + 64 c + k.
      Every tenth datagram is followed by junk from 127.0.0.2 (a wrong
      version, which would stop the module if it were looked at).  After
      every BATCH datagrams it prints "batch DELIVERED JUNK" and waits for a
      line.  At the end it prints "lost FIRST LENGTH" for every burst and
      "done DELIVERED JUNK".
  quit
"""

import random
import socket
import struct
import sys

SYNC = 0x42424242
sockets = {}
listener = None


def sender(src):
    if src not in sockets:
        s = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
        s.bind((src, 0))
        sockets[src] = s
    return sockets[src]


def datagram(sync, ver, ch, n, fpc, err, counter, base, length):
    data = struct.pack('<8i', sync, ver, ch, n, 0, err, counter, 0)
    values = [float(base + 64 * c + k) for c in range(ch) for k in range(fpc)]
    data += struct.pack('<%df' % len(values), *values)
    if length >= 0:
        data = data[:length] + b'\0' * max(0, length - len(data))
    return data


def say(text):
    sys.stdout.write(text + '\n')
    sys.stdout.flush()


def schedule(port, seed, count, batch):
    rng = random.Random(seed)
    lost = set()
    bursts = []
    i = 1
    while i < count - 10:
        if rng.random() < 0.0033:
            length = rng.randint(1, 5)
            length = min(length, count - 10 - i)
            bursts.append((i, length))
            lost.update(range(i, i + length))
            i += length + 1  # a burst ends before the next one starts
        else:
            i += 1
    good = sender('127.0.0.1')
    foreign = sender('127.0.0.2')
    delivered = 0
    junk = 0
    for i in range(count):
        counter = (i + 1) % 1024
        if i not in lost:
            good.sendto(datagram(SYNC, 1, 2, 60, 60, 0, counter, 128 * i, -1), ('127.0.0.1', port))
            delivered += 1
        if i % 10 == 0:
            foreign.sendto(datagram(SYNC, 7, 2, 60, 60, 0, counter, 0, -1), ('127.0.0.1', port))
            junk += 1
        if (i + 1) % batch == 0:
            say('batch %d %d' % (delivered, junk))
            if not sys.stdin.readline():
                return
    for first, length in bursts:
        say('lost %d %d' % (first, length))
    say('done %d %d' % (delivered, junk))


def main():
    global listener
    for line in sys.stdin:
        words = line.split()
        if not words:
            continue
        if words[0] == 'send':
            src = words[1]
            port, sync, ver, ch, n, fpc, err, counter, base, length = (int(w, 0) for w in words[2:12])
            sender(src).sendto(datagram(sync, ver, ch, n, fpc, err, counter, base, length), ('127.0.0.1', port))
            say('ok')
        elif words[0] == 'listen':
            listener = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
            listener.bind(('127.0.0.1', int(words[1])))
            listener.settimeout(10.0)
            say('ok')
        elif words[0] == 'recv':
            for _ in range(int(words[1])):
                try:
                    data = listener.recv(65536)
                except socket.timeout:
                    say('timeout')
                    break
                header = struct.unpack('<8i', data[:32])
                payload = data[32:]
                first = struct.unpack('<f', payload[:4])[0] if len(payload) >= 4 else 0.0
                last = struct.unpack('<f', payload[-4:])[0] if len(payload) >= 4 else 0.0
                say('dgram %d %s %g %g' % (len(data), ' '.join(str(h) for h in header), first, last))
            say('ok')
        elif words[0] == 'schedule':
            schedule(int(words[1]), int(words[2]), int(words[3]), int(words[4]))
        elif words[0] == 'quit':
            break


if __name__ == '__main__':
    main()
