/*
 * Turns glTF binary bytes into a plain Model and answers questions about the result. ReadModelFile
 * loads the bytes and hands them to ParseModel, which lets tinygltf parse them and then has
 * ReadModel copy meshes and nodes across. The reading functions check every index and range as
 * they go and refuse by throwing, and ParseModel turns the throw into an error text. The Model
 * methods further down rely on those checks and on parents standing before their children, so they
 * index without testing again.
 */
#include "app/render/ModelFile.h"

#include <algorithm>
#include <cassert>
#include <cmath>
#include <cstring>
#include <fstream>
#include <iterator>
#include <limits>

// The one place that builds tinygltf. Models carry no pictures, so no image decoder is needed,
// and a model may not reach for other files.
#define TINYGLTF_IMPLEMENTATION
#define TINYGLTF_NO_STB_IMAGE
#define TINYGLTF_NO_STB_IMAGE_WRITE
#define TINYGLTF_NO_EXTERNAL_IMAGE
#include <tiny_gltf.h>

#include <glm/gtc/matrix_transform.hpp>

namespace loopline {
namespace {

/// Larger than any model of the game by far; refused before parsing.
constexpr std::size_t kMaxFileBytes = 16u << 20;
/// Deeper trees than any model needs are a fault in the file (or a loop).
constexpr int kMaxDepth = 64;

/// A refusal, carried out of the reading functions.
struct ModelFault {
    std::string message;
};

// Throwing lets the nested readers return plain values; ParseModel catches the fault and puts the
// file's name in front of the message.
[[noreturn]] void Fail(const std::string& message) {
    throw ModelFault{message};
}

/// The accessor's elements as floats or indices, checked against its buffer.
class AccessorReader {
  public:
    // Proves once that every element lies inside the buffer, so that Vec3s and Indices can copy
    // without range tests of their own.
    AccessorReader(const tinygltf::Model& gltf, int index, const std::string& what) : what_(what) {
        if (index < 0 || index >= static_cast<int>(gltf.accessors.size()))
            Fail(what + " names accessor " + std::to_string(index) + ", which is not there");
        accessor_ = &gltf.accessors[static_cast<std::size_t>(index)];
        // A sparse accessor keeps replacement values in further buffer views, which this reader
        // does not follow; reading only the base values would give a wrong shape.
        if (accessor_->sparse.isSparse) Fail(what + " uses a sparse accessor");
        const int view_index = accessor_->bufferView;
        if (view_index < 0 || view_index >= static_cast<int>(gltf.bufferViews.size()))
            Fail(what + " has no buffer view");
        const tinygltf::BufferView& view = gltf.bufferViews[static_cast<std::size_t>(view_index)];
        if (view.buffer < 0 || view.buffer >= static_cast<int>(gltf.buffers.size()))
            Fail(what + "'s buffer view names no buffer");
        const std::vector<unsigned char>& data =
            gltf.buffers[static_cast<std::size_t>(view.buffer)].data;
        const int component =
            tinygltf::GetComponentSizeInBytes(static_cast<std::uint32_t>(accessor_->componentType));
        const int components =
            tinygltf::GetNumComponentsInType(static_cast<std::uint32_t>(accessor_->type));
        if (component <= 0 || components <= 0) Fail(what + " has an unknown element type");
        element_bytes_ = static_cast<std::size_t>(component) * static_cast<std::size_t>(components);
        // In glTF a stride of zero means the elements are tightly packed; a larger one skips over
        // other attributes interleaved in the same view.
        stride_ = view.byteStride == 0 ? element_bytes_ : view.byteStride;
        const std::size_t count = accessor_->count;
        const std::size_t start = view.byteOffset + accessor_->byteOffset;
        // The offset is compared first so that the subtraction cannot wrap, and subtracting avoids
        // a sum of offset and length that could.
        if (view.byteOffset > data.size() || view.byteLength > data.size() - view.byteOffset)
            Fail(what + "'s buffer view runs past the end of its buffer");
        // The division bounds the count before anything is multiplied, and the last test is the
        // exact one. In a 36-byte view with 12-byte elements and stride, 3 elements end at 24 + 12
        // = 36 and fit; 4 pass the division (3 is not above 3) but end at 48 and are refused. An
        // empty accessor has no last element to test.
        if (count > 0 &&
            (accessor_->byteOffset > view.byteLength ||
             (count - 1) > (view.byteLength - accessor_->byteOffset) / stride_ ||
             accessor_->byteOffset + (count - 1) * stride_ + element_bytes_ > view.byteLength))
            Fail(what + " runs past the end of its buffer view");
        // Points into the tinygltf model's own bytes, so a reader must not outlive that model.
        base_ = data.data() + start;
    }

    std::size_t count() const { return accessor_->count; }

    /// Three floats per element.
    std::vector<glm::vec3> Vec3s() const {
        if (accessor_->type != TINYGLTF_TYPE_VEC3 ||
            accessor_->componentType != TINYGLTF_COMPONENT_TYPE_FLOAT)
            Fail(what_ + " must hold three floats per vertex");
        std::vector<glm::vec3> values(count());
        for (std::size_t i = 0; i < count(); ++i) {
            float v[3];
            // Copied rather than cast, because the file's offsets need not be aligned for a float.
            std::memcpy(v, base_ + i * stride_, sizeof v);
            // One NaN or infinity would spread through the bounds and every transformed corner, so
            // it is refused at the source.
            if (!std::isfinite(v[0]) || !std::isfinite(v[1]) || !std::isfinite(v[2]))
                Fail(what_ + " holds a number that is not finite");
            values[i] = {v[0], v[1], v[2]};
        }
        return values;
    }

    /// One unsigned whole number per element.
    std::vector<std::uint32_t> Indices() const {
        if (accessor_->type != TINYGLTF_TYPE_SCALAR) Fail(what_ + " must hold one index each");
        std::vector<std::uint32_t> values(count());
        for (std::size_t i = 0; i < count(); ++i) {
            const unsigned char* at = base_ + i * stride_;
            // Widens each of glTF's three index sizes to 32 bits, so later code handles a single
            // index type.
            switch (accessor_->componentType) {
                case TINYGLTF_COMPONENT_TYPE_UNSIGNED_BYTE:
                    values[i] = *at;
                    break;
                case TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT: {
                    std::uint16_t v;
                    std::memcpy(&v, at, sizeof v);
                    values[i] = v;
                    break;
                }
                case TINYGLTF_COMPONENT_TYPE_UNSIGNED_INT:
                    std::memcpy(&values[i], at, sizeof values[i]);
                    break;
                default:
                    Fail(what_ + " must hold unsigned indices");
            }
        }
        return values;
    }

  private:
    // Names the mesh, primitive and attribute being read, as the start of each refusal.
    std::string what_;
    const tinygltf::Accessor* accessor_ = nullptr;
    const unsigned char* base_ = nullptr;
    std::size_t element_bytes_ = 0;
    std::size_t stride_ = 0;
};

glm::vec4 Factor4(const std::vector<double>& values, glm::vec4 fallback) {
    // Anything but exactly four numbers counts as absent and gives the fallback.
    if (values.size() != 4) return fallback;
    return {static_cast<float>(values[0]), static_cast<float>(values[1]),
            static_cast<float>(values[2]), static_cast<float>(values[3])};
}

void ApplyMaterial(const tinygltf::Model& gltf, int index, ModelPrimitive& primitive,
                   const std::string& what) {
    // A negative index means the primitive names no material; it keeps ModelPrimitive's defaults,
    // which are white, no glow and single sided.
    if (index < 0) return;
    if (index >= static_cast<int>(gltf.materials.size()))
        Fail(what + " names material " + std::to_string(index) + ", which is not there");
    const tinygltf::Material& material = gltf.materials[static_cast<std::size_t>(index)];
    primitive.material = material.name;
    primitive.double_sided = material.doubleSided;
    primitive.color = Factor4(material.pbrMetallicRoughness.baseColorFactor, glm::vec4(1.0f));
    if (material.emissiveFactor.size() == 3)
        primitive.emissive = {static_cast<float>(material.emissiveFactor[0]),
                              static_cast<float>(material.emissiveFactor[1]),
                              static_cast<float>(material.emissiveFactor[2])};
}

// Reads positions and normals first, then the indices, because the indices can only be checked
// once the vertex count is known. The material comes last and does not affect the geometry.
ModelPrimitive ReadPrimitive(const tinygltf::Model& gltf, const tinygltf::Primitive& source,
                             const std::string& what) {
    if (source.mode != TINYGLTF_MODE_TRIANGLES) Fail(what + " is not made of triangles");
    const auto position = source.attributes.find("POSITION");
    const auto normal = source.attributes.find("NORMAL");
    if (position == source.attributes.end()) Fail(what + " has no positions");
    if (normal == source.attributes.end()) Fail(what + " has no normals");
    ModelPrimitive primitive;
    primitive.positions = AccessorReader(gltf, position->second, what + "'s positions").Vec3s();
    primitive.normals = AccessorReader(gltf, normal->second, what + "'s normals").Vec3s();
    if (primitive.normals.size() != primitive.positions.size())
        Fail(what + " has " + std::to_string(primitive.normals.size()) + " normals for " +
             std::to_string(primitive.positions.size()) + " positions");
    // Restores unit length, which the file may not have kept. A zero normal has no direction and
    // dividing by its length would give NaN, so it becomes straight up.
    for (glm::vec3& n : primitive.normals) {
        const float length = glm::length(n);
        n = length > 0.0f ? n / length : glm::vec3(0.0f, 1.0f, 0.0f);
    }
    if (source.indices >= 0) {
        primitive.indices = AccessorReader(gltf, source.indices, what + "'s indices").Indices();
    } else {
        // Without indices the vertices are already in drawing order, so 0, 1, 2 and so on stand in
        // and the rest of the code sees only indexed triangles.
        primitive.indices.resize(primitive.positions.size());
        for (std::size_t i = 0; i < primitive.indices.size(); ++i)
            primitive.indices[i] = static_cast<std::uint32_t>(i);
    }
    if (primitive.indices.size() % 3 != 0)
        Fail(what + " has " + std::to_string(primitive.indices.size()) +
             " indices, not a whole number of triangles");
    // AddTriangles looks up positions and normals by these numbers without a test. This one check
    // covers both, since the two lists were found equal in length above.
    for (const std::uint32_t index : primitive.indices)
        if (index >= primitive.positions.size())
            Fail(what + " has index " + std::to_string(index) + " past its " +
                 std::to_string(primitive.positions.size()) + " vertices");
    ApplyMaterial(gltf, source.material, primitive, what);
    return primitive;
}

ModelMesh ReadMesh(const tinygltf::Model& gltf, std::size_t index) {
    const tinygltf::Mesh& source = gltf.meshes[index];
    ModelMesh mesh;
    mesh.name = source.name;
    for (std::size_t p = 0; p < source.primitives.size(); ++p)
        mesh.primitives.push_back(
            ReadPrimitive(gltf, source.primitives[p],
                          "mesh \"" + source.name + "\" primitive " + std::to_string(p)));
    return mesh;
}

// Fills the node's translation, rotation and scale from whichever form the file uses. A full
// matrix wins over the separate parts, and parts that are missing keep ModelNode's identity
// defaults.
void ReadTransform(const tinygltf::Node& source, ModelNode& node) {
    if (source.matrix.size() == 16) {
        glm::mat4 m;
        // Both glTF and glm store columns one after another, so i / 4 is the column and i % 4 the
        // row: number 13 lands in m[3][1], the y of the translation.
        for (int i = 0; i < 16; ++i)
            m[i / 4][i % 4] = static_cast<float>(source.matrix[static_cast<std::size_t>(i)]);
        node.translation = glm::vec3(m[3]);
        // Each of the first three columns is a rotated axis times its scale, so its length is that
        // scale. A zero length must be refused before the division below.
        node.scale = {glm::length(glm::vec3(m[0])), glm::length(glm::vec3(m[1])),
                      glm::length(glm::vec3(m[2]))};
        if (node.scale.x <= 0.0f || node.scale.y <= 0.0f || node.scale.z <= 0.0f)
            Fail("node \"" + source.name + "\" has a matrix that flattens it");
        // With the scale divided out, the columns have unit length, as the conversion to a
        // quaternion expects.
        const glm::mat3 r(glm::vec3(m[0]) / node.scale.x, glm::vec3(m[1]) / node.scale.y,
                          glm::vec3(m[2]) / node.scale.z);
        node.rotation = glm::quat_cast(r);
        return;
    }
    if (source.translation.size() == 3)
        node.translation = {static_cast<float>(source.translation[0]),
                            static_cast<float>(source.translation[1]),
                            static_cast<float>(source.translation[2])};
    // glTF stores a quaternion as x, y, z, w, while this constructor takes w first, hence number 3
    // leading. Normalizing removes rounding left in the file, which would otherwise scale the node
    // slightly.
    if (source.rotation.size() == 4)
        node.rotation = glm::normalize(glm::quat(
            static_cast<float>(source.rotation[3]), static_cast<float>(source.rotation[0]),
            static_cast<float>(source.rotation[1]), static_cast<float>(source.rotation[2])));
    if (source.scale.size() == 3)
        node.scale = {static_cast<float>(source.scale[0]), static_cast<float>(source.scale[1]),
                      static_cast<float>(source.scale[2])};
}

/// Walks the tree depth first, so every parent lands before its children.
class NodeWalk {
  public:
    NodeWalk(const tinygltf::Model& gltf, Model& model)
        : gltf_(gltf), model_(model), visited_(gltf.nodes.size(), false) {}

    // Adds one node under its new number, then its children. `parent` is a number in the new
    // model, while `source_index` is one in the file, and the two must not be mixed.
    void Add(int source_index, int parent, int depth) {
        if (source_index < 0 || source_index >= static_cast<int>(gltf_.nodes.size()))
            Fail("node " + std::to_string(source_index) + " is named but not there");
        const auto at = static_cast<std::size_t>(source_index);
        // Catches loops as well as a node shared by two parents; either would break the rule that
        // a node has one parent.
        if (visited_[at]) Fail("node " + std::to_string(source_index) + " is reached twice");
        // Each level is a recursive call, here and later in AddTriangles, so the limit also bounds
        // the stack.
        if (depth > kMaxDepth) Fail("the node tree is deeper than 64 levels");
        visited_[at] = true;
        const tinygltf::Node& source = gltf_.nodes[at];
        ModelNode node;
        node.name = source.name;
        node.parent = parent;
        // A negative mesh passes, as it marks a node that only groups or places others.
        if (source.mesh >= static_cast<int>(gltf_.meshes.size()))
            Fail("node \"" + source.name + "\" names mesh " + std::to_string(source.mesh) +
                 ", which is not there");
        node.mesh = source.mesh;
        ReadTransform(source, node);
        // Nodes are renumbered in walking order. If file node 2 is the root with children 0 and 1,
        // and 0 has child 3, then 2, 0, 3, 1 become 0, 1, 2, 3. That is why the child lists are
        // rebuilt here instead of copied.
        const int index = static_cast<int>(model_.nodes.size());
        model_.nodes.push_back(std::move(node));
        if (parent >= 0) model_.nodes[static_cast<std::size_t>(parent)].children.push_back(index);
        for (const int child : source.children)
            Add(child, index, depth + 1);
    }

  private:
    const tinygltf::Model& gltf_;
    Model& model_;
    // Indexed by the file's node numbers, not the model's.
    std::vector<bool> visited_;
};

Model ReadModel(const tinygltf::Model& gltf) {
    for (const tinygltf::Buffer& buffer : gltf.buffers)
        if (!buffer.uri.empty()) Fail("a buffer names another file; a model must be one file");
    Model model;
    // Every mesh is copied in file order, so a node's mesh number stays valid unchanged. A fault
    // in a mesh that no node uses still refuses the file.
    for (std::size_t m = 0; m < gltf.meshes.size(); ++m)
        model.meshes.push_back(ReadMesh(gltf, m));
    std::vector<int> roots;
    if (!gltf.scenes.empty()) {
        // A file that names no default scene gives a negative number here, and its first scene is
        // taken. With no scenes at all there are no roots, and the test for an empty model below
        // refuses the file.
        const int scene = gltf.defaultScene >= 0 ? gltf.defaultScene : 0;
        if (scene >= static_cast<int>(gltf.scenes.size())) Fail("the default scene is not there");
        roots = gltf.scenes[static_cast<std::size_t>(scene)].nodes;
    }
    // One walk serves all the roots, so a node reached from two of them is noticed too.
    NodeWalk walk(gltf, model);
    for (const int root : roots)
        walk.Add(root, -1, 0);
    if (model.nodes.empty()) Fail("the model has no nodes");
    return model;
}

/// Model files are never allowed to open other files.
tinygltf::FsCallbacks NoFiles() {
    tinygltf::FsCallbacks fs{};
    // Every file "exists", so the refusal comes from the read, with our own words.
    fs.FileExists = [](const std::string&, void*) { return true; };
    fs.ExpandFilePath = [](const std::string& path, void*) { return path; };
    fs.ReadWholeFile = [](std::vector<unsigned char>*, std::string* err, const std::string&,
                          void*) {
        if (err != nullptr) *err = "a model may not read other files";
        return false;
    };
    fs.WriteWholeFile = [](std::string* err, const std::string&, const std::vector<unsigned char>&,
                           void*) {
        if (err != nullptr) *err = "a model may not write files";
        return false;
    };
    fs.user_data = nullptr;
    return fs;
}

/// The first line of tinygltf's message, without its trailing newline.
std::string FirstLine(const std::string& text) {
    // Without a newline, find gives npos and substr keeps the whole text. An empty first line gets
    // the general message, so the error is never blank after the file's name.
    std::string line = text.substr(0, text.find('\n'));
    return line.empty() ? "not a valid glTF binary file" : line;
}

}  // namespace

// Read from the right: scale, then turn, then move. With scale 2, no rotation and a translation of
// 5 along x, the point x = 1 lands at 7; moving first would give 12.
glm::mat4 ModelNode::LocalMatrix() const {
    return glm::translate(glm::mat4(1.0f), translation) * glm::mat4_cast(rotation) *
           glm::scale(glm::mat4(1.0f), scale);
}

// Names need not be unique, so the order of the nodes decides. The -1 can go straight to
// Triangles, which returns an empty list for it, but not to NodeMatrix.
int Model::FindNode(std::string_view name) const {
    for (std::size_t i = 0; i < nodes.size(); ++i)
        if (nodes[i].name == name) return static_cast<int>(i);
    return -1;
}

// Needs a valid node number, since a negative one leaves the chain empty and there is no root to
// start from.
glm::mat4 Model::NodeMatrix(int node) const {
    // Root first, as NodeMatrices multiplies, so both give the same bits.
    std::vector<int> chain;
    // Collects the path upwards: for node 3 under 1 under 0 the chain is 3, 1, 0, and the product
    // below is L0 * L1 * L3.
    for (int k = node; k >= 0; k = nodes[static_cast<std::size_t>(k)].parent)
        chain.push_back(k);
    glm::mat4 m = nodes[static_cast<std::size_t>(chain.back())].LocalMatrix();
    for (auto k = chain.rbegin() + 1; k != chain.rend(); ++k)
        m = m * nodes[static_cast<std::size_t>(*k)].LocalMatrix();
    return m;
}

std::vector<glm::mat4> Model::NodeMatrices(std::span<const glm::mat4> turns) const {
    // This vanishes in builds with NDEBUG, so callers must keep to one turn per node or none.
    assert(turns.empty() || turns.size() == nodes.size());
    std::vector<glm::mat4> matrices(nodes.size());
    // Parents come before their children, so one pass in order does.
    for (std::size_t k = 0; k < nodes.size(); ++k) {
        glm::mat4 local = nodes[k].LocalMatrix();
        // Multiplied on the right, the turn acts in the node's own space before the node is
        // placed, so a wheel spins about its own origin. Children build on this matrix and follow
        // the turn.
        if (!turns.empty()) local = local * turns[k];
        const int parent = nodes[k].parent;
        matrices[k] = parent < 0 ? local : matrices[static_cast<std::size_t>(parent)] * local;
    }
    return matrices;
}

ModelBounds Model::Bounds() const {
    // Starts inside out, so the first vertex replaces both corners; with no vertices it stays that
    // way, with min above max.
    ModelBounds bounds{glm::vec3(std::numeric_limits<float>::max()),
                       glm::vec3(std::numeric_limits<float>::lowest())};
    for (std::size_t k = 0; k < nodes.size(); ++k) {
        if (nodes[k].mesh < 0) continue;
        const glm::mat4 m = NodeMatrix(static_cast<int>(k));
        for (const ModelPrimitive& p : meshes[static_cast<std::size_t>(nodes[k].mesh)].primitives)
            for (const glm::vec3& v : p.positions) {
                // Each vertex is transformed, not just the corners of a box around the mesh, which
                // keeps the result tight when a node is rotated.
                const glm::vec3 w = glm::vec3(m * glm::vec4(v, 1.0f));
                bounds.min = glm::min(bounds.min, w);
                bounds.max = glm::max(bounds.max, w);
            }
    }
    return bounds;
}

namespace {

// The standard sRGB curve, straight near black and a power above: 0.5 becomes about 0.735.
// Clamping comes first, since pow of a negative number would give NaN.
float LinearToSrgb(float c) {
    c = std::clamp(c, 0.0f, 1.0f);
    return c <= 0.0031308f ? 12.92f * c : 1.055f * std::pow(c, 1.0f / 2.4f) - 0.055f;
}

/// Appends `node`'s triangles and its children's, `to_space` taking the node into the space
/// the caller asked for.
void AddTriangles(const Model& model, int node, const glm::mat4& to_space,
                  std::span<const int> skip, std::vector<ModelVertex>& out) {
    // Returning before the children are visited drops the whole subtree. This holds for the
    // starting node too, so skipping it gives an empty list.
    if (std::find(skip.begin(), skip.end(), node) != skip.end()) return;
    const ModelNode& n = model.nodes[static_cast<std::size_t>(node)];
    if (n.mesh >= 0) {
        // The inverse transpose keeps normals perpendicular under uneven scale. Stretching x by 2
        // turns the direction (1, 1, 0) into (0.5, 1, 0), which still stands upright on the
        // stretched face; the plain matrix would give (2, 1, 0). The length changes, so each
        // normal is normalized again below.
        const glm::mat3 normal_matrix = glm::transpose(glm::inverse(glm::mat3(to_space)));
        for (const ModelPrimitive& p : model.meshes[static_cast<std::size_t>(n.mesh)].primitives) {
            // Alpha is a coverage, not a light level, so it stays out of the sRGB curve.
            const glm::vec4 color{LinearToSrgb(p.color.r), LinearToSrgb(p.color.g),
                                  LinearToSrgb(p.color.b), p.color.a};
            // Shared vertices are written out once per use, giving a plain list with three entries
            // per triangle and no index buffer.
            for (const std::uint32_t i : p.indices)
                out.push_back({glm::vec3(to_space * glm::vec4(p.positions[i], 1.0f)),
                               glm::normalize(normal_matrix * p.normals[i]), color});
        }
    }
    for (const int child : n.children)
        AddTriangles(model, child,
                     to_space * model.nodes[static_cast<std::size_t>(child)].LocalMatrix(), skip,
                     out);
}

}  // namespace

std::vector<ModelVertex> Model::Triangles(int node, std::span<const int> skip) const {
    std::vector<ModelVertex> out;
    if (node < 0 || node >= static_cast<int>(nodes.size())) return out;
    // Starting from the identity is what leaves the node's own transform out; only the transforms
    // of nodes below it are applied. In a model with several roots, the default node 0 reaches the
    // first root's tree alone.
    AddTriangles(*this, node, glm::mat4(1.0f), skip, out);
    return out;
}

ModelFileResult ParseModel(std::span<const std::uint8_t> bytes, const std::string& file_name) {
    ModelFileResult result;
    // The length is tested first so that memcmp has four bytes to read; a binary glTF file opens
    // with a 12-byte header.
    if (bytes.size() < 12 || std::memcmp(bytes.data(), "glTF", 4) != 0) {
        result.error = file_name + ": not a glTF binary file (.glb)";
        return result;
    }
    if (bytes.size() > kMaxFileBytes) {
        result.error = file_name + ": larger than 16 MiB";
        return result;
    }
    tinygltf::TinyGLTF loader;
    // Must be set before loading, because tinygltf would otherwise use its own callbacks, which do
    // open files.
    loader.SetFsCallbacks(NoFiles());
    tinygltf::Model gltf;
    std::string err;
    std::string warn;
    try {
        if (!loader.LoadBinaryFromMemory(&gltf, &err, &warn, bytes.data(),
                                         static_cast<unsigned int>(bytes.size()), "")) {
            // Warnings are gathered in `warn` but not passed on; only an error refuses the file.
            result.error = file_name + ": " + FirstLine(err);
            return result;
        }
        result.model = ReadModel(gltf);
    } catch (const ModelFault& fault) {
        result.model.reset();
        result.error = file_name + ": " + fault.message;
    } catch (const std::exception& error) {
        result.model.reset();
        result.error = file_name + ": " + error.what();
    }
    return result;
}

ModelFileResult ReadModelFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return {std::nullopt, path + ": cannot be opened"};
    std::vector<std::uint8_t> bytes;
    in.seekg(0, std::ios::end);
    const std::streamoff size = in.tellg();
    // tellg gives -1 when the stream cannot report a position, so this must be caught before the
    // size is converted to an unsigned type.
    if (size < 0) return {std::nullopt, path + ": cannot be read"};
    // ParseModel has the same limit, but testing it here avoids allocating and reading a huge file
    // only to refuse it.
    if (static_cast<std::uint64_t>(size) > kMaxFileBytes)
        return {std::nullopt, path + ": larger than 16 MiB"};
    in.seekg(0, std::ios::beg);
    bytes.resize(static_cast<std::size_t>(size));
    in.read(reinterpret_cast<char*>(bytes.data()), size);
    // A read that comes up short sets the stream's fail state, so a file that shrank meanwhile is
    // refused. An empty file passes here and is turned away by ParseModel's length test.
    if (!in) return {std::nullopt, path + ": cannot be read"};
    return ParseModel(bytes, path);
}

}  // namespace loopline
