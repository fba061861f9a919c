# A GPS receiver on loopback for the device's tests: listens on 127.0.0.1
# (a free port, printed first), takes one connection, and for every line
# "latitude longitude" (degrees) on standard input sends one GPRMC sentence
# with that fix; ends at the end of the input.
import socket
import sys


def nmea(lat, lon):
    def part(value, width, pos, neg):
        hemi = pos if value >= 0 else neg
        value = abs(value)
        deg = int(value)
        minutes = (value - deg) * 60.0
        return "%0*d%07.4f,%s" % (width, deg, minutes, hemi)

    body = "GPRMC,120000.000,A,%s,%s,060.0,000.0,010125,000.0,E" % (part(lat, 2, "N", "S"), part(lon, 3, "E", "W"))
    check = 0
    for c in body.encode():
        check ^= c
    return ("$%s*%02X\r\n" % (body, check)).encode()


server = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
server.bind(("127.0.0.1", 0))
server.listen(1)
print(server.getsockname()[1], flush=True)
conn, _ = server.accept()
for line in sys.stdin:
    lat, lon = map(float, line.split())
    conn.sendall(nmea(lat, lon))
conn.close()
