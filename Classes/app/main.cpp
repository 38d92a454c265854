// The game's entry point: the application object runs the main loop with
// the engine's run options (window or headless, fixed frame time, seed,
// scripted taps and keys, screenshots, save folder) plus the game's own.
#include "app/AppDelegate.h"
#include "app/GameProduct.h"

int main(int argc, char** argv) {
    useGameProduct();
    AppDelegate app;
    return app.run(argc, argv);
}
