/*
 * Runs a ParticleEmitter as a scene node and draws its live particles as one batch of textured
 * quads. Creation narrows step by step from file to dictionary to configuration plus texture, and
 * a failing step yields null. After that, update() advances the simulation and draw() only reads
 * it. The two share the position type: it decides in which space a particle's birth position is
 * stored, so emitterPosition() and the switch in draw() must be changed together.
 */
#include "kelp/effects/ParticleSystem.h"
#include "kelp/app/Director.h"
#include "kelp/base/FileUtils.h"
#include "kelp/base/Log.h"
#include "kelp/textures/Texture2D.h"
#include "kelp/textures/TextureCache.h"
#include "kelp/ui/QuadBuilder.h"
#include <cmath>

namespace kelp {

namespace {
std::string folderOf(const std::string& path) {
    size_t slash = path.find_last_of('/');
    // "fx/fire.plist" gives "fx". A path without a slash gives "", which switches off the folder
    // lookup in resolveTexture.
    return slash == std::string::npos ? std::string() : path.substr(0, slash);
}

std::string resolveTexture(const std::string& name, const std::string& dir) {
    FileUtils& fu = FileUtils::getInstance();
    // A relative name is tried beside the particle file first, then through the general search; a
    // name starting with '/' goes straight to the latter.
    if (!dir.empty() && !name.empty() && name[0] != '/') {
        std::string p = fu.fullPathForFilename(dir + "/" + name);
        if (!p.empty()) return p;
    }
    return fu.fullPathForFilename(name);
}
} // namespace

ParticleSystem::ParticleSystem() = default;

ParticleSystem::~ParticleSystem() {
    if (texture_) texture_->release();
}

ParticleSystem* ParticleSystem::create(const std::string& plistFile) {
    std::string full = FileUtils::getInstance().fullPathForFilename(plistFile);
    if (full.empty()) {
        log("ParticleSystem: particle file \"%s\" not found", plistFile.c_str());
        return nullptr;
    }
    ValueMap dict = FileUtils::getInstance().getValueMapFromFile(full);
    if (dict.empty()) {
        log("ParticleSystem: \"%s\" is empty or not a property list", plistFile.c_str());
        return nullptr;
    }
    // Takes the folder of the resolved path, not of the name passed in, so the texture is looked
    // for where the file was really found.
    return createWithDictionary(dict, folderOf(full));
}

ParticleSystem* ParticleSystem::createWithDictionary(const ValueMap& dict, const std::string& textureDir) {
    ParticleConfig config;
    // The folder also serves as the source name in the log line, with a placeholder when there is
    // none.
    if (!ParticleConfig::fromDictionary(dict, config, textureDir.empty() ? "<dictionary>" : textureDir)) return nullptr;
    if (config.textureFileName.empty()) {
        log("ParticleSystem: no textureFileName in the particle dictionary");
        return nullptr;
    }
    std::string path = resolveTexture(config.textureFileName, textureDir);
    Texture2D* texture = path.empty() ? nullptr : Director::getInstance()->getTextureCache()->addImage(path);
    if (!texture) {
        log("ParticleSystem: texture \"%s\" not found", config.textureFileName.c_str());
        return nullptr;
    }
    return createWithConfig(config, texture);
}

ParticleSystem* ParticleSystem::createWithConfig(const ParticleConfig& config, Texture2D* texture) {
    auto* ps = new ParticleSystem();
    if (ps->initWithConfig(config, texture)) {
        // The caller does not own the result: it must retain the node or add it to a parent to
        // keep it.
        ps->autorelease();
        return ps;
    }
    delete ps;
    return nullptr;
}

bool ParticleSystem::initWithConfig(const ParticleConfig& config, Texture2D* texture) {
    if (!Node::init()) return false;
    emitter_ = ParticleEmitter(config);
    setTexture(texture);
    setPosition(config.sourcePosition);
    scheduleUpdate();
    return true;
}

void ParticleSystem::setTexture(Texture2D* texture) {
    if (texture == texture_) return;
    // The new texture is held before the old one is let go, and the node keeps exactly one
    // reference, which the destructor gives back. Null is accepted and leaves nothing to draw.
    if (texture) texture->retain();
    if (texture_) texture_->release();
    texture_ = texture;
}

void ParticleSystem::stopSystem() { emitter_.stop(); }
void ParticleSystem::resetSystem() { emitter_.reset(); }

// The birth position in the space draw() expects: world for FREE, the parent's space for RELATIVE.
// Otherwise it is zero, so particles stay attached to the node.
Vec2 ParticleSystem::emitterPosition() const {
    switch (positionType_) {
    case PositionType::FREE: return convertToWorldSpace(Vec2::ZERO);
    case PositionType::RELATIVE: return getPosition();
    default: return Vec2::ZERO;
    }
}

void ParticleSystem::update(float dt) {
    // Where no frame is drawn the particles only live out their lives.
    const bool looks = Director::getInstance()->isDrawing();
    emitter_.update(dt, looks ? emitterPosition() : Vec2::ZERO, looks);
    if (autoRemove_ && emitter_.isFinished() && getParent()) {
        // Removal may drop the last reference to this node while its own update is still running;
        // the extra one keeps it alive until the block ends.
        RefPtr<ParticleSystem> keep(this);
        removeFromParentAndCleanup(true);
    }
}

BlendFunc ParticleSystem::getEffectiveBlendFunc() const {
    // Works on a copy, so the configuration keeps the blend function it was given. A missing
    // texture is treated as premultiplied.
    BlendFunc b = emitter_.config().blend;
    // Textures and vertex colours are premultiplied: scaling by source alpha
    // again would darken every particle.
    if ((!texture_ || texture_->hasPremultipliedAlpha()) && b.src == blend::SRC_ALPHA) b.src = blend::ONE;
    return b;
}

void ParticleSystem::draw(Renderer& renderer, const AffineTransform& transform, uint32_t flags) {
    (void)flags;
    const auto& ps = emitter_.particles();
    if (ps.empty() || !texture_) return;
    // The member buffer is reused between frames: clear() keeps its capacity, so a steady particle
    // count needs no new allocation.
    quads_.clear();
    quads_.reserve(ps.size());
    const Vec2 here = getPosition();
    const float opacity = displayedOpacity_ / 255.0f;
    const float cr = displayedColor_.r / 255.0f, cg = displayedColor_.g / 255.0f, cb = displayedColor_.b / 255.0f;
    for (const Particle& p : ps) {
        if (p.size <= 0) continue;
        Vec2 centre; // in design space
        switch (positionType_) {
        // Already in world space, so the node's transform is applied only to the corner offsets.
        case PositionType::FREE: centre = p.startPos + p.pos; break;
        // Takes the node's own movement since birth back out. Born at node x = 100 with offset 5,
        // and the node now at 130: 5 + (100 - 130) = -25, which the unscaled, unrotated node
        // places at 105 again.
        case PositionType::RELATIVE: centre = transform.apply(p.pos + (p.startPos - here)); break;
        default: centre = transform.apply(p.pos); break;
        }
        float h = p.size * 0.5f;
        float r = degreesToRadians(p.rotation);
        float cs = std::cos(r), sn = std::sin(r);
        // Corner offsets turned clockwise, then through the node's own scale and rotation.
        auto corner = [&](float x, float y) {
            // At 90 degrees the offset (0, h) becomes (h, 0): up turns to the right.
            Vec2 o(x * cs + y * sn, -x * sn + y * cs);
            Vec2 v = centre + transform.applyVector(o);
            return Vec3(v.x, v.y, 0);
        };
        float a = p.color.a * opacity;
        auto byte = [](float v) {
            return static_cast<uint8_t>(std::lround(std::fmin(1.0f, std::fmax(0.0f, v)) * 255));
        };
        // Colour is multiplied by alpha to match the premultiplied blend: red 0.5 at alpha 0.5,
        // untinted, is stored as 64 with alpha 128. Clamping comes first because a colour can
        // leave 0..1.
        Color4B c(byte(p.color.r * cr * a), byte(p.color.g * cg * a), byte(p.color.b * cb * a), byte(a));
        V3F_C4B_T2F_Quad q;
        q.tl = {corner(-h, h), c, {0, 0}};
        q.bl = {corner(-h, -h), c, {0, 1}};
        q.tr = {corner(h, h), c, {1, 0}};
        q.br = {corner(h, -h), c, {1, 1}};
        if (!renderer.hides(q)) quads_.push_back(q);
    }
    if (quads_.empty()) return;
    QuadCommand cmd;
    cmd.texture = texture_;
    cmd.program = program_;
    cmd.blend = getEffectiveBlendFunc();
    // The command only points into quads_, so the buffer must not change before drawQuads is
    // called.
    cmd.quads = quads_.data();
    cmd.quadCount = quads_.size();
    renderer.drawQuads(cmd);
}

} // namespace kelp
