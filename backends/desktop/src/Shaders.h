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
    void use() const { glUseProgram(id_); }
    GLint uniform(const char* name);
    GLuint id() const { return id_; }

private:
    GLuint id_ = 0;
    std::unordered_map<std::string, GLint> locations_;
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
