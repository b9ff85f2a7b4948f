// Emscripten library functions that SDL2's sources call from their inline JavaScript, which the
// linker cannot see: the web build's entry point calls cr_web_library_keep once so they are kept.
mergeInto(LibraryManager.library, {
  cr_web_library_keep__deps: ['$autoResumeAudioContext', '$dynCall'],
  cr_web_library_keep: function () {},
});
