// The program's version, as `twotone --version` and the run header print it.
#pragma once

const char* TwotoneVersion();
