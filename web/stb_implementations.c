/* The implementations of the stb headers the game uses, which the desktop links from Debian's
   prebuilt libstb: compiled here for the web build from the same headers (libstb-dev). */
#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb_image_write.h>
#include <stb/stb_vorbis.h>
