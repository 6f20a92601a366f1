/*
 * Hands out the build's version string, 0.0.0 if none is defined.
 */
#include "app/version.h"

#ifndef TWOTONE_VERSION
#define TWOTONE_VERSION "0.0.0"
#endif

const char* TwotoneVersion() { return TWOTONE_VERSION; }
