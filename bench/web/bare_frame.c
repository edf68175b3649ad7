// The bare page that the game's frame rate is measured against: the same toolchain, the same
// WebGL2 context and buffer as the game's page, and a comparable frame drawn at every display
// refresh: about as many lit, depth-tested triangles as the main scene shows (8,192 in 32
// instanced draws), into a 4x multisampled target of the buffer's size, resolved onto the
// page. No game, no screens, no state read back.
#include <GLES3/gl3.h>
#include <emscripten/emscripten.h>
#include <emscripten/html5.h>

#include "bare_context.h"

// Each instance draws an eighth of the grid, 4 rows of 32 cells: 128 cells, 256 triangles, and
// 8,192 over 32 instances.
enum { kGrid = 32, kInstances = 32 };

// Set up by main() and read by Frame(), whose callback takes no arguments. The size is read once,
// so the targets keep it for the life of the page.
static GLuint program, vertex_array, framebuffer, resolved, color, depth, resolved_color;
static GLint time_uniform;
static int width, height;
static double start;

// Instances are laid out 8 to a row: instance 10 is row 1, column 2, so its patch starts at x =
// -0.5, y = -0.75. The wave h stays within 0.1 either way, which keeps the depth between 0.4 and
// 0.6, inside the clip range.
static const char* kVertex =
    "#version 300 es\n"
    "layout(location = 0) in vec2 a_grid;\n"
    "uniform float u_time;\n"
    "out vec3 v_normal;\n"
    "void main() {\n"
    "  float row = float(gl_InstanceID / 8), column = float(gl_InstanceID % 8);\n"
    "  vec2 p = a_grid * 0.22 + vec2(column, row) * 0.25 - 1.0;\n"
    "  float h = 0.1 * sin(p.x * 9.0 + u_time) * cos(p.y * 7.0 + u_time);\n"
    "  v_normal = normalize(vec3(-cos(p.x * 9.0 + u_time), 1.0, sin(p.y * 7.0)));\n"
    "  gl_Position = vec4(p.x, p.y + h, 0.5 + h, 1.0);\n"
    "}\n";
// The normal is normalised again because interpolation shortens it. Light runs from 0.3, facing
// away, to 1.0.
static const char* kFragment =
    "#version 300 es\n"
    "precision mediump float;\n"
    "in vec3 v_normal;\n"
    "out vec4 o_color;\n"
    "void main() {\n"
    "  float light = 0.3 + 0.7 * max(dot(normalize(v_normal), normalize(vec3(0.4, 0.8, 0.3))), "
    "0.0);\n"
    "  o_color = vec4(vec3(0.4, 0.75, 0.35) * light, 1.0);\n"
    "}\n";

static GLuint Shader(GLenum type, const char* source) {
    const GLuint shader = glCreateShader(type);
    // A null length array makes GL read the source up to its terminating zero.
    glShaderSource(shader, 1, &source, 0);
    glCompileShader(shader);
    return shader;
}

// Needs the context current and width and height set, so main() calls it after MakeBareContext().
static void MakeTargets(void) {
    glGenFramebuffers(1, &framebuffer);
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    glGenRenderbuffers(1, &color);
    glBindRenderbuffer(GL_RENDERBUFFER, color);
    glRenderbufferStorageMultisample(GL_RENDERBUFFER, 4, GL_RGB8, width, height);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, color);
    glGenRenderbuffers(1, &depth);
    glBindRenderbuffer(GL_RENDERBUFFER, depth);
    // The same 4 samples as the colour buffer; a framebuffer with mixed sample counts is
    // incomplete.
    glRenderbufferStorageMultisample(GL_RENDERBUFFER, 4, GL_DEPTH_COMPONENT24, width, height);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, depth);
    glGenFramebuffers(1, &resolved);
    glBindFramebuffer(GL_FRAMEBUFFER, resolved);
    glGenRenderbuffers(1, &resolved_color);
    glBindRenderbuffer(GL_RENDERBUFFER, resolved_color);
    // The same GL_RGB8 as the multisampled buffer, because a resolving blit needs matching
    // formats. No depth is attached, as only colour is copied.
    glRenderbufferStorage(GL_RENDERBUFFER, GL_RGB8, width, height);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER,
                              resolved_color);
}

static void Frame(void) {
    // Bound anew each time, since the frame before ended with the page's own framebuffer as the
    // draw target.
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    glViewport(0, 0, width, height);
    glClearColor(0.55f, 0.78f, 0.95f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glEnable(GL_DEPTH_TEST);
    glUseProgram(program);
    // Subtracted as doubles before the cast, so the float holds a small number of seconds and
    // keeps its precision.
    glUniform1f(time_uniform, (float)((emscripten_get_now() - start) / 1000.0));
    glBindVertexArray(vertex_array);
    // 32 * 32 * 6 / 8 = 768 vertices per instance.
    glDrawArraysInstanced(GL_TRIANGLES, 0, kGrid * kGrid * 6 / 8, kInstances);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, framebuffer);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, resolved);
    // This blit resolves the 4 samples into one, which requires equal source and destination
    // rectangles. The second one copies the result to the page.
    glBlitFramebuffer(0, 0, width, height, 0, 0, width, height, GL_COLOR_BUFFER_BIT, GL_NEAREST);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, resolved);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
    glBlitFramebuffer(0, 0, width, height, 0, 0, width, height, GL_COLOR_BUFFER_BIT, GL_NEAREST);
}

int main(void) {
    if (MakeBareContext(&width, &height) <= 0) return 1;

    program = glCreateProgram();
    glAttachShader(program, Shader(GL_VERTEX_SHADER, kVertex));
    glAttachShader(program, Shader(GL_FRAGMENT_SHADER, kFragment));
    glLinkProgram(program);
    // Uniform locations exist only once the program is linked.
    time_uniform = glGetUniformLocation(program, "u_time");
    // One instance's share of the grid: kGrid x kGrid / 8 cells, two triangles each.
    static float grid[kGrid * kGrid / 8 * 12];
    int at = 0;
    for (int row = 0; row < kGrid / 8; ++row)
        for (int column = 0; column < kGrid; ++column) {
            // Coordinates are fractions of the whole grid, so x reaches 1 but y stops at 4/32 =
            // 0.125.
            const float x0 = column / (float)kGrid, y0 = row / (float)kGrid;
            const float x1 = x0 + 1.0f / kGrid, y1 = y0 + 1.0f / kGrid;
            // Two triangles that share the diagonal from (x0, y0) to (x1, y1).
            const float cell[12] = {x0, y0, x1, y0, x1, y1, x0, y0, x1, y1, x0, y1};
            for (int i = 0; i < 12; ++i)
                grid[at++] = cell[i];
        }
    glGenVertexArrays(1, &vertex_array);
    // Bound before the attribute calls, so it records the layout and the buffer; Frame() then
    // binds only this.
    glBindVertexArray(vertex_array);
    GLuint buffer = 0;
    glGenBuffers(1, &buffer);
    glBindBuffer(GL_ARRAY_BUFFER, buffer);
    glBufferData(GL_ARRAY_BUFFER, sizeof grid, grid, GL_STATIC_DRAW);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 0, 0);
    MakeTargets();
    start = emscripten_get_now();
    EM_ASM(performance.mark("loopline-first-frame"));
    // A rate of 0 runs Frame() from requestAnimationFrame. The final 1 leaves main() by an
    // exception, so the return below is not reached.
    emscripten_set_main_loop(Frame, 0, 1);
    return 0;
}
