#ifdef __EMSCRIPTEN__
#include "platform/host/web_storage.h"

#include <emscripten/emscripten.h>

// localStorage throws rather than failing quietly when storage is refused;
// every access is guarded so the store falls back to memory.
EM_JS(int, twotone_storage_length, (const char* key), {
  try {
    var text = window.localStorage.getItem(UTF8ToString(key));
    return text === null ? -1 : lengthBytesUTF8(text);
  } catch (e) {
    return -1;
  }
});

EM_JS(void, twotone_storage_copy, (const char* key, char* out, int capacity), {
  try {
    stringToUTF8(window.localStorage.getItem(UTF8ToString(key)) || "", out, capacity);
  } catch (e) {
    stringToUTF8("", out, capacity);
  }
});

EM_JS(int, twotone_storage_set, (const char* key, const char* text), {
  try {
    window.localStorage.setItem(UTF8ToString(key), UTF8ToString(text));
    return 1;
  } catch (e) {
    return 0;
  }
});

// Stores a copy of one item under another name and reads it back: true only
// when the copy holds exactly what the original does.
EM_JS(int, twotone_storage_copy_item, (const char* from, const char* to), {
  try {
    var text = window.localStorage.getItem(UTF8ToString(from));
    if (text === null) return 0;
    var name = UTF8ToString(to);
    window.localStorage.setItem(name, text);
    if (window.localStorage.getItem(name) === text) return 1;
    window.localStorage.removeItem(name);
    return 0;
  } catch (e) {
    return 0;
  }
});

EM_JS(void, twotone_storage_remove, (const char* key), {
  try {
    window.localStorage.removeItem(UTF8ToString(key));
  } catch (e) {
  }
});

namespace eng {

bool WebStorage::Get(const std::string& key, std::string& text) {
  int length = twotone_storage_length(key.c_str());
  if (length < 0) return false;
  text.assign(static_cast<size_t>(length) + 1, '\0');  // room for the terminator the copy writes
  twotone_storage_copy(key.c_str(), text.data(), length + 1);
  text.resize(static_cast<size_t>(length));
  return true;
}

bool WebStorage::Set(const std::string& key, const std::string& text) {
  return twotone_storage_set(key.c_str(), text.c_str()) != 0;
}

bool WebStorage::Has(const std::string& key) { return twotone_storage_length(key.c_str()) >= 0; }

bool WebStorage::Copy(const std::string& from, const std::string& to) {
  return twotone_storage_copy_item(from.c_str(), to.c_str()) != 0;
}

void WebStorage::Remove(const std::string& key) { twotone_storage_remove(key.c_str()); }

}  // namespace eng
#endif
