#pragma once

#include <epoxy/gl.h>
#include <string>
#include <unordered_map>

namespace backends::gfx {

// A linked vertex and fragment program with its uniform locations looked up once.
class Program {
public:
    Program() = default;
    ~Program();
    Program(const Program&) = delete;
    Program& operator=(const Program&) = delete;

    // False with `error` filled when a stage doesn't compile or the program doesn't link.
    bool build(const char* vertex, const char* fragment, std::string& error);
    // Keeps the sources to build from when the program is first used, so that a pass nobody draws
    // costs nothing at start-up; a program that won't build is told once, by `name`.
    void buildWhenUsed(const char* vertex, const char* fragment, const char* name);
    // Builds the program if it was left for its first use; false when it doesn't build.
    bool ready();
    void use() {
        ready();
        glUseProgram(id_);
    }
    GLint uniform(const char* name);
    GLuint id() const { return id_; }

private:
    GLuint id_ = 0;
    std::unordered_map<std::string, GLint> locations_;
    const char* vertex_ = nullptr;
    const char* fragment_ = nullptr;
    const char* name_ = nullptr;
};

// The renderer's programs, as source text.
namespace shaders {
extern const char* const kSurfaceVertex;
extern const char* const kSurfaceFragment;
extern const char* const kShadowVertex;
extern const char* const kShadowFragment;
extern const char* const kSkyVertex;
extern const char* const kSkyFragment;
extern const char* const kLineVertex;
extern const char* const kLineFragment;
extern const char* const kFullscreenVertex;
extern const char* const kBrightFragment;
extern const char* const kBlurFragment;
extern const char* const kCompositeFragment;
} // namespace shaders

} // namespace backends::gfx
