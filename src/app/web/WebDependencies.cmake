# The libraries of the browser build, as imported targets with the names the desktop build's
# find modules give, from the prefix scripts/web fills: Bullet and Dear ImGui built with emcmake,
# and links to Debian's header-only libraries (never the host's whole /usr/include).
set(LOOPLINE_WEB_PREFIX "" CACHE PATH "Where scripts/web put the browser build's libraries")
set(LOOPLINE_WEB_SITE "${CMAKE_BINARY_DIR}/site" CACHE PATH "Where the served files go")
set(LOOPLINE_WEB_FONT "/usr/share/fonts/truetype/quicksand/Quicksand-Bold.ttf" CACHE FILEPATH
    "The screens' font, packed beside the scene")
if(NOT EXISTS ${LOOPLINE_WEB_PREFIX}/lib/libBulletCollision.a)
    message(FATAL_ERROR "LOOPLINE_WEB_PREFIX=${LOOPLINE_WEB_PREFIX} has no Bullet: run scripts/web")
endif()
set(web_include ${LOOPLINE_WEB_PREFIX}/include)

add_library(PkgConfig::BULLET INTERFACE IMPORTED)
target_include_directories(PkgConfig::BULLET SYSTEM INTERFACE ${web_include}/bullet)
target_link_libraries(PkgConfig::BULLET INTERFACE ${LOOPLINE_WEB_PREFIX}/lib/libBulletCollision.a
                      ${LOOPLINE_WEB_PREFIX}/lib/libLinearMath.a)

add_library(glm::glm INTERFACE IMPORTED)
target_include_directories(glm::glm SYSTEM INTERFACE ${web_include})
add_library(nlohmann_json::nlohmann_json INTERFACE IMPORTED)
target_include_directories(nlohmann_json::nlohmann_json SYSTEM INTERFACE ${web_include})

add_library(loopline_web_imgui INTERFACE IMPORTED)
target_include_directories(loopline_web_imgui SYSTEM INTERFACE ${web_include}/imgui)
target_compile_definitions(loopline_web_imgui INTERFACE IMGUI_IMPL_OPENGL_ES3)
target_link_libraries(loopline_web_imgui INTERFACE ${LOOPLINE_WEB_PREFIX}/lib/libimgui.a)
set(LOOPLINE_TINYGLTF_INCLUDE ${web_include} CACHE PATH "tiny_gltf.h")

# The game reports a refused scene or script through exceptions; Emscripten turns them off unless
# asked. WebAssembly's own exceptions, not the JavaScript emulation: no JavaScript trampoline
# around every call that may throw, so the game runs faster and its wasm is smaller.
add_compile_options(-fwasm-exceptions)
add_link_options(-fwasm-exceptions)
# Its clang 14 has coroutines only through std::experimental (platform/Coroutine.h picks it) and
# warns at every coroutine that this will change in the next version.
add_compile_options(-Wno-deprecated-experimental-coroutine)
