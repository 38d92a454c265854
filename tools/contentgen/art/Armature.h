#pragma once
// Our skeletal animation format (docs/formats.md): the description as XML
// or JSON, and the compressed PVR page the logo animation ships in.
#include "art/Draw.h"
#include <cstdint>
#include <string>
#include <vector>

namespace contentgen::art {

struct ArmBone {
    std::string name, parent;
    int z = 0;
    double x = 0, y = 0, rotation = 0, scaleX = 1, scaleY = 1; ///< set-up pose, y up, clockwise degrees
    std::vector<std::string> displays;                         ///< atlas frame names
    double anchorX = 0.5, anchorY = 0.5;
};

struct ArmKey {
    int index = 0;
    double x = 0, y = 0, rotation = 0, scaleX = 1, scaleY = 1; ///< added to / multiplying the set-up pose
    int opacity = 255;
    int display = 0; ///< -1 hides the bone
    bool tween = true;
    std::string event;
};

struct ArmMovementBone {
    std::string name;
    std::vector<ArmKey> frames;
};

struct ArmMovement {
    std::string name;
    int duration = 60; ///< frames
    bool loop = false;
    int blendTime = 0;
    double speed = 1;
    std::vector<ArmMovementBone> bones;
};

struct ArmatureDoc {
    std::string name; ///< skeleton, armature and animation share it
    int frameRate = 60;
    std::vector<ArmBone> bones;
    std::vector<ArmMovement> movements;
};

std::string armatureXml(const ArmatureDoc& doc);
std::string armatureJson(const ArmatureDoc& doc);

/// A zlib-compressed PVR v3 RGBA8888 texture behind the 16-byte CCZ header.
std::vector<uint8_t> encodePvrCcz(const Image& img);

} // namespace contentgen::art
