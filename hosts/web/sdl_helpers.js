// SDL's emscripten audio calls two helpers of emscripten's own library by name; this entry,
// linked in through DEFAULT_LIBRARY_FUNCS_TO_INCLUDE, brings them into the build.
mergeInto(LibraryManager.library, {
  tidyhome_sdl_helpers__deps: ['$autoResumeAudioContext', '$dynCall'],
  tidyhome_sdl_helpers: function() {},
});
