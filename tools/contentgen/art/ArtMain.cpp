#include "Generators.h"
namespace contentgen {
bool generateArt(const Context&) { return true; }
}
