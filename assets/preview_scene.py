# Renders the models together as the game puts them, from the game's camera: a train with
# passengers on its decks at a station, the track, scenery, a stop, the shop, a junction and a
# purchase point. It shows whether sizes and colours fit each other before the game draws them.
#
#   blender -b --factory-startup -P assets/preview_scene.py -- [--models assets] [--out FILE]
#           [--at Z]    (where along the track the camera looks: 8 the train, 70 the stop,
#                        -55 the junction and the purchase point)
#           [--chase]   (from behind the train instead, as a three-quarter chase camera)
#
# Places are in the game's frame (x side, y up, z along the track here) and turned into
# Blender's as the glTF importer does: (x, y, z) -> (x, -z, y).

import math
import os
import sys

import bpy
import numpy
from mathutils import Vector

# Blender 3.4's importer still says numpy.bool, which Debian's numpy 1.24 no longer has.
if not hasattr(numpy, "bool"):
    numpy.bool = bool

# The passenger types' colours, as PassengerColor gives them (sRGB).
TYPE_COLOURS = ["#E69F00", "#56B4E9", "#009E73", "#CC79A7", "#D55E00"]


def linear(hex_colour):
    h = hex_colour.lstrip("#")
    out = []
    for i in (0, 2, 4):
        c = int(h[i : i + 2], 16) / 255.0
        out.append(c / 12.92 if c <= 0.04045 else ((c + 0.055) / 1.055) ** 2.4)
    return out + [1.0]


def arguments():
    args = sys.argv[sys.argv.index("--") + 1 :] if "--" in sys.argv else []
    options = {"models": os.path.dirname(os.path.abspath(__file__)), "out": "/tmp/look/scene.png",
               "at": "8", "chase": "--chase" in args}
    for key in ("models", "out", "at"):
        if "--" + key in args:
            options[key] = args[args.index("--" + key) + 1]
    return options


def game(x, y, z):
    return Vector((x, -z, y))


class Library:
    """Each model imported once into a hidden collection, then placed as instances."""

    def __init__(self, folder):
        self.folder = folder
        self.collections = {}

    def get(self, name, tint=None):
        key = name if tint is None else "%s_%s" % (name, tint)
        if key in self.collections:
            return self.collections[key]
        coll = bpy.data.collections.new(key)
        bpy.context.scene.collection.children.link(coll)
        layer = bpy.context.view_layer.layer_collection.children[coll.name]
        bpy.context.view_layer.active_layer_collection = layer
        before = set(bpy.data.objects)
        bpy.ops.import_scene.gltf(filepath=os.path.join(self.folder, name + ".glb"))
        # The importer links into the scene's own collection; gather its objects here.
        for obj in set(bpy.data.objects) - before:
            for owner in list(obj.users_collection):
                owner.objects.unlink(obj)
            coll.objects.link(obj)
        if tint is not None:
            for obj in coll.all_objects:
                for slot in obj.material_slots:
                    if slot.material and slot.material.name.startswith("TypeColor"):
                        mat = slot.material.copy()
                        mat.node_tree.nodes["Principled BSDF"].inputs[
                            "Base Color"].default_value = linear(tint)
                        slot.material = mat
        layer.exclude = True
        bpy.context.view_layer.active_layer_collection = (
            bpy.context.view_layer.layer_collection)
        self.collections[key] = coll
        return coll

    def place(self, name, at, yaw=0.0, scale=(1.0, 1.0, 1.0), tint=None):
        inst = bpy.data.objects.new(name, None)
        inst.instance_type = "COLLECTION"
        inst.instance_collection = self.get(name, tint)
        inst.location = game(*at)
        inst.rotation_euler = (0.0, 0.0, math.radians(yaw))
        # scale in the game's frame: x, y (up), z (along) -> Blender x, y (along), z (up)
        inst.scale = (scale[0], scale[2], scale[1])
        bpy.context.scene.collection.objects.link(inst)
        return inst


def lay_track(lib, z0, z1):
    length = z1 - z0
    mid = (z0 + z1) / 2
    lib.place("track", (0.0, 0.0, mid), scale=(1.0, 1.0, length))
    # The one model holds ballast, sleeper and rail; the stretched copy above gives ballast and
    # rails; sleepers come from copies at 1:1 every 1.6 units (their ballast and rails hide in
    # the stretched ones).
    z = z0
    while z < z1:
        lib.place("track", (0.0, 0.0, z), scale=(1.0, 1.0, 1.0))
        z += 1.6


def seat_rows(seats, spacing=1.2):
    rows = (seats + 1) // 2
    for s in range(seats):
        x = -0.7 if s % 2 == 0 else 0.7
        yield x, (s // 2 - (rows - 1) * 0.5) * spacing


def main():
    options = arguments()
    bpy.ops.wm.read_factory_settings(use_empty=True)
    lib = Library(options["models"])
    scene = bpy.context.scene

    lay_track(lib, -90.0, 90.0)
    # the train heads +z: locomotive, then wagons 16.49 + 15 (k - 1) behind it
    front = 30.0
    lib.place("locomotive", (0.0, 0.0, front))
    for k in range(1, 4):
        z = front - 16.49 - 15.0 * (k - 1)
        lib.place("wagon_vip" if k == 3 else "wagon", (0.0, 0.0, z))
        for n, (x, dz) in enumerate(seat_rows(6)):
            lib.place("passenger", (x, 3.2, z + dz), yaw=180.0 * (n % 2),
                      tint=TYPE_COLOURS[(n + k) % 5])
    # a station on the -x side with waiting passengers at x = -10
    lib.place("station", (0.0, 0.0, 0.0))
    for platform in (-25.0, 25.0):
        for s in range(5):
            lib.place("passenger", (-10.0, 0.2, platform + (s - 2) * 1.5), yaw=90.0,
                      tint=TYPE_COLOURS[s % 5])
    lib.place("stop_2", (0.0, 0.0, 75.0))
    lib.place("stop_3", (0.0, 0.0, 85.0), yaw=90.0)
    lib.place("purchase_point", (8.0, 0.0, -40.0))
    lib.place("junction", (0.0, 0.0, -70.0))
    for x, z, model, s in ((14, -20, "tree_round", 1.1), (18, 5, "tree_pine", 1.0),
                           (16, 40, "tree_round", 0.9), (-30, 50, "rock", 1.2),
                           (-34, -40, "house", 1.0), (22, 60, "tree_pine", 1.3),
                           (12, -55, "rock", 0.8), (-28, 75, "tree_round", 1.2)):
        lib.place(model, (x, 0.0, z), yaw=(x * 7 + z * 3) % 360, scale=(s, s, s))
    for k in range(5):
        lib.place("fence", (9.0, 0.0, 48.0 + 6.0 * k))

    bpy.ops.mesh.primitive_plane_add(size=600, location=(0.0, 0.0, 0.0))
    ground = bpy.context.active_object
    mat = bpy.data.materials.new("ground")
    mat.use_nodes = True
    mat.node_tree.nodes["Principled BSDF"].inputs["Base Color"].default_value = linear("#7DB85A")
    ground.data.materials.append(mat)

    # The game's camera: offset (0, 100, -64) from the locomotive, looking back at it. Here the
    # track runs along z, so the view is along the train; turn the offset a quarter to see
    # the train side-on, as on the main loop's long stretches.
    target = game(0.0, 0.0, float(options["at"]))
    offset = game(64.0, 100.0, 0.0) * 0.62
    cam_data = bpy.data.cameras.new("camera")
    cam_data.lens = 40
    if options["chase"]:
        # A chase view from behind and to the side of the locomotive, 52 degrees high.
        target = game(0.0, 0.0, front - 32.0)
        offset = game(29.0, 85.0, -90.0)
        cam_data.sensor_fit = "VERTICAL"
        cam_data.angle = math.radians(52.0)
    cam = bpy.data.objects.new("camera", cam_data)
    scene.collection.objects.link(cam)
    cam.location = target + offset
    cam.rotation_euler = (-offset).to_track_quat("-Z", "Y").to_euler()
    scene.camera = cam
    sun_data = bpy.data.lights.new("sun", "SUN")
    sun_data.energy = 3.2
    sun_data.angle = math.radians(6.0)
    sun = bpy.data.objects.new("sun", sun_data)
    sun.rotation_euler = (math.radians(38.0), math.radians(12.0), math.radians(35.0))
    scene.collection.objects.link(sun)
    world = bpy.data.worlds.new("world")
    world.use_nodes = True
    world.node_tree.nodes["Background"].inputs["Color"].default_value = (0.6, 0.75, 0.9, 1.0)
    world.node_tree.nodes["Background"].inputs["Strength"].default_value = 0.9
    scene.world = world
    scene.render.engine = "CYCLES"
    scene.cycles.device = "CPU"
    scene.cycles.samples = 32
    scene.cycles.use_denoising = False
    scene.render.resolution_x = 540
    scene.render.resolution_y = 960
    scene.render.filepath = options["out"]
    bpy.ops.render.render(write_still=True)
    print("rendered", options["out"])


main()
