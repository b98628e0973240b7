// What SDL's emscripten code takes from emscripten's own library, adjusted for the game.
mergeInto(LibraryManager.library, {
  // SDL's emscripten audio calls two helpers of emscripten's library by name; this entry, linked
  // in through DEFAULT_LIBRARY_FUNCS_TO_INCLUDE, brings them into the build.
  tidyhome_sdl_helpers__deps: ['$autoResumeAudioContext', '$dynCall'],
  tidyhome_sdl_helpers: function() {},
  // The canvas's pixels per CSS pixel, which SDL sizes the canvas by: the screen's own, but at
  // most 2, the pack's sharpest art. A 2.6x or 3x phone would otherwise fill half as many
  // pixels again or more each frame for no picture that is any sharper.
  emscripten_get_device_pixel_ratio: function() {
    return Math.min((typeof devicePixelRatio == 'number' && devicePixelRatio) || 1, 2);
  },
});
