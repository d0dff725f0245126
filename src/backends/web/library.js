// JavaScript library functions the game's web build links. SDL's browser audio calls two helpers
// of Emscripten's that are linked only for Emscripten's own SDL port; asking for this entry links
// them for the SDL built from Debian's source. autoResumeAudioContext resumes the page's sound on
// the first tap, click or key: browsers start sound only after such a gesture.
mergeInto(LibraryManager.library, {
  citydrive_sdl_audio_helpers__deps: ['$autoResumeAudioContext', '$dynCall'],
  citydrive_sdl_audio_helpers: function () {},
});
