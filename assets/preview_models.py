# Renders a PNG of each .glb in a folder, as the game's camera sees it (from behind and above,
# 57 degrees down), under one sun: a quick look at the art without the game.
#
#   blender -b --factory-startup -P assets/preview_models.py -- --models assets --out /tmp/look
#           [--from-front] [--only NAME]
#
# It imports the files (so it shows what the exporter wrote) and renders with Cycles on the CPU.

import math
import os
import sys

import bpy
import numpy
from mathutils import Vector

# Blender 3.4's importer still says numpy.bool, which Debian's numpy 1.24 no longer has.
if not hasattr(numpy, "bool"):
    numpy.bool = bool


def arguments():
    args = sys.argv[sys.argv.index("--") + 1 :] if "--" in sys.argv else []
    options = {"models": os.path.dirname(os.path.abspath(__file__)), "out": "/tmp/look",
               "front": "--from-front" in args, "only": None}
    for key in ("models", "out", "only"):
        flag = "--" + key
        if flag in args:
            options[key] = args[args.index(flag) + 1]
    return options


def frame(objects):
    lo = Vector((1e9, 1e9, 1e9))
    hi = Vector((-1e9, -1e9, -1e9))
    for obj in objects:
        if obj.type != "MESH":
            continue
        for corner in obj.bound_box:
            p = obj.matrix_world @ Vector(corner)
            lo = Vector(map(min, lo, p))
            hi = Vector(map(max, hi, p))
    return lo, hi


def render(path, out, front):
    bpy.ops.wm.read_factory_settings(use_empty=True)
    bpy.ops.import_scene.gltf(filepath=path)
    scene = bpy.context.scene
    lo, hi = frame(scene.objects)
    centre = (lo + hi) / 2
    size = max((hi - lo).length, 1.0)
    # The game's camera offset (0, 100, -64) in the game's frame is (0, 64, 100) in Blender's.
    direction = Vector((0.0, -64.0 if front else 64.0, 100.0)).normalized()
    direction = Vector((0.9, direction.y, direction.z)).normalized()
    cam_data = bpy.data.cameras.new("camera")
    cam_data.lens = 50
    cam = bpy.data.objects.new("camera", cam_data)
    scene.collection.objects.link(cam)
    cam.location = centre + direction * size * 2.1
    cam.rotation_euler = (-direction).to_track_quat("-Z", "Y").to_euler()
    scene.camera = cam
    sun_data = bpy.data.lights.new("sun", "SUN")
    sun_data.energy = 3.5
    sun_data.angle = math.radians(8.0)
    sun = bpy.data.objects.new("sun", sun_data)
    sun.rotation_euler = (math.radians(40.0), math.radians(15.0), math.radians(-30.0))
    scene.collection.objects.link(sun)
    world = bpy.data.worlds.new("world")
    world.use_nodes = True
    world.node_tree.nodes["Background"].inputs["Color"].default_value = (0.55, 0.7, 0.85, 1.0)
    world.node_tree.nodes["Background"].inputs["Strength"].default_value = 0.8
    scene.world = world
    bpy.ops.mesh.primitive_plane_add(size=size * 6, location=(centre.x, centre.y, 0.0))
    ground = bpy.context.active_object
    mat = bpy.data.materials.new("ground")
    mat.use_nodes = True
    mat.node_tree.nodes["Principled BSDF"].inputs["Base Color"].default_value = (
        0.25, 0.45, 0.18, 1.0)
    ground.data.materials.append(mat)
    scene.render.engine = "CYCLES"
    scene.cycles.device = "CPU"
    scene.cycles.samples = 24
    scene.cycles.use_denoising = False
    scene.render.resolution_x = 480
    scene.render.resolution_y = 360
    scene.render.filepath = out
    bpy.ops.render.render(write_still=True)


def main():
    options = arguments()
    os.makedirs(options["out"], exist_ok=True)
    for name in sorted(os.listdir(options["models"])):
        if not name.endswith(".glb"):
            continue
        if options["only"] and not name.startswith(options["only"]):
            continue
        suffix = "_front" if options["front"] else ""
        out = os.path.join(options["out"], name[:-4] + suffix + ".png")
        render(os.path.join(options["models"], name), out, options["front"])
        print("rendered", out)


main()
