#!/usr/bin/python3
"""Draws the meshes of the sonar simulator's 3-D scene (our own, small):

    cube.obj     a unit cube (sensors, submarines)
    sphere.obj   a unit sphere, 16 x 8 facets (ships)
    monkey.obj   a stretched ellipsoid with a tail fin (marine mammals)

Each has texture coordinates and normals.  The textures cube.jpg,
sphere.jpg and monkey.jpg beside them are 32 x 32 two-colour checkerboards
written with Qt's JPEG writer.  Run from the repository's top folder:
    /usr/bin/python3 resources/models/make_scene_models.py
"""
import math
import os

HERE = os.path.dirname(os.path.abspath(__file__))


def write(name, vertices, uvs, normals, faces):
    with open(os.path.join(HERE, name), "w") as f:
        f.write("# %s: drawn by make_scene_models.py\n" % name)
        for v in vertices:
            f.write("v %.5f %.5f %.5f\n" % v)
        for t in uvs:
            f.write("vt %.5f %.5f\n" % t)
        for n in normals:
            f.write("vn %.5f %.5f %.5f\n" % n)
        for face in faces:
            f.write("f " + " ".join("%d/%d/%d" % (a + 1, b + 1, c + 1) for a, b, c in face) + "\n")


def cube():
    vertices, uvs, normals, faces = [], [(0, 0), (1, 0), (1, 1), (0, 1)], [], []
    sides = [((1, 0, 0), (0, 1, 0), (0, 0, 1)), ((-1, 0, 0), (0, 0, 1), (0, 1, 0)),
             ((0, 1, 0), (0, 0, 1), (1, 0, 0)), ((0, -1, 0), (1, 0, 0), (0, 0, 1)),
             ((0, 0, 1), (1, 0, 0), (0, 1, 0)), ((0, 0, -1), (0, 1, 0), (1, 0, 0))]
    for n, u, w in sides:
        base = len(vertices)
        normals.append(n)
        for su, sw in ((-1, -1), (1, -1), (1, 1), (-1, 1)):
            vertices.append(tuple(n[k] + su * u[k] + sw * w[k] for k in range(3)))
        ni = len(normals) - 1
        faces.append([(base, 0, ni), (base + 1, 1, ni), (base + 2, 2, ni)])
        faces.append([(base, 0, ni), (base + 2, 2, ni), (base + 3, 3, ni)])
    write("cube.obj", vertices, uvs, normals, faces)


def ellipsoid(name, sx, sy, sz, fin):
    rings, segments = 8, 16
    vertices, uvs, normals, faces = [], [], [], []
    for r in range(rings + 1):
        theta = math.pi * r / rings
        for s in range(segments + 1):
            phi = 2.0 * math.pi * s / segments
            n = (math.sin(theta) * math.cos(phi), math.cos(theta), math.sin(theta) * math.sin(phi))
            vertices.append((sx * n[0], sy * n[1], sz * n[2]))
            normals.append(n)
            uvs.append((s / segments, 1.0 - r / rings))
    for r in range(rings):
        for s in range(segments):
            a = r * (segments + 1) + s
            b = a + segments + 1
            faces.append([(a, a, a), (b, b, b), (b + 1, b + 1, b + 1)])
            faces.append([(a, a, a), (b + 1, b + 1, b + 1), (a + 1, a + 1, a + 1)])
    if fin:
        base = len(vertices)
        for v in ((-sx, 0.0, 0.0), (-sx - 0.6, 0.5, 0.0), (-sx - 0.6, -0.5, 0.0)):
            vertices.append(v)
            normals.append((0.0, 0.0, 1.0))
            uvs.append((0.5, 0.5))
        faces.append([(base, base, base), (base + 1, base + 1, base + 1), (base + 2, base + 2, base + 2)])
    write(name, vertices, uvs, normals, faces)


cube()
ellipsoid("sphere.obj", 1.0, 1.0, 1.0, False)
ellipsoid("monkey.obj", 1.6, 0.6, 0.7, True)
