// The image decoder as textures use it (Image::initWithImageData): our
// .pvr.ccz container and everything SDL_image is handed. A decoded image must
// hold exactly width x height RGBA pixels; small ones must also survive our
// own .pvr.ccz writer and reader unchanged.
#include "FuzzSupport.h"

#include "kelp/textures/Image.h"
#include "kelp/textures/Texture2D.h"

// SDL allocates its per-thread error text on the first failure and keeps it;
// fail once here so that allocation is not taken for a leak of some input.
extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::quietLog();
    const uint8_t junk[] = {'<', 's', 'v', 'g', 0, 1, 2, 3};
    kelp::Image probe;
    (void)probe.initWithImageData(junk, sizeof junk, true, "probe");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::quietLog();
    // Declared first, so it drains after every RefPtr below has let go.
    struct Drain {
        ~Drain() { kelp::AutoreleasePool::current().drain(); }
    } drain;
    const bool premultiply = size % 2 == 0;
    kelp::RefPtr<kelp::Image> image(new kelp::Image());
    image->release(); // the RefPtr holds the only reference
    if (!image->initWithImageData(data, size, premultiply, "fuzz")) {
        FUZZ_CHECK(image->getWidth() == 0 && image->getHeight() == 0 && image->getData().empty());
        return 0;
    }
    const int w = image->getWidth(), h = image->getHeight();
    FUZZ_CHECK(w > 0 && h > 0);
    FUZZ_CHECK(image->getData().size() == static_cast<size_t>(w) * static_cast<size_t>(h) * 4);
    FUZZ_CHECK(image->hasPremultipliedAlpha() == premultiply);

    if (static_cast<size_t>(w) * static_cast<size_t>(h) <= 256 * 256) {
        kelp::RefPtr<kelp::Image> straight(new kelp::Image());
        straight->release();
        FUZZ_CHECK(straight->initWithImageData(data, size, false, "fuzz"));
        std::vector<uint8_t> ccz = kelp::Image::encodePvrCcz(straight->getData().data(), w, h);
        kelp::RefPtr<kelp::Image> back(new kelp::Image());
        back->release();
        FUZZ_CHECK(back->initWithImageData(ccz.data(), ccz.size(), false, "fuzz.pvr.ccz"));
        FUZZ_CHECK(back->getWidth() == w && back->getHeight() == h && back->getData() == straight->getData());

        kelp::RefPtr<kelp::Texture2D> texture(kelp::Texture2D::createWithImage(image.get()));
        FUZZ_CHECK(texture && texture->getPixelsWide() == w && texture->getPixelsHigh() == h);
    }
    return 0;
}
