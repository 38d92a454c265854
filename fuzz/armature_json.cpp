// The armature description reader, JSON form (.ExportJson, parseArmatureJson),
// and the armature node built from what it read.
#include "ArmatureFuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) { return fuzz::runArmature(data, size, false); }
