// Particle files: the plist text is read into a dictionary, the dictionary
// into a ParticleConfig (ParticleConfig::fromDictionary, as
// ParticleSystem::create does), and the system then runs and draws for a
// few frames in a scene under a moved, turned and scaled parent, so every
// value the file can set reaches the simulation and the quads.
#include "FuzzSupport.h"

#include "kelp/app/Director.h"
#include "kelp/base/Plist.h"
#include "kelp/base/Random.h"
#include "kelp/effects/ParticleSystem.h"
#include "kelp/renderer/NullRenderer.h"
#include "kelp/scene/Scene.h"
#include "kelp/textures/Texture2D.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::quietLog();
    fuzz::scratchDir();
    const std::string xml(reinterpret_cast<const char*>(data), size);
    kelp::ValueMap dict = kelp::plist::parseDictionary(xml, "fuzz");
    kelp::ParticleConfig config;
    if (!kelp::ParticleConfig::fromDictionary(dict, config, "fuzz")) return 0;
    FUZZ_CHECK(config.maxParticles > 0);

    kelp::Random::seed(1);
    kelp::Director* director = kelp::Director::getInstance();
    {
        const uint8_t pixels[16] = {255, 255, 255, 255, 0, 0, 0, 0, 128, 128, 128, 128, 255, 0, 0, 255};
        kelp::RefPtr<kelp::Texture2D> texture(kelp::Texture2D::createWithData(pixels, 2, 2, true));
        kelp::ParticleSystem* ps = kelp::ParticleSystem::createWithConfig(config, texture.get());
        FUZZ_CHECK(ps != nullptr);
        // The reader allows up to 100000; a few thousand exercise the same
        // code, and the fuzzer then spends its time on the other keys.
        if (ps->getTotalParticles() > 2000) ps->setTotalParticles(2000);
        ps->setPositionType(static_cast<kelp::ParticleSystem::PositionType>(size % 3));
        ps->setAutoRemoveOnFinish(size % 2 == 0);

        kelp::Scene* scene = kelp::Scene::create();
        kelp::Node* holder = kelp::Node::create();
        holder->setPosition(480, 270);
        holder->setRotation(30);
        holder->setScale(1.5f, 0.5f);
        holder->addChild(ps);
        scene->addChild(holder);
        director->runWithScene(scene);

        kelp::RefPtr<kelp::ParticleSystem> keep(ps);
        for (int i = 0; i < 10; ++i) {
            director->drawScene(1.0f / 60.0f);
            holder->setPositionX(holder->getPositionX() + 5.0f);
        }
        director->drawScene(0.5f); // a long frame catches up on emission
        FUZZ_CHECK(ps->getParticleCount() <= static_cast<size_t>(ps->getTotalParticles()));
        ps->stopSystem();
        for (int i = 0; i < 3; ++i) director->drawScene(1.0f);
    }
    director->reset();
    return 0;
}
