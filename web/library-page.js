// Overrides for emscripten's own library functions, asked of the page.
mergeInto(LibraryManager.library, {
  // SDL sizes the canvas's drawing buffer as its CSS size times this ratio
  // (read again at every resize). The page answers with the device's ratio
  // capped to what the game's design resolution can use (page.js), so a big
  // window does not fill more pixels than the art has.
  emscripten_get_device_pixel_ratio: function() {
    if (Module['canvasPixelRatio']) return Module['canvasPixelRatio']();
    return (typeof devicePixelRatio == 'number' && devicePixelRatio) || 1.0;
  },
});
