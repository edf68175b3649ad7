# Makes every model of the game as a glTF 2.0 binary (.glb) beside this script.
#
#   blender -b --factory-startup -P assets/make_models.py [-- --out DIR]
#
# Everything is built from code: boxes, low cylinders, icospheres and Blender's built-in font,
# flat shaded, one material per colour. Coordinates below are the game's: x to the side, y up,
# z forward (a car drives towards +z), units as in the scene file, the origin on the ground
# under the middle of the thing. The exporter turns Blender's z-up into glTF's y-up; every
# position in this file is given in the game's frame and turned into Blender's by `to_blender`.
#
# Each model starts from Blender's factory settings and the files carry no time or path, so
# two runs with the same Blender give the same bytes (tests/assets checks that).
#
# Node names are part of the renderer's contract: see the docstring of each model below and
# src/app/render/ModelFile.h.

import math
import os
import sys

import bmesh
import bpy
from mathutils import Matrix, Vector

# --- palette (sRGB, as an artist picks them; stored linear as glTF wants) ---------------------

PALETTE = {
    "red": "#D9463B",
    "red_dark": "#9E2E2A",
    "charcoal": "#3B3A45",
    "iron": "#55535E",
    "gold": "#F2B33D",
    "cream": "#F6E6C4",
    "coral": "#E8744A",
    "teal": "#2F7F86",
    "glass": "#2D4E5C",
    "wood": "#B7834F",
    "wood_dark": "#7E5434",
    "white": "#F7F3EA",
    "burgundy": "#8C2B3E",
    "carpet": "#C8323F",
    "lamp": "#FFE08A",
    "skin": "#F1C29B",
    "trousers": "#3E4660",
    "shoe": "#2C2A30",
    "stone": "#B9B2A6",
    "stone_dark": "#8F887F",
    "platform_edge": "#F2C94C",
    "roof_terracotta": "#C4573A",
    "roof_slate": "#5B6375",
    "wall_yellow": "#F4D58D",
    "wall_pink": "#EFB7A3",
    "wall_blue": "#A9CBD9",
    "leaf": "#5FA34A",
    "leaf_dark": "#3F7F3C",
    "leaf_light": "#8CC152",
    "trunk": "#8A5A3B",
    "rock": "#9A948C",
    "rock_light": "#B8B1A7",
    "ballast": "#9C9186",
    "sleeper": "#7A5537",
    "rail": "#6F6C74",
    "light_red_glow": "#FF3B30",
    "light_green_glow": "#4CD964",
    "sign_white": "#FBF8F0",
    "coin": "#F5B82E",
    "plate": "#2B2F3A",
    "tint": "#FFFFFF",
    # Passenger types, hues far apart for most kinds of colour blindness; a number goes with
    # every one of them. The same order as PassengerColor in the game.
    "type_1": "#E69F00",
    "type_2": "#56B4E9",
    "type_3": "#009E73",
    "type_4": "#CC79A7",
    "type_5": "#D55E00",
}

EMISSIVE = {"lamp": 2.0, "light_red_glow": 3.0, "light_green_glow": 3.0}


def srgb_to_linear(c):
    return c / 12.92 if c <= 0.04045 else ((c + 0.055) / 1.055) ** 2.4


def colour(name):
    h = PALETTE[name].lstrip("#")
    rgb = [int(h[i : i + 2], 16) / 255.0 for i in (0, 2, 4)]
    return [round(srgb_to_linear(c), 4) for c in rgb] + [1.0]


# --- building blocks ----------------------------------------------------------------------

# Game frame (x side, y up, z forward) into Blender's (x, y forward-negated, z up); the glTF
# exporter then maps Blender's frame back to the game's, which is glTF's own.
TO_BLENDER = Matrix(((1, 0, 0, 0), (0, 0, -1, 0), (0, 1, 0, 0), (0, 0, 0, 1)))


def to_blender(v):
    return (TO_BLENDER @ Vector((v[0], v[1], v[2], 1.0))).xyz


def move(x=0.0, y=0.0, z=0.0):
    return Matrix.Translation((x, y, z))


def scale(x, y, z):
    return Matrix.Diagonal((x, y, z, 1.0))


def turn(axis, degrees):
    return Matrix.Rotation(math.radians(degrees), 4, axis.upper())


AXIS_TO_Z = {
    "z": Matrix.Identity(4),
    "x": turn("y", 90.0),
    "y": turn("x", -90.0),
}


class Model:
    """One file: a root node, its parts, and the materials they use."""

    def __init__(self, name, root):
        bpy.ops.wm.read_factory_settings(use_empty=True)
        self.name = name
        self.materials = {}
        self.root = self.node(root)

    def material(self, key, name=None):
        name = name or key
        if name not in self.materials:
            mat = bpy.data.materials.new(name)
            mat.use_nodes = True
            # Every shape is closed and faces outwards, so the renderer may cull back faces.
            mat.use_backface_culling = True
            bsdf = mat.node_tree.nodes["Principled BSDF"]
            bsdf.inputs["Base Color"].default_value = colour(key)
            bsdf.inputs["Roughness"].default_value = 0.8
            bsdf.inputs["Metallic"].default_value = 0.0
            bsdf.inputs["Specular"].default_value = 0.5
            if key in EMISSIVE:
                bsdf.inputs["Emission"].default_value = colour(key)
                bsdf.inputs["Emission Strength"].default_value = 1.0
            self.materials[name] = mat
        return self.materials[name]

    def node(self, name, parent=None, at=(0.0, 0.0, 0.0), mesh=None):
        obj = bpy.data.objects.new(name, mesh)
        bpy.context.scene.collection.objects.link(obj)
        if parent is not None:
            obj.parent = parent
        obj.location = to_blender(at)
        return obj

    def part(self, name, parent=None, at=(0.0, 0.0, 0.0)):
        return Part(self, name, self.root if parent is None else parent, at)

    def export(self, folder):
        path = os.path.join(folder, self.name + ".glb")
        bpy.ops.export_scene.gltf(
            filepath=path,
            check_existing=False,
            export_format="GLB",
            export_copyright="",
            export_texcoords=False,
            export_normals=True,
            export_tangents=False,
            export_materials="EXPORT",
            export_colors=False,
            export_attributes=False,
            use_mesh_edges=False,
            use_mesh_vertices=False,
            export_cameras=False,
            export_lights=False,
            export_extras=False,
            export_yup=True,
            export_apply=True,
            export_animations=False,
            export_skins=False,
            export_morph=False,
            will_save_settings=False,
        )
        return path


# Signs are written in DejaVu Sans Bold (Debian's fonts-dejavu-core, which the game's screens
# use too): bolder and rounder than Blender's built-in font.
FONT_PATH = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf"


def bold_font():
    if not os.path.exists(FONT_PATH):
        sys.exit("make_models: %s is missing; install fonts-dejavu-core" % FONT_PATH)
    return bpy.data.fonts.load(FONT_PATH, check_existing=True)


class Part:
    """A mesh node under construction; shapes are added in the node's own game-frame space."""

    def __init__(self, model, name, parent, at):
        self.model = model
        self.name = name
        self.parent = parent
        self.at = at
        self.bm = bmesh.new()
        self.slots = []
        self.text_faces = set()

    def _slot(self, material):
        mat = self.model.material(material)
        if mat not in self.slots:
            self.slots.append(mat)
        return self.slots.index(mat)

    def _paint(self, verts, material):
        index = self._slot(material)
        faces = {f for v in verts for f in v.link_faces}
        for f in faces:
            f.material_index = index
            f.smooth = False

    def box(self, centre, size, material, transform=None):
        m = (transform or Matrix.Identity(4)) @ move(*centre) @ scale(*size)
        out = bmesh.ops.create_cube(self.bm, size=1.0, matrix=m)
        self._paint(out["verts"], material)
        return self

    def cylinder(self, centre, radius, length, material, axis="y", segments=8, radius2=None,
                 transform=None):
        m = (transform or Matrix.Identity(4)) @ move(*centre) @ AXIS_TO_Z[axis]
        out = bmesh.ops.create_cone(
            self.bm,
            cap_ends=True,
            cap_tris=False,
            segments=segments,
            radius1=radius,
            radius2=radius if radius2 is None else radius2,
            depth=length,
            matrix=m,
        )
        self._paint(out["verts"], material)
        return self

    def ball(self, centre, radius, material, squash=(1.0, 1.0, 1.0), transform=None):
        m = (transform or Matrix.Identity(4)) @ move(*centre) @ scale(*squash)
        out = bmesh.ops.create_icosphere(self.bm, subdivisions=1, radius=radius, matrix=m)
        self._paint(out["verts"], material)
        return self

    def prism(self, points, length, material, transform=None):
        """A profile in the x-y plane, extruded along z over `length`, centred on z = 0."""
        m = transform or Matrix.Identity(4)
        front = [self.bm.verts.new((m @ Vector((x, y, length / 2, 1.0))).xyz) for x, y in points]
        back = [self.bm.verts.new((m @ Vector((x, y, -length / 2, 1.0))).xyz) for x, y in points]
        n = len(points)
        self.bm.faces.new(front)
        self.bm.faces.new(list(reversed(back)))
        for i in range(n):
            j = (i + 1) % n
            self.bm.faces.new((front[j], front[i], back[i], back[j]))
        self._paint(front + back, material)
        return self

    def text(self, body, height, material, transform, depth=0.06):
        """Flat text in the x-y plane facing +z, centred, `height` tall for a capital letter,
        lifted `depth` off the surface it lies on. Flat letters cost a third of extruded ones
        and look the same from the game's distance."""
        curve = bpy.data.curves.new("text", "FONT")
        curve.font = bold_font()
        curve.body = body
        curve.align_x = "CENTER"
        curve.align_y = "CENTER"
        curve.size = height / 0.72
        curve.extrude = 0.0
        curve.resolution_u = 2
        curve.fill_mode = "FRONT"
        holder = bpy.data.objects.new("text", curve)
        bpy.context.scene.collection.objects.link(holder)
        bpy.context.view_layer.update()
        evaluated = holder.evaluated_get(bpy.context.evaluated_depsgraph_get())
        mesh = bpy.data.meshes.new_from_object(evaluated)
        glyphs = bmesh.new()
        glyphs.from_mesh(mesh)
        for f in glyphs.faces:
            f.normal_update()
            if f.normal.z < 0.0:
                f.normal_flip()
        # The font's outline sits in Blender's x-y plane: the same frame as the game's text
        # plane. Put it in place and copy it into this part.
        bmesh.ops.transform(glyphs, matrix=transform @ move(0.0, 0.0, depth), verts=glyphs.verts)
        index = self._slot(material)
        glyphs.verts.index_update()
        remap = {}
        for v in glyphs.verts:
            remap[v.index] = self.bm.verts.new(v.co)
        for f in glyphs.faces:
            face = self.bm.faces.new([remap[v.index] for v in f.verts])
            face.material_index = index
            face.smooth = False
            # The font's faces already face outwards; the glyphs' holes confuse a recount.
            self.text_faces.add(face)
        glyphs.free()
        bpy.data.objects.remove(holder)
        bpy.data.curves.remove(curve)
        bpy.data.meshes.remove(mesh)
        return self

    def done(self):
        shapes = [f for f in self.bm.faces if f not in self.text_faces]
        bmesh.ops.recalc_face_normals(self.bm, faces=shapes)
        bmesh.ops.transform(self.bm, matrix=TO_BLENDER, verts=self.bm.verts)
        mesh = bpy.data.meshes.new(self.name)
        self.bm.to_mesh(mesh)
        self.bm.free()
        for mat in self.slots:
            mesh.materials.append(mat)
        for poly in mesh.polygons:
            poly.use_smooth = False
        return self.model.node(self.name, self.parent, self.at, mesh)


def face_towards(normal_axis_degrees):
    """Turns text facing +z so that it faces the direction `degrees` about y (0: +z, 90: +x)."""
    return turn("y", normal_axis_degrees)


# --- shared pieces --------------------------------------------------------------------------

RAIL_TOP = 0.42  # where the wheels stand: the track model's rail top
RAIL_X = 1.0  # half the gauge


def wheel_set(model, parent, name, z, radius, material="charcoal", hub="gold", half_width=RAIL_X):
    """One axle: two wheels and a crank pin on each, so a turn shows. Turns about its x."""
    axle = model.part(name, parent, at=(0.0, RAIL_TOP + radius, z))
    for side in (-1.0, 1.0):
        x = side * half_width
        axle.cylinder((x, 0.0, 0.0), radius, 0.22, material, axis="x", segments=12)
        axle.cylinder((x + side * 0.13, 0.0, 0.0), radius * 0.35, 0.06, hub, axis="x", segments=6)
        axle.box((x + side * 0.15, radius * 0.55, 0.0), (0.06, 0.18, 0.18), hub)
    axle.cylinder((0.0, 0.0, 0.0), 0.08, half_width * 2.0, "iron", axis="x", segments=6)
    return axle.done()


# --- the models -----------------------------------------------------------------------------


def locomotive(folder):
    """Nodes: "Locomotive" (root) > "Body", "Wheels" > "Wheel_1".."Wheel_4" (each turns about
    its own x with the animation value "Speed"), "Chimney_Top" (an empty where steam puffs
    start). Front at +z; 3 wide, 12 long."""
    m = Model("locomotive", "Locomotive")
    body = m.part("Body")
    deck = RAIL_TOP + 0.55
    # frame and buffer beams
    body.box((0.0, deck, 0.0), (2.5, 0.45, 11.6), "charcoal")
    body.box((0.0, deck + 0.05, 5.85), (2.9, 0.55, 0.25), "red_dark")
    body.box((0.0, deck + 0.05, -5.85), (2.9, 0.55, 0.25), "red_dark")
    for side in (-1.0, 1.0):
        body.cylinder((side * 0.95, deck + 0.05, 6.05), 0.16, 0.3, "iron", axis="z", segments=6)
        body.cylinder((side * 0.95, deck + 0.05, -6.05), 0.16, 0.3, "iron", axis="z", segments=6)
    # cow catcher
    body.prism([(-1.3, 0.0), (1.3, 0.0), (0.9, 0.7), (-0.9, 0.7)], 0.6, "red_dark",
               transform=move(0.0, RAIL_TOP - 0.3, 6.3))
    # running boards, red
    body.box((0.0, deck + 0.3, -0.5), (2.9, 0.12, 10.4), "red")
    # boiler with gold bands, smokebox in front
    boiler_y = deck + 1.45
    body.cylinder((0.0, boiler_y, 1.9), 1.05, 6.6, "red", axis="z", segments=12)
    for z in (-0.6, 1.6, 3.8):
        body.cylinder((0.0, boiler_y, z), 1.09, 0.16, "gold", axis="z", segments=12)
    body.cylinder((0.0, boiler_y, 5.5), 1.08, 0.7, "charcoal", axis="z", segments=12)
    body.cylinder((0.0, boiler_y, 5.9), 0.7, 0.12, "iron", axis="z", segments=12)
    # head lamp
    body.box((0.0, boiler_y + 1.0, 5.55), (0.5, 0.45, 0.45), "charcoal")
    body.cylinder((0.0, boiler_y + 1.0, 5.82), 0.17, 0.1, "lamp", axis="z", segments=8)
    # chimney, flared, and the steam dome and sand box
    body.cylinder((0.0, boiler_y + 1.45, 4.6), 0.38, 1.2, "charcoal", axis="y", segments=8)
    body.cylinder((0.0, boiler_y + 2.2, 4.6), 0.4, 0.35, "charcoal", axis="y", segments=8,
                  radius2=0.6)
    body.cylinder((0.0, boiler_y + 2.42, 4.6), 0.6, 0.12, "gold", axis="y", segments=8)
    body.cylinder((0.0, boiler_y + 1.05, 2.4), 0.5, 0.5, "gold", axis="y", segments=8,
                  radius2=0.42)
    body.ball((0.0, boiler_y + 1.3, 2.4), 0.42, "gold", squash=(1.0, 0.6, 1.0))
    body.box((0.0, boiler_y + 1.1, 0.6), (0.8, 0.4, 1.0), "red_dark")
    # cab
    cab_z = -3.2
    body.box((0.0, deck + 1.55, cab_z), (2.9, 2.7, 3.2), "cream")
    body.box((0.0, deck + 0.45, cab_z), (2.95, 0.5, 3.25), "red")
    for side in (-1.0, 1.0):
        body.box((side * 1.46, deck + 2.15, cab_z + 0.3), (0.04, 0.95, 1.5), "glass")
    body.box((0.0, deck + 2.2, cab_z + 1.61), (2.1, 0.8, 0.04), "glass")
    body.box((0.0, deck + 3.05, cab_z), (3.3, 0.28, 3.7), "red_dark")
    body.box((0.0, deck + 3.25, cab_z), (2.6, 0.16, 3.1), "red")
    # tender-ish coal bunker behind the cab
    body.box((0.0, deck + 0.95, -5.3), (2.7, 1.5, 1.0), "red_dark")
    body.ball((0.0, deck + 1.75, -5.3), 0.75, "charcoal", squash=(1.6, 0.45, 0.6))
    body.done()

    wheels = m.node("Wheels", m.root)
    for k, (z, r) in enumerate(((3.6, 0.62), (1.0, 0.62), (-1.6, 0.62)), start=1):
        wheel_set(m, wheels, "Wheel_%d" % k, z, r, material="red_dark")
    wheel_set(m, wheels, "Wheel_4", -4.6, 0.42, material="charcoal")
    m.node("Chimney_Top", m.root, at=(0.0, boiler_y + 2.5, 4.6))
    return m.export(folder)


def wagon_parts(m, vip):
    """The shared wagon: a closed saloon with windows whose roof is an open deck with a railing,
    where the passengers ride (seat height 3.2)."""
    body_colour = "burgundy" if vip else "cream"
    stripe = "gold" if vip else "coral"
    roof = "gold" if vip else "teal"
    deck_colour = "carpet" if vip else "wood"
    rail = "gold" if vip else "white"
    body = m.part("Body")
    floor = RAIL_TOP + 0.75
    deck = 3.2
    body.box((0.0, RAIL_TOP + 0.45, 0.0), (2.3, 0.35, 11.4), "charcoal")
    for z in (-4.0, 4.0):
        body.box((0.0, RAIL_TOP + 0.45, z), (2.4, 0.5, 2.6), "iron")
    # saloon
    body.box((0.0, (floor + deck) / 2 - 0.1, 0.0), (2.9, deck - floor - 0.2, 11.6), body_colour)
    body.box((0.0, floor + 0.35, 0.0), (2.96, 0.6, 11.66), stripe)
    body.box((0.0, floor + 1.05, 0.0), (2.94, 0.08, 11.64), stripe)
    # five windows a side, and one in each end
    for side in (-1.0, 1.0):
        for k in range(5):
            z = -4.4 + 2.2 * k
            body.box((side * 1.46, floor + 1.55, z), (0.05, 0.9, 1.5), "glass")
    for end in (-1.0, 1.0):
        body.box((0.0, floor + 1.55, end * 5.81), (1.2, 0.9, 0.05), "glass")
        body.box((0.0, RAIL_TOP + 0.55, end * 5.9), (2.7, 0.45, 0.2), "charcoal")
    # the roof, which is the deck
    body.box((0.0, deck - 0.12, 0.0), (3.1, 0.24, 11.9), roof)
    body.box((0.0, deck - 0.01, 0.0), (2.7, 0.04, 11.3), deck_colour)
    # railing round the deck
    top = deck + 0.75
    for side in (-1.0, 1.0):
        body.box((side * 1.42, top, 0.0), (0.1, 0.1, 11.5), rail)
        for k in range(7):
            body.box((side * 1.42, deck + 0.37, -5.7 + 1.9 * k), (0.08, 0.75, 0.08), rail)
    for end in (-1.0, 1.0):
        body.box((0.0, top, end * 5.75), (2.94, 0.1, 0.1), rail)
        body.box((0.0, deck + 0.37, end * 5.75), (0.08, 0.75, 0.08), rail)
    if vip:
        # a gold star on each side and a crest on the ends: the VIP look at a glance
        for side in (-1.0, 1.0):
            for z in (-3.3, 3.3):
                star = [(math.cos(math.radians(90 + 36 * i)) * (0.42 if i % 2 == 0 else 0.18),
                         math.sin(math.radians(90 + 36 * i)) * (0.42 if i % 2 == 0 else 0.18))
                        for i in range(10)]
                body.prism(star, 0.06, "gold",
                           transform=move(side * 1.49, floor + 1.55, z) @ turn("y", 90.0))
        body.text("VIP", 0.55, "gold",
                  transform=move(0.0, floor + 0.35, 5.83), depth=0.02)
        body.text("VIP", 0.55, "gold",
                  transform=move(0.0, floor + 0.35, -5.83) @ turn("y", 180.0), depth=0.02)
    body.done()
    wheels = m.node("Wheels", m.root)
    for k, z in enumerate((4.8, 3.2, -3.2, -4.8), start=1):
        wheel_set(m, wheels, "Wheel_%d" % k, z, 0.42)


def wagon(folder):
    """Nodes: "Wagon" > "Body", "Wheels" > "Wheel_1".."Wheel_4". Passengers ride on the open
    roof deck, 3.2 above the origin. Front at +z."""
    m = Model("wagon", "Wagon")
    wagon_parts(m, vip=False)
    return m.export(folder)


def wagon_vip(folder):
    """The VIP wagon: the same nodes as the wagon, burgundy and gold with a red carpet, stars
    on the sides and "VIP" on the ends."""
    m = Model("wagon_vip", "Wagon")
    wagon_parts(m, vip=True)
    return m.export(folder)


def passenger(folder):
    """Nodes: "Passenger" > "Figure". 2.2 tall, facing +z. The shirt's material is named
    "TypeColor" and is white: the renderer tints it with the passenger type's colour."""
    m = Model("passenger", "Passenger")
    m.material("tint", "TypeColor")
    fig = m.part("Figure")
    for side in (-1.0, 1.0):
        fig.box((side * 0.2, 0.42, 0.0), (0.3, 0.84, 0.36), "trousers")
        fig.box((side * 0.2, 0.06, 0.06), (0.32, 0.12, 0.48), "shoe")
    fig.cylinder((0.0, 1.3, 0.0), 0.42, 0.95, "TypeColor", axis="y", segments=8, radius2=0.34)
    # the shirt's material, by name: tinted per type
    for side in (-1.0, 1.0):
        fig.box((side * 0.5, 1.3, 0.0), (0.18, 0.8, 0.24),
                "TypeColor", transform=move(side * 0.04, 0.0, 0.0) @ turn("z", side * 8.0))
        fig.ball((side * 0.55, 0.85, 0.0), 0.12, "skin")
    fig.cylinder((0.0, 1.82, 0.0), 0.12, 0.14, "skin", axis="y", segments=6)
    fig.ball((0.0, 2.05, 0.0), 0.34, "skin")
    fig.ball((0.0, 2.2, -0.04), 0.3, "wood_dark", squash=(1.08, 0.6, 1.08))
    fig.done()
    return m.export(folder)


def platform_with_edge(part, x0, x1, z0, z1, height):
    part.box(((x0 + x1) / 2, height / 2, (z0 + z1) / 2), (x1 - x0, height, z1 - z0), "stone")
    part.box((x1 - 0.2, height + 0.01, (z0 + z1) / 2), (0.4, 0.02, z1 - z0), "platform_edge")


def station(folder):
    """Nodes: "Station" > "Platform", "Canopy", "Building". The track runs along z through the
    origin; the platform, canopy and building stand on the -x side (the waiting passengers at
    x = -10 stand on the platform)."""
    m = Model("station", "Station")
    plat = m.part("Platform")
    # Long enough for the eight waiting passengers of the last capacity level at either platform.
    platform_with_edge(plat, -12.8, -2.4, -36.0, 36.0, 0.2)
    for z in (-36.0, 36.0):
        plat.box((-7.6, 0.1, z), (10.6, 0.2, 0.3), "stone_dark")
    # benches and lamp posts along the platform
    for z in (-12.5, 12.5):
        plat.box((-12.0, 0.65, z), (0.7, 0.12, 3.0), "wood")
        plat.box((-12.3, 1.0, z), (0.1, 0.6, 3.0), "wood")
        for dz in (-1.2, 1.2):
            plat.box((-12.0, 0.4, z + dz), (0.5, 0.4, 0.12), "charcoal")
    for z in (-32.0, -18.0, 18.0, 32.0):
        plat.cylinder((-3.4, 2.2, z), 0.09, 4.0, "charcoal", axis="y", segments=6)
        plat.box((-3.4, 4.25, z), (0.5, 0.3, 0.5), "lamp")
    plat.done()

    canopy = m.part("Canopy")
    for z in (-10.0, -3.5, 3.5, 10.0):
        canopy.cylinder((-11.4, 2.6, z), 0.16, 4.8, "red_dark", axis="y", segments=6)
    # a roof sloping down towards the track, with a coral fascia
    canopy.prism([(-13.2, 5.3), (-2.6, 4.6), (-2.6, 4.35), (-13.2, 5.05)], 23.0, "roof_terracotta")
    canopy.box((-2.65, 4.25, 0.0), (0.12, 0.3, 23.0), "coral")
    for z in (-10.0, -3.5, 3.5, 10.0):
        canopy.box((-8.0, 4.85, z), (6.6, 0.18, 0.18), "red_dark")
    canopy.done()

    house = m.part("Building")
    bx, bw, bd, bh = -19.0, 9.0, 18.0, 5.2
    house.box((bx, 0.2, 0.0), (bw + 0.6, 0.4, bd + 0.6), "stone_dark")
    house.box((bx, bh / 2 + 0.3, 0.0), (bw, bh, bd), "wall_yellow")
    house.box((bx, 0.8, 0.0), (bw + 0.08, 1.0, bd + 0.08), "stone")
    # gabled roof along z
    house.prism([(bx - bw / 2 - 0.6, bh + 0.25), (bx + bw / 2 + 0.6, bh + 0.25), (bx, bh + 3.4)],
                bd + 1.2, "roof_terracotta")
    # a clock tower over the door
    house.box((bx + 2.0, bh + 2.8, 0.0), (2.2, 3.2, 2.2), "wall_yellow")
    house.prism([(bx + 0.7, bh + 4.4), (bx + 3.3, bh + 4.4), (bx + 2.0, bh + 6.0)], 2.6,
                "roof_slate")
    house.cylinder((bx + 3.11, bh + 3.3, 0.0), 0.7, 0.06, "white", axis="x", segments=12)
    house.box((bx + 3.15, bh + 3.45, 0.0), (0.04, 0.5, 0.08), "charcoal")
    house.box((bx + 3.15, bh + 3.3, 0.15), (0.04, 0.08, 0.38), "charcoal")
    # door and windows on the platform side
    house.box((bx + bw / 2 + 0.03, 1.7, 0.0), (0.06, 2.6, 2.0), "wood_dark")
    for z in (-6.0, -3.0, 3.0, 6.0):
        house.box((bx + bw / 2 + 0.03, 2.6, z), (0.06, 1.4, 1.3), "glass")
        house.box((bx + bw / 2 + 0.05, 1.85, z), (0.1, 0.12, 1.5), "white")
    for z in (-6.0, 0.0, 6.0):
        house.box((bx - bw / 2 - 0.03, 2.6, z), (0.06, 1.4, 1.3), "glass")
    house.done()
    return m.export(folder)


def shop(folder):
    """Nodes: "Shop" > "Building", "Sign". The track runs along z through the origin; the shop
    stands on the +x side, its door and awning towards the track. "SHOP" stands on a board
    over the roof, facing the camera of the main scene (which sets the shop's yaw to 90)."""
    m = Model("shop", "Shop")
    house = m.part("Building")
    bx, bw, bd, bh = 13.0, 8.0, 16.0, 4.6
    house.box((bx, 0.2, 0.0), (bw + 0.6, 0.4, bd + 0.6), "stone_dark")
    house.box((bx, bh / 2 + 0.3, 0.0), (bw, bh, bd), "wall_pink")
    house.box((bx, 0.8, 0.0), (bw + 0.08, 1.0, bd + 0.08), "white")
    # shop windows and door towards the track (-x)
    front = bx - bw / 2 - 0.03
    house.box((front, 1.7, 0.0), (0.06, 2.5, 1.8), "wood_dark")
    for z in (-4.8, -2.4, 2.4, 4.8):
        house.box((front, 2.2, z), (0.06, 1.9, 1.9), "glass")
    # striped awning over the front
    for k in range(8):
        z = -7.0 + 2.0 * k
        house.prism([(front, 4.0), (front, 3.8), (front - 2.0, 3.0), (front - 2.0, 3.2)], 2.0,
                    "red" if k % 2 == 0 else "white", transform=move(0.0, 0.0, z))
    # roof: two slopes of 35 degrees along z
    slope = math.radians(35.0)
    half = bw / 2 + 0.8
    rise = half * math.tan(slope)
    house.prism([(bx - half, bh + 0.25), (bx + half, bh + 0.25), (bx, bh + 0.25 + rise)], bd + 1.2,
                "teal")
    house.done()

    sign = m.part("Sign")
    # "SHOP" on a board over the ridge, turned and tilted to face the game's camera, which
    # looks down steeply along the track's heading turned 45 degrees towards the shop's side:
    # from this model's -x, -z. Lettering on the slopes would read along the ridge, sideways.
    across = Vector((-1.0, 0.0, 1.0)).normalized()  # the lettering's left to right
    away = Vector((1.0, 0.0, 1.0)).normalized()  # the camera's heading on the ground
    tilt = math.radians(70.0)  # the camera's look below the horizon
    face = -away * math.cos(tilt) + Vector((0.0, 1.0, 0.0)) * math.sin(tilt)
    upward = face.cross(across)
    top = bh + 0.25 + rise
    centre = Vector((bx, top + 3.2, 0.0))
    plane = Matrix(((across.x, upward.x, face.x, centre.x), (across.y, upward.y, face.y, centre.y),
                    (across.z, upward.z, face.z, centre.z), (0.0, 0.0, 0.0, 1.0)))
    for post in (-5.0, 5.0):
        foot = centre + across * post
        sign.box((foot.x, (top + centre.y) / 2, foot.z), (0.3, centre.y - top, 0.3), "wood_dark")
    # the letter board with a red rim, then the letters on it
    sign.box((0.0, 0.0, -0.06), (15.0, 5.8, 0.12), "red", transform=plane)
    sign.box((0.0, 0.0, 0.0), (14.2, 5.0, 0.02), "sign_white", transform=plane)
    sign.text("SHOP", 3.8, "red", transform=plane @ move(0.0, 0.0, 0.01), depth=0.02)
    # and a blade sign by the door
    sign.box((bx - bw / 2 - 0.8, 5.0, -7.6), (1.6, 1.2, 0.12), "gold")
    sign.cylinder((bx - bw / 2 - 0.8, 5.0, -7.7), 0.4, 0.1, "coin", axis="z", segments=12)
    sign.done()
    return m.export(folder)


def stop(folder, kind):
    """Nodes: "Stop_N" > "Post", "Sign". A tall post in the type's colour beside the track (at
    +x 6), carrying a white square board framed in that colour, whose four sides and top show
    the number N in the type's colour: the reverse of a passenger's badge (a disc of the colour
    with a white number), so a stop never reads as a waiting passenger. Whichever way the track
    runs, the camera sees one side nearly square on, and the top from above. The Sign's origin
    is the board's centre, 10.6 above the ground."""
    m = Model("stop_%d" % kind, "Stop_%d" % kind)
    tint = "type_%d" % kind
    board = "sign_white"
    post = m.part("Post")
    post.box((6.0, 0.2, 0.0), (1.8, 0.4, 1.8), "stone_dark")
    post.cylinder((6.0, 4.1, 0.0), 0.22, 7.6, tint, axis="y", segments=8)
    post.box((6.0, 7.85, 0.0), (1.0, 0.3, 1.0), "charcoal")
    post.done()
    sign = m.part("Sign", at=(6.0, 10.6, 0.0))
    size = 5.0
    sign.box((0.0, 0.0, 0.0), (size, size * 0.9, size), board)
    # a thick frame in the type's colour round the bottom and the top edges
    sign.box((0.0, -size * 0.45, 0.0), (size + 0.24, 0.45, size + 0.24), tint)
    for degrees in (0.0, 90.0, 180.0, 270.0):
        # bars along x run the full width, those along z fit between them
        length = size + 0.24 if degrees in (0.0, 180.0) else size - 0.24
        sign.box((0.0, size * 0.45, size / 2), (length, 0.45, 0.24), tint,
                 transform=turn("y", degrees))
    for degrees in (0.0, 90.0, 180.0, 270.0):
        sign.text(str(kind), 2.9, tint,
                  transform=turn("y", degrees) @ move(0.0, 0.05, size / 2), depth=0.03)
    sign.text(str(kind), 3.1, tint, transform=move(0.0, size * 0.45, 0.0) @ turn("x", -90.0),
              depth=0.03)
    sign.done()
    return m.export(folder)


def junction(folder):
    """Nodes: "Junction" > "Post", "Lights" > "Light_Red", "Light_Green" (each lit, so the
    renderer can dim the one that is off), "Barrier" (its origin at the hinge; the boom lies
    along -x across the track and opens by turning about z), "Sign" (the switch's arrow board). The mast stands
    at +x 3 beside the track."""
    m = Model("junction", "Junction")
    post = m.part("Post")
    post.box((3.0, 0.2, 0.0), (1.2, 0.4, 1.2), "stone_dark")
    post.cylinder((3.0, 3.0, 0.0), 0.14, 5.6, "charcoal", axis="y", segments=8)
    post.box((3.0, 5.0, 0.0), (0.9, 2.3, 0.7), "charcoal")
    for y in (5.55, 4.45):
        # a visor over each lamp
        post.box((3.0, y + 0.42, -0.6), (0.8, 0.08, 0.55), "charcoal")
    # the barrier's own post and counterweight box
    post.box((3.0, 0.9, -3.0), (0.7, 1.8, 0.7), "white")
    post.box((3.0, 1.85, -3.0), (0.8, 0.15, 0.8), "red")
    post.done()
    lights = m.node("Lights", m.root, at=(3.0, 0.0, 0.0))
    # lamps as balls standing out of the head, so they show from every side
    m.part("Light_Red", lights, at=(0.0, 5.55, -0.5)).ball(
        (0.0, 0.0, 0.0), 0.33, "light_red_glow").done()
    m.part("Light_Green", lights, at=(0.0, 4.45, -0.5)).ball(
        (0.0, 0.0, 0.0), 0.33, "light_green_glow").done()
    barrier = m.part("Barrier", at=(3.0, 1.5, -3.0))
    for k in range(6):
        barrier.box((-0.55 - 0.9 * k - 0.45, 0.0, 0.0), (0.9, 0.28, 0.2),
                    "red" if k % 2 == 0 else "white")
    barrier.box((0.3, 0.0, 0.0), (0.6, 0.5, 0.4), "charcoal")
    barrier.done()
    sign = m.part("Sign", at=(3.0, 7.0, 0.0))
    sign.box((0.0, 0.0, 0.0), (0.2, 1.4, 2.2), "gold")
    arrow = [(-0.8, 0.18), (0.2, 0.18), (0.2, 0.45), (0.8, 0.0), (0.2, -0.45), (0.2, -0.18),
             (-0.8, -0.18)]
    for side in (-1.0, 1.0):
        sign.prism(arrow, 0.06, "charcoal",
                   transform=move(side * 0.13, 0.0, 0.0) @ turn("y", 90.0 * side) @
                   turn("z", 0.0))
    sign.done()
    return m.export(folder)


def purchase_point(folder):
    """Nodes: "PurchasePoint" > "Post", "PricePlate" (its origin at the plate's centre, above
    the post; the renderer writes the price right of the coin on the -z face, shakes the node,
    and may turn it about y to face the camera, the post staying put). The plate is 6 wide and
    2.2 tall and leans back 20 degrees, so its -z face looks up at a camera behind and above;
    both faces carry a coin at their left."""
    m = Model("purchase_point", "PurchasePoint")
    post = m.part("Post")
    post.cylinder((0.0, 0.15, 0.0), 0.9, 0.3, "stone_dark", axis="y", segments=8)
    post.cylinder((0.0, 2.0, 0.0), 0.2, 4.0, "wood_dark", axis="y", segments=8)
    post.done()
    plate = m.part("PricePlate", at=(0.0, 5.0, 0.0))
    lean = turn("x", 20.0)
    plate.box((0.0, 0.0, 0.0), (6.0, 2.2, 0.3), "gold", transform=lean)
    plate.box((0.0, 0.0, 0.0), (5.6, 1.8, 0.36), "plate", transform=lean)
    # a coin at the left of each face, as seen from that face's side
    for z in (-1.0, 1.0):
        plate.cylinder((-z * 2.0, 0.0, z * 0.19), 0.62, 0.06, "coin", axis="z", segments=12,
                       transform=lean)
        plate.cylinder((-z * 2.0, 0.0, z * 0.22), 0.42, 0.03, "gold", axis="z", segments=12,
                       transform=lean)
    plate.done()
    return m.export(folder)


def tree_round(folder):
    """Nodes: "TreeRound" > "Tree". A broad-leaved tree about 7 tall."""
    m = Model("tree_round", "TreeRound")
    t = m.part("Tree")
    t.cylinder((0.0, 1.4, 0.0), 0.35, 2.8, "trunk", axis="y", segments=6, radius2=0.25)
    t.ball((0.0, 4.2, 0.0), 2.1, "leaf")
    t.ball((0.9, 5.2, 0.5), 1.3, "leaf_light")
    t.ball((-0.9, 3.7, -0.6), 1.2, "leaf_dark")
    t.done()
    return m.export(folder)


def tree_pine(folder):
    """Nodes: "TreePine" > "Tree". A fir about 8 tall."""
    m = Model("tree_pine", "TreePine")
    t = m.part("Tree")
    t.cylinder((0.0, 0.8, 0.0), 0.3, 1.6, "trunk", axis="y", segments=6)
    for k, (y, r) in enumerate(((2.6, 2.1), (4.4, 1.6), (6.0, 1.1))):
        t.cylinder((0.0, y, 0.0), r, 2.4, "leaf_dark" if k % 2 == 0 else "leaf", axis="y",
                   segments=7, radius2=0.05)
    t.done()
    return m.export(folder)


def rock(folder):
    """Nodes: "Boulders" > "Rock". A boulder and two stones, about 3 across."""
    m = Model("rock", "Boulders")
    r = m.part("Rock")
    r.ball((0.0, 0.98, 0.0), 1.3, "rock", squash=(1.2, 0.75, 1.0))
    r.ball((1.3, 0.44, 0.7), 0.55, "rock_light", squash=(1.0, 0.8, 1.2))
    r.ball((-1.0, 0.4, 0.9), 0.4, "stone_dark")
    r.done()
    return m.export(folder)


def cottage(folder, name, walls, roof, width, depth, height):
    """Nodes: "Cottage" > "House". A cottage, its front door towards +z."""
    m = Model(name, "Cottage")
    h = m.part("House")
    w, d = width / 2, depth / 2
    h.box((0.0, height / 2, 0.0), (width, height, depth), walls)
    h.box((0.0, 0.3, 0.0), (width + 0.1, 0.6, depth + 0.1), "stone")
    h.prism([(-w - 0.6, height - 0.1), (w + 0.6, height - 0.1), (0.0, height + w * 0.85)],
            depth + 0.8, roof)
    h.box((w * 0.55, height + w * 0.5, -d * 0.4), (0.8, 1.8, 0.8), "stone_dark")
    h.box((0.0, 1.2, d + 0.03), (1.3, 2.2, 0.06), "wood_dark")
    for x in (-w * 0.65, w * 0.65):
        h.box((x, height * 0.62, d + 0.03), (1.1, 1.1, 0.06), "glass")
        h.box((x, height * 0.62, -d - 0.03), (1.1, 1.1, 0.06), "glass")
    for z in (-d * 0.45, d * 0.45):
        h.box((w + 0.03, height * 0.62, z), (0.06, 1.1, 1.1), "glass")
        h.box((-w - 0.03, height * 0.62, z), (0.06, 1.1, 1.1), "glass")
    h.done()
    return m.export(folder)


def house(folder):
    """A blue cottage with a terracotta roof, 6 by 7."""
    return cottage(folder, "house", "wall_blue", "roof_terracotta", 6.0, 7.0, 3.6)


def house_yellow(folder):
    """A longer yellow cottage with a slate roof, 7 by 9."""
    return cottage(folder, "house_yellow", "wall_yellow", "roof_slate", 7.0, 9.0, 3.2)


def fence(folder):
    """Nodes: "FenceSection" > "Fence". One 6-long section along z, from z = -3 to 3: a row of them
    lines a field or the track."""
    m = Model("fence", "FenceSection")
    f = m.part("Fence")
    for k in range(4):
        f.box((0.0, 0.7, -3.0 + 2.0 * k), (0.22, 1.4, 0.22), "wood_dark")
    for y in (0.55, 1.1):
        f.box((0.0, y, 0.0), (0.1, 0.18, 6.0), "white")
    f.done()
    return m.export(folder)


def track(folder):
    """Nodes: "Track" > "Ballast", "Sleeper", "Rail". Ballast and Rail are one unit long along z
    (-0.5 to 0.5), to be stretched along each stretch of the path; Sleeper is one sleeper, to
    be repeated every 1.6 units. The rails' top is 0.42 above the ground, where the cars'
    wheels stand; the gauge is 2."""
    m = Model("track", "Track")
    b = m.part("Ballast")
    b.prism([(-2.4, 0.0), (2.4, 0.0), (1.8, 0.16), (-1.8, 0.16)], 1.0, "ballast")
    b.done()
    s = m.part("Sleeper")
    s.box((0.0, 0.22, 0.0), (3.2, 0.14, 0.55), "sleeper")
    s.done()
    r = m.part("Rail")
    for side in (-1.0, 1.0):
        r.prism([(-0.12, 0.0), (0.12, 0.0), (0.04, 0.05), (0.04, 0.1), (0.08, 0.13),
                 (-0.08, 0.13), (-0.04, 0.1), (-0.04, 0.05)], 1.0, "rail",
                transform=move(side * RAIL_X, 0.29, 0.0))
    r.done()
    return m.export(folder)


MODELS = [locomotive, wagon, wagon_vip, passenger, station, shop, junction, purchase_point,
          tree_round, tree_pine, rock, house, house_yellow, fence, track]


def main():
    args = sys.argv[sys.argv.index("--") + 1 :] if "--" in sys.argv else []
    folder = os.path.dirname(os.path.abspath(__file__))
    if "--out" in args:
        folder = os.path.abspath(args[args.index("--out") + 1])
    os.makedirs(folder, exist_ok=True)
    for make in MODELS:
        print("made", make(folder))
    for kind in range(1, 6):
        print("made", stop(folder, kind))


main()
