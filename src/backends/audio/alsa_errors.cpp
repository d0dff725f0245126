#include "backends/audio/alsa_errors.h"

#ifdef CITYDRIVE_HAVE_ALSA
#include <cstdarg> // alsa/error.h uses va_list without including it
#include <alsa/error.h>
#endif

namespace platform {

#ifdef CITYDRIVE_HAVE_ALSA
namespace {
void dropAlsaError(const char*, int, const char*, int, const char*, ...) {}
} // namespace

void silenceAlsaErrors() { snd_lib_error_set_handler(&dropAlsaError); }
#else
void silenceAlsaErrors() {}
#endif

} // namespace platform
