/*
 * Holds the program's single Product, which setProduct replaces and product() hands out by
 * reference.
 */
#include "kelp/base/Product.h"

#include <utility>

namespace kelp {
namespace {

Product& current() {
    static Product p;
    return p;
}

} // namespace

const Product& product() { return current(); }

void setProduct(Product p) { current() = std::move(p); }

} // namespace kelp
