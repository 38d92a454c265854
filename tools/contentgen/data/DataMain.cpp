#include "Generators.h"
namespace contentgen {
bool generateData(const Context&) { return true; }
}
