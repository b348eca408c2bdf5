// The renderer's passes into textures of their own: the sun's shadow map and the bloom.
#include "Renderer.h"
#include "rl/render/Visual.h"

#include <algorithm>

namespace backends::gfx {

// Reuses the target while its size is unchanged. Only the size is compared, so each target must
// keep being asked for with the same format and depth choice. It ends with the default framebuffer
// bound, so callers bind the target themselves.
void Renderer::ensureTarget(Target& t, int width, int height, bool withDepth, GLenum format) {
    if (t.fbo && t.width == width && t.height == height) {
        return;
    }
    releaseTarget(t);
    t.width = width;
    t.height = height;
    glGenFramebuffers(1, &t.fbo);
    glBindFramebuffer(GL_FRAMEBUFFER, t.fbo);
    glGenTextures(1, &t.color);
    glBindTexture(GL_TEXTURE_2D, t.color);
    // The null pointer reserves storage without filling it; the contents are undefined until
    // something is drawn or blitted in.
    glTexImage2D(GL_TEXTURE_2D, 0, static_cast<GLint>(format), width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE,
                 nullptr);
    // There are no mipmaps, and GL's default minifying filter needs them: without this the texture
    // would be incomplete.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, t.color, 0);
    if (withDepth) {
        glGenRenderbuffers(1, &t.depth);
        glBindRenderbuffer(GL_RENDERBUFFER, t.depth);
        glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, width, height);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, t.depth);
    }
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
}

// The reset zeroes the names and the size, so releasing twice does nothing and the next
// ensureTarget builds afresh.
void Renderer::releaseTarget(Target& t) {
    if (t.fbo) {
        glDeleteFramebuffers(1, &t.fbo);
        glDeleteTextures(1, &t.color);
        if (t.depth) {
            glDeleteRenderbuffers(1, &t.depth);
        }
    }
    t = {};
}

void Renderer::ensureShadowMap(int size) {
    if (shadowFbo_ && shadowSize_ == size) {
        return;
    }
    if (shadowFbo_) {
        glDeleteFramebuffers(1, &shadowFbo_);
        glDeleteTextures(1, &shadowTexture_);
    }
    shadowSize_ = size;
    glGenTextures(1, &shadowTexture_);
    glBindTexture(GL_TEXTURE_2D, shadowTexture_);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT24, size, size, 0, GL_DEPTH_COMPONENT, GL_FLOAT,
                 nullptr);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    // Shader lookups compare a reference depth with the stored one and return the outcome, 1 where
    // the reference is no further from the light.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE, GL_COMPARE_REF_TO_TEXTURE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_FUNC, GL_LEQUAL);
    glGenFramebuffers(1, &shadowFbo_);
    glBindFramebuffer(GL_FRAMEBUFFER, shadowFbo_);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, shadowTexture_, 0);
    // With no colour attachment, OpenGL 3.3 counts the framebuffer as complete only when no colour
    // buffer is named for drawing or reading.
    glDrawBuffer(GL_NONE);
    glReadBuffer(GL_NONE);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
}

// Fits a light view round the camera, gathers the casters into batches, then draws each batch
// instanced into the depth map. lightViewProj is an output, for looking the map up with the same
// matrix later. q.shadowSize must be above zero, since the texel size is divided by it.
void Renderer::drawShadowMap(const DrawList& list, const CameraView& camera, const QualityProfile& q,
                             Mat4& lightViewProj) {
    ensureShadowMap(q.shadowSize);
    // The map covers a square round the ground the camera looks at; what is further off is unshadowed.
    const rl::Vec3 forward = camera.rotation * rl::Vec3{0, 0, 1};
    rl::Vec3 flat{forward.x, 0, forward.z};
    // A camera looking straight up or down has no horizontal direction to normalise, so +z stands
    // in.
    flat = flat.sqrLength() > 1e-6f ? flat.normalized() : rl::Vec3{0, 0, 1};
    const float radius = 55;
    // The centre lies 33 units ahead (55 * 0.6), so under an overhead sun the map reaches at least
    // 22 units behind the camera and 88 in front.
    rl::Vec3 focus = camera.position + flat * (radius * 0.6f);
    focus.y = 0;
    const rl::Vec3 sunDir = list.sun.direction.sqrLength() > 1e-6f ? list.sun.direction : rl::Vec3{0, -1, 0};
    // For a nearly vertical sun, z serves as the up direction; a vertical one would be almost
    // parallel to the view and leave its roll undefined.
    const rl::Quat look = std::fabs(sunDir.y) > 0.999f ? rl::Quat::lookRotation(sunDir, rl::Vec3{0, 0, 1})
                                                       : rl::Quat::lookRotation(sunDir);
    // Snap the focus to whole texels, so shadows don't crawl as the camera moves.
    const float texel = 2 * radius / static_cast<float>(q.shadowSize);
    // At size 1024 a texel is 110 / 1024, about 0.107 units, so an x of 10 snaps to 93 texels,
    // about 9.99. Depth along the light is left alone, as it doesn't shift the texel grid.
    rl::Vec3 inLight = look.inverse() * focus;
    inLight.x = std::floor(inLight.x / texel) * texel;
    inLight.y = std::floor(inLight.y / texel) * texel;
    focus = look * inLight;
    // With a unit sunDir the focus sits at depth 150, so the 1 to 320 range takes in casters up to
    // 149 units sunward and 170 beyond.
    const rl::Vec3 eye = focus - sunDir * 150.0f;
    lightViewProj = orthographic(-radius, radius, -radius, radius, 1, 320) * viewMatrix(eye, look);

    glBindFramebuffer(GL_FRAMEBUFFER, shadowFbo_);
    glViewport(0, 0, q.shadowSize, q.shadowSize);
    glClear(GL_DEPTH_BUFFER_BIT);
    // Pushes the stored depths away from the light, more on steep slopes, so that lit surfaces
    // don't shadow themselves.
    glEnable(GL_POLYGON_OFFSET_FILL);
    glPolygonOffset(2.0f, 4.0f);
    shadow_.use();
    glUniformMatrix4fv(shadow_.uniform("uLightViewProj"), 1, GL_FALSE, lightViewProj.data());
    shadowBatches_.clear();
    shadowTargets_.clear();
    for (const DrawItem& item : list.items) {
        const rl::Visual& v = *item.visual;
        if (!v.castShadows || !v.surfaceLit() || v.shape == rl::Visual::Shape::Plane) {
            continue;
        }
        const rl::Vec3 d = item.centre - focus;
        // A caster of radius 2 is dropped once it is over 84.5 units (82.5 + 2) from the focus
        // along x or z. The extra half leaves room for the corners of a turned square, about 78
        // units out.
        if (std::max(std::fabs(d.x), std::fabs(d.z)) > radius * 1.5f + item.radius) {
            continue;
        }
        // The camera's level of detail: a shadow is never seen nearer than what casts it.
        const GlMesh& mesh = meshFor(item, detailFor(item, camera.position, focalPixels_));
        const Faces faces = facesOf(item);
        // The faces fill the key's high 32 bits and the vertex array's name the low 32, so items
        // share a batch only when both match.
        const int b =
            shadowBatches_.add(static_cast<std::uint64_t>(faces) << 32 | mesh.vao, shadowInstance(item));
        // An index equal to the list's size means a batch was just opened, which keeps
        // shadowTargets_ parallel to the batches. Both are therefore cleared together above.
        if (static_cast<std::size_t>(b) == shadowTargets_.size()) {
            shadowTargets_.push_back({&mesh, 0, 0, faces});
        }
        ++stats_.shadowCasters;
    }
    shadowBatches_.finish();
    const auto& instances = shadowBatches_.instances();
    glBindBuffer(GL_ARRAY_BUFFER, shadowInstances_);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(instances.size() * sizeof(ShadowInstance)),
                 instances.data(), GL_STREAM_DRAW);
    const auto& batches = shadowBatches_.batches();
    for (std::size_t i = 0; i < batches.size(); ++i) {
        const GlMesh& mesh = *shadowTargets_[i].mesh;
        cullFaces(shadowTargets_[i].faces);
        glBindVertexArray(mesh.shadowVao);
        // OpenGL 3.3 has no base instance for draws, so the attributes are pointed at the batch's
        // first instance instead.
        pointInstances(shadowInstances_, sizeof(ShadowInstance), static_cast<std::size_t>(batches[i].first),
                       3);
        glDrawElementsInstanced(GL_TRIANGLES, mesh.count, GL_UNSIGNED_INT, nullptr, batches[i].count);
        ++stats_.drawCalls;
        stats_.shadowTriangles += static_cast<long>(mesh.count / 3) * batches[i].count;
    }
    glBindVertexArray(0);
    // Culling and the depth offset are put back so they don't leak into later passes.
    cullFaces(Faces::Both);
    glDisable(GL_POLYGON_OFFSET_FILL);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
}

// Reads the default framebuffer, so the scene must already be drawn there.
void Renderer::bloomPass(const CameraView& camera, int width, int height) {
    // A quarter-size copy of the picture, its bright parts blurred both ways, added back onto it.
    const int bw = std::max(width / 4, 1);
    // A picture under 4 pixels high would otherwise give a height of 0.
    const int bh = std::max(height / 4, 1);
    ensureTarget(scene_, bw, bh, false, GL_RGBA8);
    ensureTarget(bloomA_, bw, bh, false, GL_RGBA8);
    ensureTarget(bloomB_, bw, bh, false, GL_RGBA8);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, scene_.fbo);
    glBlitFramebuffer(0, 0, width, height, 0, 0, bw, bh, GL_COLOR_BUFFER_BIT, GL_LINEAR);
    glDisable(GL_DEPTH_TEST);
    glDepthMask(GL_FALSE);
    glViewport(0, 0, bw, bh);
    glBindFramebuffer(GL_FRAMEBUFFER, bloomA_.fbo);
    bright_.use();
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, scene_.color);
    glUniform1i(bright_.uniform("uScene"), 0);
    glUniform1f(bright_.uniform("uThreshold"), camera.bloomThreshold);
    fullscreen();
    blur_.use();
    glUniform1i(blur_.uniform("uImage"), 0);
    // Across, then down: each pass waits for the one before, so they are as few as the blur allows.
    glBindFramebuffer(GL_FRAMEBUFFER, bloomB_.fbo);
    glBindTexture(GL_TEXTURE_2D, bloomA_.color);
    glUniform2f(blur_.uniform("uStep"), 1.0f / static_cast<float>(bw), 0);
    fullscreen();
    glBindFramebuffer(GL_FRAMEBUFFER, bloomA_.fbo);
    glBindTexture(GL_TEXTURE_2D, bloomB_.color);
    glUniform2f(blur_.uniform("uStep"), 0, 1.0f / static_cast<float>(bh));
    fullscreen();
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glViewport(0, 0, width, height);
    glEnable(GL_BLEND);
    // Adds the blurred light to the picture instead of replacing it.
    glBlendFunc(GL_ONE, GL_ONE);
    composite_.use();
    glBindTexture(GL_TEXTURE_2D, bloomA_.color);
    glUniform1i(composite_.uniform("uBloom"), 0);
    glUniform1f(composite_.uniform("uBloomIntensity"), camera.bloomIntensity);
    fullscreen();
    glDisable(GL_BLEND);
    // Depth writes must come back on, or a later depth clear would have no effect.
    glDepthMask(GL_TRUE);
    glEnable(GL_DEPTH_TEST);
}

} // namespace backends::gfx
