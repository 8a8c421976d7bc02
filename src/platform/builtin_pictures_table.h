// The table of built-in pictures that the build draws (see resources/).
#pragma once

#include <cstddef>

namespace orvanta {

struct BuiltinPictureEntry {
  const char* name;
  const unsigned char* png;
  size_t size;
  int hotX, hotY;  // cursors; -1 otherwise
};

extern const BuiltinPictureEntry kBuiltinPictures[];
extern const unsigned kBuiltinPictureCount;

}  // namespace orvanta
